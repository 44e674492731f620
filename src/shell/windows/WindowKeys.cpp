#include "shell/windows/WindowKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTextEdit>
#include <algorithm>
#include <vector>

namespace vs {

namespace {

QMdiSubWindow* subWindowOf(QWidget* w) {
  for (; w; w = w->parentWidget()) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return sub;
    if (w->isWindow()) return nullptr;
  }
  return nullptr;
}

// The key of Alt+letter or Alt+digit, or 0 for any other key.
int mnemonicKey(const QKeyEvent* e) {
  if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return 0;
  const int k = e->key();
  return (k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9) ? k : 0;
}

bool hasMnemonic(const QString& text, int key) {
  return text.contains(QLatin1Char('&')) && QKeySequence::mnemonic(text) == QKeySequence(Qt::ALT | Qt::Key(key));
}

bool takesFocus(QWidget* w, QWidget* window) {
  return w && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
         WindowKeys::windowOf(w) == window;
}

// The first control from `from` on (itself included) in tab order that takes
// the focus; `inside` limits the search to a group's controls.
QWidget* focusableFrom(QWidget* from, QWidget* window, QWidget* inside = nullptr) {
  QWidget* w = from;
  do {
    if (takesFocus(w, window) && (!inside || inside->isAncestorOf(w))) return w;
    w = w->nextInFocusChain();
  } while (w && w != from);
  return nullptr;
}

// A control of the window with the letter typed.
struct Mnemonic {
  QWidget* control = nullptr;  // a button, prompt, sheet's tab bar or group
  int tab = -1;                // the tab, for a tab bar
  QWidget* target = nullptr;   // where the focus goes; null: nowhere
  bool enabled = false;
};

std::vector<Mnemonic> mnemonicsOf(QWidget* window, int key) {
  std::vector<Mnemonic> out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (hasMnemonic(b->text(), key)) out.push_back({b, -1, b, b->isEnabled()});
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      if (!l->buddy() || !hasMnemonic(l->text(), key)) continue;
      // A prompt whose control takes no focus (a display) leads to the next one.
      QWidget* target = takesFocus(l->buddy(), window) ? l->buddy() : focusableFrom(l->buddy(), window);
      out.push_back({l, -1, target, target && l->isEnabled()});
    } else if (auto* t = qobject_cast<QTabBar*>(w)) {
      for (int i = 0; i < t->count(); ++i)
        if (t->isTabVisible(i) && hasMnemonic(t->tabText(i), key))
          out.push_back({t, i, nullptr, t->isEnabled() && t->isTabEnabled(i)});
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      if (!hasMnemonic(g->title(), key)) continue;
      QWidget* target = focusableFrom(g, window, g);
      out.push_back({g, -1, target, target && g->isEnabled()});
    }
  }
  return out;
}

void act(const Mnemonic& m) {
  if (auto* t = qobject_cast<QTabBar*>(m.control)) {
    t->setCurrentIndex(m.tab);
  } else if (auto* b = qobject_cast<QAbstractButton*>(m.target)) {
    // A check box or radio button takes the focus as a click gives it.
    if (b->isCheckable() && (b->focusPolicy() & Qt::ClickFocus)) b->setFocus(Qt::ShortcutFocusReason);
    b->click();
  } else if (m.target) {
    m.target->setFocus(Qt::ShortcutFocusReason);
  }
}

// The focus to the next of the controls that share a letter, in tab order.
void cycle(std::vector<Mnemonic> shared, QWidget* window, QWidget* focus) {
  std::erase_if(shared, [](const Mnemonic& m) { return !m.enabled || !m.target; });
  if (shared.empty()) return;
  QHash<QWidget*, int> order;
  QWidget* w = window;
  int n = 0;
  do {
    order.insert(w, n++);
    w = w->nextInFocusChain();
  } while (w && w != window);
  std::stable_sort(shared.begin(), shared.end(), [&order](const Mnemonic& a, const Mnemonic& b) {
    return order.value(a.target) < order.value(b.target);
  });
  size_t next = 0;
  for (size_t i = 0; i < shared.size(); ++i)
    if (focus && (shared[i].target == focus || shared[i].target->isAncestorOf(focus))) next = (i + 1) % shared.size();
  shared[next].target->setFocus(Qt::ShortcutFocusReason);
}

// A text box where Tab is typed as a character.
bool typesTabs(QWidget* w) {
  if (auto* t = qobject_cast<QTextEdit*>(w)) return !t->tabChangesFocus() && !t->isReadOnly();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return !p->tabChangesFocus() && !p->isReadOnly();
  return false;
}

// Tab as the window itself takes it, which moves the focus to the next or
// previous control whatever the control with the focus does with Tab.
void moveFocus(QWidget* from, bool forward) {
  QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                forward ? Qt::NoModifier : Qt::ShiftModifier);
  QCoreApplication::sendEvent(WindowKeys::windowOf(from), &tab);
}

// The next or previous window of the area that takes input.
void switchWindow(QMdiSubWindow* from, bool forward) {
  QMdiArea* area = from->mdiArea();
  if (!area) return;
  const QList<QMdiSubWindow*> all = area->subWindowList(QMdiArea::CreationOrder);
  const qsizetype n = all.size(), at = all.indexOf(from);
  for (qsizetype i = 1; i < n; ++i) {
    QMdiSubWindow* s = all[((at + (forward ? i : -i)) % n + n) % n];
    if (s->isVisible() && s->widget() && s->widget()->isEnabled()) {
      area->setActiveSubWindow(s);
      return;
    }
  }
}

// A window of its own that closes while it has the keyboard gives it to the
// window it was opened over, the first of its owners still shown once the
// windows closing with it have closed, as a window manager does (where there
// is none, no window would have it). `hadKeyboard` is the window that was
// given the keyboard last; by the time a window hides, the application may
// already count it as inactive, and a modal box may close before the
// desktop has made it the active window at all.
void handBack(QWidget* w, const QWidget* hadKeyboard) {
  if (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) return;
  QWidget* active = QApplication::activeWindow();
  if (active != w && (active || (w != hadKeyboard && !w->isModal()))) return;
  QList<QPointer<QWidget>> owners;
  for (QWidget* owner = w->parentWidget(); owner; owner = owner->parentWidget()) {
    owner = owner->window();
    owners << owner;
  }
  QMetaObject::invokeMethod(
      qApp,
      [owners] {
        if (QWidget* now = QApplication::activeWindow(); now && now->isVisible()) return;
        for (const QPointer<QWidget>& owner : owners)
          if (owner && owner->isVisible()) {
            owner->activateWindow();
            return;
          }
      },
      Qt::QueuedConnection);
}

}  // namespace

void WindowKeys::install() {
  static QPointer<WindowKeys> keys;
  if (!qApp) return;
  if (!keys) keys = new WindowKeys(qApp);
  // The newest filter sees events first: this one must come before the MDI
  // area's own Ctrl+Tab, whenever the area was made.
  qApp->removeEventFilter(keys);
  qApp->installEventFilter(keys);
}

QWidget* WindowKeys::windowOf(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (w->isWindow()) return w;
    if (qobject_cast<QMdiSubWindow*>(w->parentWidget())) return w;
  }
  return widget;
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::WindowActivate && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
    hadKeyboard_ = static_cast<QWidget*>(watched);
  if (type == QEvent::Hide && watched->isWidgetType()) {
    handBack(static_cast<QWidget*>(watched), hadKeyboard_);
    return QObject::eventFilter(watched, event);
  }
  if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType())
    return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  auto* from = static_cast<QWidget*>(watched);

  if (const int letter = mnemonicKey(key)) {
    QMdiSubWindow* sub = subWindowOf(from);
    QWidget* window = sub ? sub->widget() : nullptr;
    if (!window) return false;
    const std::vector<Mnemonic> found = mnemonicsOf(window, letter);
    if (found.empty()) return false;  // the frame's menu bar may have it
    // The override keeps the letter from the frame's menu bar; the key
    // press that follows it does the work.
    event->accept();
    if (type == QEvent::KeyPress) {
      if (found.size() == 1 && found.front().enabled)
        act(found.front());
      else if (found.size() > 1)
        cycle(found, window, QApplication::focusWidget());
    }
    return true;
  }

  if (type == QEvent::KeyPress && key->key() == Qt::Key_F1 &&
      (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    QMdiSubWindow* sub = subWindowOf(from);
    QWidget* window = sub ? sub->widget() : nullptr;
    if (!window) return false;
    // The help button has an icon and no letter; F1 is the key for it.
    auto* help = window->findChild<QAbstractButton*>(QStringLiteral("help"));
    if (help && help->isVisible() && help->isEnabled()) help->click();
    return true;
  }

  const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
  if (type != QEvent::KeyPress || !tab || !(key->modifiers() & Qt::ControlModifier)) return false;
  const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
  if (typesTabs(from)) {
    moveFocus(from, forward);
    return true;
  }
  if (QMdiSubWindow* sub = subWindowOf(from)) {
    switchWindow(sub, forward);
    return true;
  }
  return false;
}

}  // namespace vs
