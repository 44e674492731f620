/*
 * Builds a small window that asks for one of two outputs and reports the answer by signal. The
 * buttons and an outside close all end in decide(), where decided_ lets only the first answer
 * through. The flag is not reset, so each question needs a new object.
 */
#include "shell/report/OutputChoice.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace vs::report {

OutputChoice::OutputChoice(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Select an Output"));
  setObjectName(QStringLiteral("OutputChoice"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(this);
  auto* options = new QVBoxLayout(group);
  print_ = new QRadioButton(QStringLiteral("Print"), group);
  print_->setIcon(QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_ComputerIcon)));
  pdf_ = new QRadioButton(QStringLiteral("PDF"), group);
  // Radio buttons with one parent exclude each other, so decide() need look only at pdf_.
  print_->setChecked(true);
  options->addWidget(print_);
  options->addWidget(pdf_);
  layout->addWidget(group);
  auto* buttons = new QHBoxLayout;
  ok_ = new QPushButton(QStringLiteral("&OK"), this);
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, [this] { decide(true); });
  connect(cancel_, &QPushButton::clicked, this, [this] { decide(false); });
}

void OutputChoice::decide(bool ok) {
  if (decided_) return;
  // Set before close(), which calls closeEvent() at once: that would otherwise count as a cancel
  // and emit cancelled() ahead of chosen().
  decided_ = true;
  close();
  if (ok)
    emit chosen(pdf_->isChecked() ? Output::Pdf : Output::Printer);
  else
    emit cancelled();
}

void OutputChoice::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The question is answered here, its letters included, not in the window
  // that asked it (also where no window manager gives a new window the focus).
  activateWindow();
}

void OutputChoice::closeEvent(QCloseEvent* event) {
  event->accept();
  // Still undecided here means that the close did not come from a button, so it counts as Cancel.
  if (!decided_) decide(false);
}

}  // namespace vs::report
