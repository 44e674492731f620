// The output choice "Select an Output": one radio button per output,
// "Print" first (checked) and then "PDF", with "&OK" and "&Cancel". It is a
// non-modal window that takes the keyboard when it opens: "&OK" emits
// chosen() with the output checked, "&Cancel" or closing the window emits
// cancelled(); either is emitted once and the window then closes.
#pragma once

#include <QWidget>

class QRadioButton;
class QPushButton;

namespace vs::report {

enum class Output { Printer, Pdf };

class OutputChoice : public QWidget {
  Q_OBJECT
 public:
  explicit OutputChoice(QWidget* parent = nullptr);

  QRadioButton* printButton() const { return print_; }
  QRadioButton* pdfButton() const { return pdf_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 signals:
  void chosen(vs::report::Output output);
  void cancelled();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void decide(bool ok);

  QRadioButton* print_;
  QRadioButton* pdf_;
  QPushButton* ok_;
  QPushButton* cancel_;
  bool decided_ = false;
};

}  // namespace vs::report
