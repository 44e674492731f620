#include "shell/windows/WindowHost.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <algorithm>
#include <vector>

#include "Resources.h"
#include "shell/windows/Context.h"
#include "shell/windows/WindowKeys.h"
#include "shell/windows/WindowState.h"

namespace vs::WindowHost {

QWidget* frameOf(QWidget* window) {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) return sub;
  return window;
}

namespace {

// A window wider or taller than the area is placed centred by the area, its
// left or top edge (its caption, its first buttons) out of reach; a stored
// position from a larger frame may put it beyond the right or lower edge.
// It goes where it shows whole, or with its top-left corner in view.
void keepInside(QMdiSubWindow* sub) {
  const QWidget* view = sub->mdiArea() ? sub->mdiArea()->viewport() : nullptr;
  if (!view || sub->isMaximized() || sub->isMinimized()) return;
  const QPoint at = sub->pos();
  const int x = std::max(0, std::min(at.x(), view->width() - sub->width()));
  const int y = std::max(0, std::min(at.y(), view->height() - sub->height()));
  if (QPoint(x, y) != at) sub->move(x, y);
}

}  // namespace

void show(Environment& env, QWidget* window, const QString& procedure, QSize minimum, bool resizable) {
  window->setMinimumSize(minimum);
  window->resize(minimum);
  if (!resizable) window->setMaximumSize(minimum);
  QWidget* frame = window;
  window->setAttribute(Qt::WA_DeleteOnClose);
  if (env.area) {
    QMdiSubWindow* sub = env.area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The sub-window's frame around the designed size is its minimum too, so
    // neither a stored size nor the user makes the window smaller.
    sub->setMinimumSize(sub->minimumSizeHint());
    sub->setWindowIcon(window->windowIcon());
    // A window that closes itself (OK, Select, Close) takes its sub-window
    // with it; an empty frame must not stay behind in the area. Queued: when
    // the sub-window itself is being destroyed the call is dropped with it.
    QObject::connect(window, &QObject::destroyed, [frame = QPointer<QObject>(sub)] {
      if (frame) QMetaObject::invokeMethod(frame, "close", Qt::QueuedConnection);
    });
    frame = sub;
  }
  frame->show();
  WindowKeys::install();
  // The state is the frame's geometry in dialog units of the window's own
  // font (WindowState finds the sub-window).
  if (env.ini) WindowState::restore(*env.ini, procedure, window, resizable);
  if (env.area) {
    keepInside(static_cast<QMdiSubWindow*>(frame));
    env.area->setActiveSubWindow(static_cast<QMdiSubWindow*>(frame));
  } else {
    window->activateWindow();
  }
}

void saveState(Environment& env, QWidget* window, const QString& procedure, bool resizable) {
  if (env.ini) WindowState::save(*env.ini, procedure, window, resizable);
}

void activate(QWidget* window) {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(frameOf(window)); sub && sub->mdiArea()) {
    sub->mdiArea()->setActiveSubWindow(sub);
  } else {
    window->activateWindow();
  }
}

void registerWindow(QWidget* window, const void* context) {
  static qint64 opened = 0;
  window->setProperty("vsContext", QVariant::fromValue(quintptr(context)));
  window->setProperty("vsOpened", ++opened);
}

bool closeCallees(QWidget* window) {
  const QVariant ctx = window->property("vsContext");
  const qint64 stamp = window->property("vsOpened").toLongLong();
  std::vector<std::pair<qint64, QPointer<QWidget>>> callees;
  for (QWidget* w : QApplication::allWidgets())
    if (w != window && w->property("vsContext") == ctx && w->property("vsOpened").toLongLong() > stamp)
      callees.push_back({w->property("vsOpened").toLongLong(), w});
  std::sort(callees.begin(), callees.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [s, w] : callees) {
    if (!w || !w->isVisible()) continue;
    QWidget* frame = frameOf(w);
    frame->close();
    if (w && w->isVisible()) return false;
  }
  return true;
}

QIcon icon(const QString& name) {
  if (name.isEmpty()) return {};
  static const bool resources = (initResources(), true);  // the built-in icons
  Q_UNUSED(resources);
  // One icon object per name, so its rendered sizes are cached across windows.
  static QHash<QString, QIcon> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    const bool file = name.startsWith(QLatin1Char(':')) || QFile::exists(name);
    it = cache.insert(name, file ? QIcon(name) : QIcon::fromTheme(name));
  }
  return *it;
}

}  // namespace vs::WindowHost
