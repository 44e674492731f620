// The pieces every window uses: the focus highlight and the date picker
// (alone and from a form's date button).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

#include "WindowFixture.h"
#include "data/Dates.h"
#include "platform/Clock.h"
#include "shell/windows/DatePicker.h"
#include "shell/windows/DialogUnits.h"
#include "shell/windows/FocusHighlight.h"
#include "shell/windows/Procedures.h"

using namespace vs;
using vs::test::WindowFixture;

class TestWindowParts : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { platform::setFixedNow(QDateTime(QDate(2024, 2, 14), QTime(10, 0))); }
  void cleanupTestCase() { platform::setFixedNow(QDateTime()); }

  void focusHighlight_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QColor>("background");  // invalid: not coloured
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("frame");
    QTest::newRow("entry") << "entry" << kHighlightYellow << true << true;
    QTest::newRow("required entry") << "required" << kHighlightRose << true << true;
    QTest::newRow("spin box") << "spin" << kHighlightYellow << true << true;
    QTest::newRow("text box") << "text" << kHighlightYellow << true << true;
    QTest::newRow("check box") << "check" << kHighlightYellow << true << true;
    QTest::newRow("drop list") << "combo" << kHighlightYellow << true << true;
    QTest::newRow("list") << "list" << QColor() << false << true;
    QTest::newRow("button") << "button" << QColor() << false << false;
  }
  void focusHighlight() {
    QFETCH(QString, kind);
    QFETCH(QColor, background);
    QFETCH(bool, bold);
    QFETCH(bool, frame);
    QWidget window;
    window.resize(400, 300);
    auto* other = new QLineEdit(&window);
    other->setGeometry(10, 250, 100, 20);
    QWidget* w = nullptr;
    if (kind == QLatin1String("entry") || kind == QLatin1String("required"))
      w = new QLineEdit(&window);
    else if (kind == QLatin1String("spin"))
      w = new QSpinBox(&window);
    else if (kind == QLatin1String("text"))
      w = new QPlainTextEdit(&window);
    else if (kind == QLatin1String("check"))
      w = new QCheckBox(QStringLiteral("x"), &window);
    else if (kind == QLatin1String("combo"))
      w = new QComboBox(&window);
    else if (kind == QLatin1String("list"))
      w = new QTableView(&window);
    else
      w = new QPushButton(QStringLiteral("b"), &window);
    w->setProperty("vsRequired", kind == QLatin1String("required"));
    w->setFocusPolicy(Qt::StrongFocus);
    w->setGeometry(50, 50, 120, 60);
    const QColor own = w->palette().color(QPalette::Base);
    FocusHighlighter highlighter(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    w->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w);
    if (background.isValid())
      QCOMPARE(w->palette().color(QPalette::Base), background);
    else
      QCOMPARE(w->palette().color(QPalette::Base), own);
    QCOMPARE(w->font().bold(), bold);
    QCOMPARE(highlighter.frame() != nullptr, frame);
    if (frame) {
      const DialogUnits du(window.font());
      QCOMPARE(highlighter.frame()->geometry(), w->geometry().adjusted(-du.x(2), -du.y(2), du.x(2), du.y(2)));
      QVERIFY(highlighter.frame()->isVisible());
      w->move(60, 70);  // the rectangle follows
      QCOMPARE(highlighter.frame()->geometry().topLeft(), QPoint(60 - du.x(2), 70 - du.y(2)));
    }
    other->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), other);
    QCOMPARE(w->palette().color(QPalette::Base), own);  // its own colour back
    QVERIFY(!w->font().bold());
    QCOMPARE(other->palette().color(QPalette::Base), kHighlightYellow);
    other->setEnabled(false);  // never on a disabled control
    QVERIFY(highlighter.highlighted() != other);
  }

  void datePickerTexts() {
    DatePicker picker(0);
    QCOMPARE(picker.windowTitle(), QStringLiteral("Select a Date"));
    QCOMPARE(picker.selected(), QDate(2024, 2, 14));  // today for 0
    QStringList labels;
    for (QLabel* l : picker.findChildren<QLabel*>()) labels << l->text();
    for (const char* d : {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "February 2024"})
      QVERIFY2(labels.contains(QLatin1String(d)), d);
    QStringList tips;
    for (QToolButton* b : picker.findChildren<QToolButton*>())
      if (!b->toolTip().isEmpty()) tips << b->toolTip();
    QCOMPARE(tips,
             (QStringList{"Previous Year", "Previous Month", "Previous Week", "Next Week", "Next Month", "Next Year"}));
    QCOMPARE(picker.findChild<QPushButton*>(QStringLiteral("today"))->text(), QStringLiteral("&Today"));
    QCOMPARE(picker.findChild<QPushButton*>(QStringLiteral("close"))->text(), QStringLiteral("&Close"));
    // The grid starts on a Sunday.
    QVERIFY(picker.dayButton(QDate(2024, 1, 28)) && !picker.dayButton(QDate(2024, 1, 27)));
  }

  void datePickerMoves_data() {
    QTest::addColumn<QString>("control");  // a key or a navigation button
    QTest::addColumn<QDate>("selected");
    QTest::newRow("left") << "Left" << QDate(2024, 2, 13);
    QTest::newRow("right") << "Right" << QDate(2024, 2, 15);
    QTest::newRow("up") << "Up" << QDate(2024, 2, 7);
    QTest::newRow("down") << "Down" << QDate(2024, 2, 21);
    QTest::newRow("previous year") << "previousYear" << QDate(2023, 2, 14);
    QTest::newRow("previous month") << "previousMonth" << QDate(2024, 1, 14);
    QTest::newRow("previous week") << "previousWeek" << QDate(2024, 2, 7);
    QTest::newRow("next week") << "nextWeek" << QDate(2024, 2, 21);
    QTest::newRow("next month") << "nextMonth" << QDate(2024, 3, 14);
    QTest::newRow("next year") << "nextYear" << QDate(2025, 2, 14);
  }
  void datePickerMoves() {
    QFETCH(QString, control);
    auto* picker = new DatePicker(dates::fromYmd(2024, 2, 14));
    QPointer<DatePicker> guard(picker);
    picker->show();
    QVERIFY(QTest::qWaitForWindowActive(picker));
    QSignalSpy picked(picker, &DatePicker::picked);
    if (auto* b = picker->findChild<QToolButton*>(control)) {
      QTest::mouseClick(b, Qt::LeftButton);
    } else {
      const Qt::Key key = control == QLatin1String("Left")    ? Qt::Key_Left
                          : control == QLatin1String("Right") ? Qt::Key_Right
                          : control == QLatin1String("Up")    ? Qt::Key_Up
                                                              : Qt::Key_Down;
      QTest::keyClick(QApplication::focusWidget(), key);  // where the user's key goes
    }
    QTEST(picker->selected(), "selected");
    QCOMPARE(picked.count(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Enter picks the selected day
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.first().first().toLongLong(), dates::fromDate(picker->selected()));
    delete guard.data();
  }

  void datePickerClickPicksAndCloses() {
    auto* picker = new DatePicker(dates::fromYmd(2024, 2, 14));
    QPointer<DatePicker> guard(picker);
    picker->show();
    QSignalSpy picked(picker, &DatePicker::picked);
    QTest::mouseClick(picker->dayButton(QDate(2024, 2, 3)), Qt::LeftButton);
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.first().first().toLongLong(), dates::fromYmd(2024, 2, 3));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);  // closed
  }

  void formDateButton() {
    WindowFixture f;
    FormConfig c;
    c.procedure = QStringLiteral("TestDateForm");
    c.file = FileId::BStudy;
    c.size = {150, 60};
    ControlConfig date;
    date.field = BST::Date;
    date.picture = QStringLiteral("@D10");
    date.rect = {10, 10, 60, 12};
    date.dateButton = button(QStringLiteral("..."), QStringLiteral("Select a Date"), {}, {75, 10, 14, 12});
    c.controls = {date};
    int changed = 0;
    c.changed = [&](FormWindow& w, FieldRef field) {
      if (field == BST::Date) ++changed, w.record().set(BST::Weekday, dates::weekdayName(w.record().number(field)));
    };
    Procedures::define(c.procedure, [c](ProcedureCall call) { FormWindow::open(c, call); });
    Context ctx(f.env, QStringLiteral("study"), 25000);
    ctx.file(FileId::BStudy).open();
    ctx.file(FileId::BStudy).prime();
    ctx.callRequest = Request::Insert;
    Procedures::call(ctx, c.procedure, nullptr, {}, [] {});
    FormWindow* w = WindowFixture::window<FormWindow>(c.procedure);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BST:Date:date")), Qt::LeftButton);
    DatePicker* picker = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<DatePicker*>(t); p && p->isVisible()) picker = p;
    QVERIFY(picker);
    QCOMPARE(picker->selected(), QDate(2024, 2, 14));  // the field was 0: today
    QVERIFY(!w->isEnabled());
    QTest::keyClick(picker, Qt::Key_Right);
    QTest::keyClick(picker, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w->isEnabled());
    QCOMPARE(qobject_cast<QLineEdit*>(w->control(BST::Date))->text(), QStringLiteral("2024/02/15"));
    QCOMPARE(w->record().number(BST::Date), dates::fromYmd(2024, 2, 15));
    QCOMPARE(changed, 1);
    QCOMPARE(w->record().text(BST::Weekday), QStringLiteral("Thursday"));
    w->close();
    ctx.file(FileId::BStudy).close();
  }
};

QTEST_MAIN(TestWindowParts)
#include "test_windowparts.moc"
