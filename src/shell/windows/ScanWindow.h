// ScanWindow: the window that scans paper into one PDF file, configured by
// a ScanWindowConfig; ScannerSetupWindow: its scanner profiles.
//
// open() is the body of the scan procedure, called on the caller's context
// (the caller takes no input until it has ended). It proposes the config's
// target for the caller's context. When that file exists it beeps and asks
// whether to replace it ("&Delete" or "Cancel"): Cancel ends the procedure
// without a window; a file the folder does not let be removed is reported
// and ends it too. The old file is never removed before its replacement is
// complete: the new PDF is written under another name and put over it.
//
// The window holds the target ("PDF Filename:", "..." to pick a PDF to
// replace), the scanner profile to use, "Start Scan" (with the focus), a
// button that stops a running scan, the page and progress of the scan and
// "Close"; its menu also has "Start scan with default scanner profile" and
// the profiles window. A scan runs on the scanner's thread (platform
// Scanner), so the window stays responsive; the target's folder is made
// first (when it cannot be, that is said and nothing is scanned). Every
// outcome but success is said in a box naming its cause; on success the
// window says how many pages the file holds and the focus goes to Close.
// After "Start Scan", whatever its outcome, `afterStartScan` runs on the
// caller's context; the default-profile item does not run it. Closing the
// window while a scan runs stops the scan and closes once it has ended.
//
// ScannerSetupWindow edits the profiles of ScanProfiles (platform) and saves
// them to the working folder's "Quillmere.ini" on OK; the scanners SANE
// finds are listed without blocking the window.
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

#include "platform/ScanProfiles.h"
#include "shell/windows/Context.h"
#include "shell/windows/Procedures.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace vs {

struct ScanWindowConfig {
  QString procedure = QStringLiteral("WnScan2PDF");  // also the INI section
  QString caption = QStringLiteral("Scan to a PDF file");
  QString setupProcedure = QStringLiteral("WnScannerSetup");
  // The target proposed for the calling context.
  std::function<QString(Context&)> target;
  // After "Start Scan", whatever its outcome.
  std::function<void(Context&)> afterStartScan;
};

class ScanWindow : public QDialog {
  Q_OBJECT
 public:
  // nullptr when the procedure ended without a window (answered at once).
  static ScanWindow* open(const ScanWindowConfig& config, ProcedureCall call);
  ~ScanWindow() override;

  QString target() const;
  void setTarget(const QString& path);
  bool scanning() const { return scanning_; }
  // "Start Scan" with the chosen profile, or the default-profile item.
  void startScan(bool defaultProfile = false);
  void stopScan();
  void pickTarget();  // "..."
  void setupProfiles();
  QPushButton* startButton() const { return start_; }

  void reject() override;  // Escape, as Close

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  ScanWindow(const ScanWindowConfig& config, ProcedureCall call);
  void build();
  void loadProfiles();
  void scanDone(const platform::ScanOutcome& outcome, const QString& path, bool stepAfter);
  void setBusy(bool busy);
  // The existing-file question; false: not to be replaced.
  bool confirmReplace(const QString& path, bool* stop);

  ScanWindowConfig config_;
  Context& ctx_;
  ProcedureCall call_;
  platform::ScanProfiles profiles_;
  QString confirmed_;  // the existing file the user agreed to replace
  QLineEdit* target_ = nullptr;
  QComboBox* profile_ = nullptr;
  QPushButton *pick_ = nullptr, *start_ = nullptr, *stop_ = nullptr, *close_ = nullptr;
  QLabel* state_ = nullptr;
  QProgressBar* progress_ = nullptr;
  bool scanning_ = false;
  bool closeWhenDone_ = false;
  bool tornDown_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class ScannerSetupWindow : public QDialog {
  Q_OBJECT
 public:
  // Edits the profiles of the working folder; `done` runs when it closes.
  static ScannerSetupWindow* open(ProcedureCall call);
  ~ScannerSetupWindow() override;

  void accept() override;  // saves
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  explicit ScannerSetupWindow(ProcedureCall call);
  void build();
  void showProfile(int index);
  void keep();  // the shown profile's controls into profiles_
  void addProfile();
  void removeProfile();

  Context& ctx_;
  ProcedureCall call_;
  platform::ScanProfiles profiles_;
  int shown_ = -1;
  QComboBox *names_ = nullptr, *device_ = nullptr, *mode_ = nullptr, *source_ = nullptr;
  QLineEdit* name_ = nullptr;
  QSpinBox* resolution_ = nullptr;
  QLabel* found_ = nullptr;
  QPushButton* remove_ = nullptr;
  bool saved_ = false;
  bool tornDown_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Defines the scan window's procedures (config.procedure and its setup).
void defineScanWindow(ScanWindowConfig config);

}  // namespace vs
