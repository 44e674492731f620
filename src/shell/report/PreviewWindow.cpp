#include "shell/report/PreviewWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/Dialogs.h"
#include "shell/windows/WindowHost.h"

namespace vs::report {

namespace {

struct ZoomItem {
  const char* text;
  const char* status;
  const char* mode;  // "tile", "width" or a percentage
};

constexpr ZoomItem kZoomItems[] = {
    {"Tile pages", "Zoom: Tile Pages", "tile"},
    {"Page Width", "Zoom: Page Width", "width"},
    {"50% Zoom", "Zoom: 50%", "50"},
    {"75% Zoom", "Zoom: 75%", "75"},
    {"100% Zoom", "Zoom: 100%", "100"},
    {"200% Zoom", "Zoom: 200%", "200"},
    {"300% Zoom", "Zoom: 300%", "300"},
};

constexpr int kGap = 12;  // pixels between and around pages

// The exit tool's icon, made once: the style reads its image files each
// time it makes one, which costs a preview about as much as painting half a
// page. (The print tool's is a built-in icon, cached by WindowHost::icon.)
QIcon closeIcon() {
  static const QIcon close = QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton);
  return close;
}

// The primitives of `page` that can put ink between `top` and `bottom`
// (page units), in their order. A text is one line drawn unclipped and
// aligned in its box, so its glyphs may reach past the box by up to a line
// either way; a line's pen and a document's clipped slice reach a little.
Page partOf(const Page& page, double top, double bottom) {
  const double reach = units(0.05);
  Page part;
  for (const Primitive& prim : page.prims) {
    double from = prim.rect.top() - reach, to = prim.rect.bottom() + reach;
    if (prim.kind == Primitive::Kind::Line) {
      from = qMin(prim.line.y1(), prim.line.y2()) - reach;
      to = qMax(prim.line.y1(), prim.line.y2()) + reach;
    } else if (prim.kind == Primitive::Kind::Text) {
      if (prim.font.pixelSize() <= 0) {
        part.prims.push_back(prim);  // no size in units to bound it by
        continue;
      }
      from -= 2.0 * prim.font.pixelSize();
      to += 2.0 * prim.font.pixelSize();
    }
    if (to >= top && from <= bottom) part.prims.push_back(prim);
  }
  return part;
}

}  // namespace

// The scroll area of the pages. On a resize Qt lays out the scroll bars
// with the ranges of the old size and puts that right only in a queued
// call, so a window laid out at its first size and then maximized would
// first show a horizontal scroll bar the page does not need, and then paint
// the page a second time without it. Here they are settled at once.
class PageScrollArea : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;

 protected:
  bool event(QEvent* event) override {
    const bool done = QScrollArea::event(event);
    if (event->type() == QEvent::Resize) {
      QEvent settle(QEvent::LayoutRequest);
      QScrollArea::event(&settle);
    }
    return done;
  }
};

// Paints the pages of the grid at the zoom; a page is painted only when it
// meets the exposed area.
class PageView : public QWidget {
 public:
  PageView(const PageStore& pages, QWidget* parent) : QWidget(parent), pages_(pages) {
    // Every exposed pixel is painted here (the pages white, the gaps dark),
    // so the scroll area does not fill the background beneath first.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  void configure(int first, int across, int down, double zoom) {
    first_ = first;
    across_ = across;
    down_ = down;
    zoom_ = zoom;
    const QSize cell = pageSize();
    resize(kGap + across_ * (cell.width() + kGap), kGap + down_ * (cell.height() + kGap));
    update();
  }
  QSize pageSize() const {
    const double scale = pixelsPerUnit();
    return QSize(qMax(1, int(pages_.paper().width() * scale)), qMax(1, int(pages_.paper().height() * scale)));
  }
  double pixelsPerUnit() const { return logicalDpiX() / kUnitsPerInch * zoom_ / 100.0; }
  int painted = 0;
  // Called once, after the paint, the first time a page in view could not
  // be read back from the store (it is painted blank).
  std::function<void()> onUnreadable;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QSize cell = pageSize();
    QRegion gaps(event->rect());
    std::vector<std::pair<int, QRect>> shown;  // the pages in view, each with its place
    bool unreadable = false;
    for (int row = 0; row < down_; ++row) {
      for (int col = 0; col < across_; ++col) {
        const int index = first_ + row * across_ + col;
        if (index >= pages_.count()) break;
        const QRect r(kGap + col * (cell.width() + kGap), kGap + row * (cell.height() + kGap), cell.width(),
                      cell.height());
        if (!r.intersects(event->rect())) continue;
        shown.emplace_back(index, r);
        gaps -= r;
      }
    }
    for (const QRect& g : gaps) p.fillRect(g, palette().color(QPalette::Dark));
    const double scale = pixelsPerUnit();
    for (const auto& [index, r] : shown) {
      p.fillRect(r, Qt::white);
      p.save();
      p.setClipRect(r);
      p.translate(r.topLeft());
      p.scale(scale, scale);
      // Only what meets the exposed rows is painted: a page partly in view,
      // or a strip uncovered by scrolling, costs only its part.
      const QRect exposed = event->rect() & r;
      const double top = (exposed.top() - r.top() - 1) / scale, bottom = (exposed.bottom() - r.top() + 2) / scale;
      const std::shared_ptr<const Page> page = pages_.page(index);
      // The store gives an empty page for one it cannot read back.
      if (page->prims.empty() && !pages_.status()) unreadable = true;
      if (top <= 0 && bottom >= pages_.paper().height())
        paintPage(p, *page);
      else
        paintPage(p, partOf(*page, top, bottom));
      p.restore();
      ++painted;
    }
    if (unreadable && !toldUnreadable_ && onUnreadable) {
      toldUnreadable_ = true;
      // Not from inside the paint: a message box would run its own loop here.
      QMetaObject::invokeMethod(this, onUnreadable, Qt::QueuedConnection);
    }
  }

 private:
  const PageStore& pages_;
  int first_ = 0, across_ = 1, down_ = 1;
  double zoom_ = 100;
  bool toldUnreadable_ = false;
};

PreviewWindow::PreviewWindow(std::shared_ptr<const PageStore> pages, const QString& saveLabel, QWidget* parent)
    : QMainWindow(parent, Qt::Window), pages_(std::move(pages)) {
  setWindowTitle(QStringLiteral("Report Preview"));
  setObjectName(QStringLiteral("ReportPreview"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  view_ = new PageView(*pages_, this);
  view_->onUnreadable = [this] { tellUnreadable(); };
  scroll_ = new PageScrollArea(this);
  scroll_->setWidget(view_);
  scroll_->setAlignment(Qt::AlignHCenter);
  scroll_->setBackgroundRole(QPalette::Dark);
  setCentralWidget(scroll_);
  buildMenus(saveLabel);
  buildControls();
  statusBar();
  refresh();
}

QAction* PreviewWindow::action(const QString& text) const {
  for (QAction* a : findChildren<QAction*>())
    if (a->text() == text) return a;
  return nullptr;
}

void PreviewWindow::buildMenus(const QString& saveLabel) {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  QAction* pagesItem = file->addAction(QStringLiteral("Pa&ges to Print..."), this, &PreviewWindow::choosePages);
  pagesItem->setStatusTip(QStringLiteral("Select which pages to print"));
  pagesItem->setToolTip(QStringLiteral("Select which pages to print"));
  file->addAction(QStringLiteral("&Print"), this, &PreviewWindow::printRequested);
  QAction* save = file->addAction(saveLabel.isEmpty() ? QStringLiteral("&Save As...") : saveLabel, this,
                                  &PreviewWindow::saveRequested);
  save->setEnabled(!saveLabel.isEmpty());
  file->addSeparator();
  file->addAction(QStringLiteral("E&xit"), this, [this] { close(); });

  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  view->addAction(QStringLiteral("&Next Page(s)"), this, [this] { setPage(page() + across() * down()); });
  view->addAction(QStringLiteral("&Previous Page(s)"), this, [this] { setPage(page() - across() * down()); });
  view->addAction(QStringLiteral("&Jump to a page"), this, [this] {
    page_->setFocus();
    page_->selectAll();
  });
  view->addAction(QStringLiteral("&Change Display"), this, [this] {
    across_->setFocus();
    across_->selectAll();
  });

  QMenu* zoom = menuBar()->addMenu(QStringLiteral("&Zoom"));
  for (const ZoomItem& z : kZoomItems) {
    QAction* a = zoom->addAction(QString::fromLatin1(z.text));
    a->setStatusTip(QString::fromLatin1(z.status));
    const QString item = QString::fromLatin1(z.text);
    connect(a, &QAction::triggered, this, [this, item] { setZoomText(item); });
  }

  QToolBar* tools = addToolBar(QStringLiteral("Preview"));
  tools->setObjectName(QStringLiteral("PreviewToolbar"));
  QAction* print = tools->addAction(WindowHost::icon(QStringLiteral(":/icons/waprint.svg")), QStringLiteral("Print"));
  print->setObjectName(QStringLiteral("PrintTool"));
  print->setToolTip(QStringLiteral("Print this report"));
  connect(print, &QAction::triggered, this, &PreviewWindow::printRequested);
  QAction* exit = tools->addAction(closeIcon(), QStringLiteral("Exit"));
  exit->setObjectName(QStringLiteral("ExitTool"));
  exit->setToolTip(QStringLiteral("Exit without printing the report"));
  exit->setShortcut(QKeySequence(Qt::Key_Escape));  // as every window of its own leaves
  connect(exit, &QAction::triggered, this, [this] { close(); });
}

void PreviewWindow::buildControls() {
  QToolBar* bar = findChild<QToolBar*>(QStringLiteral("PreviewToolbar"));
  auto addSpin = [&](const QString& label, int max) {
    auto* l = new QLabel(label, bar);
    auto* s = new QSpinBox(bar);
    s->setRange(1, qMax(1, max));
    l->setBuddy(s);
    bar->addWidget(l);
    bar->addWidget(s);
    return s;
  };
  bar->addSeparator();
  page_ = addSpin(QStringLiteral("&Page:"), pages_->count());
  across_ = addSpin(QStringLiteral("&Across:"), 10);
  down_ = addSpin(QStringLiteral("&Down:"), 10);
  auto* zl = new QLabel(QStringLiteral("Z&oom:"), bar);
  zoomBox_ = new QComboBox(bar);
  zoomBox_->setEditable(true);
  zoomBox_->setInsertPolicy(QComboBox::NoInsert);
  // A typed value is taken as typed: completing "30" to "300% Zoom" would
  // give ten times the zoom asked for.
  zoomBox_->setCompleter(nullptr);
  for (const ZoomItem& z : kZoomItems) zoomBox_->addItem(QString::fromLatin1(z.text));
  zoomBox_->setCurrentText(zoomShown_);
  zl->setBuddy(zoomBox_);
  bar->addWidget(zl);
  bar->addWidget(zoomBox_);
  connect(page_, &QSpinBox::valueChanged, this, [this] { refresh(); });
  connect(across_, &QSpinBox::valueChanged, this, [this] { refresh(); });
  connect(down_, &QSpinBox::valueChanged, this, [this] { refresh(); });
  connect(zoomBox_, &QComboBox::textActivated, this, &PreviewWindow::setZoomText);
  // The list activates only its items' texts; a typed value is taken on Enter.
  connect(zoomBox_->lineEdit(), &QLineEdit::returnPressed, this, [this] { setZoomText(zoomBox_->lineEdit()->text()); });
}

int PreviewWindow::page() const { return page_->value(); }
int PreviewWindow::across() const { return across_->value(); }
int PreviewWindow::down() const { return down_->value(); }
double PreviewWindow::zoom() const { return zoom_; }
int PreviewWindow::paintedPages() const { return view_->painted; }

void PreviewWindow::setPage(int page) { page_->setValue(qBound(1, page, qMax(1, pages_->count()))); }

void PreviewWindow::setGrid(int across, int down) {
  across_->setValue(across);
  down_->setValue(down);
}

void PreviewWindow::setZoomText(const QString& text) {
  for (const ZoomItem& z : kZoomItems) {
    if (text.compare(QLatin1String(z.text), Qt::CaseInsensitive) != 0) continue;
    const QString mode = QString::fromLatin1(z.mode);
    statusBar()->showMessage(QString::fromLatin1(z.status));
    zoomShown_ = QString::fromLatin1(z.text);
    zoomBox_->setCurrentText(zoomShown_);
    applyZoom(mode);
    return;
  }
  QString typed = text.trimmed();
  if (typed.endsWith(u'%')) typed.chop(1);
  bool ok = false;
  const double value = typed.toDouble(&ok);
  if (!ok || value < 10 || value > 1000) {
    // No zoom: the zoom stays, and the list shows it again.
    zoomBox_->setCurrentText(zoomShown_);
    return;
  }
  zoomShown_ = QString::number(value) + u'%';
  statusBar()->showMessage(QStringLiteral("Zoom: ") + zoomShown_);
  zoomBox_->setCurrentText(zoomShown_);
  applyZoom(QString::number(value));
}

void PreviewWindow::applyZoom(const QString& mode) {
  zoomMode_.clear();
  if (mode == u"tile") {
    const int n = qMax(1, pages_->count());
    const int a = qMin(10, int(std::ceil(std::sqrt(double(n)))));
    const int d = qMin(10, (n + a - 1) / a);
    zoomMode_ = mode;
    setGrid(a, d);
    setPage(1);
  } else if (mode == u"width") {
    zoomMode_ = mode;
  } else {
    zoom_ = mode.toDouble();
  }
  refresh();
}

void PreviewWindow::refresh() {
  const QSize viewport = scroll_->viewport()->size();
  const double dpu = logicalDpiX() / kUnitsPerInch;
  const double pageW = pages_->paper().width() * dpu, pageH = pages_->paper().height() * dpu;
  if (zoomMode_ == u"width")
    zoom_ = qMax(10.0, 100.0 * (viewport.width() - kGap * (across() + 1)) / (across() * pageW));
  else if (zoomMode_ == u"tile")
    zoom_ = qMax(5.0, 100.0 * qMin((viewport.width() - kGap * (across() + 1)) / (across() * pageW),
                                   (viewport.height() - kGap * (down() + 1)) / (down() * pageH)));
  view_->configure(page() - 1, across(), down(), zoom_);
}

QList<int> PreviewWindow::pagesToPrint() const {
  if (!chosen_.isEmpty()) return chosen_;
  QList<int> all;
  for (int i = 1; i <= pages_->count(); ++i) all << i;
  return all;
}

bool PreviewWindow::setPagesToPrint(const QString& ranges) {
  if (ranges.trimmed().isEmpty()) {
    chosen_.clear();
    return true;
  }
  QList<int> out;
  for (const QString& part : ranges.split(u',', Qt::SkipEmptyParts)) {
    const QStringList ends = part.split(u'-');
    bool ok1 = false, ok2 = false;
    const int from = ends.value(0).trimmed().toInt(&ok1);
    const int to = ends.size() > 1 ? ends.value(1).trimmed().toInt(&ok2) : from;
    if (!ok1 || (ends.size() > 1 && !ok2)) continue;
    for (int p = qMax(1, from); p <= qMin(to, pages_->count()); ++p)
      if (!out.contains(p)) out << p;
  }
  if (out.isEmpty()) return false;
  std::sort(out.begin(), out.end());
  chosen_ = out;
  return true;
}

void PreviewWindow::choosePages() {
  auto* dialog = new QDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Pages to Print"));
  auto* layout = new QVBoxLayout(dialog);
  auto* edit = new QLineEdit(dialog);
  edit->setPlaceholderText(QStringLiteral("1-%1").arg(pages_->count()));
  layout->addWidget(new QLabel(QStringLiteral("Pages (for example 1-3,5):"), dialog));
  layout->addWidget(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, dialog, [this, dialog, edit] {
    if (!setPagesToPrint(edit->text())) {
      // Never every page in place of pages the report does not have: the
      // question stays open for another answer.
      platform::dialogs().notice(
          dialog, QStringLiteral("Pages to Print"),
          QStringLiteral("There are no pages to print in \"%1\". The report's pages are 1 to %2.")
              .arg(edit->text().trimmed(), QString::number(pages_->count())));
      edit->setFocus();
      edit->selectAll();
      return;
    }
    dialog->accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  dialog->open();
}

void PreviewWindow::tellUnreadable() {
  if (!isVisible()) return;  // left meanwhile
  platform::dialogs().notice(
      this, QStringLiteral("Report Preview"),
      QStringLiteral("Some pages of the report cannot be shown; they are left blank. %1").arg(pages_->status().text()));
}

void PreviewWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  activateWindow();  // its keys and letters, not the frame's
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (exiting_) return;
  exiting_ = true;
  emit exitRequested();
}

}  // namespace vs::report
