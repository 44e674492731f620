// Report and process procedures as a person meets them: the progress window,
// the output choice, the preview, the printer and "Save PDF File", driven on
// real widgets over a real PNotas file, with the dialogs scripted.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>

#include "FixtureReport.h"
#include "PdfTools.h"
#include "ReportWorld.h"
#include "platform/Clock.h"
#include "platform/Fonts.h"
#include "shell/report/OutputChoice.h"
#include "shell/report/PreviewWindow.h"
#include "shell/report/ProcessProcedure.h"
#include "shell/report/ProgressWindow.h"
#include "shell/report/ReportRun.h"
#include "shell/windows/Procedures.h"
#include "support/Scripted.h"

using namespace vs;
using namespace vs::report;

namespace {

// Finds a showing window by type among the top-level widgets and gives null when there is none.
// Hidden windows don't count, so a window that was closed but not yet deleted already reads as
// gone, and the tests use the same call to check that a window is open and that it went away.
template <typename W>
W* window() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<W*>(w); found && found->isVisible()) return found;
  return nullptr;
}

}  // namespace

// Each test runs in a ReportWorld of its own, filled by init() with three records. A test starts a
// procedure, answers its windows through real buttons and actions, then checks done_, the scripted
// dialogs, the message sink and the files left in the world's folder.
class TestReportProcedure : public QObject {
  Q_OBJECT

  std::unique_ptr<test::ReportWorld> w_;
  // Set by the end callback handed to Procedures::call. It has to be put back to false before a
  // procedure is started, or a wait on it would pass on the result of an earlier one.
  bool done_ = false;

  // Starts the fixture report and returns while the run is still open: the output choice is then
  // showing and waits for choose(). A caller window, when given, is the one the run disables until
  // it ends.
  void call(const QVariantList& args, QWidget* caller = nullptr) {
    done_ = false;
    Procedures::call(w_->ctx, QStringLiteral("PrintFixtureNotes"), caller, args, [this] { done_ = true; });
  }
  // Answers the open output choice as a person would, by radio button and then OK. The result
  // serves as a found or not found flag for QVERIFY; null means that no choice was showing and
  // nothing was clicked.
  OutputChoice* choose(Output output) {
    OutputChoice* choice = window<OutputChoice>();
    if (!choice) return nullptr;
    (output == Output::Pdf ? choice->pdfButton() : choice->printButton())->setChecked(true);
    choice->okButton()->click();
    return choice;
  }
  // The kinds of the scripted dialogs in the order they came up. Comparing the whole list also
  // catches a dialog too many or one in the wrong place.
  QStringList kinds() const {
    QStringList k;
    for (const auto& s : w_->dialogs.shown) k << s.kind;
    return k;
  }
  // Bare file names found directly in the world's folder. Both spellings are asked for because the
  // program appends ".PDF" in capitals while the tests also name files in lower case.
  QStringList pdfsIn() const {
    return QDir(w_->dir.path()).entryList({QStringLiteral("*.pdf"), QStringLiteral("*.PDF")});
  }

 private slots:
  void initTestCase() {
    // The font substitutes and the report definition are set up once and serve every test; call()
    // later finds the report by its procedure name.
    platform::registerFontSubstitutes();
    defineReport(test::fixtureConfig());
  }

  void init() {
    w_ = std::make_unique<test::ReportWorld>();
    FileManager& notes = w_->ctx.file(FileId::PNotas);
    notes.open();
    // Record i gets "Book" plus i, chapter i and five lines "Note" plus i. The tests count on
    // this: argument 2, for instance, has to give Book2 and Book3 but not Book1.
    for (int i = 1; i <= 3; ++i) {
      QVERIFY(notes.prime().isOk());
      notes.record().set(PNO::Book, QStringLiteral("Book%1").arg(i));
      notes.record().set(PNO::Chap, i);
      notes.record().setRaw(PNO::Notes.index, test::numberedLines(QStringLiteral("Note%1").arg(i), 5));
      QVERIFY(notes.insert().isOk());
    }
    notes.close();
  }

  void cleanup() {
    // A test that stopped at a failed check can leave its windows open. Closing a preview ends its
    // run, so the event loop is then given time until the run has reported its end or no preview
    // shows.
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QTRY_VERIFY(done_ || !window<PreviewWindow>());
    w_.reset();  // its dialogs before the next test installs its own
  }

  void outputChoiceCancelledEndsWithoutOutput() {
    QWidget list;  // the calling window: it takes no input until the report ends
    list.show();
    // The progress window and the output choice are both up when this returns, with no event loop
    // run in between, so the checks below need no waiting.
    call({1}, &list);
    QVERIFY(!list.isEnabled());
    ProgressWindow* progress = window<ProgressWindow>();
    QVERIFY(progress);
    QCOMPARE(progress->windowTitle(), QStringLiteral("Report PNotas"));
    QCOMPARE(progress->cancelButton()->text(), QStringLiteral("Cancel"));
    QCOMPARE(progress->cancelButton()->toolTip(), QStringLiteral("Cancel Report"));
    OutputChoice* choice = window<OutputChoice>();
    QVERIFY(choice);
    QCOMPARE(choice->windowTitle(), QStringLiteral("Select an Output"));
    // The choice has to take input although the calling window was disabled a moment ago.
    QVERIFY(choice->isEnabled());
    QVERIFY(choice->printButton()->isChecked());
    QCOMPARE(choice->printButton()->text(), QStringLiteral("Print"));
    QCOMPARE(choice->pdfButton()->text(), QStringLiteral("PDF"));
    QCOMPARE(choice->okButton()->text(), QStringLiteral("&OK"));
    choice->cancelButton()->click();
    // The end comes within the click itself. The caller is enabled again, and neither a dialog nor
    // a message tells the person what they have just chosen.
    QVERIFY(done_);
    QVERIFY(list.isEnabled());
    QVERIFY(!window<ProgressWindow>());
    QVERIFY(!window<PreviewWindow>());
    QVERIFY(w_->dialogs.shown.isEmpty());
    QVERIFY(w_->sink.shown.isEmpty());
    // The store carries a procedure name while one runs; an ended run has to leave it empty.
    QCOMPARE(w_->ctx.store().procedure(), QString());
    // A cancelled run still leaves a settings group under its procedure's name.
    QVERIFY(w_->ini.childGroups().contains(QStringLiteral("PrintFixtureNotes")));
  }

  void progressCancelledEndsWithoutOutput() {
    call({1});
    QVERIFY(choose(Output::Pdf));
    ProgressWindow* progress = window<ProgressWindow>();
    QVERIFY(progress);
    QCOMPARE(progress->userText(), QStringLiteral("Generating Report ......"));
    QCOMPARE(progress->percentText(), QStringLiteral("0% Complete"));
    // No event loop has run since the output was chosen, so the walk is still at 0% when the
    // button is pressed.
    progress->cancelButton()->click();
    QVERIFY(done_);
    QTest::qWait(250);  // two ticks would have ended the walk
    // A timer that went on ticking after the cancel would have built the pages and opened the
    // preview during the wait above.
    QVERIFY(!window<PreviewWindow>());
    QVERIFY(pdfsIn().isEmpty());
    QVERIFY(w_->dialogs.shown.isEmpty());
  }

  void previewOpensAtPageOneAndLeavingWritesNothing() {
    call({1});
    QVERIFY(choose(Output::Printer));
    // The pages are built by a timer-driven walk, so the preview comes up only once the event loop
    // has run; QTRY_VERIFY keeps it running while it checks.
    QTRY_VERIFY(window<PreviewWindow>());
    PreviewWindow* preview = window<PreviewWindow>();
    QVERIFY(!window<ProgressWindow>());
    QCOMPARE(preview->windowTitle(), QStringLiteral("Report Preview"));
    QVERIFY(preview->isMaximized());
    QCOMPARE(preview->zoom(), 100.0);
    QCOMPARE(preview->page(), 1);
    QCOMPARE(preview->across(), 1);
    QCOMPARE(preview->down(), 1);
    // QVERIFY2 prints the text of the entry that isn't found, as the failing line alone would not
    // tell which one of the loop it was.
    for (const char* item : {"Pa&ges to Print...", "&Print", "Save As PDF", "E&xit", "&Next Page(s)",
                             "&Previous Page(s)", "&Jump to a page", "&Change Display", "Tile pages", "Page Width",
                             "50% Zoom", "75% Zoom", "100% Zoom", "200% Zoom", "300% Zoom"})
      QVERIFY2(preview->action(QString::fromLatin1(item)), item);
    QCOMPARE(preview->action(QStringLiteral("Pa&ges to Print..."))->statusTip(),
             QStringLiteral("Select which pages to print"));
    QCOMPARE(preview->action(QStringLiteral("200% Zoom"))->statusTip(), QStringLiteral("Zoom: 200%"));
    // Asked for here without the "&", where the list above has "&Print" and "E&xit"; both
    // spellings have to give an action.
    QCOMPARE(preview->action(QStringLiteral("Print"))->toolTip(), QStringLiteral("Print this report"));
    QCOMPARE(preview->action(QStringLiteral("Exit"))->toolTip(), QStringLiteral("Exit without printing the report"));
    preview->action(QStringLiteral("75% Zoom"))->trigger();
    QCOMPARE(preview->zoom(), 75.0);
    // The zoom text isn't bound to the fixed steps: 150% is in none of the entries above.
    preview->setZoomText(QStringLiteral("150%"));
    QCOMPARE(preview->zoom(), 150.0);

    preview->action(QStringLiteral("E&xit"))->trigger();
    QVERIFY(done_);
    QVERIFY(w_->dialogs.shown.isEmpty());
    QVERIFY(pdfsIn().isEmpty());
    // After leaving, the settings hold the maximized state the preview was seen in above. The
    // group is closed again so that later reads start from the top level.
    w_->ini.beginGroup(QStringLiteral("_PreviewWindow_"));
    QCOMPARE(w_->ini.value(QStringLiteral("Maximize")).toString(), QStringLiteral("Yes"));
    w_->ini.endGroup();
  }

  void pdfOutputAppendsExtension() {
    // Holds the clock at one moment while the report is built; the empty QDateTime at the end of
    // the test lets it run again.
    platform::setFixedNow(QDateTime(QDate(2026, 12, 18), QTime(9, 5)));
    // The scripted save dialogs take their answers from this list in order. The name has no
    // extension, so the file has to appear as "notes.PDF".
    w_->dialogs.fileNames << w_->dir.file(QStringLiteral("notes"));
    call({2});
    QVERIFY(choose(Output::Pdf));
    QTRY_VERIFY(window<PreviewWindow>());
    // With PDF as the output, "&Print" asks for a file name instead of a printer. That single
    // "save" is the only dialog, as no file of that name exists yet.
    window<PreviewWindow>()->action(QStringLiteral("&Print"))->trigger();
    QVERIFY(done_);
    QCOMPARE(kinds(), QStringList{QStringLiteral("save")});
    QCOMPARE(w_->dialogs.shown[0].title, QStringLiteral("Save PDF File"));
    QCOMPARE(w_->dialogs.shown[0].text, QStringLiteral("PDF (*.PDF);;All (*.*)"));
    QCOMPARE(pdfsIn(), QStringList{QStringLiteral("notes.PDF")});
    const QString text = test::pdfPages(w_->dir.file(QStringLiteral("notes.PDF"))).join(u'\f');
    // The argument is where the report begins: with 2, the first record is left out while the
    // second and third are printed.
    QVERIFY(!text.contains(QStringLiteral("Book1")));
    QVERIFY(text.contains(QStringLiteral("Book2 - Chapter: 2")));
    QVERIFY(text.contains(QStringLiteral("Note3 line 005")));
    // The PDF names the procedure that made it as its producer.
    QCOMPARE(test::pdfInfo(w_->dir.file(QStringLiteral("notes.PDF"))).value(QStringLiteral("Producer")),
             QStringLiteral("PrintFixtureNotes"));
    platform::setFixedNow(QDateTime());
  }

  void cancelledOrFailedOutputStaysInPreview() {
    // Two answers for two save dialogs: an empty name stands for a cancelled dialog, the other
    // lies in a folder that doesn't exist.
    w_->dialogs.fileNames << QString() << w_->dir.file(QStringLiteral("no/such/folder/notes"));
    call({1});
    QVERIFY(choose(Output::Printer));
    QTRY_VERIFY(window<PreviewWindow>());
    PreviewWindow* preview = window<PreviewWindow>();
    preview->action(QStringLiteral("Save As PDF"))->trigger();  // cancelled
    preview->action(QStringLiteral("Save As PDF"))->trigger();  // a folder that does not exist
    preview->action(QStringLiteral("&Print"))->trigger();       // no printer answer: cancelled
    // The cancelled save brings nothing further, the failed one adds its notice, and the printer
    // dialog without an answer counts as cancelled. Index 2 is therefore the notice checked next.
    QCOMPARE(kinds(), (QStringList{QStringLiteral("save"), QStringLiteral("save"), QStringLiteral("notice"),
                                   QStringLiteral("printer")}));
    QCOMPARE(w_->dialogs.shown[2].title, QStringLiteral("PDF File Not Written"));
    QVERIFY2(w_->dialogs.shown[2].text.startsWith(QStringLiteral("Cannot write in ")),
             qPrintable(w_->dialogs.shown[2].text));
    // None of the three attempts ends the run. The person can still try another output, and
    // closing the preview is what finishes it.
    QVERIFY(!done_);
    QVERIFY(preview->isVisible());
    preview->close();
    QVERIFY(done_);
    QVERIFY(pdfsIn().isEmpty());
  }

  void printerGetsThePages() {
    // The printer dialog is accepted and its printer writes to a file, so the printed pages can be
    // read back like any PDF.
    w_->dialogs.printerAnswers << true;
    w_->dialogs.printerOutputFile = w_->dir.file(QStringLiteral("printed.pdf"));
    call({1});
    QVERIFY(choose(Output::Printer));
    QTRY_VERIFY(window<PreviewWindow>());
    window<PreviewWindow>()->action(QStringLiteral("&Print"))->trigger();
    QVERIFY(done_);
    const QStringList pages = test::pdfPages(w_->dialogs.printerOutputFile);
    QVERIFY(!pages.isEmpty());
    QVERIFY(pages.join(u'\f').contains(QStringLiteral("Book1 - Chapter: 1")));
  }

  void filterPassingNothingShowsNoRecords_data() {
    QTest::addColumn<QVariantList>("args");
    // init() makes records 1 to 3, so 99 lies past them; without an argument the value compared is
    // 0, which no record has.
    QTest::newRow("number past the last") << QVariantList{99};
    QTest::newRow("no argument: record 0") << QVariantList{};
  }

  void filterPassingNothingShowsNoRecords() {
    QFETCH(QVariantList, args);
    // The fixture's own filter takes a range of records. This report asks for one record number
    // exactly, so a number that isn't there leaves nothing to print.
    Procedures::define(QStringLiteral("PrintOneFixtureNote"), [](ProcedureCall call) {
      // Static because the walk goes on after start() has returned, and the configuration has to
      // last as long. It is built at the first call and used again for the second row.
      static const ReportConfig one = [] {
        ReportConfig c = test::fixtureConfig(QStringLiteral("PNO:RecNumber = Loc:RRecNumber"));
        c.procedure = QStringLiteral("PrintOneFixtureNote");
        return c;
      }();
      report::ReportRun::start(one, std::move(call));
    });
    done_ = false;
    Procedures::call(w_->ctx, QStringLiteral("PrintOneFixtureNote"), nullptr, args, [this] { done_ = true; });
    QVERIFY(choose(Output::Pdf));
    QTRY_VERIFY(done_);
    // The message goes to the sink and not through the scripted dialogs, which is why both are
    // checked: one message there, no dialog here. The run then ends by itself, without a preview
    // or a file.
    QCOMPARE(w_->sink.titles(), QStringList{QStringLiteral("No Records")});
    QCOMPARE(w_->sink.shown[0].text, QStringLiteral("There are no records available to process."));
    QVERIFY(!window<PreviewWindow>());
    QVERIFY(w_->dialogs.shown.isEmpty());
    QVERIFY(pdfsIn().isEmpty());
  }

  void malformedFilterIsReportedAtStart() {
    Procedures::define(QStringLiteral("PrintBrokenFixture"), [](ProcedureCall call) {
      static const ReportConfig broken = [] {
        // The filter names a local that nothing binds, which comes out when the run starts and not
        // at the first record.
        ReportConfig c = test::fixtureConfig(QStringLiteral("PNO:RecNumber = Loc:Unbound"));
        c.procedure = QStringLiteral("PrintBrokenFixture");
        return c;
      }();
      report::ReportRun::start(broken, std::move(call));
    });
    done_ = false;
    // Has to stand before the call that logs the message. It also makes the test fail if no
    // critical message naming the local arrives.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Loc:Unbound")));
    Procedures::call(w_->ctx, QStringLiteral("PrintBrokenFixture"), nullptr, {1}, [this] { done_ = true; });
    // Checked without running the event loop: the run has to give up inside the call, with one
    // notice and no progress window left behind.
    QVERIFY(done_);
    QCOMPARE(kinds(), QStringList{QStringLiteral("notice")});
    QVERIFY(w_->dialogs.shown[0].text.contains(QStringLiteral("local 'Loc:Unbound' is not bound")));
    QVERIFY(!window<ProgressWindow>());
  }

  void headlessRunWritesTheSamePages() {
    // Written in lower case on purpose of the check: the report was defined as
    // "PrintFixtureNotes", so the lookup must not depend on case.
    const ReportConfig* config = findReport(QStringLiteral("printfixturenotes"));
    QVERIFY(config);
    QString error;
    const QString pdf = w_->dir.file(QStringLiteral("cli.pdf"));
    // Arguments come as text here, as from a command line. The result is 0 when the PDF was
    // written, 3 when no record qualifies and 1 when an argument can't be used, with the reason in
    // error.
    QCOMPARE(runReportToPdf(*config, w_->ctx.store(), {QStringLiteral("3")}, pdf, &error), 0);
    QVERIFY(test::pdfPages(pdf).join(u'\f').contains(QStringLiteral("Book3 - Chapter: 3")));
    QCOMPARE(runReportToPdf(*config, w_->ctx.store(), {QStringLiteral("4")}, w_->dir.file(QStringLiteral("none.pdf")),
                            &error),
             3);
    // A run without records leaves no empty PDF behind.
    QVERIFY(!QFile::exists(w_->dir.file(QStringLiteral("none.pdf"))));
    QCOMPARE(runReportToPdf(*config, w_->ctx.store(), {QStringLiteral("x")}, pdf, &error), 1);
    QVERIFY(error.contains(QStringLiteral("is not a valid number")));
    // Without windows nothing may go to the message sink; the result code and the error text carry
    // the outcome.
    QVERIFY(w_->sink.shown.isEmpty());
  }

  void processVisitsEveryRecordInKeyOrder() {
    // Static so that the callback can use it without capturing it: the defined process stays
    // registered after this test returns, when a captured local would be gone. It is cleared
    // because it outlives the test.
    static QList<qint64> seen;
    seen.clear();
    ProcessConfig p;
    p.procedure = QStringLiteral("FixtureProcess");
    p.file = FileId::PNotas;
    p.key = PNO::KeyBoek;
    // Leaves out the second of init()'s records, whose chapter is 2, so the walk visits records 1
    // and 3.
    p.filter = QStringLiteral("PNO:Chap <> 2");
    p.caption = QStringLiteral("Processing Records");
    // The suffix is put straight behind the number, giving "0% Completed", where the report's own
    // window says "0% Complete".
    p.percentSuffix = QStringLiteral("% Completed");
    p.perRecord = [](Context&, FileManager& f) { seen << f.record().number(PNO::RecNumber); };
    // Makes the process callable by its name, so it has to come before Procedures::call.
    defineProcess(p);
    done_ = false;
    Procedures::call(w_->ctx, QStringLiteral("FixtureProcess"), nullptr, {}, [this] { done_ = true; });
    ProgressWindow* progress = window<ProgressWindow>();
    QVERIFY(progress);
    QCOMPARE(progress->windowTitle(), QStringLiteral("Processing Records"));
    QCOMPARE(progress->percentText(), QStringLiteral("0% Completed"));
    QTRY_VERIFY(done_);
    QCOMPARE(seen, (QList<qint64>{1, 3}));
    QCOMPARE(w_->ctx.callResponse, Response::Completed);
    QVERIFY(w_->sink.shown.isEmpty());
  }

  void processCancelledOrEmpty_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("response");
    // Both rows visit no record but differ in the outcome: a cancel answers Cancelled and stays
    // silent, while a filter that nothing passes answers Completed with the "No Records" message.
    QTest::newRow("cancelled before the first tick") << "" << true << QStringList{} << int(Response::Cancelled);
    QTest::newRow("nothing qualifies") << "PNO:Chap > 10" << false << QStringList{QStringLiteral("No Records")}
                                       << int(Response::Completed);
  }

  void processCancelledOrEmpty() {
    QFETCH(QString, filter);
    QFETCH(bool, cancel);
    static int visited;
    visited = 0;
    ProcessConfig p;
    p.procedure = QStringLiteral("FixtureProcess2");
    p.file = FileId::PNotas;
    p.filter = filter;
    p.caption = QStringLiteral("Processing Records");
    p.perRecord = [](Context&, FileManager&) { ++visited; };
    // Runs once for each row under the same name, so the later definition has to take the place of
    // the earlier one for its filter to count.
    defineProcess(p);
    done_ = false;
    Procedures::call(w_->ctx, QStringLiteral("FixtureProcess2"), nullptr, {}, [this] { done_ = true; });
    // Pressed before the event loop gets to run, so the timer has had no chance to visit a record.
    if (cancel) window<ProgressWindow>()->cancelButton()->click();
    QTRY_VERIFY(done_);
    QCOMPARE(visited, 0);
    QTEST(w_->sink.titles(), "messages");
    QTEST(int(w_->ctx.callResponse), "response");
  }

  // The built pages are kept in a scratch file; when they cannot be read
  // back, neither the printer nor "Save As PDF" gets blank pages in their
  // place: the person is told, and stays in the preview.
  void unreadablePagesAreNeverOutput_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("title");
    // Each row lists the dialogs in order: the one that asks where to, then the notice, with the
    // title that belongs to that output.
    QTest::newRow("printer") << "&Print" << QStringList{"printer", "notice"} << "Print";
    QTest::newRow("save as PDF") << "Save As PDF" << QStringList{"save", "notice"} << "PDF File Not Written";
  }
  void unreadablePagesAreNeverOutput() {
    // The scratch file is found through the process's own open files, which needs /proc.
    if (!QFileInfo::exists(QStringLiteral("/proc/self/fd"))) QSKIP("needs /proc to reach the scratch file");
    QFETCH(QString, item);
    FileManager& notes = w_->ctx.file(FileId::PNotas);
    notes.open();
    // Six records of 150 lines add 900 lines to the fifteen from init(), so the built report has
    // plenty of pages to lose.
    for (int i = 0; i < 6; ++i) {
      QVERIFY(notes.prime().isOk());
      notes.record().setRaw(PNO::Notes.index, test::numberedLines(QStringLiteral("Long%1").arg(i), 150));
      QVERIFY(notes.insert().isOk());
    }
    notes.close();
    QTemporaryDir scratch;
    // The canonical path, because the links under /proc give resolved names; a temporary folder
    // reached through a symbolic link would not match them.
    const QString folder = QFileInfo(scratch.path()).canonicalFilePath();
    const QByteArray saved = qgetenv("TMPDIR");
    // Qt takes its temporary folder from TMPDIR on Unix, so the run's scratch file lands in this
    // folder, where it can be found. The old value is put back once the preview shows, when the
    // pages are already built.
    qputenv("TMPDIR", QFile::encodeName(folder));
    // Answers for the printer and the save dialog are both laid ready; each row uses the one its
    // action asks for.
    w_->dialogs.printerAnswers << true;
    w_->dialogs.printerOutputFile = QDir(folder).filePath(QStringLiteral("printed.pdf"));
    w_->dialogs.fileNames << w_->dir.file(QStringLiteral("notes"));
    call({1});
    QVERIFY(choose(Output::Printer));
    QTRY_VERIFY(window<PreviewWindow>());
    qputenv("TMPDIR", saved);

    // The scratch file loses its pages, as a full or failing disk would lose them.
    const QString held = test::openFileIn(folder);
    QVERIFY(!held.isEmpty());
    QFile wipe(held);
    // Truncating through a second handle leaves the run's own open file valid but with nothing in
    // it to read.
    QVERIFY(wipe.open(QIODevice::WriteOnly | QIODevice::Truncate));
    wipe.close();

    PreviewWindow* preview = window<PreviewWindow>();
    preview->action(item)->trigger();
    QTEST(kinds(), "asked");
    QTEST(w_->dialogs.shown.last().title, "title");
    QVERIFY2(w_->dialogs.shown.last().text.contains(QStringLiteral("could not be read back")),
             qPrintable(w_->dialogs.shown.last().text));
    // The failed output leaves the run open in the preview; closing it ends the run as usual.
    QVERIFY(!done_);
    QVERIFY(preview->isVisible());
    QVERIFY(pdfsIn().isEmpty());
    preview->close();
    QVERIFY(done_);
  }

  // "Pages to Print" chooses what "&Print" sends to the PDF output as it
  // does for the printer; "Save As PDF" keeps writing the whole report.
  void chosenPagesGoToThePdf_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QList<int>>("pages");  // 0-based pages of the whole report
    // These are the pages "2,4" as list positions. The empty list of the other row stands for the
    // whole report.
    QTest::newRow("print to the PDF output") << "&Print" << QList<int>{1, 3};
    QTest::newRow("save as PDF") << "Save As PDF" << QList<int>{};
  }
  void chosenPagesGoToThePdf() {
    QFETCH(QString, item);
    QFETCH(QList<int>, pages);
    FileManager& notes = w_->ctx.file(FileId::PNotas);
    notes.open();
    // Three records of 150 lines carry the report to the four pages or more that the choice below
    // needs.
    for (int i = 0; i < 3; ++i) {
      QVERIFY(notes.prime().isOk());
      notes.record().setRaw(PNO::Notes.index, test::numberedLines(QStringLiteral("Long%1").arg(i), 150));
      QVERIFY(notes.insert().isOk());
    }
    notes.close();
    // The expected PDF and the chosen one come from two runs. With the clock held, a date or time
    // on the pages can't make them differ.
    platform::setFixedNow(QDateTime(QDate(2026, 12, 18), QTime(9, 5)));
    QString error;
    const QString whole = w_->dir.file(QStringLiteral("whole.pdf"));
    // The run without windows writes the whole report first, as the measure for the pages from the
    // preview.
    QCOMPARE(runReportToPdf(*findReport(QStringLiteral("PrintFixtureNotes")), w_->ctx.store(), {1}, whole, &error), 0);
    const QStringList all = test::pdfPages(whole);
    // Guards the lookup below, which reaches all[3].
    QVERIFY(all.size() >= 4);
    QStringList want;
    for (int i : pages) want << all[i];
    if (pages.isEmpty()) want = all;

    w_->dialogs.fileNames << w_->dir.file(QStringLiteral("chosen"));
    call({1});
    QVERIFY(choose(Output::Pdf));
    QTRY_VERIFY(window<PreviewWindow>());
    // Pages are counted from 1 here, so "2,4" means all[1] and all[3]. The choice is set for both
    // rows, and "Save As PDF" has to ignore it.
    window<PreviewWindow>()->setPagesToPrint(QStringLiteral("2,4"));
    window<PreviewWindow>()->action(item)->trigger();
    QVERIFY(done_);
    QCOMPARE(test::pdfPages(w_->dir.file(QStringLiteral("chosen.PDF"))), want);
    platform::setFixedNow(QDateTime());
  }

  // A name typed without extension is written with ".PDF" appended; a file
  // of that name is replaced only when the person says so.
  void appendedNameIsNotReplacedUnasked_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    // The answer to the question, and whether the earlier file is then overwritten.
    QTest::newRow("kept") << int(Answer::No) << false;
    QTest::newRow("replaced") << int(Answer::Yes) << true;
  }
  void appendedNameIsNotReplacedUnasked() {
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    const QString existing = w_->dir.file(QStringLiteral("notes.PDF"));
    {
      QFile f(existing);
      QVERIFY(f.open(QIODevice::WriteOnly));
      // Not a PDF at all, so a single comparison tells whether the file was touched.
      f.write("an earlier report");
    }
    w_->dialogs.fileNames << w_->dir.file(QStringLiteral("notes"));
    w_->dialogs.answers << Answer(answer);
    call({1});
    QVERIFY(choose(Output::Pdf));
    QTRY_VERIFY(window<PreviewWindow>());
    window<PreviewWindow>()->action(QStringLiteral("&Print"))->trigger();
    // The name given was "notes", while the file at risk is "notes.PDF"; the question can
    // therefore come only after the extension has been added, and has to show the full name.
    QCOMPARE(kinds(), (QStringList{QStringLiteral("save"), QStringLiteral("question")}));
    QCOMPARE(w_->dialogs.shown[1].title, QStringLiteral("Save PDF File"));
    QVERIFY2(w_->dialogs.shown[1].text.contains(QDir::toNativeSeparators(existing)),
             qPrintable(w_->dialogs.shown[1].text));
    // Yes writes the file and ends the run. No keeps the run open in the preview, which cleanup()
    // then closes.
    QCOMPARE(done_, replaced);
    QFile f(existing);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll() == "an earlier report", !replaced);
    if (replaced) QVERIFY(test::pdfPages(existing).join(u'\f').contains(QStringLiteral("Book1 - Chapter: 1")));
  }

  // A one-record report whose page header shows the caller's record, built
  // before the walk, and the printed record's fields, on every page of its
  // long text. Without a calling window (the command line) the record
  // passed is read first, so the pages are the same.
  void headerShowsTheCallersRecordOnEveryPage_data() {
    QTest::addColumn<QString>("buffer");
    QTest::addColumn<QString>("heading");
    // The first column says what the notes buffer holds when the report starts, the second what
    // the header must show. An unsaved change to record 2 counts, but a blank buffer or another
    // record doesn't: record 2 is then read.
    QTest::newRow("called by a list showing it") << "note 2"
                                                 << "Caller: Book2";
    QTest::newRow("called by a list that changed it") << "note 2 changed"
                                                      << "Caller: Changed2";
    QTest::newRow("run without a calling window") << "blank"
                                                  << "Caller: Book2";
    QTest::newRow("called with another record in view") << "note 3"
                                                        << "Caller: Book2";
  }
  void headerShowsTheCallersRecordOnEveryPage() {
    QFETCH(QString, buffer);
    static const ReportConfig config = [] {
      ReportConfig c = test::fixtureConfig(QStringLiteral("PNO:RecNumber = Loc:RRecNumber"));
      c.procedure = QStringLiteral("PrintCallersNote");
      c.callerRecord = QStringLiteral("Loc:RRecNumber");
      // Builds the heading from the caller's record before the walk starts; the computed item
      // added to the page header below prints it.
      c.onOpen = [](const RecordBuffer& caller, Locals& locals) {
        locals.set(QStringLiteral("LOC:Caller"), QStringLiteral("Caller: ") + caller.text(PNO::Book));
      };
      c.layout.header.items.push_back(Item::computed(2.0, 0.26, 3.0, 0.15, QStringLiteral("LOC:Caller")));
      c.layout.header.items.push_back(Item::box(5.5, 0.26, 2.4, 0.17, PNO::CrossRef));
      return c;
    }();
    FileManager& notes = w_->ctx.file(FileId::PNotas);
    QVERIFY(notes.fetchRecord(2));
    // The 150 lines carry this one record over three pages or more, so the header is also tested
    // on continuation pages.
    notes.record().setRaw(PNO::Notes.index, test::numberedLines(QStringLiteral("Long"), 150));
    notes.record().setRaw(PNO::CrossRef.index, QStringLiteral("Cross2"));
    QVERIFY(notes.update());
    // Changed in the buffer only and never written, so "Changed2" can reach the page from nowhere
    // but the caller's own buffer.
    if (buffer == QLatin1String("note 2 changed")) notes.record().set(PNO::Book, QStringLiteral("Changed2"));
    if (buffer == QLatin1String("note 3")) QVERIFY(notes.fetchRecord(3));
    if (buffer == QLatin1String("blank")) notes.record().clear();

    QString error;
    const QString pdf = w_->dir.file(QStringLiteral("caller.pdf"));
    QCOMPARE(runReportToPdf(config, w_->ctx.store(), {2}, pdf, &error), 0);
    const QStringList pages = test::pdfPages(pdf);
    QVERIFY(pages.size() >= 3);
    QVERIFY(pages[0].contains(QStringLiteral("Book2 - Chapter: 2")));
    QVERIFY(pages.last().contains(QStringLiteral("Long line 150")));
    for (const QString& page : pages) {
      QVERIFY2(page.contains(QStringLiteral("000002")) && page.contains(QStringLiteral("Cross2")), qPrintable(page));
      // captured() is empty when the heading isn't on the page, so a page without it fails the
      // comparison too.
      QTEST(QRegularExpression(QStringLiteral("Caller: \\w+")).match(page).captured(), "heading");
    }
  }

  // The progress follows the share of the records read, or the way from the
  // first record's value of the progress field to the last one's.
  void progressIsMeasuredOnItsField_data() {
    QTest::addColumn<bool>("byNumber");
    QTest::addColumn<QList<int>>("percents");  // after each record of 1, 2, 3, 10
    // Four records make steps of 25.
    QTest::newRow("share of the records read") << false << QList<int>{25, 50, 75, 100};
    // Measured from record number 1 to 10: (2 - 1) / 9 gives 11%, (3 - 1) / 9 gives 22% and 10
    // gives 100%. The first record is the starting point and stays at 0.
    QTest::newRow("measured on the record number") << true << QList<int>{0, 11, 22, 100};
  }
  void progressIsMeasuredOnItsField() {
    QFETCH(bool, byNumber);
    FileManager& notes = w_->ctx.file(FileId::PNotas);
    for (int i = 4; i <= 10; ++i) QVERIFY(notes.prime() && notes.insert());
    // Removing 4 to 9 again leaves the numbers 1, 2, 3 and 10, a gap that makes the two ways of
    // measuring differ.
    for (int i = 4; i <= 9; ++i) QVERIFY(notes.fetchRecord(i) && notes.remove());
    ReportConfig config = test::fixtureConfig();
    if (byNumber) config.progressField = PNO::RecNumber;
    ReportJob job(config, w_->ctx.store());
    QVERIFY(job.open({1}));
    QCOMPARE(job.percent(), 0);
    QList<int> percents;
    // Steps one record at a time to read the percentage after each. The limit of four ends the
    // loop even if the job never reports its end.
    for (bool atEnd = false; !atEnd && percents.size() < 4;) {
      QVERIFY(job.step(1, &atEnd));
      percents << job.percent();
    }
    QTEST(percents, "percents");
  }
};

QTEST_MAIN(TestReportProcedure)
#include "test_reportprocedure.moc"
