// The progress window of reports and processes: the procedure's caption, a
// thermometer, the user text, the percentage text followed by its suffix
// ("% Complete") and a "Cancel" button (tip "Cancel Report"). Pressing
// Cancel or closing the window emits cancelled() once; the owner decides
// when the window goes. Its position is kept in the INI section of the
// procedure (restoreFrom/saveTo).
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QSettings;

namespace vs::report {

class ProgressWindow : public QWidget {
  Q_OBJECT
 public:
  ProgressWindow(const QString& caption, QWidget* parent = nullptr);

  void setUserText(const QString& text);
  void setPercentSuffix(const QString& suffix);  // "% Complete"
  void setCancelTip(const QString& tip);
  void setPercent(int percent);
  QString userText() const;
  QString percentText() const;
  QPushButton* cancelButton() const { return cancel_; }

  void restoreFrom(QSettings& ini, const QString& procedure);
  void saveTo(QSettings& ini, const QString& procedure);
  // Closes without emitting cancelled().
  void finish();

 signals:
  void cancelled();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void cancel();

  QProgressBar* bar_;
  QLabel* user_;
  QLabel* percent_;
  QPushButton* cancel_;
  QString suffix_;
  bool done_ = false;
};

}  // namespace vs::report
