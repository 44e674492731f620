#include "shell/windows/WindowState.h"

#include <QMdiSubWindow>
#include <QSettings>
#include <QWidget>

#include "shell/windows/DialogUnits.h"

namespace vs::WindowState {

namespace {

const QString kMaximize = QStringLiteral("Maximize");
const QString kMinimize = QStringLiteral("Minimize");
const QString kXPos = QStringLiteral("XPos");
const QString kYPos = QStringLiteral("YPos");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");

// The widget whose geometry and state stand for the window: its sub-window
// when it lives in an MDI area.
QWidget* frameOf(QWidget* window) {
  if (qobject_cast<QMdiSubWindow*>(window)) return window;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) return sub;
  return window;
}

QString yesNo(bool b) { return b ? QStringLiteral("Yes") : QStringLiteral("No"); }

// "Yes" -> 1, "No" -> 0, anything else (or missing) -> -1.
int readYesNo(const QSettings& ini, const QString& key) {
  const QString v = ini.value(key).toString();
  if (v == QLatin1String("Yes")) return 1;
  if (v == QLatin1String("No")) return 0;
  return -1;
}

bool readInt(const QSettings& ini, const QString& key, int* out) {
  if (!ini.contains(key)) return false;
  bool ok = false;
  const int v = ini.value(key).toString().trimmed().toInt(&ok);
  if (ok) *out = v;
  return ok;
}

}  // namespace

void save(QSettings& ini, const QString& procedure, QWidget* window, bool resizable) {
  QWidget* w = frameOf(window);
  const DialogUnits du(window->font());
  ini.beginGroup(procedure);
  const bool maximized = w->isMaximized();
  const bool minimized = w->isMinimized();
  ini.setValue(kMaximize, yesNo(maximized));
  ini.setValue(kMinimize, yesNo(minimized));
  if (maximized || minimized) {
    for (const QString& k : {kXPos, kYPos, kWidth, kHeight}) ini.remove(k);
  } else {
    // Rounded down here and up when restored: the window never comes back
    // further right or lower, or larger, than it was, so one that fitted in
    // the frame's area still fits (one pixel more gave the area scroll bars
    // over a form's bottom row).
    constexpr auto down = DialogUnits::Round::Down;
    ini.setValue(kXPos, du.toX(w->x(), down));
    ini.setValue(kYPos, du.toY(w->y(), down));
    if (resizable) {
      ini.setValue(kWidth, du.toX(w->width(), down));
      ini.setValue(kHeight, du.toY(w->height(), down));
    } else {
      ini.remove(kWidth);
      ini.remove(kHeight);
    }
  }
  ini.endGroup();
}

void restore(QSettings& ini, const QString& procedure, QWidget* window, bool resizable) {
  QWidget* w = frameOf(window);
  const DialogUnits du(window->font());
  ini.beginGroup(procedure);
  const int maximize = readYesNo(ini, kMaximize);
  if (maximize < 0) {
    ini.endGroup();
    return;
  }
  const bool minimize = readYesNo(ini, kMinimize) == 1;
  if (maximize == 0 && w->isMaximized()) w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
  constexpr auto up = DialogUnits::Round::Up;
  QPoint pos = w->pos();
  int v;
  if (readInt(ini, kXPos, &v)) pos.setX(du.x(v, up));
  if (readInt(ini, kYPos, &v)) pos.setY(du.y(v, up));
  if (pos != w->pos()) w->move(pos);
  if (resizable) {
    QSize size = w->size();
    if (readInt(ini, kWidth, &v)) size.setWidth(du.x(v, up));
    if (readInt(ini, kHeight, &v)) size.setHeight(du.y(v, up));
    if (size != w->size()) w->resize(size);
  }
  Qt::WindowStates state = w->windowState();
  if (maximize == 1) state |= Qt::WindowMaximized;
  if (minimize)
    state |= Qt::WindowMinimized;
  else
    state &= ~Qt::WindowMinimized;
  if (state != w->windowState()) w->setWindowState(state);
  ini.endGroup();
}

}  // namespace vs::WindowState
