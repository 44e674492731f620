/*
 * Shows how far a run has come and reports a wish to stop it. The Cancel button and the closing of
 * the window both lead to cancel(), while the owner ends the window with finish(); the flag done_
 * is shared by these paths, so whichever comes first silences the others.
 */
#include "shell/report/ProgressWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "shell/windows/WindowState.h"

namespace vs::report {

ProgressWindow::ProgressWindow(const QString& caption, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      suffix_(QStringLiteral("% Complete")) {
  setWindowTitle(caption);
  setObjectName(QStringLiteral("ProgressWindow"));
  auto* layout = new QVBoxLayout(this);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 100);
  bar_->setTextVisible(false);
  user_ = new QLabel(this);
  user_->setAlignment(Qt::AlignCenter);
  percent_ = new QLabel(this);
  percent_->setAlignment(Qt::AlignCenter);
  cancel_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
  cancel_->setToolTip(QStringLiteral("Cancel Report"));
  layout->addWidget(bar_);
  layout->addWidget(user_);
  layout->addWidget(percent_);
  layout->addWidget(cancel_, 0, Qt::AlignHCenter);
  connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::cancel);
  // Fills the percentage label, which has no text until now; with the initial suffix it reads "0%
  // Complete".
  setPercent(0);
  setFixedWidth(320);
}

void ProgressWindow::setUserText(const QString& text) { user_->setText(text); }
// Writes the label again from the bar's value, so a new suffix shows at once and not only at the
// next progress step.
void ProgressWindow::setPercentSuffix(const QString& suffix) {
  suffix_ = suffix;
  setPercent(bar_->value());
}
void ProgressWindow::setCancelTip(const QString& tip) { cancel_->setToolTip(tip); }
QString ProgressWindow::userText() const { return user_->text(); }
QString ProgressWindow::percentText() const { return percent_->text(); }

// Expects 0 to 100: the bar ignores a value outside its range, but the label would print it.
void ProgressWindow::setPercent(int percent) {
  bar_->setValue(percent);
  percent_->setText(QString::number(percent) + suffix_);
}

void ProgressWindow::restoreFrom(QSettings& ini, const QString& procedure) {
  WindowState::restore(ini, procedure, this, false);
}

void ProgressWindow::saveTo(QSettings& ini, const QString& procedure) {
  WindowState::save(ini, procedure, this, false);
}

void ProgressWindow::finish() {
  // Must come before close(), which runs closeEvent() and with it cancel() before it returns.
  done_ = true;
  close();
}

void ProgressWindow::cancel() {
  if (done_) return;
  done_ = true;
  emit cancelled();
}

// Accepting the event only hides the window; the object lives on until its owner or parent deletes
// it.
void ProgressWindow::closeEvent(QCloseEvent* event) {
  cancel();
  event->accept();
}

}  // namespace vs::report
