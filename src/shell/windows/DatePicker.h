// DatePicker: the "Select a Date" month calendar.
//
// Shows one month as a grid of day buttons under "Sun" to "Sat", the month
// and year above, buttons for the previous and next year, month and week,
// "&Today" and "&Close". It opens on the given day number, or today when it
// is 0. Clicking a day, or Enter on the selected day, emits picked() and
// closes; the arrow keys move the selected day; "&Close" closes without a
// choice. The calendar itself has the focus when it opens, so the arrow keys
// move the day rather than the focus. The picker is not modal and runs no event loop of its own: the
// caller connects to picked() and finished().
#pragma once

#include <QDate>
#include <QDialog>

class QLabel;
class QToolButton;

namespace vs {

class DatePicker : public QDialog {
  Q_OBJECT
 public:
  explicit DatePicker(qint64 day, QWidget* parent = nullptr);
  QDate selected() const { return selected_; }
  void select(QDate date);
  QToolButton* dayButton(QDate date) const;  // nullptr when not shown

 signals:
  void picked(qint64 day);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void showMonth();
  void pick(QDate date);

  QDate selected_;
  QLabel* title_;
  QToolButton* days_[42];
};

}  // namespace vs
