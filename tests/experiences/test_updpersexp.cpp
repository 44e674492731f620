// UpdPersExp and its scan window: the open-time rules and the Cancel
// questions, view mode, the scan into the form's own document (on the
// scripted scanner and on SANE's test backend), the existing-file question
// both ways, failures that leave the record's name as it was set, and a new
// experience that meets an earlier record's document.
#include <unistd.h>

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QSpinBox>

#include "ExperiencesFixture.h"
#include "experiences/PersExp.h"
#include "platform/Clock.h"
#include "report/PdfTools.h"
#include "support/ScriptedScanner.h"
#include "support/Unprivileged.h"

using namespace vs;
using vs::test::ExperiencesFixture;

namespace {

const QDate kToday(2024, 3, 5);

}  // namespace

class TestUpdPersExp : public QObject {
  Q_OBJECT

  std::unique_ptr<ExperiencesFixture> f;
  std::unique_ptr<test::ScriptedScanner> scanner_;
  ListWindow* list_ = nullptr;

  FormWindow* open(ListWindow::Action action) {
    list_ = f->startList();
    return list_ ? ExperiencesFixture::openForm(list_, action) : nullptr;
  }
  static QString shown(FormWindow* form, FieldRef field) {
    QWidget* w = form->control(field);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    return QStringLiteral("(no control)");
  }
  static void pressScan(FormWindow* form) {
    QTest::mouseClick(ExperiencesFixture::buttonNamed(form, QString::fromLatin1(experiences::kScanButton)),
                      Qt::LeftButton);
  }
  static QPushButton* scanButton(ScanWindow* w, const char* name) {
    return ExperiencesFixture::buttonNamed(w, QString::fromLatin1(name));
  }
  // Starts the scan and waits for its end.
  static void startScan(ScanWindow* w) {
    QTest::mouseClick(w->startButton(), Qt::LeftButton);
    QTRY_VERIFY(!w->scanning());
  }
  int changesQuestions() const { return int(f->sink.titles().count(QStringLiteral("Changes will be lost!"))); }

 private slots:
  void initTestCase() { platform::setFixedNow(QDateTime(kToday, QTime(9, 41))); }
  void cleanupTestCase() { platform::setFixedNow(QDateTime()); }
  void init() {
    f = std::make_unique<ExperiencesFixture>();
    scanner_ = std::make_unique<test::ScriptedScanner>();
  }
  void cleanup() {
    scanner_.reset();
    f.reset();
  }

  void formSettings() {
    f->add({"2008/03/16", "Answered prayer", {}, {}});
    // The list has no View button; the form is called for View as a list
    // with one would call it.
    list_ = f->startList();
    QVERIFY(list_);
    QVERIFY(list_->file().fetchRecord(1));
    list_->context().callRequest = Request::View;
    Procedures::call(list_->context(), QStringLiteral("UpdPersExp"), list_, {}, {});
    FormWindow* form = ExperiencesFixture::window<FormWindow>(QStringLiteral("UpdPersExp"));
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("View Record"));
    QCOMPARE(form->font().family(), QStringLiteral("Verdana"));
    QCOMPARE(ExperiencesFixture::entry(form, PER::Particulars)->maxLength(), 30);
    QCOMPARE(ExperiencesFixture::entry(form, PER::FileName)->maxLength(), 250);
    QCOMPARE(shown(form, PER::RecNumber), QStringLiteral("00000000000001"));
    // View: the entries are read-only, the date picker, Scan and Help off.
    for (FieldRef field : {PER::Date, PER::Particulars, PER::FileName})
      QVERIFY2(ExperiencesFixture::entry(form, field)->isReadOnly(), qPrintable(field.name()));
    QVERIFY(!ExperiencesFixture::buttonNamed(form, QString::fromLatin1(experiences::kScanButton))->isEnabled());
    QVERIFY(!ExperiencesFixture::buttonNamed(form, "help")->isEnabled());
    QVERIFY(form->okButton()->isEnabled());
    // Even in view the record's name is set; nothing is saved.
    QCOMPARE(shown(form, PER::FileName), f->scans + "Scan1.Pdf");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QTRY_VERIFY(!ExperiencesFixture::window<FormWindow>("UpdPersExp"));
    QCOMPARE(f->stored(1).text(PER::FileName), QString());
  }

  // A new experience shows today and its own document's name before
  // anything is scanned, and Cancel asks at once.
  void insertShowsTodayAndItsOwnDocument() {
    f->add({"2001/01/01", "First", {}, {}});
    FormWindow* form = open(ListWindow::Action::Insert);
    QVERIFY(form);
    QCOMPARE(shown(form, PER::Date), QStringLiteral("2024/03/05"));
    QCOMPARE(shown(form, PER::FileName), f->scans + "Scan2.Pdf");
    f->sink.answers << Answer::Yes;
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    QCOMPARE(changesQuestions(), 1);
    QTRY_VERIFY(!ExperiencesFixture::window<FormWindow>("UpdPersExp"));
  }

  // Cancel on a stored experience asks only when the open-time rules
  // changed it; confirmed, the stored record stays as it was.
  void cancelAsksWhenOpeningChangedTheRecord_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("fileName");  // "STANDARD": the record's own
    QTest::addColumn<int>("questions");
    QTest::newRow("dated, standard name") << "2008/03/16"
                                          << "STANDARD" << 0;
    QTest::newRow("no date") << ""
                             << "STANDARD" << 1;
    QTest::newRow("no file name") << "2008/03/16"
                                  << "" << 1;
    QTest::newRow("another file name") << "2008/03/16"
                                       << "/home/me/letter.pdf" << 1;
  }
  void cancelAsksWhenOpeningChangedTheRecord() {
    QFETCH(QString, date);
    QFETCH(QString, fileName);
    QFETCH(int, questions);
    if (fileName == QLatin1String("STANDARD")) fileName = f->scans + "Scan1.Pdf";
    f->add({date, "Stored", fileName, {}});
    FormWindow* form = open(ListWindow::Action::Change);
    QVERIFY(form);
    QCOMPARE(shown(form, PER::Date), QStringLiteral("2024/03/05").left(date.isEmpty() ? 10 : 0) + date);
    QCOMPARE(shown(form, PER::FileName), f->scans + "Scan1.Pdf");
    f->sink.answers << Answer::Yes;
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!ExperiencesFixture::window<FormWindow>("UpdPersExp"));
    QCOMPARE(changesQuestions(), questions);
    const RecordBuffer stored = f->stored(1);
    QCOMPARE(dates::formatSlashes(stored.number(PER::Date)), date);
    QCOMPARE(stored.text(PER::FileName), fileName);
  }

  // A name typed by hand is saved, and replaced when the form next opens.
  void typedFileNameLastsUntilTheFormOpensAgain() {
    f->add({"2008/03/16", "Stored", {}, {}});
    FormWindow* form = open(ListWindow::Action::Change);
    QVERIFY(form);
    QLineEdit* name = ExperiencesFixture::entry(form, PER::FileName);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "/home/me/letter.pdf");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QTRY_VERIFY(!ExperiencesFixture::window<FormWindow>("UpdPersExp"));
    QCOMPARE(f->stored(1).text(PER::FileName), QStringLiteral("/home/me/letter.pdf"));
    form = ExperiencesFixture::openForm(list_, ListWindow::Action::Change);
    QVERIFY(form);
    QCOMPARE(shown(form, PER::FileName), f->scans + "Scan1.Pdf");
  }

  // A new experience given an earlier record's number does not show that
  // record's document: it is set aside first, and the user told so.
  void newExperienceSetsAnEarlierDocumentAside() {
    f->add({"2001/01/01", "First", {}, {}});
    const QString left = f->scanFile("Scan2.Pdf", "left by a deleted experience");
    FormWindow* form = open(ListWindow::Action::Insert);
    QVERIFY(form);
    QCOMPARE(shown(form, PER::FileName), left);
    QVERIFY(!QFile::exists(left));
    QCOMPARE(ExperiencesFixture::contents(f->scans + "Deleted/Scan2.Pdf"), QByteArray("left by a deleted experience"));
    QCOMPARE(f->dialogs.titles(), QStringList{"Scan Set Aside"});
    QVERIFY(f->dialogs.shown[0].text.contains(f->scans + "Deleted/Scan2.Pdf"));
  }

  // The scan writes the form's own document and names it in the form's
  // record; OK saves the name, the list then offers "&View Scan".
  void scanIntoTheFormsDocument() {
    f->add({"2008/03/16", "Stored", "/home/me/letter.pdf", {}});
    FormWindow* form = open(ListWindow::Action::Change);
    QVERIFY(form);
    QLineEdit* particulars = ExperiencesFixture::entry(form, PER::Particulars);
    particulars->setFocus();
    QTest::keyClicks(particulars, " again");
    // The user types another name; the scan window still proposes the
    // record's own, and the form shows that again after the scan.
    QLineEdit* name = ExperiencesFixture::entry(form, PER::FileName);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "/tmp/elsewhere.pdf");
    pressScan(form);
    ScanWindow* w = ExperiencesFixture::scanWindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Scan to a PDF file"));
    QCOMPARE(w->target(), f->scans + "Scan1.Pdf");
    QVERIFY(!form->isEnabled());
    QCOMPARE(w->focusWidget(), w->startButton());
    startScan(w);
    QCOMPARE(scanner_->requests.size(), 1);
    QCOMPARE(scanner_->requests[0].pdfPath, f->scans + "Scan1.Pdf");
    QCOMPARE(test::pdfInfo(f->scans + "Scan1.Pdf").value("Pages"), QStringLiteral("1"));
    QCOMPARE(f->stored(1).text(PER::FileName), QStringLiteral("/home/me/letter.pdf"));  // not saved yet
    QTest::mouseClick(scanButton(w, "close"), Qt::LeftButton);
    QTRY_VERIFY(!ExperiencesFixture::scanWindow());
    QVERIFY(form->isEnabled());
    QCOMPARE(shown(form, PER::FileName), f->scans + "Scan1.Pdf");
    QCOMPARE(shown(form, PER::Particulars), QStringLiteral("Stored again"));  // the typing was kept
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QTRY_VERIFY(!ExperiencesFixture::window<FormWindow>("UpdPersExp"));
    QCOMPARE(f->stored(1).text(PER::FileName), f->scans + "Scan1.Pdf");
    QVERIFY(!ExperiencesFixture::buttonNamed(list_, QString::fromLatin1(experiences::kViewScanButton))->isHidden());
  }

  // Two forms on two lists: each scan window writes its own form's record.
  void scanNameStaysWithItsForm() {
    f->add({"2001/01/01", "First", {}, {}});
    f->add({"2002/01/01", "Second", {}, {}});
    ListWindow* firstList = f->startList();
    QVERIFY(firstList);
    FormWindow* first = ExperiencesFixture::openForm(firstList, ListWindow::Action::Change);
    QVERIFY(first);
    ListWindow* secondList = nullptr;
    Context* second = Procedures::start(f->env, QStringLiteral("PersonalExperienceNotes"), 25000);
    QVERIFY(second);
    for (QWidget* w : QApplication::allWidgets())
      if (auto* l = qobject_cast<ListWindow*>(w); l && l != firstList && l->isVisible()) secondList = l;
    QVERIFY(secondList);
    QTest::keyClick(secondList->view(), Qt::Key_Down);
    secondList->trigger(ListWindow::Action::Change);
    FormWindow* secondForm = nullptr;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* fw = qobject_cast<FormWindow*>(w); fw && fw != first && fw->isVisible()) secondForm = fw;
    QVERIFY(secondForm);
    QCOMPARE(shown(secondForm, PER::FileName), f->scans + "Scan2.Pdf");
    pressScan(first);
    ScanWindow* w = ExperiencesFixture::scanWindow();
    QVERIFY(w);
    QCOMPARE(w->target(), f->scans + "Scan1.Pdf");
    startScan(w);
    QCOMPARE(scanner_->requests.value(0).pdfPath, f->scans + "Scan1.Pdf");
    w->close();
    QTRY_VERIFY(!ExperiencesFixture::scanWindow());
    QCOMPARE(shown(first, PER::FileName), f->scans + "Scan1.Pdf");
    QCOMPARE(shown(secondForm, PER::FileName), f->scans + "Scan2.Pdf");
  }

  // "..." picks another target: the scan goes there, and the record still
  // names its own document afterwards, as after every "Start Scan".
  void pickedTargetIsScanned() {
    f->add({"2008/03/16", "Stored", {}, {}});
    FormWindow* form = open(ListWindow::Action::Change);
    QVERIFY(form);
    pressScan(form);
    ScanWindow* w = ExperiencesFixture::scanWindow();
    QVERIFY(w);
    QCOMPARE(scanButton(w, "pick")->toolTip(), QStringLiteral("Select a PDF to replace"));
    const QString picked = f->dir.file("letters/picked.pdf");
    f->dialogs.fileNames << picked;
    QTest::mouseClick(scanButton(w, "pick"), Qt::LeftButton);
    QCOMPARE(f->dialogs.titles(), QStringList{"Select a PDF to replace"});
    QCOMPARE(w->target(), picked);
    startScan(w);
    QCOMPARE(scanner_->requests.value(0).pdfPath, picked);
    QVERIFY(QFile::exists(picked));
    w->close();
    QTRY_VERIFY(!ExperiencesFixture::scanWindow());
    QCOMPARE(shown(form, PER::FileName), f->scans + "Scan1.Pdf");
  }

  // The existing-file question: Cancel ends before any window and leaves
  // the form's record as it was; Delete opens the window, and the old file
  // is replaced only by a complete new one.
  void existingFileQuestion_data() {
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("scanFails");
    QTest::newRow("Cancel") << false << false;
    QTest::newRow("Delete, scan written") << true << false;
    QTest::newRow("Delete, scan fails") << true << true;
  }
  void existingFileQuestion() {
    QFETCH(bool, replace);
    QFETCH(bool, scanFails);
    f->add({"2008/03/16", "Stored", {}, {}});
    const QString old = f->scanFile("Scan1.Pdf", "the old scan");
    FormWindow* form = open(ListWindow::Action::Change);
    QVERIFY(form);
    QLineEdit* name = ExperiencesFixture::entry(form, PER::FileName);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "/tmp/typed.pdf");
    f->dialogs.answers << (replace ? Answer::Yes : Answer::No);
    pressScan(form);
    QCOMPARE(f->dialogs.shown.size(), 1);
    QCOMPARE(f->dialogs.shown[0].title, QStringLiteral("PDF File Error"));
    QCOMPARE(f->dialogs.shown[0].text, "The PDF file specified already exists.\n[ " + old +
                                           " ]\nDo you want to delete it before creating a new one?");
    ScanWindow* w = ExperiencesFixture::scanWindow();
    if (!replace) {
      QVERIFY(!w);
      QTRY_VERIFY(form->isEnabled());
      QCOMPARE(shown(form, PER::FileName), QStringLiteral("/tmp/typed.pdf"));
      QCOMPARE(ExperiencesFixture::contents(old), QByteArray("the old scan"));
      return;
    }
    QVERIFY(w);
    QCOMPARE(ExperiencesFixture::contents(old), QByteArray("the old scan"));  // not before the new one
    if (scanFails)
      scanner_->outcomes << platform::ScanOutcome{Status::error(Status::IO, QStringLiteral("Document feeder jammed"))};
    startScan(w);
    QCOMPARE(f->dialogs.shown.size(), scanFails ? 2 : 1);  // no second question
    if (scanFails) {
      QVERIFY(f->dialogs.shown[1].text.contains("Document feeder jammed"));
      QCOMPARE(ExperiencesFixture::contents(old), QByteArray("the old scan"));
    } else {
      QVERIFY(ExperiencesFixture::contents(old).startsWith("%PDF"));
    }
    w->close();
    QTRY_VERIFY(!ExperiencesFixture::scanWindow());
    QCOMPARE(shown(form, PER::FileName), old);  // after Start Scan, whatever came of it
  }

  // The user stops a scan: the device is told, the window says so and the
  // old file stays; the default-profile item leaves the record's name as
  // the user typed it.
  void stoppedScanAndTheDefaultProfileItem() {
    f->add({"2008/03/16", "Stored", {}, {}});
    FormWindow* form = open(ListWindow::Action::Change);
    QVERIFY(form);
    QLineEdit* name = ExperiencesFixture::entry(form, PER::FileName);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "/tmp/typed.pdf");
    pressScan(form);
    ScanWindow* w = ExperiencesFixture::scanWindow();
    QVERIFY(w);
    scanner_->hold = true;
    QAction* byDefault = w->findChild<QAction*>(QStringLiteral("scanWithDefault"));
    QVERIFY(byDefault);
    byDefault->trigger();
    QVERIFY(w->scanning());
    QVERIFY(!w->startButton()->isEnabled());
    QTest::mouseClick(scanButton(w, "stopScan"), Qt::LeftButton);
    QTRY_VERIFY(!w->scanning());
    QCOMPARE(scanner_->cancels, 1);
    QCOMPARE(f->dialogs.shown.size(), 1);
    QVERIFY(f->dialogs.shown[0].text.startsWith("The scan was cancelled."));
    QVERIFY(!QFile::exists(f->scans + "Scan1.Pdf"));
    w->close();
    QTRY_VERIFY(!ExperiencesFixture::scanWindow());
    QCOMPARE(shown(form, PER::FileName), QStringLiteral("/tmp/typed.pdf"));
  }

  // The scans folder cannot be made (a file is in its way): said with the
  // folder's name, nothing scanned, and the record names its document.
  void scansFolderThatCannotBeMade() {
    QFile blocker(f->dir.file("Scans"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f->add({"2008/03/16", "Stored", {}, {}});
    FormWindow* form = open(ListWindow::Action::Change);
    QVERIFY(form);
    pressScan(form);
    ScanWindow* w = ExperiencesFixture::scanWindow();
    QVERIFY(w);
    QTest::mouseClick(w->startButton(), Qt::LeftButton);
    QVERIFY(scanner_->requests.isEmpty());
    QCOMPARE(f->dialogs.shown.size(), 1);
    QCOMPARE(f->dialogs.shown[0].text,
             "The folder " + f->dir.file("Scans") + " cannot be created.\nNothing was scanned.");
    w->close();
  }

  // A document from the feeder of SANE's test backend, set up through the
  // profiles window (feeder, grey, 50 dpi), into one PDF, as a new user
  // would do it.
  void feederPagesFromARealScanner() {
    static test::SaneTestBackend sane;
    sane.configure({});
    scanner_.reset();  // SANE's own
    f->add({"2008/03/16", "Letter", {}, {}});
    FormWindow* form = open(ListWindow::Action::Change);
    QVERIFY(form);
    pressScan(form);
    ScanWindow* w = ExperiencesFixture::scanWindow();
    QVERIFY(w);
    w->setupProfiles();
    auto* setup = ExperiencesFixture::window<ScannerSetupWindow>(QStringLiteral("WnScannerSetup"));
    QVERIFY(setup);
    auto* device = setup->findChild<QComboBox*>("device");
    QTRY_VERIFY(device->findData(QStringLiteral("test:0")) >= 0);  // listed without blocking
    QTest::mouseClick(ExperiencesFixture::buttonNamed(setup, "new"), Qt::LeftButton);
    auto* profileName = setup->findChild<QLineEdit*>("name");
    profileName->selectAll();
    QTest::keyClicks(profileName, "Letters");
    device->setCurrentIndex(device->findData(QStringLiteral("test:0")));
    setup->findChild<QSpinBox*>("resolution")->setValue(50);
    auto* mode = setup->findChild<QComboBox*>("mode");
    mode->setCurrentIndex(mode->findData(int(platform::ScanMode::Gray)));
    auto* source = setup->findChild<QComboBox*>("source");
    source->setCurrentIndex(source->findData(int(platform::ScanSource::Feeder)));
    QTest::mouseClick(ExperiencesFixture::buttonNamed(setup, "ok"), Qt::LeftButton);
    QTRY_VERIFY(!ExperiencesFixture::window<ScannerSetupWindow>(QStringLiteral("WnScannerSetup")));
    auto* profile = w->findChild<QComboBox*>("profile");
    QCOMPARE(profile->count(), 2);
    profile->setCurrentIndex(1);
    // The test backend's feeder holds ten sheets: all go into the one file.
    QTest::mouseClick(w->startButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w->scanning(), 60000);
    QVERIFY2(f->dialogs.shown.isEmpty(), qPrintable(f->dialogs.shown.value(0).text));
    const QString pdf = f->scans + "Scan1.Pdf";
    QCOMPARE(test::pdfInfo(pdf).value("Pages"), QStringLiteral("10"));
    QCOMPARE(w->findChild<QProgressBar*>("progress")->value(), 100);
    const QStringList images = test::runTool("pdfimages", {"-list", pdf}).split(u'\n').mid(2, 1);
    QVERIFY2(images.value(0).simplified().contains("157 196 gray 1 8 jpeg"), qPrintable(images.value(0)));
    QVERIFY(platform::ScanProfiles::fileName(f->dir.path()).endsWith("Quillmere.ini"));
    QCOMPARE(platform::ScanProfiles::load(f->dir.path()).profiles.value(1).source, platform::ScanSource::Feeder);
  }

  // A file the folder does not let go: said, and no window; root may
  // remove anything, so the check runs as an unprivileged child.
  void undeletableExistingFile() {
    if (qEnvironmentVariableIsSet("VS_SCAN_CHILD")) QSKIP("run by the parent");
    if (::getuid() != 0) return childSeesUndeletableFile();
    QTemporaryDir shared;
    QFile::setPermissions(shared.path(), QFileDevice::Permissions(0x7755));
    const QString scans = shared.filePath("Scans");
    QDir().mkpath(scans);
    QFile pdf(scans + "/Scan1.Pdf");
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write("the old scan");
    pdf.close();
    QFile::setPermissions(scans, QFileDevice::Permissions(0x5555));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VS_SCAN_CHILD", scans + "/");
    env.insert("TMPDIR", "/tmp");
    child.setProcessEnvironment(env);
    child.start("setpriv",
                {"--reuid=65534", "--regid=65534", "--clear-groups",
                 test::runnableByEveryone(QCoreApplication::applicationFilePath()), "childSeesUndeletableFile"});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray out = child.readAllStandardOutput() + child.readAllStandardError();
    QVERIFY2(child.exitCode() == 0, out.constData());
    QVERIFY2(out.contains("PASS   : TestUpdPersExp::childSeesUndeletableFile()"), out.constData());
    QCOMPARE(ExperiencesFixture::contents(scans + "/Scan1.Pdf"), QByteArray("the old scan"));
  }
  void childSeesUndeletableFile() {
    QString scans = qEnvironmentVariable("VS_SCAN_CHILD");
    if (scans.isEmpty() && ::getuid() == 0) QSKIP("runs only unprivileged");
    if (scans.isEmpty()) {
      scans = f->scans;
      f->scanFile("Scan1.Pdf", "the old scan");
      QFile::setPermissions(scans, QFileDevice::Permissions(0x5555));
    }
    platform::setScansFolder(scans);
    f->add({"2008/03/16", "Stored", {}, {}});
    FormWindow* form = open(ListWindow::Action::Change);
    QVERIFY(form);
    f->dialogs.answers << Answer::Yes;
    pressScan(form);
    QCOMPARE(f->dialogs.titles(), (QStringList{"PDF File Error", "PDF File Error"}));
    QCOMPARE(f->dialogs.shown[1].text, "Unable to delete PDF file\n[ " + scans + "Scan1.Pdf ]\nPDF creation canceled");
    QVERIFY(!ExperiencesFixture::scanWindow());
    QTRY_VERIFY(form->isEnabled());
    QCOMPARE(ExperiencesFixture::contents(scans + "Scan1.Pdf"), QByteArray("the old scan"));
    QFile::setPermissions(scans, QFileDevice::Permissions(0x7755));
  }
};

QTEST_MAIN(TestUpdPersExp)
#include "test_updpersexp.moc"
