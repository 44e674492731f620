/*
 * Builds a list window from its config, keeps the context's record buffer in step with the
 * highlighted row, and runs the procedures its buttons, keys and menu ask for. Every move of the
 * highlight goes from the model to highlightMoved, which fills the buffer first and then refreshes
 * buttons and panes from it. Standard actions pass through trigger, which checks that they are
 * enabled, and on to a form or a selection. The window's answer is stored by finish and delivered
 * by closeEvent, which also undoes what the constructor opened and pushed.
 */
#include "shell/windows/ListWindow.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTextCursor>
#include <QTextDocument>

#include "data/Pictures.h"
#include "shell/richtext/MemoEditor.h"
#include "shell/richtext/RichText.h"
#include "shell/windows/BrowseModel.h"
#include "shell/windows/BrowseView.h"
#include "shell/windows/ControlLooks.h"
#include "shell/windows/FocusHighlight.h"
#include "shell/windows/ListExport.h"
#include "shell/windows/Locator.h"
#include "shell/windows/Resizer.h"
#include "shell/windows/TabOrder.h"
#include "shell/windows/WindowHost.h"

namespace vs {

namespace {

// A condition counts as needing a row even when needsRow is false, since there is no row to
// evaluate it on while the list is empty.
bool rowDriven(const ListExtraButton& e) { return e.needsRow || e.shownWhen || e.enabledWhen; }

// Puts a control's own colours into its palette (active and inactive).
void applyColors(QWidget* w, const ColorConfig& colors) {
  // Colours the config leaves unset stay invalid and are skipped below, so the style's own remain.
  // The Disabled group is not touched.
  const ColorConfig c = withReadableText(colors);
  QPalette p = w->palette();
  for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    if (c.text.isValid()) p.setColor(g, QPalette::Text, c.text);
    if (c.background.isValid()) p.setColor(g, QPalette::Base, c.background);
    if (c.selectedText.isValid()) p.setColor(g, QPalette::HighlightedText, c.selectedText);
    if (c.selectedBackground.isValid()) p.setColor(g, QPalette::Highlight, c.selectedBackground);
  }
  w->setPalette(p);
}

// A column's designed width; one that shows a number also holds the
// picture's every digit with the indent and the grid line at its edge (the
// stand-in fonts' digits are wider than the average letter the units are
// made of). A column of width 0 stays hidden.
int columnWidth(const ColumnConfig& c, const DialogUnits& units, const QFontMetrics& metrics) {
  const int designed = units.x(c.width);
  QString picture = c.picture.trimmed().toUpper();
  if (picture.startsWith(QLatin1Char('@'))) picture.remove(0, 1);
  // Hidden columns and pictures that are not numeric keep the designed width; widening a zero
  // width would make a hidden column appear.
  if (designed <= 0 || !picture.startsWith(QLatin1Char('N'))) return designed;
  const QString digits(pictures::width(c.picture), QLatin1Char('0'));
  // For example, with ten digits of 7 pixels, an indent of 4 and the grid line, the column needs
  // 70 + 4 + 1 = 75 pixels: a designed 60 grows to 75, a designed 90 stays.
  return std::max(designed, metrics.horizontalAdvance(digits) + units.x(c.indent) + 1);
}

QString actionText(ListWindow::Action a) {
  switch (a) {
    case ListWindow::Action::Insert:
      return QStringLiteral("&Insert");
    case ListWindow::Action::Change:
      return QStringLiteral("&Change");
    case ListWindow::Action::Delete:
      return QStringLiteral("&Delete");
    case ListWindow::Action::View:
      return QStringLiteral("&View");
    case ListWindow::Action::Select:
      return QStringLiteral("&Select");
  }
  return {};
}

}  // namespace

// The order of steps matters. `extend` runs before the tab order is applied, so the widgets it
// adds can be named there. The window is shown and laid out before fillFromStart, because the page
// size comes from the rows visible in the view.
ListWindow* ListWindow::open(const ListConfig& config, ProcedureCall call) {
  auto* w = new ListWindow(config, std::move(call));
  w->build();
  if (w->config_.extend) w->config_.extend(*w);
  applyTabOrder(*w, w->config_.tabOrder);
  WindowHost::show(w->ctx_.env(), w, w->config_.procedure, w->units_.size(w->config_.size.w, w->config_.size.h), true);
  w->shown_ = true;
  w->resizer_->apply();
  w->highlighter_ = new FocusHighlighter(w);
  w->view_->setFocus(Qt::OtherFocusReason);
  w->fillFromStart();
  return w;
}

ListWindow::ListWindow(const ListConfig& config, ProcedureCall call)
    : QDialog(nullptr, Qt::Window),
      config_(config),
      ctx_(call.context),
      call_(std::move(call)),
      units_(fontFrom(config.font)) {
  // The request is taken over and cleared at once, so that a procedure called later on this
  // context does not find it still set. Later decisions use request_, never the context's value.
  request_ = ctx_.callRequest;
  ctx_.callRequest = Request::None;
  ctx_.callResponse = Response::None;
  ctx_.pushProcedure(config_.procedure);
  // The open and the pushed procedure are each balanced once in closeEvent; adding a way out that
  // bypasses it would leave both behind.
  file().open();
  WindowHost::registerWindow(this, &ctx_);
}

ListWindow::~ListWindow() = default;

void ListWindow::build() {
  setObjectName(config_.procedure);
  setFont(fontFrom(config_.font));
  setWindowTitle(config_.caption);
  // A window without an icon of its own shows the program's.
  if (const QIcon own = WindowHost::icon(config_.icon); !own.isNull()) setWindowIcon(own);
  setSizeGripEnabled(false);
  resizer_ = new Resizer(this, units_.size(config_.size.w, config_.size.h));

  const DluRect& l = config_.list;
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("tabs"));
  tabs_->setFocusPolicy(Qt::NoFocus);
  for (const TabConfig& t : config_.tabs) tabs_->addTab(t.caption);
  const int tabH = 13;
  // The tab bar is 13 units high and sits directly above the list, but never above the window's
  // edge: a list at y 20 puts it at 7, a list at y 5 puts it at 0.
  resizer_->add(tabs_, units_.rect(l.x, std::max(0, l.y - tabH), l.w, tabH), Resize::Follow);
  // Connected only after the tabs are added, because adding the first one already changes the
  // current index, and setCurrentTab needs the model and view created below.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int t) {
    if (t >= 0 && t != tab_) setCurrentTab(t);
  });

  model_ = new BrowseModel(file(), this);
  // Widths and indents are dialog units of the font the cells are drawn in.
  const QFont cellFont = config_.listFont ? fontFrom(*config_.listFont) : font();
  const DialogUnits cells(cellFont);
  std::vector<BrowseColumn> cols;
  for (const ColumnConfig& c : config_.columns)
    cols.push_back({c.field, c.picture, c.header, c.align, cells.x(c.indent), c.headerAlign, c.colors});
  model_->setColumns(std::move(cols));
  std::vector<FieldRef> hot = config_.hotFields;
  // Pane fields join the hot fields so that putRow delivers them with the row; showPanes reads
  // them from the buffer and does no reading of its own.
  for (const ListPane& p : config_.panes) hot.push_back(p.field);
  model_->setHotFields(hot);

  view_ = new BrowseView(this);
  view_->setObjectName(QStringLiteral("list"));
  view_->setFont(cellFont);
  applyColors(view_, config_.listColors);
  view_->setStatusTip(config_.statusText);
  view_->setBrowseModel(model_);
  QHeaderView* header = view_->horizontalHeader();
  // A column of width 0 travels with its row unseen; a user can still drag
  // its border open (a hidden section could not be).
  header->setMinimumSectionSize(0);
  for (size_t i = 0; i < config_.columns.size(); ++i) {
    const ColumnConfig& c = config_.columns[i];
    view_->setColumnWidth(int(i), columnWidth(c, cells, QFontMetrics(cellFont)));
    header->setSectionResizeMode(int(i), c.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
  }
  header->setStretchLastSection(false);
  header->setSectionsClickable(config_.headerSorting);
  header->setSortIndicatorShown(false);
  if (config_.headerSorting)
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int col) { headerClicked(col, QGuiApplication::keyboardModifiers()); });
  resizer_->add(view_, units_.rect(l.x, l.y, l.w, l.h), Resize::Grow);

  connect(model_, &BrowseModel::currentChanged, this, &ListWindow::highlightMoved);
  connect(view_, &BrowseView::keyAction, this, [this](BrowseView::Key k) { keyAction(int(k)); });
  connect(view_, &BrowseView::locatorTyped, this, &ListWindow::typed);
  connect(view_, &BrowseView::rowDoubleClicked, this,
          [this](int) { trigger(selectMode() ? Action::Select : Action::Change); });
  connect(view_, &BrowseView::menuRequested, this, &ListWindow::showMenu);

  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("popup"));
  buildButtons();
  buildPanes();
  buildKeys();
  // Sets only the order and the filter. Positioning waits for fillFromStart, when the page size is
  // known.
  applyOrder(false);
}

QPushButton* ListWindow::makeButton(const ButtonConfig& b, const QString& name) {
  auto* p = new QPushButton(b.text, this);
  p->setObjectName(name);
  p->setToolTip(b.tip);
  p->setIcon(WindowHost::icon(b.icon));
  // In a QDialog a push button is auto-default unless told otherwise and could take the Enter key,
  // which the list handles itself. With tab focus only, a mouse click also leaves the focus where
  // it was.
  p->setAutoDefault(false);
  p->setFocusPolicy(Qt::TabFocus);
  styleButton(p, b);
  resizer_->add(p, units_.rect(b.rect.x, b.rect.y, b.rect.w, b.rect.h), Resize::Move);
  return p;
}

void ListWindow::buildButtons() {
  const ListButtons& b = config_.buttons;
  const std::pair<Action, const ButtonConfig*> order[] = {{Action::Select, &b.select},
                                                          {Action::View, &b.view},
                                                          {Action::Insert, &b.insert},
                                                          {Action::Change, &b.change},
                                                          {Action::Delete, &b.remove}};
  // Runs parallel to `order` above: the index advances for buttons that do not exist too, so both
  // arrays must keep the same sequence.
  const char* names[] = {"select", "view", "insert", "change", "delete"};
  int i = 0;
  for (const auto& [action, cfg] : order) {
    const char* name = names[i++];
    if (!cfg->exists) continue;
    QPushButton* p = makeButton(*cfg, QString::fromLatin1(name));
    const Action a = action;
    connect(p, &QPushButton::clicked, this, [this, a] { trigger(a); });
    buttons_.push_back({a, p});
    if (a == Action::Select) {
      p->setVisible(selectMode());
      p->setDefault(selectMode());
    }
  }
  for (const ListExtraButton& e : config_.extraButtons) {
    QPushButton* p = makeButton(e.button, e.name);
    // The pointer goes into config_.extraButtons and is kept by the click handler and extra_. That
    // vector must not be resized once the window is built; the same holds for the keys and panes.
    const ListExtraButton* ep = &e;
    connect(p, &QPushButton::clicked, this, [this, ep, p] { runExtra(*ep, p); });
    extra_.push_back({ep, p});
  }
  if (b.close.exists) {
    QPushButton* p = makeButton(b.close, QStringLiteral("close"));
    connect(p, &QPushButton::clicked, this, [this] {
      // The answer is recorded before `onClose` runs and before closing, otherwise closeEvent
      // would report Cancelled. The guard pointer covers an `onClose` that destroys the window.
      finish(selectMode() ? Response::Cancelled : Response::Completed);
      QPointer<ListWindow> self(this);
      if (config_.onClose) config_.onClose(*this);
      if (self) close();
    });
  }
  if (b.help.exists) {
    QPushButton* p = makeButton(b.help, QStringLiteral("help"));
    connect(p, &QPushButton::clicked, this, &ListWindow::help);
  }
}

QPushButton* ListWindow::button(Action action) const {
  for (const auto& [a, p] : buttons_)
    if (a == action) return p;
  return nullptr;
}

// An action without a button counts as disabled, so leaving a button out of the config also
// switches off its key, its double-click and its menu item.
bool ListWindow::actionEnabled(Action action) const {
  QPushButton* p = button(action);
  return p && p->isEnabled() && (action != Action::Select || selectMode());
}

void ListWindow::updateButtons() {
  const bool rows = !model_->isEmpty();
  // A list opened with a View request keeps Insert, Change and Delete disabled, whatever rows it
  // holds.
  const bool wired = request_ != Request::View;
  for (const auto& [a, p] : buttons_) {
    switch (a) {
      case Action::Insert:
        p->setEnabled(wired);
        break;
      case Action::Change:
      case Action::Delete:
        p->setEnabled(wired && rows);
        break;
      case Action::View:
        p->setEnabled(rows);
        break;
      case Action::Select:
        p->setEnabled(selectMode() && rows);
        break;
    }
  }
  // The extra buttons from the highlighted row, which the buffer holds (a
  // blank one while the list is empty).
  const RecordBuffer& row = ctx_.buffer(config_.file);
  for (const auto& [e, p] : extra_) {
    // Conditions are called only when there is a row. In an empty list a button with `shownWhen`
    // is therefore hidden and one with `enabledWhen` disabled, while a button that is not
    // row-driven stays usable.
    p->setVisible(!e->shownWhen || (rows && e->shownWhen(row)));
    p->setEnabled((rows || !rowDriven(*e)) && (!e->enabledWhen || (rows && e->enabledWhen(row))));
  }
}

void ListWindow::buildPanes() {
  panes_.reserve(config_.panes.size());
  for (const ListPane& c : config_.panes) {
    QWidget* w;
    if (c.rich) {
      auto* editor = new MemoEditor(this);
      editor->setDisplayOnly(true);
      w = editor;
    } else {
      auto* box = new QPlainTextEdit(this);
      box->setReadOnly(true);
      w = box;
    }
    w->setObjectName(c.field.name());
    w->setToolTip(c.tip);
    if (c.font) w->setFont(fontFrom(*c.font));
    // Only the background is given; the text and highlight colours are left unset.
    applyColors(w, ColorConfig{{}, c.background, {}, {}});
    if (!c.tabStop) w->setFocusPolicy(Qt::ClickFocus);
    resizer_->add(w, units_.rect(c.rect.x, c.rect.y, c.rect.w, c.rect.h), Resize::Grow);
    panes_.push_back({&c, w, {}});
  }
}

void ListWindow::showPanes() {
  const RecordBuffer& row = ctx_.buffer(config_.file);
  for (Pane& p : panes_) {
    // An empty list shows empty text without consulting the buffer. Since a new pane's `shown` is
    // empty as well, a first blank memo leaves the widget untouched.
    const QString text = model_->isEmpty() ? QString() : row.text(p.config->field);
    if (text == p.shown) continue;  // the same memo again: nothing to lay out
    p.shown = text;
    if (auto* editor = qobject_cast<MemoEditor*>(p.widget)) {
      // One edit block: a shown editor lays its document out once, not after
      // every paragraph the reader inserts (which grows with the square of
      // the memo's length); the old memo goes first, so nothing lays it out
      // again when the editor sets its font.
      QTextCursor batch(editor->document());
      batch.beginEditBlock();
      editor->document()->clear();
      editor->setMemo(text);
      batch.endEditBlock();
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(p.widget)) {
      if (rtf::isRtf(text)) {
        // The markup is rendered into a temporary document and only its plain text is passed on,
        // so the plain box never shows RTF codes.
        QTextDocument doc;
        rtf::readRtf(text, &doc);
        box->setPlainText(doc.toPlainText());
      } else {
        box->setPlainText(text);
      }
    }
  }
}

void ListWindow::buildKeys() {
  for (const ListKey& k : config_.keys) {
    auto* shortcut = new QShortcut(k.key, this);
    // The key works from any child of this window but stays silent while another window has the
    // focus, so two open lists can use the same key.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    const ListKey* kp = &k;
    connect(shortcut, &QShortcut::activated, this, [this, kp] { runKey(*kp); });
  }
}

void ListWindow::rowAgain() {
  // Even when nothing was stale the row is put into the buffer again: the buffer belongs to the
  // context, and a procedure called on it may have left another record there.
  if (!model_->rereadIfStale()) highlightMoved();
}

void ListWindow::runExtra(const ListExtraButton& e, QPushButton* p) {
  rowAgain();
  // Checked after rowAgain, not before: the fresh read may have emptied the list, or changed the
  // conditions that show and enable this very button.
  if (rowDriven(e) && (model_->isEmpty() || !p->isEnabled() || p->isHidden())) return;
  if (!e.procedure.isEmpty())
    callProcedure(e.procedure, e.args ? e.args(ctx_.buffer(config_.file)) : QVariantList());
  else if (e.onClick)
    e.onClick(*this);
}

void ListWindow::runKey(const ListKey& k) {
  // A shortcut does not pass through a button, so the window's own enabled state has to be tested
  // here.
  if (!isEnabled()) return;  // its form or report has the input
  if (k.rereadFirst) rowAgain();
  if (k.needsRow && model_->isEmpty()) return;
  if (k.onKey) k.onKey(*this);
}

void ListWindow::callProcedure(const QString& name, const QVariantList& args, std::function<void()> after) {
  QPointer<ListWindow> self(this);
  // The callback may come after this window is gone, hence the guard pointer. `after` runs last,
  // when the buffer holds the highlighted row again and the list has the focus.
  Procedures::call(ctx_, name, this, args, [self, after = std::move(after)] {
    if (!self) return;
    self->rowAgain();
    WindowHost::activate(self);
    self->view_->setFocus(Qt::OtherFocusReason);
    if (after) after();
  });
}

SortOrder ListWindow::currentOrder() const {
  // A header sort overrides the tab's key until it is cleared. An empty order stands for the
  // file's storage order.
  if (!headerSort_.empty()) return headerSort_;
  const TabConfig& t = config_.tabs[size_t(tab_)];
  return t.key ? keyOrder(*t.key) : SortOrder{};
}

void ListWindow::applyOrder(bool keepRecord) {
  // The record number and screen row are noted before setOrder, since afterwards the model no
  // longer has to hold the old position.
  const qint64 recno = model_->isEmpty() ? 0 : model_->recnoAt(model_->current());
  const int row = std::max(0, model_->current());
  const TabConfig& t = config_.tabs[size_t(tab_)];
  std::optional<Condition> filter;
  if (t.filter) filter = t.filter(ctx_);
  model_->setOrder(currentOrder(), filter);
  if (!keepRecord) return;
  RecordBuffer rec(config_.file);
  std::vector<int> fields;
  for (int f = 0; f < rec.def().fixedCount(); ++f) fields.push_back(f);
  std::vector<QVariant> values;
  // The whole record is read, not just the shown columns, because locateRecord may need the value
  // of any field in the new order. If there was no row, or the record can no longer be read, the
  // list goes to its start.
  if (recno > 0 && file().readFields(recno, fields, &values)) {
    for (size_t i = 0; i < fields.size(); ++i) rec.set(fields[i], values[i]);
    model_->locateRecord(rec, row);
  } else {
    model_->toStart();
  }
}

// Serves both a click on the tab bar and calls from code. A header sort does not survive the
// change, so the new tab starts in its own key order, with the same record highlighted where it
// can still be found.
void ListWindow::setCurrentTab(int tab) {
  if (tab < 0 || tab >= int(config_.tabs.size())) return;
  tab_ = tab;
  {
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(tab);
  }
  headerSort_.clear();
  view_->horizontalHeader()->setSortIndicatorShown(false);
  applyOrder(true);
}

void ListWindow::headerClicked(int column, Qt::KeyboardModifiers modifiers) {
  if (!config_.headerSorting || column < 0 || column >= int(config_.columns.size())) return;
  headerSort_ = headerSortClick(headerSort_, config_.columns[size_t(column)].field.index, modifiers);
  QHeaderView* header = view_->horizontalHeader();
  if (headerSort_.empty()) {
    header->setSortIndicatorShown(false);
  } else {
    // The indicator can mark one column only, so it shows the first sort term. If several columns
    // show that field the last one gets it: with fields 2, 5, 2 and a sort on 2, the third column
    // is marked.
    int col = 0;
    for (size_t i = 0; i < config_.columns.size(); ++i)
      if (config_.columns[i].field.index == headerSort_.front().field) col = int(i);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(col, headerSort_.front().descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  }
  applyOrder(true);
}

void ListWindow::typed(QChar ch) {
  // A header sort in force: its first column; else the tab's key (none
  // without a key).
  const TabConfig& t = config_.tabs[size_t(tab_)];
  const std::optional<SortTerm> on = headerSort_.empty() ? keyLocator(t.key, t.locator) : headerSort_.front();
  if (!on) return;
  // The bound is worked out from the highlighted row's value as well as the typed character, so a
  // stale page is refreshed before that value is read.
  model_->rereadIfStale();
  const FieldRef ref{config_.file, on->field};
  const QVariant current = model_->isEmpty() ? QVariant() : model_->value(model_->current(), ref);
  const std::optional<QVariant> bound = locatorBound(ref.def(), on->descending, ch, current);
  if (bound) model_->locate({*bound});
}

void ListWindow::reread() {
  // Reads the list once in either case: the forced read runs only when the first call found
  // nothing stale.
  if (!model_->rereadIfStale()) model_->reread();
}

namespace {
const char kOpenOnRecord[] = "vs.openOnRecord";
}  // namespace

// Packs the record number into a map under a private key, so that fillFromStart can tell it from
// ordinary procedure arguments. Use it as the arguments of the call that opens the list.
QVariantList ListWindow::openOnRecord(qint64 recno) {
  return {QVariantMap{{QString::fromLatin1(kOpenOnRecord), recno}}};
}

void ListWindow::fillFromStart() {
  model_->setPageSize(view_->visibleRows());
  RecordBuffer& buf = ctx_.buffer(config_.file);
  const int rec = buf.def().recordNumberField();
  qint64 openOn = 0;
  if (!call_.args.isEmpty() && call_.args.front().typeId() == QMetaType::QVariantMap)
    openOn = call_.args.front().toMap().value(QString::fromLatin1(kOpenOnRecord)).toLongLong();
  // The record asked for is fetched into the buffer first; if that fails, or the list is a lookup,
  // the next cases decide. A lookup starts at the record in the buffer when its number is above 0,
  // and everything else starts at the top.
  if (openOn > 0 && !selectMode() && file().fetchRecord(openOn)) {
    model_->locateRecord(RecordBuffer(buf), 0);  // a record asked for by its number (a search hit)
  } else if (selectMode() && rec >= 0 && buf.number(rec) > 0) {
    model_->locateRecord(buf, 0);  // the record the calling form prepared
  } else {
    model_->toStart();
  }
  // Called directly so that the buttons are right even if filling the list moved no highlight.
  updateButtons();
}

void ListWindow::highlightMoved() {
  RecordBuffer& buf = ctx_.buffer(config_.file);
  // The buffer must be settled first: the button conditions, the panes and the listeners of
  // highlightChanged all read it. An empty list blanks it, so no record from before is left to act
  // on.
  if (model_->isEmpty())
    buf.clear();
  else
    model_->putRow(model_->current(), buf);
  updateButtons();
  showPanes();
  emit highlightChanged();
}

void ListWindow::keyAction(int key) {
  switch (BrowseView::Key(key)) {
    case BrowseView::Key::Enter:
      // Plain Enter does nothing outside a lookup list; changing a record takes Ctrl+Enter.
      if (selectMode()) trigger(Action::Select);
      break;
    case BrowseView::Key::CtrlEnter:
      trigger(Action::Change);
      break;
    case BrowseView::Key::ShiftEnter:
      trigger(Action::View);
      break;
    case BrowseView::Key::Insert:
      trigger(Action::Insert);
      break;
    case BrowseView::Key::Delete:
      trigger(Action::Delete);
      break;
    case BrowseView::Key::Menu:
      showMenu(view_->mapToGlobal(view_->rect().center()));
      break;
  }
}

void ListWindow::showMenu(const QPoint& globalPos) {
  // The menu is rebuilt on every call, because the enabled state of its items follows the row
  // highlighted at that moment.
  menu_->clear();
  std::vector<Action> items = {Action::Insert, Action::Change, Action::Delete, Action::View};
  if (selectMode()) items.push_back(Action::Select);
  for (Action a : items) {
    QPushButton* p = button(a);
    if (!p) continue;
    QAction* act = menu_->addAction(actionText(a));
    act->setEnabled(actionEnabled(a));
    connect(act, &QAction::triggered, this, [this, a] { trigger(a); });
  }
  if (config_.exportItem && !selectMode()) {
    menu_->addSeparator();
    connect(menu_->addAction(QStringLiteral("E&xport...")), &QAction::triggered, this,
            [this] { exportListFile(*this); });
  }
  if (!menu_->isEmpty()) menu_->popup(globalPos);
}

void ListWindow::trigger(Action action) {
  // Keys, double-clicks, buttons and the menu all end up here, so this one test keeps a disabled
  // action from running by another route.
  if (!actionEnabled(action)) return;
  switch (action) {
    case Action::Insert:
      runForm(Request::Insert);
      break;
    case Action::Change:
      runForm(Request::Change);
      break;
    case Action::Delete:
      runForm(Request::Delete);
      break;
    case Action::View:
      runForm(Request::View);
      break;
    case Action::Select:
      selectHighlighted();
      break;
  }
}

bool ListWindow::refetchHighlighted() {
  if (model_->isEmpty()) return false;
  // Loads the stored record, not the row as displayed. When the fetch fails the user is told, the
  // list is read again and false stops the caller, so no form opens on a record that is gone.
  const Status s = file().fetchRecord(model_->recnoAt(model_->current()));
  if (s) return true;
  MessageArgs args;
  args.file = QString::fromLatin1(file().def().label);
  args.errorText = s.text();
  args.procedure = config_.procedure;
  ctx_.sink().show(MsgId::RecordChangedOrDeleted, args);
  model_->reread();
  return false;
}

void ListWindow::runForm(Request req) {
  if (config_.formProcedure.isEmpty() || request_ == Request::View) return;
  // Every request first reads the highlighted row again (an empty list has
  // none: Insert still works there).
  if ((req != Request::Insert || !model_->isEmpty()) && !refetchHighlighted()) return;
  // Priming reserves the new record before the form opens. From here on the reservation has to be
  // completed or given up, which formDone sees to.
  if (req == Request::Insert && !file().prime()) {
    model_->reread();
    return;
  }
  // Set right before the call, as the called procedure takes its request from the context.
  ctx_.callRequest = req;
  QPointer<ListWindow> self(this);
  Procedures::call(ctx_, config_.formProcedure, this, {}, [self, req] {
    if (self) self->formDone(req, 0);
  });
}

void ListWindow::formDone(Request req, qint64) {
  // The answer is taken and the context reset before anything else, so neither value leaks into
  // the next call.
  const Response r = ctx_.callResponse;
  ctx_.callResponse = Response::None;
  ctx_.callRequest = Request::None;
  // An insert not completed leaves no reserved record behind, also when its
  // form never opened (a form removes its own on Cancel).
  if (req == Request::Insert && r != Response::Completed && file().hasReservation()) file().cancelPrime();
  RecordBuffer& buf = ctx_.buffer(config_.file);
  const int recField = buf.def().recordNumberField();
  const qint64 recno = recField >= 0 ? buf.number(recField) : 0;
  if (r == Response::Completed && (req == Request::Insert || req == Request::Change) && recno > 0) {
    // Is the record still in the list (its filter)? Then show it highlighted.
    const TabConfig& t = config_.tabs[size_t(tab_)];
    bool inList = true;
    if (t.filter) {
      const Condition c = t.filter(ctx_);
      PageRequest q;
      // The filter is narrowed to the one record and asked for a single row. A filter `A = ?` with
      // 5 and record 42 becomes `(A = ?) AND rowid = ?` with 5, 42. The brackets keep an OR inside
      // the filter from escaping, and the number goes last to match its placeholder.
      Condition one{QStringLiteral("(") + c.sql + QStringLiteral(") AND rowid = ?"), c.params};
      one.params << recno;
      q.filter = c.sql.isEmpty() ? nullptr : &one;
      q.limit = 1;
      std::vector<Row> rows;
      inList = c.sql.isEmpty() || (file().readPage(q, &rows) && !rows.empty());
    }
    if (inList) {
      // A copy, because moving the highlight leads to highlightMoved, which writes into the same
      // buffer.
      const RecordBuffer saved = buf;
      model_->locateRecord(saved, std::max(0, model_->current()));
    } else {
      model_->reread();
    }
  } else {
    // Deletes, views and anything not completed end here; the fresh read also puts the highlighted
    // row back into the buffer the form was using.
    model_->reread();
  }
  updateButtons();
  WindowHost::activate(this);
  view_->setFocus(Qt::OtherFocusReason);
}

void ListWindow::selectHighlighted() {
  // The caller takes the chosen record from the shared buffer, so it is fetched anew first. If it
  // is gone, the lookup stays open for another choice.
  if (!refetchHighlighted()) return;
  finish(Response::Completed);
  close();
}

void ListWindow::help() {
  if (config_.helpProcedure.isEmpty()) return;
  Procedures::start(ctx_.env(), config_.helpProcedure, 25000);
}

// Only notes the answer. Nothing reaches the caller until closeEvent, which falls back to
// Cancelled if this was never called.
void ListWindow::finish(Response response) {
  answer_ = response;
  finished_ = true;
}

// QDialog's own reject would hide the window without a close event, and the teardown in closeEvent
// would not run.
void ListWindow::reject() { close(); }

void ListWindow::closeEvent(QCloseEvent* event) {
  // A form or lookup of this list still open (the frame closing everything):
  // it closes first, or the list stays.
  if (!tornDown_ && !WindowHost::closeCallees(this)) {
    event->ignore();
    return;
  }
  event->accept();
  if (tornDown_) return;
  // Set before the teardown, so that a further close event is accepted without closing the file or
  // popping the procedure a second time.
  tornDown_ = true;
  if (!finished_) finish(Response::Cancelled);
  if (shown_) WindowHost::saveState(ctx_.env(), this, config_.procedure, true);
  shown_ = false;
  file().close();
  ctx_.popProcedure();
  // The answer goes into the context before the callback, which reads it there. The callback is
  // moved out of the member first, so it runs once and does not depend on the window still
  // existing.
  ctx_.callResponse = answer_;
  if (auto done = std::move(call_.done)) done();
}

void ListWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Resize events can arrive while the window is still being set up; the highlighter, for one, is
  // created only after the window is shown.
  if (resizer_) resizer_->apply();
  if (highlighter_) highlighter_->refresh();
}

void ListWindow::place(QWidget* widget, DluRect rect, Resize how) {
  widget->setParent(this);
  resizer_->add(widget, units_.rect(rect.x, rect.y, rect.w, rect.h), how);
  // Changing a widget's parent hides it in Qt, so it has to be shown again.
  widget->show();
}

}  // namespace vs
