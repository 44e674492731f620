/*
 * Links each control found to the one found before it, so a skipped name leaves the chain
 * unbroken.
 */
#include "shell/windows/TabOrder.h"

#include <QWidget>

namespace vs {

void applyTabOrder(QWidget& window, const QStringList& names) {
  QWidget* previous = nullptr;
  for (const QString& name : names) {
    auto* w = window.findChild<QWidget*>(name);
    if (!w) continue;
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

}  // namespace vs
