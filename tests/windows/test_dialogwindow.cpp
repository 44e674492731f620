// The dialog kind over local values, on a date-range dialog: what OK hands
// on, blank starts, the calendars, Cancel and the loss of the focus.
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

#include "WindowFixture.h"
#include "data/Dates.h"
#include "notes/BookLists.h"
#include "platform/Clock.h"
#include "platform/Fonts.h"
#include "shell/windows/DatePicker.h"
#include "shell/windows/DialogWindow.h"
#include "shell/windows/Procedures.h"

using namespace vs;
using vs::test::WindowFixture;

namespace {

// What the dialog's OK procedure was given, and how to let it return.
struct Report {
  QList<QVariantList> runs;
  std::function<void()> finish;
};
Report report;

}  // namespace

class TestDialogWindow : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<WindowFixture> f;

  DialogWindow* start() {
    Procedures::start(f->env, QStringLiteral("DateRange"), 25000);
    auto* w = WindowFixture::window<DialogWindow>(QStringLiteral("DateRange"));
    if (w && !w->isActiveWindow()) {
      w->activateWindow();
      if (!QTest::qWaitForWindowActive(w)) return nullptr;
    }
    return w;
  }
  static void type(DialogWindow* w, const QString& local, const QString& text) {
    QLineEdit* e = w->entry(local);
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  static QPushButton* calendarButton(DialogWindow* w, const QString& local) {
    return w->findChild<QPushButton*>(local + QStringLiteral(":date"));
  }

 private slots:
  void initTestCase() {
    platform::setFixedNow(QDateTime(QDate(2024, 2, 14), QTime(10, 0)));
    platform::registerFontSubstitutes();
    notes::registerBookLists();
    DialogConfig c;
    c.procedure = QStringLiteral("DateRange");
    c.caption = QStringLiteral("Date Range for Report");
    c.size = {223, 147};
    c.font = {QStringLiteral("Verdana"), 10};
    TextConfig line;
    line.text = QStringLiteral("Enter the Start and End Dates for the report.");
    line.rect = {5, 4, 213, 10};
    line.look.font = FontConfig{QStringLiteral("Verdana"), 10, true};
    line.look.colors.text = QColor(0, 0, 255);
    c.texts = {line};
    LocalConfig start;
    start.name = QStringLiteral("Loc:StartDate");
    start.prompt = QStringLiteral("Start Date:");
    start.promptRect = {10, 40, 50, 10};
    start.picture = QStringLiteral("@D10");
    start.rect = {65, 40, 60, 12};
    start.dateButton =
        button(QStringLiteral("..."), QStringLiteral("Click to select\nthe Start Date"), {}, {130, 40, 14, 12});
    start.dateButton.color = QColor(144, 238, 144);
    LocalConfig end = start;
    end.name = QStringLiteral("Loc:EndDate");
    end.prompt = QStringLiteral("End Date:");
    end.promptRect.y = end.rect.y = end.dateButton.rect.y = 60;
    c.locals = {start, end};
    c.ok = button(QStringLiteral("&OK"), QStringLiteral("Proceed to Print"), {}, {60, 120, 45, 14});
    c.cancel = button(QStringLiteral("&Cancel"), {}, {}, {120, 120, 45, 14});
    c.okProcedure = QStringLiteral("RangeReport");
    Procedures::define(c.procedure, [c](ProcedureCall call) { DialogWindow::open(c, call); });
    // The report: it runs until the test lets it return.
    Procedures::define(QStringLiteral("RangeReport"), [](ProcedureCall call) {
      report.runs << call.args;
      report.finish = call.done;
    });
  }
  void cleanupTestCase() { platform::setFixedNow(QDateTime()); }
  void init() {
    f = std::make_unique<WindowFixture>();
    report = Report{};
  }
  void cleanup() {
    if (report.finish) std::exchange(report.finish, nullptr)();
    f.reset();
  }

  // OK hands the dates on as they stand, checked for nothing, to the
  // procedure it runs, and closes when that returns.
  void okHandsTheValuesOn_data() {
    QTest::addColumn<QString>("startText");
    QTest::addColumn<QString>("endText");
    QTest::addColumn<qint64>("startDay");
    QTest::addColumn<qint64>("endDay");
    QTest::newRow("a period") << "2015/12/01"
                              << "20151231" << dates::fromYmd(2015, 12, 1) << dates::fromYmd(2015, 12, 31);
    QTest::newRow("one day") << "2015/12/24"
                             << "2015/12/24" << dates::fromYmd(2015, 12, 24) << dates::fromYmd(2015, 12, 24);
    QTest::newRow("blank dates") << ""
                                 << "" << qint64(0) << qint64(0);
    QTest::newRow("start after end") << "2016/01/01"
                                     << "2015/01/01" << dates::fromYmd(2016, 1, 1) << dates::fromYmd(2015, 1, 1);
  }
  void okHandsTheValuesOn() {
    QFETCH(QString, startText);
    QFETCH(QString, endText);
    QFETCH(qint64, startDay);
    QFETCH(qint64, endDay);
    DialogWindow* w = start();
    QVERIFY(w);
    QPointer<DialogWindow> open(w);
    type(w, QStringLiteral("Loc:StartDate"), startText);
    type(w, QStringLiteral("Loc:EndDate"), endText);
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QCOMPARE(report.runs, (QList<QVariantList>{{startDay, endDay}}));
    QVERIFY(open && open->isVisible());  // it waits for the report
    QVERIFY(!w->isEnabled());
    std::exchange(report.finish, nullptr)();
    QVERIFY(!open || !open->isVisible());
    QCOMPARE(f->sink.titles(), QStringList{});
    QVERIFY(f->ini->childGroups().contains(QStringLiteral("DateRange")));
  }

  // Each opening starts blank: nothing is remembered from an earlier use.
  void everyOpeningStartsBlank() {
    DialogWindow* w = start();
    type(w, QStringLiteral("Loc:StartDate"), QStringLiteral("2015/12/01"));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    std::exchange(report.finish, nullptr)();
    w = start();
    QVERIFY(w);
    QCOMPARE(w->entry(QStringLiteral("Loc:StartDate"))->text(), QString());
    QCOMPARE(w->values(), (QVariantList{qint64(0), qint64(0)}));
    QCOMPARE(QApplication::focusWidget(), w->entry(QStringLiteral("Loc:StartDate")));
  }

  // Each date's calendar opens on it (today when blank); a picked day goes
  // into its local and entry, a calendar closed without one changes
  // nothing; the focus comes back to the entry.
  void calendarsPickTheDates() {
    DialogWindow* w = start();
    QTest::mouseClick(calendarButton(w, QStringLiteral("Loc:StartDate")), Qt::LeftButton);
    auto* picker = WindowFixture::visible<DatePicker>();
    QVERIFY(picker);
    QCOMPARE(picker->selected(), QDate(2024, 2, 14));
    QVERIFY(w->isVisible() && !w->isEnabled());  // its own calendar keeps it open
    QTest::mouseClick(picker->dayButton(QDate(2024, 2, 20)), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w->isEnabled());
    QCOMPARE(w->entry(QStringLiteral("Loc:StartDate"))->text(), QStringLiteral("2024/02/20"));
    QCOMPARE(w->value(QStringLiteral("Loc:StartDate")).toLongLong(), dates::fromYmd(2024, 2, 20));

    type(w, QStringLiteral("Loc:EndDate"), QStringLiteral("2024/03/01"));
    QTest::mouseClick(calendarButton(w, QStringLiteral("Loc:EndDate")), Qt::LeftButton);
    picker = WindowFixture::visible<DatePicker>();
    QCOMPARE(picker->selected(), QDate(2024, 3, 1));  // on the typed date
    QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(w->value(QStringLiteral("Loc:EndDate")).toLongLong(), dates::fromYmd(2024, 3, 1));
    QVERIFY(w->isVisible());
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QCOMPARE(report.runs, (QList<QVariantList>{{dates::fromYmd(2024, 2, 20), dates::fromYmd(2024, 3, 1)}}));
  }

  // What is no date stops OK with the focus on its entry; the report is
  // not run.
  void noDateStopsOk() {
    DialogWindow* w = start();
    type(w, QStringLiteral("Loc:EndDate"), QStringLiteral("2015/13/40"));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QVERIFY(w->isVisible());
    QCOMPARE(QApplication::focusWidget(), w->entry(QStringLiteral("Loc:EndDate")));
    QVERIFY(report.runs.isEmpty());
  }

  // Cancel, Esc, and another context's window taking the focus close the
  // dialog without running the report, in the frame's area and top-level; a
  // window of no procedure (a bare window of the desktop) leaves it open.
  void closesWithoutTheReport_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("inArea");
    QTest::addColumn<bool>("closes");
    for (bool area : {false, true}) {
      const char* where = area ? " (in the area)" : " (top-level)";
      QTest::newRow(qPrintable(QStringLiteral("Cancel") + where)) << "cancel" << area << true;
      QTest::newRow(qPrintable(QStringLiteral("Esc") + where)) << "esc" << area << true;
      QTest::newRow(qPrintable(QStringLiteral("another procedure's window") + where)) << "other" << area << true;
    }
    QTest::newRow("a window of no procedure") << "plain" << false << false;
  }
  void closesWithoutTheReport() {
    QFETCH(QString, how);
    QFETCH(bool, inArea);
    QFETCH(bool, closes);
    QMainWindow frame;
    const auto noArea = qScopeGuard([&] { f->env.area = nullptr; });
    if (inArea) {
      frame.setCentralWidget(new QMdiArea);
      frame.resize(900, 700);
      frame.show();
      frame.activateWindow();
      f->env.area = static_cast<QMdiArea*>(frame.centralWidget());
      QVERIFY(QTest::qWaitForWindowActive(&frame));
    }
    f->addBooks(FileId::NTBooks, {"Mark"});
    DialogWindow* w = start();
    QVERIFY(w);
    QPointer<DialogWindow> open(w);
    type(w, QStringLiteral("Loc:StartDate"), QStringLiteral("2015/12/01"));
    if (how == QLatin1String("cancel"))
      QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    else if (how == QLatin1String("esc"))
      QTest::keyClick(w->entry(QStringLiteral("Loc:StartDate")), Qt::Key_Escape);
    else if (how == QLatin1String("other"))
      Procedures::start(f->env, QStringLiteral("NTBooks"), 25000);  // a list takes the focus
    QWidget plain;
    if (how == QLatin1String("plain")) {
      plain.show();
      plain.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&plain));
    }
    if (closes)
      QTRY_VERIFY(!open || !open->isVisible());
    else
      QVERIFY(open && open->isVisible() && QApplication::focusWidget() != w->entry(QStringLiteral("Loc:StartDate")));
    QVERIFY(report.runs.isEmpty());
    if (inArea) QTRY_COMPARE(f->env.area->subWindowList().size(), how == QLatin1String("other") ? 1 : 0);
  }

  // A dialog deleted while its entry has the focus: the focus change made
  // while its widgets go reaches no part of the dialog (the sanitizer
  // stops the test when it does).
  void deletedWithTheFocus() {
    QPointer<DialogWindow> w = start();
    QVERIFY(w);
    QCOMPARE(QApplication::focusWidget(), w->entry(QStringLiteral("Loc:StartDate")));
    delete w.data();
    QVERIFY(!w);
    QVERIFY(report.runs.isEmpty());
  }
};

QTEST_MAIN(TestDialogWindow)
#include "test_dialogwindow.moc"
