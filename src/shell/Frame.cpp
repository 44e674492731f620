/*
 * Runs the main window: a menu built from the frameMenu() table, an area for the inner windows and
 * a status bar. Choosing an item leads to run(), which starts a procedure, acts on the area or the
 * focused field, or calls the backup functions. The constructor enters the area and the frame in
 * the shared environment, which must outlive the frame. Closing goes in a fixed order: inner
 * windows, saved position, backup, and any window that stays open stops it at the first step.
 */
#include "shell/Frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusTipEvent>

#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/ScansFolder.h"
#include "shell/BackupMenu.h"
#include "shell/Wallpaper.h"
#include "shell/windows/Context.h"
#include "shell/windows/Procedures.h"
#include "shell/windows/WindowState.h"

namespace vs {

namespace {
const QString kSection = QStringLiteral("Main");
}

Frame::Frame(Environment& env, StoreContext* first, QWidget* parent) : QMainWindow(parent), env_(env), first_(first) {
  if (first_) first_->setProcedure(kSection);
  setObjectName(kSection);
  setWindowTitle(QStringLiteral("Vellumstone"));
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSizeF(QApplication::font().pointSizeF());
  setFont(font);

  area_ = new WallpaperArea(this);
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(area_);
  env_.area = area_;
  env_.frame = this;

  buildMenu();
  status_ = new FrameStatus(statusBar());
  // First start: most of the screen, so the whole menu bar and the widest
  // window (the contacts list) fit.
  const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
  // Nine tenths of the screen, at most 1400 x 900: a screen of 1280 x 800 gives 1152 x 720, one of
  // 1920 x 1080 gives the full 1400 x 900.
  resize(std::min(1400, screen.width() * 9 / 10), std::min(900, screen.height() * 9 / 10));
  // Comes after the resize, so that a saved position can override the first-start size.
  if (env_.ini) WindowState::restore(*env_.ini, kSection, this, true);
}

Frame::~Frame() = default;

// Reads the table in order: a Submenu entry opens a menu and the entries after it go there until
// the next one. An entry not on the bar therefore needs a Submenu before it, as there is no menu
// to add to until then.
void Frame::buildMenu() {
  QMenu* menu = nullptr;
  for (const MenuEntry& e : frameMenu()) {
    const QString text = QString::fromUtf8(e.text);
    QAction* action = nullptr;
    if (e.action == MenuAction::Submenu) {
      menu = menuBar()->addMenu(text);
      continue;
    }
    if (e.onBar) {
      action = menuBar()->addAction(text);
    } else if (e.action == MenuAction::Separator) {
      menu->addSeparator();
      continue;
    } else if (e.action == MenuAction::WindowList) {
      windowMenu_ = menu;
      // Filled anew at each opening, since windows come, go and change title in between.
      connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillWindowList(menu); });
      continue;
    } else {
      action = menu->addAction(text);
    }
    action->setStatusTip(QString::fromUtf8(e.statusText));
    if (e.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
    // Holds a reference to the table entry, not a copy, so the table must live as long as the
    // frame.
    connect(action, &QAction::triggered, this, [this, &e] { run(e); });
  }
}

void Frame::fillWindowList(QMenu* menu) {
  // Deleting an action also takes it out of the menu, so only the entries added last time go,
  // their separator included.
  qDeleteAll(windowList_);
  windowList_.clear();
  const QList<QMdiSubWindow*> windows = area_->subWindowList();
  if (windows.isEmpty()) return;
  windowList_ << menu->addSeparator();
  int n = 0;
  for (QMdiSubWindow* sub : windows) {
    ++n;
    const QString title = sub->windowTitle();
    // The first nine get their number as the access key; from the tenth on the title stands alone.
    QAction* a = menu->addAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(title) : title);
    a->setCheckable(true);
    a->setChecked(sub == area_->activeSubWindow());
    connect(a, &QAction::triggered, this, [this, sub] {
      // The window may have closed since the list was made, so the pointer is only compared with
      // the open windows before it is used.
      if (area_->subWindowList().contains(sub)) area_->setActiveSubWindow(sub);
    });
    windowList_ << a;
  }
}

// The text must match exactly, with its "&"; null when nothing does.
QAction* Frame::barAction(const QString& text) const {
  for (QAction* a : menuBar()->actions())
    if (a->text() == text) return a;
  return nullptr;
}

QAction* Frame::item(const QString& menu, const QString& text) const {
  QAction* bar = barAction(menu);
  if (!bar || !bar->menu()) return nullptr;
  for (QAction* a : bar->menu()->actions())
    if (a->text() == text) return a;
  return nullptr;
}

// Looks the slot up by name on the widget with the focus, "cut" as "cut()", so text fields of
// different classes work without a cast. A widget without such a slot is passed over.
void Frame::editAction(const char* slot) {
  QWidget* w = QApplication::focusWidget();
  if (!w) return;
  const QByteArray signature = QByteArray(slot) + "()";
  if (w->metaObject()->indexOfSlot(signature.constData()) >= 0) QMetaObject::invokeMethod(w, slot);
}

void Frame::run(const MenuEntry& e) {
  switch (e.action) {
    case MenuAction::Start:
      // A start that yields no context sends no signal.
      if (Context* c = Procedures::start(env_, QString::fromUtf8(e.procedure), e.stack)) emit procedureStarted(c);
      break;
    case MenuAction::PrintSetup:
      platform::dialogs().printSetup(this);
      break;
    case MenuAction::Exit:
      // Goes through closeEvent, so Exit can be held up by an open form just like the window's own
      // close button.
      close();
      break;
    case MenuAction::Cut:
      editAction("cut");
      break;
    case MenuAction::Copy:
      editAction("copy");
      break;
    case MenuAction::Paste:
      editAction("paste");
      break;
    case MenuAction::Tile:
      area_->tileSubWindows();
      break;
    case MenuAction::Cascade:
      area_->cascadeSubWindows();
      break;
    case MenuAction::ArrangeIcons:
      arrangeIcons();
      break;
    case MenuAction::ReadHelp:
      platform::launch(this, QString::fromLatin1(kHelpDocument));
      break;
    case MenuAction::BackUp:
      backUpFromMenu(this, env_);
      break;
    case MenuAction::Restore:
      restoreFromMenu(this, env_, !area_->subWindowList().isEmpty());
      break;
    case MenuAction::UndoRestore:
      undoRestoreFromMenu(this, env_, !area_->subWindowList().isEmpty());
      break;
    // These only shape the menu in buildMenu and have nothing to run.
    case MenuAction::Submenu:
    case MenuAction::Separator:
    case MenuAction::WindowList:
      break;
  }
}

// Lays the minimized windows out in rows from the bottom left upwards. In a room 500 wide, icons
// of 200 land at 0 and 200; the third would reach 600 and starts a row above, higher by the
// tallest icon of the row below.
void Frame::arrangeIcons() {
  const QRect room = area_->viewport()->rect();
  int x = 0, y = room.bottom() + 1, rowHeight = 0;
  for (QMdiSubWindow* sub : area_->subWindowList()) {
    if (!sub->isMinimized()) continue;
    const QSize s = sub->size();
    // The test on x keeps an icon wider than the room from leaving an empty row.
    if (x > 0 && x + s.width() > room.width()) {
      x = 0;
      y -= rowHeight;
      rowHeight = 0;
    }
    rowHeight = std::max(rowHeight, s.height());
    sub->move(x, y - s.height());
    x += s.width();
  }
}

bool Frame::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    status_->showStatusText(static_cast<QStatusTipEvent*>(event)->tip());
    // Handled here, so QMainWindow does not also write the tip into the status bar.
    return true;
  }
  return QMainWindow::event(event);
}

void Frame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Show events come again whenever the window is hidden and shown; the banner and the default
  // scans folder belong to the first only.
  if (opened_) return;
  opened_ = true;
  status_->showBanner();
  platform::setScansFolder(platform::defaultScansFolder());
}

void Frame::closeEvent(QCloseEvent* event) {
  // Newest first, so a form closes before the list that called it; a window
  // that stays open (a changed form answered No to "Changes will be lost!")
  // keeps the frame open too, with everything typed still there.
  QList<QMdiSubWindow*> windows = area_->subWindowList(QMdiArea::CreationOrder);
  for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
    // Closing may delete the window, and others with it; the guarded pointer then turns null
    // instead of dangling.
    QPointer<QMdiSubWindow> sub(*it);
    if (!sub || !sub->isVisible()) continue;
    sub->close();
    if (sub && sub->isVisible()) {
      event->ignore();
      return;
    }
  }
  if (env_.ini) WindowState::save(*env_.ini, kSection, this, true);
  // After the position is saved, because the backup is meant to include it, and after all visible
  // windows have closed.
  if (env_.backupOnExit) backUpOnExit(this, env_);
  if (first_) first_->setProcedure(QString());
  event->accept();
}

}  // namespace vs
