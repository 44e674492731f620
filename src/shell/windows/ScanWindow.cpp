/*
 * Lets the user scan paper into a PDF file and edit the scanner profiles used for it, in two
 * windows that run as procedures on a caller's context. Each window pushes its procedure when
 * constructed and, when it closes, pops it, sets the response and calls done last. A scan goes
 * from startScan() to the platform scanner, which reports back through callbacks that end in
 * scanDone(). The windows share their profiles through the store folder: the setup window saves
 * them there and the scan window loads them again when it ends. Callbacks that can arrive late
 * hold a shared alive flag, which the destructors clear.
 */
#include "shell/windows/ScanWindow.h"

#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "platform/Scanner.h"
#include "platform/ScansFolder.h"
#include "shell/windows/WindowHost.h"

namespace vs {

namespace {

const QString kFileError = QStringLiteral("PDF File Error");
const QString kSetupCaption = QStringLiteral("Scanner Profiles");

QString bracketed(const QString& path) {
  return QStringLiteral("[ ") + QDir::toNativeSeparators(path) + QStringLiteral(" ]");
}

// Whether the folder lets a file in it be removed or replaced.
bool removableIn(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  // Removing a file, or renaming another over it, needs write and search permission on its folder;
  // the file's own mode does not decide it. A folder that does not exist also gives false.
  return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

// What a scan that did not succeed says, naming its cause.
QString failureText(const platform::ScanOutcome& o, const QString& path) {
  const QString nothing = QStringLiteral("Nothing was written to ") + bracketed(path) + QStringLiteral(".");
  // Cancelled, NotFound and Busy have their own wording; any other code gets the general failure
  // text with the status text as its cause.
  switch (o.status.code()) {
    case Status::Cancelled:
      return QStringLiteral("The scan was cancelled.\n") + nothing;
    case Status::NotFound:
      return o.status.text() +
             QStringLiteral(
                 ".\nCheck that the scanner is connected and switched on, or choose "
                 "another in the scanner profiles.\n") +
             nothing;
    case Status::Busy:
      return QStringLiteral("The scanner is busy: ") + o.status.text() + QStringLiteral(".\n") + nothing;
    default:
      return QStringLiteral("The scan failed: ") + o.status.text() + QStringLiteral(".\n") + nothing;
  }
}

QPushButton* pushButton(const QString& text, const QString& name, const QString& tip = {}) {
  auto* b = new QPushButton(text);
  b->setObjectName(name);
  b->setToolTip(tip);
  // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
  // whichever has the focus. With this off, Enter goes to the button marked with setDefault().
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// ---- the scan window ------------------------------------------------------

ScanWindow* ScanWindow::open(const ScanWindowConfig& config, ProcedureCall call) {
  // Refers to the context itself, so it stays usable after `call` has been moved into the window.
  Context& ctx = call.context;
  ctx.callRequest = Request::None;
  ctx.callResponse = Response::None;
  auto* w = new ScanWindow(config, std::move(call));
  // build() creates the target field, so it has to run before setTarget().
  w->build();
  const QString target = config.target ? config.target(ctx) : QString();
  w->setTarget(target);
  bool stop = false;
  // The question about an existing file comes before the window is shown, so a refusal ends the
  // procedure without the window appearing.
  if (QFileInfo::exists(target) && !w->confirmReplace(target, &stop)) {
    // Ends without a window and without touching the caller's record.
    w->tornDown_ = true;
    // The window was never shown, so closeEvent() does not do this teardown; the procedure pushed
    // by the constructor is popped here instead.
    ctx.popProcedure();
    ctx.callResponse = Response::Cancelled;
    // `done` is a member of the window, so it is moved out before the delete and runs after it.
    auto done = std::move(w->call_.done);
    delete w;
    if (done) done();
    return nullptr;
  }
  // Makes the window at least 70 average characters wide and leaves the height to the layout, as
  // the 0 never wins. With 7-pixel characters a hint of 400 x 200 becomes 490 x 200.
  const QFontMetrics fm(w->font());
  WindowHost::show(ctx.env(), w, config.procedure, w->sizeHint().expandedTo(QSize(fm.averageCharWidth() * 70, 0)),
                   true);
  w->start_->setFocus(Qt::OtherFocusReason);
  return w;
}

// Pushes the procedure on the context, which must be matched by exactly one pop: in closeEvent(),
// or in open() when the user refuses to replace the file.
ScanWindow::ScanWindow(const ScanWindowConfig& config, ProcedureCall call)
    : QDialog(nullptr, Qt::Window), config_(config), ctx_(call.context), call_(std::move(call)) {
  setObjectName(config_.procedure);
  setWindowTitle(config_.caption);
  ctx_.pushProcedure(config_.procedure);
  WindowHost::registerWindow(this, &ctx_);
}

// Scanner callbacks keep their own copy of the flag, so they can still read it after the window is
// gone and then leave `this` alone. A scan still running is cancelled.
ScanWindow::~ScanWindow() {
  *alive_ = false;
  if (scanning_) platform::scanner().cancel();
}

void ScanWindow::build() {
  auto* menuBar = new QMenuBar(this);
  QMenu* menu = menuBar->addMenu(QStringLiteral("&Scan"));
  // The menu entries stay enabled during a scan; startScan() and setupProfiles() check scanning_
  // themselves.
  menu->addAction(QStringLiteral("Start Scan"), this, [this] { startScan(false); });
  menu->addAction(QStringLiteral("Start scan with default scanner profile"), this, [this] { startScan(true); })
      ->setObjectName(QStringLiteral("scanWithDefault"));
  menu->addSeparator();
  menu->addAction(QStringLiteral("Scanner &Profiles..."), this, &ScanWindow::setupProfiles)
      ->setObjectName(QStringLiteral("scannerSetup"));
  menu->addSeparator();
  menu->addAction(QStringLiteral("&Close"), this, &QWidget::close);

  target_ = new QLineEdit;
  target_->setObjectName(QStringLiteral("pdfFilename"));
  target_->setMaxLength(250);
  pick_ = pushButton(QStringLiteral("..."), QStringLiteral("pick"), QStringLiteral("Select a PDF to replace"));
  connect(pick_, &QPushButton::clicked, this, &ScanWindow::pickTarget);
  auto* targetRow = new QHBoxLayout;
  targetRow->addWidget(target_, 1);
  targetRow->addWidget(pick_);

  profile_ = new QComboBox;
  profile_->setObjectName(QStringLiteral("profile"));
  // `activated` fires for a choice by the user and not for changes made in code, so refilling the
  // box in loadProfiles() saves nothing. The choice is written at once as the active profile,
  // which is why a later reload finds it again.
  connect(profile_, &QComboBox::activated, this, [this](int i) {
    if (i < 0 || i >= profiles_.profiles.size()) return;
    profiles_.active = profiles_.profiles[i].name;
    if (Status s = profiles_.save(ctx_.env().store.folder); !s)
      platform::dialogs().notice(this, config_.caption, s.text());
  });
  loadProfiles();

  auto* form = new QFormLayout;
  auto* targetLabel = new QLabel(QStringLiteral("PDF Filename:"));
  targetLabel->setBuddy(target_);
  form->addRow(targetLabel, targetRow);
  auto* profileLabel = new QLabel(QStringLiteral("Scanner profile:"));
  profileLabel->setBuddy(profile_);
  form->addRow(profileLabel, profile_);

  state_ = new QLabel(QStringLiteral("Ready to scan."));
  state_->setObjectName(QStringLiteral("state"));
  state_->setWordWrap(true);
  progress_ = new QProgressBar;
  progress_->setObjectName(QStringLiteral("progress"));
  progress_->setRange(0, 100);
  progress_->setValue(0);

  start_ = pushButton(QStringLiteral("Start Scan"), QStringLiteral("startScan"),
                      QStringLiteral("Scan with the chosen scanner profile"));
  start_->setDefault(true);
  connect(start_, &QPushButton::clicked, this, [this] { startScan(false); });
  stop_ = pushButton(QStringLiteral("S&top"), QStringLiteral("stopScan"), QStringLiteral("Stop the scan"));
  stop_->setEnabled(false);
  connect(stop_, &QPushButton::clicked, this, &ScanWindow::stopScan);
  close_ = pushButton(QStringLiteral("&Close"), QStringLiteral("close"), QStringLiteral("Close Window"));
  connect(close_, &QPushButton::clicked, this, &QWidget::close);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(start_);
  buttons->addWidget(stop_);
  buttons->addStretch(1);
  buttons->addWidget(close_);

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menuBar);
  layout->addLayout(form);
  layout->addWidget(state_);
  layout->addWidget(progress_);
  layout->addStretch(1);
  layout->addLayout(buttons);
  // Comes after the layouts have put the widgets in this window, since setTabOrder() needs both
  // widgets in the same one.
  setTabOrder(target_, pick_);
  setTabOrder(pick_, profile_);
  setTabOrder(profile_, start_);
  setTabOrder(start_, stop_);
  setTabOrder(stop_, close_);
}

// Replaces the copy in memory with what the store folder holds and selects the active profile. If
// its name is not found, indexOf() gives a negative index and qMax turns that into the first
// entry. Runs from build() and again after the setup window has ended.
void ScanWindow::loadProfiles() {
  profiles_ = platform::ScanProfiles::load(ctx_.env().store.folder);
  profile_->clear();
  for (const platform::ScanProfile& p : profiles_.profiles) profile_->addItem(p.name);
  profile_->setCurrentIndex(qMax(0, profiles_.indexOf(profiles_.activeProfile().name)));
}

QString ScanWindow::target() const { return target_->text().trimmed(); }

void ScanWindow::setTarget(const QString& path) { target_->setText(QDir::toNativeSeparators(path)); }

// Returns true only when the user chose Delete and the folder allows it; the path is then
// remembered in confirmed_. Both refusals set *stop and return false, while success leaves *stop
// as it was. Nothing is deleted here.
bool ScanWindow::confirmReplace(const QString& path, bool* stop) {
  // Before the window is shown, the question belongs to the calling window.
  QWidget* parent = isVisible() ? static_cast<QWidget*>(this) : call_.caller;
  QApplication::beep();
  const QString question = QStringLiteral("The PDF file specified already exists.\n") + bracketed(path) +
                           QStringLiteral("\nDo you want to delete it before creating a new one?");
  // Delete is button 0; any other answer counts as a refusal.
  if (platform::dialogs().choose(parent, kFileError, question, {QStringLiteral("&Delete"), QStringLiteral("Cancel")}) !=
      0) {
    *stop = true;
    return false;
  }
  if (!removableIn(path)) {
    platform::dialogs().notice(
        parent, kFileError,
        QStringLiteral("Unable to delete PDF file\n") + bracketed(path) + QStringLiteral("\nPDF creation canceled"));
    *stop = true;
    return false;
  }
  // Removed only once the new file is complete: it is put over this one.
  confirmed_ = QFileInfo(path).absoluteFilePath();
  return true;
}

void ScanWindow::pickTarget() {
  const QString folder = QFileInfo(target()).absolutePath();
  const QString chosen = platform::dialogs().openFileName(this, QStringLiteral("Select a PDF to replace"), folder,
                                                          QStringLiteral("PDF (*.pdf *.PDF);;All (*)"));
  if (chosen.isEmpty()) return;
  setTarget(chosen);
  bool stop = false;
  // The chosen name stays in the field even when the answer is no. A refusal does not set
  // confirmed_, so startScan() asks about a file not confirmed before.
  if (QFileInfo::exists(chosen)) confirmReplace(chosen, &stop);
  start_->setFocus(Qt::OtherFocusReason);
}

// Switches the controls between idle and scanning. The focus moves to Stop because the start
// button, which may have had it, has just been disabled.
void ScanWindow::setBusy(bool busy) {
  scanning_ = busy;
  start_->setEnabled(!busy);
  pick_->setEnabled(!busy);
  target_->setReadOnly(busy);
  profile_->setEnabled(!busy);
  stop_->setEnabled(busy);
  if (busy) stop_->setFocus(Qt::OtherFocusReason);
}

// Checks the target, asks about an existing file, makes the folder and then hands the job to the
// scanner. With `defaultProfile` the default profile is used whatever the box shows, and the
// configured afterStartScan step is skipped.
void ScanWindow::startScan(bool defaultProfile) {
  if (scanning_) return;
  const bool stepAfter = !defaultProfile;
  // Runs the configured step when an attempt ends before the scanner is called; once a scan has
  // started, scanDone() runs it instead. That gives one run per attempt, and none for a call made
  // while a scan is running.
  const auto after = [this, stepAfter] {
    if (stepAfter && config_.afterStartScan) config_.afterStartScan(ctx_);
  };
  const QString path = target();
  if (path.isEmpty()) {
    platform::dialogs().notice(this, config_.caption, QStringLiteral("Type the name of the PDF file to write."));
    target_->setFocus(Qt::OtherFocusReason);
    return after();
  }
  const QFileInfo info(path);
  // A file confirmed in open() or pickTarget() passes without a second question.
  if (info.exists() && info.absoluteFilePath() != confirmed_) {
    bool stop = false;
    if (!confirmReplace(path, &stop)) return after();
  }
  // Done before setBusy(), so a folder that cannot be made leaves the window idle and ready for
  // another try.
  if (Status s = platform::makeFolder(info.absolutePath()); !s) {
    platform::dialogs().notice(this, config_.caption, s.text() + QStringLiteral(".\nNothing was scanned."));
    return after();
  }
  // value() falls back to the default profile when the box has no valid index, such as -1 for an
  // empty one. The reference keeps the temporary result alive to the end of the function.
  const platform::ScanProfile& profile =
      defaultProfile ? profiles_.defaultProfile()
                     : profiles_.profiles.value(profile_->currentIndex(), profiles_.defaultProfile());
  // The busy state is set before scan() is called, so a callback finds it in place however soon it
  // comes.
  setBusy(true);
  progress_->setValue(0);
  state_->setText(QStringLiteral("Scanning page 1 ..."));
  const std::shared_ptr<bool> alive = alive_;
  // The job gets the absolute path, while scanDone() gets the path as it stood in the field, for
  // its messages.
  platform::scanner().scan(
      profile.job(info.absoluteFilePath()),
      [this, alive, path, stepAfter](const platform::ScanOutcome& o) {
        if (*alive) scanDone(o, path, stepAfter);
      },
      [this, alive](const platform::ScanProgress& p) {
        if (!*alive) return;
        state_->setText(QStringLiteral("Scanning page %1 ...").arg(p.page));
        progress_->setValue(p.percent);
      });
}

// Only asks the scanner to stop. The window stays busy until the outcome reaches scanDone().
void ScanWindow::stopScan() {
  if (!scanning_) return;
  state_->setText(QStringLiteral("Stopping the scan ..."));
  platform::scanner().cancel();
}

void ScanWindow::scanDone(const platform::ScanOutcome& o, const QString& path, bool stepAfter) {
  // Comes first because closeEvent() refuses to close while scanning_ is set, and the close() at
  // the end of this method must get through.
  setBusy(false);
  if (o.status) {
    // The file there is now the new scan, so scanning to the same name again asks first. After a
    // failure the confirmation is kept and a retry does not repeat the question.
    confirmed_.clear();
    progress_->setValue(100);
    state_->setText(
        (o.pages == 1 ? QStringLiteral("1 page was written to %2") : QStringLiteral("%1 pages were written to %2"))
            .arg(o.pages)
            .arg(QDir::toNativeSeparators(path)));
    close_->setFocus(Qt::OtherFocusReason);
  } else {
    progress_->setValue(0);
    state_->setText(QStringLiteral("Ready to scan."));
    // No notice when the user is already closing the window; that scan was stopped on purpose.
    if (!closeWhenDone_) platform::dialogs().notice(this, config_.caption, failureText(o, path));
    start_->setFocus(Qt::OtherFocusReason);
  }
  if (stepAfter && config_.afterStartScan) config_.afterStartScan(ctx_);
  // Carries out the close that closeEvent() put off while the scan was running.
  if (closeWhenDone_) close();
}

void ScanWindow::setupProfiles() {
  if (scanning_) return;
  const std::shared_ptr<bool> alive = alive_;
  // This window is disabled until the setup procedure ends. The profiles are then read again,
  // whether it was saved or cancelled.
  Procedures::call(ctx_, config_.setupProcedure, this, {}, [this, alive] {
    if (*alive) loadProfiles();
  });
}

// Sends Escape through closeEvent(); QDialog's own reject() would only hide the window and leave
// the procedure open.
void ScanWindow::reject() { close(); }

void ScanWindow::closeEvent(QCloseEvent* event) {
  // A close during a scan is refused but remembered: the scan is told to stop, and scanDone()
  // closes the window once the scanner has answered.
  if (scanning_) {
    closeWhenDone_ = true;
    stopScan();
    event->ignore();
    return;
  }
  // Procedures called from this window have to close first; if one stays open, so does this
  // window.
  if (!tornDown_ && !WindowHost::closeCallees(this)) {
    event->ignore();
    return;
  }
  event->accept();
  // A second close event must not pop the context or answer the caller again.
  if (tornDown_) return;
  tornDown_ = true;
  WindowHost::saveState(ctx_.env(), this, config_.procedure, true);
  ctx_.popProcedure();
  // The answer is Completed however the scans went; Cancelled comes only from open().
  ctx_.callResponse = Response::Completed;
  // Last, because the caller carries on from here and a context made by Procedures::start() is
  // deleted after done.
  if (auto done = std::move(call_.done)) done();
}

// ---- the profiles window --------------------------------------------------

ScannerSetupWindow* ScannerSetupWindow::open(ProcedureCall call) {
  call.context.callRequest = Request::None;
  call.context.callResponse = Response::None;
  auto* w = new ScannerSetupWindow(std::move(call));
  w->build();
  WindowHost::show(w->ctx_.env(), w, QStringLiteral("WnScannerSetup"), w->sizeHint(), true);
  w->names_->setFocus(Qt::OtherFocusReason);
  return w;
}

ScannerSetupWindow::ScannerSetupWindow(ProcedureCall call)
    : QDialog(nullptr, Qt::Window), ctx_(call.context), call_(std::move(call)) {
  setObjectName(QStringLiteral("WnScannerSetup"));
  setWindowTitle(kSetupCaption);
  ctx_.pushProcedure(QStringLiteral("WnScannerSetup"));
  WindowHost::registerWindow(this, &ctx_);
  // Loaded in the constructor because build() fills the profile list from it. The edits are made
  // on this copy and reach the store folder only through accept().
  profiles_ = platform::ScanProfiles::load(ctx_.env().store.folder);
}

ScannerSetupWindow::~ScannerSetupWindow() { *alive_ = false; }

void ScannerSetupWindow::build() {
  names_ = new QComboBox;
  names_->setObjectName(QStringLiteral("profiles"));
  auto* add = pushButton(QStringLiteral("&New"), QStringLiteral("new"), QStringLiteral("Add a profile"));
  remove_ = pushButton(QStringLiteral("&Remove"), QStringLiteral("remove"), QStringLiteral("Remove this profile"));
  connect(add, &QPushButton::clicked, this, &ScannerSetupWindow::addProfile);
  connect(remove_, &QPushButton::clicked, this, &ScannerSetupWindow::removeProfile);
  auto* namesRow = new QHBoxLayout;
  namesRow->addWidget(names_, 1);
  namesRow->addWidget(add);
  namesRow->addWidget(remove_);

  name_ = new QLineEdit;
  name_->setObjectName(QStringLiteral("name"));
  name_->setMaxLength(40);
  device_ = new QComboBox;
  device_->setObjectName(QStringLiteral("device"));
  device_->setEditable(true);
  found_ = new QLabel(QStringLiteral("Looking for scanners ..."));
  found_->setObjectName(QStringLiteral("found"));
  resolution_ = new QSpinBox;
  resolution_->setObjectName(QStringLiteral("resolution"));
  resolution_->setRange(0, 9600);
  resolution_->setSingleStep(50);
  resolution_->setSuffix(QStringLiteral(" dpi"));
  // A spin box shows this text at its minimum, so a resolution of 0 reads as words and one step up
  // gives 50 dpi.
  resolution_->setSpecialValueText(QStringLiteral("As the scanner is set"));
  mode_ = new QComboBox;
  mode_->setObjectName(QStringLiteral("mode"));
  // Each entry carries its enum value as data. showProfile() and keep() go by that data, so the
  // entries can be reordered without changing what a profile means.
  for (platform::ScanMode m :
       {platform::ScanMode::Color, platform::ScanMode::Gray, platform::ScanMode::LineArt, platform::ScanMode::Device})
    mode_->addItem(platform::modeName(m), int(m));
  source_ = new QComboBox;
  source_->setObjectName(QStringLiteral("source"));
  for (platform::ScanSource s :
       {platform::ScanSource::Flatbed, platform::ScanSource::Feeder, platform::ScanSource::Device})
    source_->addItem(platform::sourceName(s), int(s));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Profile:"), namesRow);
  form->addRow(QStringLiteral("&Name:"), name_);
  form->addRow(QStringLiteral("&Scanner:"), device_);
  form->addRow(QString(), found_);
  form->addRow(QStringLiteral("Re&solution:"), resolution_);
  form->addRow(QStringLiteral("Colour &mode:"), mode_);
  form->addRow(QStringLiteral("Sou&rce:"), source_);

  auto* ok = pushButton(QStringLiteral("&OK"), QStringLiteral("ok"), QStringLiteral("Save the profiles"));
  ok->setDefault(true);
  auto* cancel = pushButton(QStringLiteral("&Cancel"), QStringLiteral("cancel"), QStringLiteral("Cancel operation"));
  connect(ok, &QPushButton::clicked, this, &ScannerSetupWindow::accept);
  connect(cancel, &QPushButton::clicked, this, &ScannerSetupWindow::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addLayout(buttons);

  // The names are added before the signal is connected, because the first addItem() changes the
  // current index and would run the handler too early.
  for (const platform::ScanProfile& p : profiles_.profiles) names_->addItem(p.name);
  connect(names_, &QComboBox::currentIndexChanged, this, [this](int i) {
    // The fields still belong to the profile shown until now, so they are stored before
    // showProfile() overwrites them.
    keep();
    showProfile(i);
  });
  // Must stay at index 0 with empty data: showProfile() picks index 0 for a profile that names no
  // device, and keep() reads the empty data back as no device.
  device_->addItem(QStringLiteral("The first scanner found"), QString());
  // Called directly because setCurrentIndex() sends no signal when the active profile is the first
  // one, already current. When it does send one, keep() finds the fields already holding the
  // profile that shown_ names.
  showProfile(qMax(0, profiles_.indexOf(profiles_.activeProfile().name)));
  names_->setCurrentIndex(shown_);

  const std::shared_ptr<bool> alive = alive_;
  platform::scanner().listDevices([this, alive](const Status& s, const QList<platform::ScanDevice>& list) {
    if (!*alive) return;
    if (!s) {
      found_->setText(s.text());
      return;
    }
    found_->setText(list.isEmpty() ? QStringLiteral("No scanner was found.")
                                   : QStringLiteral("%1 scanner(s) found.").arg(list.size()));
    // Empty while the first-scanner entry is the current index; the selection is then left alone.
    // Otherwise it is the text in the box, which may be a device name from a profile.
    const QString current = device_->currentData().toString().isEmpty() && device_->currentIndex() == 0
                                ? QString()
                                : device_->currentText();
    // A device is added only if no entry has its name as data, so one that showProfile() already
    // added for a profile is not listed twice.
    for (const platform::ScanDevice& d : list)
      if (device_->findData(d.name) < 0)
        device_->addItem(QStringLiteral("%1 (%2 %3)").arg(d.name, d.vendor, d.model), d.name);
    if (!current.isEmpty()) {
      const int i = device_->findData(current);
      if (i >= 0) device_->setCurrentIndex(i);
    }
  });
}

// Loads one profile into the fields and makes it the one keep() writes to. An index out of range,
// such as -1, changes nothing.
void ScannerSetupWindow::showProfile(int index) {
  if (index < 0 || index >= profiles_.profiles.size()) return;
  shown_ = index;
  const platform::ScanProfile& p = profiles_.profiles[index];
  name_->setText(p.name);
  name_->setReadOnly(index == 0);  // the default keeps its name
  remove_->setEnabled(index > 0);
  int d = p.device.isEmpty() ? 0 : device_->findData(p.device);
  // A profile may name a scanner that is not listed, for instance before the search has answered.
  // It gets its own entry so that the name is kept: with only the first entry present, it is added
  // at index 1 and selected.
  if (d < 0) {
    device_->addItem(p.device, p.device);
    d = device_->count() - 1;
  }
  device_->setCurrentIndex(d);
  resolution_->setValue(p.resolution);
  mode_->setCurrentIndex(mode_->findData(int(p.mode)));
  source_->setCurrentIndex(source_->findData(int(p.source)));
}

// Writes the fields back into the profile shown_ points to, and does nothing when shown_ is -1. An
// emptied name field leaves the old name, and the profile at index 0 is never renamed.
void ScannerSetupWindow::keep() {
  if (shown_ < 0 || shown_ >= profiles_.profiles.size()) return;
  platform::ScanProfile& p = profiles_.profiles[shown_];
  if (shown_ > 0) {
    const QString name = name_->text().trimmed();
    if (!name.isEmpty()) {
      // Compares with the old name, so it must run before p.name changes; otherwise the active
      // profile would be lost by renaming it.
      if (profiles_.active.compare(p.name, Qt::CaseInsensitive) == 0) profiles_.active = name;
      p.name = name;
      names_->setItemText(shown_, name);
    }
  }
  // A device typed by hand is its own name; a listed one is its data.
  const int i = device_->currentIndex();
  // Typing in an editable box leaves its current index unchanged, so the entry counts only if its
  // text is still what the box shows. With "dev0 (Maker Model)" selected the device is "dev0";
  // typing "dev9" over it stores "dev9".
  const bool listed = i >= 0 && device_->itemText(i) == device_->currentText();
  p.device = listed ? device_->itemData(i).toString() : device_->currentText().trimmed();
  p.resolution = resolution_->value();
  p.mode = platform::ScanMode(mode_->currentData().toInt());
  p.source = platform::ScanSource(source_->currentData().toInt());
}

void ScannerSetupWindow::addProfile() {
  // Stores pending edits first, as the new profile starts as a copy of the one shown.
  keep();
  platform::ScanProfile p = profiles_.profiles[shown_];
  // Starts one above the present count and goes up past names in use: with two profiles it tries
  // "Profile 3", then "Profile 4" if that is taken.
  int n = profiles_.profiles.size() + 1;
  while (profiles_.indexOf(QStringLiteral("Profile %1").arg(n)) >= 0) ++n;
  p.name = QStringLiteral("Profile %1").arg(n);
  profiles_.profiles.append(p);
  // Makes keep() do nothing when the index change below runs the handler. The profile is already
  // in the list by then, so showProfile() finds it.
  shown_ = -1;
  names_->addItem(p.name);
  names_->setCurrentIndex(names_->count() - 1);
  name_->setFocus(Qt::OtherFocusReason);
  name_->selectAll();
}

void ScannerSetupWindow::removeProfile() {
  // The profile at index 0 cannot be removed, and -1 means none is shown.
  if (shown_ <= 0) return;
  const int gone = shown_;
  if (profiles_.profiles[gone].name.compare(profiles_.active, Qt::CaseInsensitive) == 0)
    profiles_.active = platform::ScanProfiles::kDefaultName;
  profiles_.profiles.removeAt(gone);
  // The next profile moves into the freed index, and keep() would write the removed one's fields
  // over it. With A, B and C, removing B at 1 puts C at 1; -1 stops B's fields from landing there.
  shown_ = -1;
  names_->removeItem(gone);
  // Called directly so that the fields and shown_ are right whether or not removeItem() ran the
  // handler.
  showProfile(names_->currentIndex());
}

// Stores the shown fields, then checks and saves. A repeated name or a failed save leaves the
// window open with the edits intact.
void ScannerSetupWindow::accept() {
  keep();
  QStringList seen;
  for (const platform::ScanProfile& p : profiles_.profiles) {
    // Case is ignored, as it is where names are compared with the active one, so "Office" and
    // "office" count as the same name.
    if (seen.contains(p.name, Qt::CaseInsensitive)) {
      platform::dialogs().notice(this, kSetupCaption,
                                 QStringLiteral("Two profiles are called %1: give each its own name.").arg(p.name));
      return;
    }
    seen << p.name;
  }
  if (Status s = profiles_.save(ctx_.env().store.folder); !s) {
    platform::dialogs().notice(this, kSetupCaption, s.text());
    return;
  }
  // Set only after a successful save; closeEvent() turns it into Completed rather than Cancelled.
  saved_ = true;
  close();
}

// Closes without saving, so the edits go with the window's copy and the stored profiles stay as
// they were.
void ScannerSetupWindow::reject() { close(); }

void ScannerSetupWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (tornDown_) return;
  tornDown_ = true;
  WindowHost::saveState(ctx_.env(), this, QStringLiteral("WnScannerSetup"), true);
  ctx_.popProcedure();
  ctx_.callResponse = saved_ ? Response::Completed : Response::Cancelled;
  if (auto done = std::move(call_.done)) done();
}

// ---- procedures -----------------------------------------------------------

void defineScanWindow(ScanWindowConfig config) {
  // Both names are copied out first, because the config is then moved into the first procedure's
  // function, which keeps it for every later call.
  const QString name = config.procedure;
  const QString setup = config.setupProcedure;
  Procedures::define(name,
                     [config = std::move(config)](ProcedureCall call) { ScanWindow::open(config, std::move(call)); });
  Procedures::define(setup, [](ProcedureCall call) { ScannerSetupWindow::open(std::move(call)); });
}

}  // namespace vs
