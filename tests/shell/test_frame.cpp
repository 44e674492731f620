// The frame Main: its menu texts, the status bar on an injected clock, the
// procedures its choices start, the help file, and closing.
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSettings>
#include <QStatusTipEvent>
#include <QTest>

#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/ScansFolder.h"
#include "shell/Frame.h"
#include "shell/Shell.h"
#include "shell/windows/Procedures.h"
#include "support/Scripted.h"

using namespace vs;
using vs::test::ScriptedDialogs;

// Each test runs in a temporary working folder with its own settings file and a fixed time. The
// frame is not opened by init() but by the tests, through openFrame(), so that a test can first
// change the clock, the settings or the defined procedures. Dialogs are caught by a
// ScriptedDialogs made just before the choice that raises them, and its record is then checked.
class TestFrame : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkdir> dir_;
  std::unique_ptr<platform::DialogSink> sink_;
  std::unique_ptr<QSettings> ini_;
  // Holds plain pointers to sink_ and ini_, which stay owned by this class, and is itself handed
  // to the frame by reference.
  std::unique_ptr<Environment> env_;
  std::unique_ptr<StoreContext> first_;
  std::unique_ptr<Frame> frame_;
  // The current folder belongs to the whole process, so the one found at the start is kept and put
  // back after each test.
  QString oldCwd_;

  void openFrame() {
    frame_ = std::make_unique<Frame>(*env_, first_.get());
    frame_->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
  }

 private slots:
  void initTestCase() {
    registerAllProcedures();
    oldCwd_ = QDir::currentPath();
  }
  // The order matters: the folder comes first, since the settings file lies in it, and the
  // environment is filled in before the StoreContext is made from its store.
  void init() {
    dir_ = std::make_unique<test::TempWorkdir>();
    QDir::setCurrent(dir_->path());
    sink_ = std::make_unique<platform::DialogSink>();
    ini_ = std::make_unique<QSettings>(iniFile(dir_->path()), QSettings::IniFormat);
    env_ = std::make_unique<Environment>();
    env_->store.folder = dir_->path();
    env_->sink = sink_.get();
    env_->ini = ini_.get();
    first_ = std::make_unique<StoreContext>(env_->store, *sink_);
    // A Thursday afternoon, chosen here once; statusZones expects exactly this date and time in
    // the bar.
    platform::setFixedNow(QDateTime(QDate(2023, 6, 22), QTime(17, 30, 0)));
  }
  void cleanup() {
    // The frame goes first because it uses first_ and the settings. The empty QDateTime then takes
    // the place of the fixed time, and the current folder is moved out of the temporary one before
    // the next init() replaces it.
    frame_.reset();
    first_.reset();
    ini_.reset();
    platform::setFixedNow(QDateTime());
    QDir::setCurrent(oldCwd_);
  }

  void menuTexts() {
    openFrame();
    // Bar entries with their items; "-" is a separator; "|" starts the status text.
    const QStringList want = {
        "&File",
        "  &Print Setup ...|Setup printer",
        "  -",
        "  Back &Up...|Back up the record files, settings and scans into one archive",
        "  &Restore...|Restore the record files from a backup",
        "  U&ndo Restore|Put back the files the last restore replaced",
        "  -",
        "  E&xit|Exit this application",
        "&Edit",
        "  Cu&t|Cut Selection To Clipboard",
        "  &Copy|Copy Selection To Clipboard",
        "  &Paste|Paste From Clipboard",
        "  -",
        "  &Find in All Records...|Find words in every record, or every record on a Bible passage",
        "&Bible Notes|Browse PNotas",
        "&Personal Notes",
        "&Bible Study",
        "&Religious Events",
        "&Text References",
        "&Contacts",
        "&Sermons",
        "&System Options",
        "&Window",
        "  T&ile|Arrange multiple opened windows",
        "  &Cascade|Arrange multiple opened windows",
        "  &Arrange Icons|Arrange the icons for minimized windows",
        "&Users",
        "&Help",
        "  &About",
        "  &Read Help File",
        "&Programmer",
        "  &OTBooks",
        "  &NTBooks",
    };
    // Turns an action into one line, so the whole menu is compared as a flat list and a failure
    // names the first entry that differs. Exit, for example, becomes "  E&xit|Exit this
    // application", while an entry without a status text gets no "|".
    auto describe = [](QAction* a, const QString& indent) {
      if (a->isSeparator()) return indent + "-";
      return indent + a->text() + (a->statusTip().isEmpty() ? QString() : "|" + a->statusTip());
    };
    QStringList got;
    for (QAction* bar : frame_->menuBar()->actions()) {
      got << describe(bar, "");
      // No window is open yet, so "&Window" gives only its three fixed items here;
      // windowMenuListsAndArranges covers the entries for open windows.
      if (bar->menu())
        for (QAction* a : bar->menu()->actions()) got << describe(a, "  ");
    }
    QCOMPARE(got, want);
    QCOMPARE(frame_->windowTitle(), QStringLiteral("Vellumstone"));
    QCOMPARE(frame_->font().family(), QStringLiteral("MS Sans Serif"));
  }

  void statusZones() {
    openFrame();
    // Zones are counted from 1. The first one holds the banner, of which only the presence is
    // checked; 17:30 must come out on the twelve-hour clock with its seconds.
    QVERIFY(!frame_->status().zone(1).isEmpty());
    QCOMPARE(frame_->status().zone(2), QStringLiteral("           Version 01"));
    QCOMPARE(frame_->status().zone(3), QStringLiteral("Thursday, June 22, 2023"));
    QCOMPARE(frame_->status().zone(4), QStringLiteral("5:30:00PM"));
    // One tick a second, as the time zone shows seconds.
    QCOMPARE(frame_->status().timer().interval(), 1000);
    QVERIFY(frame_->status().timer().isActive());
  }

  // At midnight zone 3 moves to the new day, by the timer alone.
  void midnightRollsTheDate() {
    // Replaces the time set by init() before the frame opens, so the first texts already show the
    // last second of the year.
    platform::setFixedNow(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)));
    openFrame();
    QCOMPARE(frame_->status().zone(3), QStringLiteral("Sunday, December 31, 2023"));
    QCOMPARE(frame_->status().zone(4), QStringLiteral("11:59:59PM"));
    // Only the clock is moved and the frame is not called; its timer has to notice. Five seconds
    // leave room for several ticks of 1000 ms.
    platform::setFixedNow(QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0)));
    QTRY_COMPARE_WITH_TIMEOUT(frame_->status().zone(3), QStringLiteral("Monday, January 1, 2024"), 5000);
    // Compared without waiting, since the tick that changed the date must have set the time too.
    // Midnight reads 12, not 0.
    QCOMPARE(frame_->status().zone(4), QStringLiteral("12:00:00AM"));
  }

  void menuStatusTextsShowInZoneOne() {
    openFrame();
    // Kept to check at the end that the zone returns to it.
    const QString banner = frame_->status().zone(1);
    int withText = 0;
    for (QAction* bar : frame_->menuBar()->actions()) {
      QList<QAction*> all{bar};
      if (bar->menu()) all += bar->menu()->actions();
      for (QAction* a : all) {
        if (a->statusTip().isEmpty()) continue;
        ++withText;
        // showStatusText sends a status tip event to the menu bar, as hovering does, and the text
        // must get from there to the frame's first zone.
        QVERIFY(a->showStatusText(frame_->menuBar()));
        QCOMPARE(frame_->status().zone(1), a->statusTip());
      }
    }
    // Five in File, four in Edit, Bible Notes itself and three in Window. Without the count the
    // loop would also pass if no entry had a status text. It must change when such an entry is
    // added or removed.
    QCOMPARE(withText, 13);
    // An event with an empty tip is what Qt sends when the pointer leaves an entry.
    QStatusTipEvent leave{QString()};
    QApplication::sendEvent(frame_.get(), &leave);
    QCOMPARE(frame_->status().zone(1), banner);
  }

  void undefinedProcedureNotice() {
    if (Procedures::isDefined("ReligiousProgram")) QSKIP("ReligiousProgram is defined");
    openFrame();
    ScriptedDialogs dialogs;
    frame_->barAction("&Religious Events")->trigger();
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].title, QStringLiteral("Procedure not defined"));
    QCOMPARE(dialogs.shown[0].text, QStringLiteral("The Procedure ReligiousProgram has not been defined."));
  }

  void choicesStartTheirProcedures_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<int>("stack");
    QTest::newRow("Bible Notes") << "&Bible Notes"
                                 << ""
                                 << "BrowsePNotas" << 50000;
    QTest::newRow("Personal Notes") << "&Personal Notes"
                                    << ""
                                    << "PersonalExperienceNotes" << 25000;
    QTest::newRow("Bible Study") << "&Bible Study"
                                 << ""
                                 << "BibleStudy" << 25000;
    QTest::newRow("Religious Events") << "&Religious Events"
                                      << ""
                                      << "ReligiousProgram" << 25000;
    QTest::newRow("Text References") << "&Text References"
                                     << ""
                                     << "TextReferences" << 25000;
    QTest::newRow("Contacts") << "&Contacts"
                              << ""
                              << "Contacts" << 25000;
    QTest::newRow("Sermons") << "&Sermons"
                             << ""
                             << "Sermons" << 25000;
    QTest::newRow("System Options") << "&System Options"
                                    << ""
                                    << "Setup" << 25000;
    QTest::newRow("About") << "&Help"
                           << "&About"
                           << "About" << 25000;
    QTest::newRow("OTBooks") << "&Programmer"
                             << "&OTBooks"
                             << "OTBooks" << 25000;
    QTest::newRow("NTBooks") << "&Programmer"
                             << "&NTBooks"
                             << "NTBooks" << 25000;
  }
  void choicesStartTheirProcedures() {
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QString, procedure);
    QFETCH(int, stack);
    // Stand-ins for procedures no subsystem has defined yet; real ones run as they are.
    if (!Procedures::isDefined(procedure)) Procedures::define(procedure, [](ProcedureCall) {});
    openFrame();
    QList<Context*> contexts;
    // Connected before the first choice, so that both starts are recorded.
    connect(frame_.get(), &Frame::procedureStarted, this, [&contexts](Context* c) { contexts << c; });
    QAction* action = item.isEmpty() ? frame_->barAction(menu) : frame_->item(menu, item);
    QVERIFY(action);
    action->trigger();
    action->trigger();  // a new context on every choice
    QCOMPARE(contexts.size(), 2);
    QVERIFY(contexts[0] != contexts[1]);
    for (Context* c : contexts) {
      QCOMPARE(c->startedProcedure(), procedure);
      QCOMPARE(c->stackSize(), stack);
      // Compares addresses: a started context must refer to the frame's environment, not to a
      // copy.
      QCOMPARE(&c->env(), env_.get());
    }
  }

  // "&Users" starts ChangePassword, which only says it has not been defined.
  void changePasswordNotice() {
    // There is no skip here, unlike in undefinedProcedureNotice: once ChangePassword is defined,
    // this test has to change with it.
    openFrame();
    ScriptedDialogs dialogs;
    frame_->barAction("&Users")->trigger();
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].title, QStringLiteral("Procedure not defined"));
    QCOMPARE(dialogs.shown[0].text, QStringLiteral("The Procedure ChangePassword has not been defined."));
  }

  void missingHelpFile() {
    // The temporary folder is new and holds no Bible.Pdf, so nothing has to be removed first.
    openFrame();
    ScriptedDialogs dialogs;
    frame_->item("&Help", "&Read Help File")->trigger();
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, QStringLiteral("notice"));
    QCOMPARE(dialogs.shown[0].text, QStringLiteral("File not found\nBible.Pdf"));
  }

  void helpFileIsOpenedFromTheWorkingFolder() {
    // A first line is enough, because the opener below only notes the address and no viewer reads
    // the file.
    QFile pdf(dir_->file("Bible.Pdf"));
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();
    QList<QUrl> opened;
    // Stands in for the desktop's opener while it is in scope; returning true reports that the
    // file was opened, so no notice may follow.
    platform::ScopedOpener opener([&](const QUrl& u) {
      opened << u;
      return true;
    });
    openFrame();
    ScriptedDialogs dialogs;
    frame_->item("&Help", "&Read Help File")->trigger();
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].toLocalFile(), QDir(dir_->path()).absoluteFilePath("Bible.Pdf"));
  }

  void printSetupOpensThePrinterSetUpDialog() {
    openFrame();
    ScriptedDialogs dialogs;
    frame_->item("&File", "&Print Setup ...")->trigger();
    // Printer set-ups are counted apart from the dialogs in shown.
    QCOMPARE(dialogs.printSetups, 1);
  }

  void scansFolderIsSetWhenOpened() {
    openFrame();
    const QString folder = platform::scansFolder();
    // The folder lies under the user's home, not under the working folder, and the slash at its
    // end is part of the value.
    QCOMPARE(folder, QDir::homePath() + "/Cantorvale/Scans/");
    QVERIFY(QDir::isAbsolutePath(folder));
  }

  void windowMenuListsAndArranges() {
    openFrame();
    QMdiSubWindow* a = frame_->area()->addSubWindow(new QWidget);
    a->setWindowTitle("Contacts");
    a->show();
    QMdiSubWindow* b = frame_->area()->addSubWindow(new QWidget);
    b->setWindowTitle("Sermons");
    b->show();
    QMenu* window = frame_->barAction("&Window")->menu();
    // The entries for open windows are put in when the menu is about to show. It is never popped
    // up here, so the signal is sent by hand.
    emit window->aboutToShow();
    QStringList texts;
    for (QAction* x : window->actions()) texts << (x->isSeparator() ? "-" : x->text());
    QCOMPARE(texts, (QStringList{"T&ile", "&Cascade", "&Arrange Icons", "-", "&1 Contacts", "&2 Sermons"}));
    // Positions 0 to 2 are the fixed items and 3 is the separator, so 4 is "&1 Contacts". The
    // Sermons window was shown last, so the choice has to bring the activation back to the first.
    window->actions().at(4)->trigger();
    QCOMPARE(frame_->area()->activeSubWindow(), a);

    frame_->item("&Window", "&Cascade")->trigger();
    QVERIFY(a->pos() != b->pos());
    a->showMinimized();
    b->showMinimized();
    // The icons are first put out of line, with b to the left of a. Afterwards a must stand at 0
    // and b directly beside it, so they are arranged in the order of opening, not by where they
    // were.
    a->move(300, 10);
    b->move(20, 40);
    frame_->item("&Window", "&Arrange Icons")->trigger();
    const int bottom = frame_->area()->viewport()->height();
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so 1 is added to get
    // the edge that must touch the bottom of the area.
    QCOMPARE(a->geometry().bottom() + 1, bottom);
    QCOMPARE(b->geometry().bottom() + 1, bottom);
    QCOMPARE(a->x(), 0);
    QCOMPARE(b->x(), a->width());
  }

  void editItemsWorkOnTheFocusedControl() {
    openFrame();
    auto* edit = new QLineEdit("Genesis");
    frame_->area()->addSubWindow(edit)->show();
    edit->setFocus();
    // The Edit items act on the widget with the focus, so the test waits until the entry really
    // has it.
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    edit->selectAll();
    frame_->item("&Edit", "Cu&t")->trigger();
    QCOMPARE(edit->text(), QString());
    // Cut has emptied the entry, so the first Paste gives "Genesis" and the second adds another.
    // The focus and the clipboard must therefore both outlast a menu choice.
    frame_->item("&Edit", "&Paste")->trigger();
    frame_->item("&Edit", "&Paste")->trigger();
    QCOMPARE(edit->text(), QStringLiteral("GenesisGenesis"));
  }

  // Closing: every window inside closes, "Main" is saved, nothing is asked.
  void closingSavesMainAndAsksNothing_data() {
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal") << false;
    QTest::newRow("maximized") << true;
  }
  void closingSavesMainAndAsksNothing() {
    QFETCH(bool, maximized);
    openFrame();
    // The store context carries the name "Main" while the frame is open and an empty one after it
    // has closed.
    QCOMPARE(first_->procedure(), QStringLiteral("Main"));
    QPointer<QWidget> inner = new QWidget;
    // Closing then also deletes the widget, but only later through the event loop, which is why
    // the QPointer is waited for below.
    inner->setAttribute(Qt::WA_DeleteOnClose);
    frame_->area()->addSubWindow(inner)->show();
    if (maximized) frame_->showMaximized();
    ScriptedDialogs dialogs;
    frame_->item("&File", "E&xit")->trigger();
    QVERIFY(!frame_->isVisible());
    QVERIFY(dialogs.shown.isEmpty());
    QTRY_VERIFY(inner.isNull());
    QVERIFY(frame_->area()->subWindowList().isEmpty() || !frame_->area()->subWindowList()[0]->isVisible());
    QCOMPARE(first_->procedure(), QString());
    // Writes pending values to disk before a second QSettings object reads the file.
    ini_->sync();
    QSettings reread(ini_->fileName(), QSettings::IniFormat);
    QCOMPARE(reread.value("Main/Maximize").toString(), maximized ? "Yes" : "No");
    QCOMPARE(reread.value("Main/Minimize").toString(), QStringLiteral("No"));
    // Position and size are saved only from a normal window. A maximized frame leaves them out, so
    // that the full-screen measures are not kept as its normal ones.
    QCOMPARE(reread.contains("Main/XPos"), !maximized);
    QCOMPARE(reread.contains("Main/Width"), !maximized);
  }

  // A window that stays open (a changed form answered No to "Changes will be
  // lost!") keeps the frame open; windows opened before it are not closed.
  void aWindowThatStaysKeepsTheFrameOpen() {
    // Stands for a form that will not close: ignoring the close event makes close() fail and
    // leaves the window open until refuse is cleared.
    struct Refusing : QWidget {
      bool refuse = true;
      void closeEvent(QCloseEvent* e) override {
        if (refuse)
          e->ignore();
        else
          e->accept();
      }
    };
    openFrame();
    QPointer<QWidget> older = new QWidget;
    frame_->area()->addSubWindow(older)->show();
    auto* newer = new Refusing;
    frame_->area()->addSubWindow(newer)->show();
    // The windows must be closed from the newest back. The newer one refuses and ends the closing,
    // so the older one is never asked; in the order of opening it would already be gone.
    frame_->item("&File", "E&xit")->trigger();
    QVERIFY(frame_->isVisible());
    QVERIFY(newer->isVisible());
    QVERIFY(older && older->isVisible());
    // The first attempt must leave nothing behind that blocks a second: once the window gives way,
    // the same choice closes the frame.
    newer->refuse = false;
    frame_->item("&File", "E&xit")->trigger();
    QVERIFY(!frame_->isVisible());
  }

  void workingFolderAndIniFile_data() {
    QTest::addColumn<QByteArray>("home");  // $VELLUMSTONE_HOME; empty: unset
    QTest::addColumn<QString>("folder");
    QTest::newRow("unset") << QByteArray() << QDir::home().filePath("Vellumstone");
    QTest::newRow("absolute") << QByteArray("/srv/records") << "/srv/records";
    QTest::newRow("relative") << QByteArray("records") << "records";  // from the current folder
  }
  void workingFolderAndIniFile() {
    QFETCH(QByteArray, home);
    QFETCH(QString, folder);
    // The variable belongs to the whole process. It is put back before the comparisons, because a
    // failed QCOMPARE returns at once and would leave the test's value for later tests.
    const QByteArray saved = qgetenv("VELLUMSTONE_HOME");
    if (home.isEmpty())
      qunsetenv("VELLUMSTONE_HOME");
    else
      qputenv("VELLUMSTONE_HOME", home);
    const QString got = workingFolder();
    if (saved.isEmpty())
      qunsetenv("VELLUMSTONE_HOME");
    else
      qputenv("VELLUMSTONE_HOME", saved);
    // absoluteFilePath leaves an absolute path as it is, so "/srv/records" stays, while "records"
    // is taken from the current folder, which init() has set to the temporary one.
    const QString want = QDir::current().absoluteFilePath(folder);
    QCOMPARE(got, want);
    QCOMPARE(iniFile(got), want + "/Vellumstone.INI");
  }

  void reopensMaximized() {
    // The settings must be there before the frame is opened, since it takes its state from them at
    // that point. "Yes" and "No" are the same words that closing writes.
    ini_->setValue("Main/Maximize", "Yes");
    ini_->setValue("Main/Minimize", "No");
    openFrame();
    QVERIFY(frame_->isMaximized());
  }
};

QTEST_MAIN(TestFrame)
#include "test_frame.moc"
