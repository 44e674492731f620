/*
 * Finds records in two ways, each on its own tab: typed words are looked up in the search index,
 * and a Bible reference is gathered into a dossier that can be printed. Both fields start a timer,
 * whose run clears the tree below and fills it with groups of records, a new group where the file
 * changes. openItem() opens a record in its file's list. The printed report gets the reference as
 * text and gathers the dossier anew. The constructor opens files and pushes the procedure;
 * closeEvent() undoes both.
 */
#include "search/FindWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "search/SearchIndex.h"
#include "search/Verses.h"
#include "shell/report/ReportProcedure.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/WindowHost.h"
#include "shell/windows/WindowState.h"

namespace vs::search {

namespace {

// The file and record number sit in column 0 of record rows, the HTML in column 1. Group rows have
// none of them, which is how openItem() knows to ignore them.
constexpr int kFileRole = Qt::UserRole;
constexpr int kRecnoRole = Qt::UserRole + 1;
constexpr int kHtmlRole = Qt::UserRole + 2;
constexpr int kHitsPerKind = 50;
// The constructor opens these and closeEvent() closes them from the same list, so each open keeps
// its matching close.
constexpr FileId kDossierFiles[] = {FileId::PNotas,  FileId::BStudy,  FileId::TextRef,
                                    FileId::Sermons, FileId::OTBooks, FileId::NTBooks};

const QString kCaption = QStringLiteral("Find in All Records");
// These four names link the report's rows to its layout: a computed item names the local that a
// row sets, so both sides must use the same constants.
const QString kReference = QStringLiteral("LOC:Reference");
const QString kKind = QStringLiteral("LOC:Kind");
const QString kIdentity = QStringLiteral("LOC:Identity");
const QString kPassage = QStringLiteral("LOC:Passage");

// Paints a cell's HTML (the snippet with its words in bold).
class HtmlDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString html = index.data(kHtmlRole).toString();
    if (html.isEmpty()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The style then draws only the background, selection and the like; with the text left in, the
    // plain snippet would show under the HTML.
    opt.text.clear();
    opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    QTextDocument doc;
    doc.setDefaultFont(opt.font);
    doc.setDocumentMargin(1);
    doc.setHtml(html);
    painter->save();
    painter->translate(opt.rect.topLeft());
    // The origin has moved to the cell's corner, so the clip moves with it: a cell at (190, 40) is
    // clipped from (0, 0). Without the clip a long snippet would paint past its cell.
    painter->setClipRect(opt.rect.translated(-opt.rect.topLeft()));
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette = opt.palette;
    if (opt.state & QStyle::State_Selected)
      ctx.palette.setColor(QPalette::Text, opt.palette.color(QPalette::HighlightedText));
    doc.documentLayout()->draw(painter, ctx);
    painter->restore();
  }
};

QString plainSnippet(QString s) {
  s.remove(kMarkOpen).remove(kMarkClose);
  return s.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString htmlSnippet(const QString& s) {
  // Escaping comes first: a "<" in a record stays text, while the tags put in for the marks
  // afterwards remain tags.
  QString html = s.toHtmlEscaped();
  html.replace(kMarkOpen, QStringLiteral("<b>")).replace(kMarkClose, QStringLiteral("</b>"));
  return html.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

int listStack(FileId file) { return file == FileId::PNotas ? 50000 : 25000; }

QTreeWidget* makeTree(const QStringList& headers) {
  auto* t = new QTreeWidget;
  t->setHeaderLabels(headers);
  t->setRootIsDecorated(true);
  // The view measures one row and gives all rows its height, so cells should hold one line, as the
  // snippets do once their line breaks are spaces.
  t->setUniformRowHeights(true);
  t->setAllColumnsShowFocus(true);
  t->header()->setStretchLastSection(true);
  return t;
}

report::PageLayout dossierLayout() {
  using report::Band;
  using report::FontSpec;
  using report::Item;
  const QString verdana = QStringLiteral("Verdana");
  report::PageLayout l;
  l.name = QStringLiteral("Verse Dossier");
  l.font = FontSpec{verdana, 9};
  // The body starts below the header, which ends at 0.4 + 0.75 = 1.15, and ends at 1.2 + 9.9 =
  // 11.1, above the footer at 11.2. Change one and the others must follow.
  l.bodyLeft = 0.5;
  l.bodyTop = 1.2;
  l.bodyWidth = 7.25;
  l.bodyHeight = 9.9;
  l.header = Band{0.5, 0.4, 7.25, 0.75, std::nullopt, {}};
  l.header.items.push_back(Item::label(0, 0, 7.25, 0.3, QStringLiteral("Verse Dossier")).withFont({verdana, 14, true}));
  l.header.items.push_back(Item::computed(0, 0.32, 7.25, 0.22, kReference).withFont({verdana, 11, true}));
  l.header.items.push_back(Item::label(0, 0.56, 1.4, 0.16, QStringLiteral("Kind")).withFont({verdana, 8, true}));
  l.header.items.push_back(Item::label(1.45, 0.56, 3.5, 0.16, QStringLiteral("Record")).withFont({verdana, 8, true}));
  l.header.items.push_back(Item::label(5.0, 0.56, 2.25, 0.16, QStringLiteral("Passage")).withFont({verdana, 8, true}));
  l.header.items.push_back(Item::hline(0, 0.74, 7.25));
  l.detail = Band{0, 0, 7.25, 0.22, std::nullopt, {}};
  // Same offsets and widths as the header's labels, so each value stands under its heading; the
  // last column ends at 5.0 + 2.25 = 7.25, the band's width.
  l.detail.items.push_back(Item::computed(0, 0.03, 1.4, 0.17, kKind));
  l.detail.items.push_back(Item::computed(1.45, 0.03, 3.5, 0.17, kIdentity));
  l.detail.items.push_back(Item::computed(5.0, 0.03, 2.25, 0.17, kPassage));
  l.footer = Band{0.5, 11.2, 7.25, 0.25, FontSpec{QStringLiteral("Arial"), 8}, {}};
  l.footer.items.push_back(Item::dateStamp(0, 0.05, 1.2, 0.15));
  l.footer.items.push_back(Item::pageNumber(6.25, 0.05, 1.0, 0.15));
  return l;
}

ReportConfig dossierReport() {
  ReportConfig r;
  r.procedure = QString::fromLatin1(kDossierReport);
  r.file = FileId::PNotas;
  r.progressCaption = QStringLiteral("Verse Dossier");
  r.layout = dossierLayout();
  r.rows = [](StoreContext& store, const QVariantList& args, std::vector<Locals>* rows) {
    const BookNames books = bookNames(store);
    Reference ref;
    QString error;
    if (!parseReference(args.value(0).toString(), books, &ref, &error)) return Status::error(Status::Invalid, error);
    std::vector<DossierEntry> entries;
    if (Status s = dossier(store, ref, books, &entries); !s) return s;
    const QString title = referenceText(ref, books);
    for (const DossierEntry& e : entries) {
      Locals l;
      l.set(kReference, title);
      l.set(kKind, kindOf(e.file).title);
      l.set(kIdentity, e.identity);
      l.set(kPassage, e.passage);
      rows->push_back(std::move(l));
    }
    return Status::ok();
  };
  return r;
}

}  // namespace

void registerProcedures() {
  Procedures::define(QString::fromLatin1(kFindProcedure),
                     [](ProcedureCall call) { FindWindow::open(std::move(call)); });
  defineReport(dossierReport());
}

// The window deletes itself once closed, so the returned pointer is good only while it is open.
FindWindow* FindWindow::open(ProcedureCall call) {
  auto* w = new FindWindow(std::move(call));
  w->build();
  WindowHost::show(w->ctx_.env(), w, QString::fromLatin1(kFindProcedure), QSize(560, 380), true);
  w->shown_ = true;
  w->words_->setFocus(Qt::OtherFocusReason);
  return w;
}

// ctx_ must be read from call before call is moved into call_. Members are initialised in the
// order the class declares them, so ctx_ has to be declared first.
FindWindow::FindWindow(ProcedureCall call) : QDialog(nullptr, Qt::Window), ctx_(call.context), call_(std::move(call)) {
  setAttribute(Qt::WA_DeleteOnClose);
  ctx_.pushProcedure(QString::fromLatin1(kFindProcedure));
  // The files the dossier reads stay open while the window is, not opened
  // again on every pause of the typing.
  for (FileId f : kDossierFiles) ctx_.file(f).open();
  WindowHost::registerWindow(this, &ctx_);
}

void FindWindow::build() {
  setObjectName(QString::fromLatin1(kFindProcedure));
  setWindowTitle(kCaption);
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget;
  layout->addWidget(tabs_);

  auto* wordsPage = new QWidget;
  auto* wl = new QVBoxLayout(wordsPage);
  auto* wordsLabel = new QLabel(QStringLiteral("&Find:"));
  words_ = new QLineEdit;
  words_->setObjectName(QStringLiteral("Words"));
  words_->setPlaceholderText(QStringLiteral("words, \"a phrase\", beginn*, NOT word"));
  words_->setClearButtonEnabled(true);
  wordsLabel->setBuddy(words_);
  wordsError_ = new QLabel;
  wordsError_->setObjectName(QStringLiteral("WordsMessage"));
  wordsError_->setWordWrap(true);
  hits_ = makeTree({QStringLiteral("Record"), QStringLiteral("Where the words stand")});
  hits_->setObjectName(QStringLiteral("Hits"));
  // A view does not own its delegate; the tree as parent deletes it.
  hits_->setItemDelegateForColumn(1, new HtmlDelegate(hits_));
  hits_->setColumnWidth(0, 190);
  wl->addWidget(wordsLabel);
  wl->addWidget(words_);
  wl->addWidget(wordsError_);
  wl->addWidget(hits_, 1);
  tabs_->addTab(wordsPage, QStringLiteral("&Words"));

  auto* versePage = new QWidget;
  auto* vl = new QVBoxLayout(versePage);
  auto* refLabel = new QLabel(QStringLiteral("&Reference:"));
  reference_ = new QLineEdit;
  reference_->setObjectName(QStringLiteral("Reference"));
  reference_->setPlaceholderText(QStringLiteral("Romans 8, Rom 8:28-30"));
  reference_->setClearButtonEnabled(true);
  refLabel->setBuddy(reference_);
  referenceError_ = new QLabel;
  referenceError_->setObjectName(QStringLiteral("ReferenceMessage"));
  referenceError_->setWordWrap(true);
  dossier_ = makeTree({QStringLiteral("Record"), QStringLiteral("Passage")});
  dossier_->setObjectName(QStringLiteral("Dossier"));
  dossier_->setColumnWidth(0, 260);
  print_ = new QPushButton(QStringLiteral("&Print..."));
  print_->setObjectName(QStringLiteral("Print"));
  print_->setEnabled(false);
  print_->setAutoDefault(false);
  vl->addWidget(refLabel);
  vl->addWidget(reference_);
  vl->addWidget(referenceError_);
  vl->addWidget(dossier_, 1);
  vl->addWidget(print_, 0, Qt::AlignRight);
  tabs_->addTab(versePage, QStringLiteral("&Verse Dossier"));

  // Results follow the typing; a burst of keys is answered once.
  auto* wordsTimer = new QTimer(this);
  wordsTimer->setSingleShot(true);
  // An interval of 0 fires as soon as waiting events are handled, so several changes made before
  // then lead to one search.
  wordsTimer->setInterval(0);
  connect(wordsTimer, &QTimer::timeout, this, &FindWindow::runSearch);
  connect(words_, &QLineEdit::textChanged, wordsTimer, qOverload<>(&QTimer::start));
  auto* refTimer = new QTimer(this);
  refTimer->setSingleShot(true);
  refTimer->setInterval(150);  // the dossier reads the passages of four files: once the typing pauses
  connect(refTimer, &QTimer::timeout, this, &FindWindow::runDossier);
  // Each change starts the 150 ms again: keys 100 ms apart give one run, 150 ms after the last.
  connect(reference_, &QLineEdit::textChanged, refTimer, qOverload<>(&QTimer::start));

  for (QTreeWidget* t : {hits_, dossier_}) {
    connect(t, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { openItem(item); });
    t->installEventFilter(this);
  }
  words_->installEventFilter(this);
  reference_->installEventFilter(this);
  connect(print_, &QPushButton::clicked, this, [this] {
    print_->setEnabled(false);
    // The reference can change while the report runs, so the callback enables the button only if
    // the dossier has rows by then.
    Procedures::call(ctx_, QString::fromLatin1(kDossierReport), this, {reference_->text()},
                     [this] { print_->setEnabled(dossier_->topLevelItemCount() > 0); });
  });
}

// Serves the keyboard: Enter in a field opens a record, Down moves into the tree below it, and
// Enter in a tree opens a record or folds a group. Keys handled here return true and so never
// reach the dialog, where Enter could press a default button.
bool FindWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    auto* tree = qobject_cast<QTreeWidget*>(watched);
    if (tree && enter) {
      if (QTreeWidgetItem* item = tree->currentItem()) {
        if (item->childCount() > 0)
          item->setExpanded(!item->isExpanded());
        else
          openItem(item);
      }
      return true;
    }
    QTreeWidget* below = watched == words_ ? hits_ : watched == reference_ ? dossier_ : nullptr;
    if (below && enter) {
      openFirst(below);
      return true;
    }
    if (below && key == Qt::Key_Down && below->topLevelItemCount() > 0) {
      below->setFocus(Qt::TabFocusReason);
      if (!below->currentItem()) below->setCurrentItem(below->topLevelItem(0));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void FindWindow::runSearch() {
  // Cleared before the checks, so no early return leaves results of an earlier text on show.
  hits_->clear();
  wordsError_->clear();
  const QString typed = words_->text();
  if (typed.trimmed().isEmpty()) return;
  SearchIndex* index = indexFor(ctx_.env().store, &ctx_.sink());
  if (!index) {
    wordsError_->setText(QStringLiteral("The search index cannot be opened."));
    return;
  }
  std::vector<Hit> found;
  // Quick as a rule; catching up with many changes made elsewhere is not.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const Status s = index->search(typed, kHitsPerKind, &found, std::nullopt, true);
  // Restored before the result is looked at, as the returns below would otherwise leave the wait
  // cursor on.
  QGuiApplication::restoreOverrideCursor();
  if (!s) {
    wordsError_->setText(s.code() == Status::Invalid ? QStringLiteral("The search cannot be read: %1.").arg(s.text())
                                                     : s.text());
    return;
  }
  if (found.empty()) {
    wordsError_->setText(QStringLiteral("No record holds these words."));
    return;
  }
  QTreeWidgetItem* group = nullptr;
  FileId groupFile = FileId::PNotas;
  // A group's count is known only when it is full, so its title is set when the next one begins
  // and, for the last, after the loop. Hits of one file must follow each other: files A, A, B give
  // groups of 2 and 1, while A, B, A would give three groups.
  auto closeGroup = [&] {
    if (group) group->setText(0, QStringLiteral("%1 (%2)").arg(kindOf(groupFile).title).arg(group->childCount()));
  };
  for (const Hit& h : found) {
    if (!group || h.file != groupFile) {
      closeGroup();
      group = new QTreeWidgetItem(hits_);
      groupFile = h.file;
      group->setFirstColumnSpanned(true);
      QFont f = group->font(0);
      f.setBold(true);
      group->setFont(0, f);
      group->setExpanded(true);
    }
    auto* item = new QTreeWidgetItem(group);
    item->setText(0, h.identity.isEmpty() ? QStringLiteral("(record %1)").arg(h.recno) : h.identity);
    item->setText(1, plainSnippet(h.snippet));
    item->setData(1, kHtmlRole, htmlSnippet(h.snippet));
    item->setData(0, kFileRole, int(h.file));
    item->setData(0, kRecnoRole, h.recno);
    item->setToolTip(1, plainSnippet(h.snippet));
  }
  closeGroup();
  // Makes the first record current, so that Enter and Down in the field start from it.
  if (QTreeWidgetItem* first = hits_->topLevelItem(0); first && first->childCount() > 0)
    hits_->setCurrentItem(first->child(0));
}

void FindWindow::runDossier() {
  dossier_->clear();
  referenceError_->clear();
  // Enabled again at the end, once rows were added, so the button stays off after an unreadable
  // reference or an empty dossier.
  print_->setEnabled(false);
  const QString typed = reference_->text();
  if (typed.trimmed().isEmpty()) return;
  const BookNames books = bookNames(ctx_.store());
  Reference ref;
  QString error;
  if (!parseReference(typed, books, &ref, &error)) {
    referenceError_->setText(error);
    return;
  }
  std::vector<DossierEntry> entries;
  if (const Status s = dossier(ctx_.store(), ref, books, &entries); !s) {
    referenceError_->setText(s.text());
    return;
  }
  if (entries.empty()) {
    referenceError_->setText(QStringLiteral("No record is about %1.").arg(referenceText(ref, books)));
    return;
  }
  QTreeWidgetItem* group = nullptr;
  for (size_t i = 0; i < entries.size(); ++i) {
    const DossierEntry& e = entries[i];
    // The first entry has no group yet and so never looks at the entry before it; later ones begin
    // a group when their file differs from that entry's.
    if (!group || (i > 0 && entries[i - 1].file != e.file)) {
      group = new QTreeWidgetItem(dossier_);
      group->setFirstColumnSpanned(true);
      QFont f = group->font(0);
      f.setBold(true);
      group->setFont(0, f);
      group->setExpanded(true);
    }
    auto* item = new QTreeWidgetItem(group);
    item->setText(0, e.identity.isEmpty() ? QStringLiteral("(record %1)").arg(e.recno) : e.identity);
    item->setText(1, e.passage);
    item->setData(0, kFileRole, int(e.file));
    item->setData(0, kRecnoRole, e.recno);
    // Written again with each row, so a group of three goes from (1) to (3) and needs no closing
    // step after the loop.
    group->setText(0, QStringLiteral("%1 (%2)").arg(kindOf(e.file).title).arg(group->childCount()));
  }
  // entries is not empty here, so the first group and its first row exist.
  dossier_->setCurrentItem(dossier_->topLevelItem(0)->child(0));
  print_->setEnabled(true);
}

void FindWindow::openItem(QTreeWidgetItem* item) {
  if (!item || !item->data(0, kRecnoRole).isValid()) return;
  const FileId file = FileId(item->data(0, kFileRole).toInt());
  const qint64 recno = item->data(0, kRecnoRole).toLongLong();
  Procedures::start(ctx_.env(), kindOf(file).listProcedure, listStack(file), ListWindow::openOnRecord(recno));
}

// A record already current wins over the first one. With a group or nothing current, the first
// record of the first group is taken; an empty tree gives null, which openItem() ignores.
void FindWindow::openFirst(QTreeWidget* tree) {
  QTreeWidgetItem* item = tree->currentItem();
  if (!item || item->childCount() > 0) {
    QTreeWidgetItem* top = tree->topLevelItem(0);
    item = top && top->childCount() > 0 ? top->child(0) : nullptr;
  }
  openItem(item);
}

void FindWindow::closeEvent(QCloseEvent* event) {
  // Windows called from this one are closed first; if that fails, this one stays open too, with
  // nothing torn down yet.
  if (!tornDown_ && !WindowHost::closeCallees(this)) {
    event->ignore();
    return;
  }
  event->accept();
  if (tornDown_) return;
  // Set before the steps below, so a second close event returns above and cannot close the files
  // or call done twice.
  tornDown_ = true;
  if (shown_) WindowHost::saveState(ctx_.env(), this, QString::fromLatin1(kFindProcedure), true);
  for (FileId f : kDossierFiles) ctx_.file(f).close();
  ctx_.popProcedure();
  ctx_.callResponse = Response::Cancelled;
  // Taken out of call_ and run last, when the files are closed, the procedure is popped and the
  // response is set.
  if (auto done = std::move(call_.done)) done();
}

}  // namespace vs::search
