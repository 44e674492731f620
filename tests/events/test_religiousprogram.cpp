// ReligiousProgram and UpdReligiousWindow on real windows: newest first,
// the memo box that follows the highlight and takes no typing, the weekday
// the form keeps in step with the date.
#include <QPlainTextEdit>

#include "platform/Clock.h"
#include "shell/windows/DatePicker.h"
#include "study/StudyFixture.h"

using namespace vs;
using vs::test::Event;
using vs::test::StudyFixture;

class TestReligiousProgram : public QObject {
  Q_OBJECT

  std::unique_ptr<StudyFixture> f;

  ListWindow* startList() { return f->start<ListWindow>(QStringLiteral("ReligiousProgram")); }
  static QPlainTextEdit* memoBox(ListWindow* list) { return list->findChild<QPlainTextEdit*>(CPR::Memeo.name()); }
  static FormWindow* form() {
    FormWindow* w = StudyFixture::window<FormWindow>(QStringLiteral("UpdReligiousWindow"));
    if (w) {
      w->activateWindow();
      (void)QTest::qWaitForWindowActive(w);
    }
    return w;
  }

 private slots:
  void init() {
    f = std::make_unique<StudyFixture>();
    platform::setFixedNow(QDateTime(QDate(2015, 12, 20), QTime(9, 0)));
  }
  void cleanup() {
    f.reset();
    platform::setFixedNow(QDateTime());
  }

  // Newest first, a blank date last; the memo box shows the highlighted
  // event's memo (empty for an empty memo), on its pale cyan, and nothing
  // typed there stays or is stored.
  void memoBoxFollowsTheHighlight() {
    f->addEvent({"2015/12/24", "Christmas Eve", "Candles at 11"});
    const qint64 christmas = f->addEvent({"2015/12/25", "Christmas Day", "Carols at 9"});
    f->addEvent({"", "Some day", {}});
    f->addEvent({"2016/01/06", "Epiphany", {}});
    ListWindow* list = startList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Religious Events"));
    QCOMPARE(list->view()->statusTip(), QStringLiteral("Browsing the RProgram file"));
    QCOMPARE(StudyFixture::shown(list, 3), (QStringList{"Epiphany", "Christmas Day", "Christmas Eve", "Some day"}));
    QCOMPARE(StudyFixture::shown(list, 2), (QStringList{"Wednesday", "Friday", "Thursday", "Sunday"}));
    QPlainTextEdit* memo = memoBox(list);
    QVERIFY(memo);
    QCOMPARE(memo->palette().color(QPalette::Base), QColor(235, 251, 254));
    QVERIFY(memo->toPlainText().isEmpty());
    QTest::keyClick(list->view(), Qt::Key_Down);
    QCOMPARE(memo->toPlainText(), QStringLiteral("Carols at 9"));

    QVERIFY(memo->isReadOnly());
    memo->setFocus();
    QTest::keyClicks(memo, "typed");
    QCOMPARE(memo->toPlainText(), QStringLiteral("Carols at 9"));
    memo->selectAll();
    QCOMPARE(memo->textCursor().selectedText(), QStringLiteral("Carols at 9"));  // can still be copied

    QTest::keyClick(list->view(), Qt::Key_Down);
    QCOMPARE(memo->toPlainText(), QStringLiteral("Candles at 11"));
    QTest::keyClick(list->view(), Qt::Key_Up);
    QCOMPARE(memo->toPlainText(), QStringLiteral("Carols at 9"));
    QCOMPARE(f->stored(CPR::File, christmas).text(CPR::Memeo), QStringLiteral("Carols at 9"));
  }

  // 25 December 2015 is saved as "Friday"; changed to the 27th with the
  // focus still in the date entry, OK stores "Sunday". The blank date of a
  // new event shows "Sunday", and a picked day shows its weekday before OK.
  void weekdayFollowsTheDate() {
    ListWindow* list = startList();
    list->trigger(ListWindow::Action::Insert);
    FormWindow* w = form();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Add a New Record"));
    QCOMPARE(StudyFixture::shownText(w, CPR::Weekday), QStringLiteral("Sunday"));
    QCOMPARE(StudyFixture::buttonNamed(w, CPR::Date.name() + QStringLiteral(":date"))->toolTip(),
             QStringLiteral("Click to select \na date"));
    StudyFixture::type(StudyFixture::entry(w, CPR::Date), QStringLiteral("2015/12/25"));
    StudyFixture::type(StudyFixture::entry(w, CPR::Occasion), QStringLiteral("Christmas Day"));
    QCOMPARE(StudyFixture::shownText(w, CPR::Weekday), QStringLiteral("Friday"));
    w->okButton()->click();
    QCOMPARE(f->stored(CPR::File, 1).text(CPR::Weekday), QStringLiteral("Friday"));

    QTRY_VERIFY(list->isEnabled());
    list->trigger(ListWindow::Action::Change);
    w = form();
    QVERIFY(w);
    QTest::mouseClick(StudyFixture::buttonNamed(w, CPR::Date.name() + QStringLiteral(":date")), Qt::LeftButton);
    auto* picker = StudyFixture::visible<DatePicker>();
    QVERIFY(picker);
    QTest::mouseClick(picker->dayButton(QDate(2015, 12, 26)), Qt::LeftButton);
    QCOMPARE(StudyFixture::shownText(w, CPR::Weekday), QStringLiteral("Saturday"));
    QTRY_VERIFY(w->isEnabled());
    StudyFixture::type(StudyFixture::entry(w, CPR::Date), QStringLiteral("20151227"));
    w->okButton()->click();
    QCOMPARE(f->stored(CPR::File, 1).number(CPR::Date), test::day("2015/12/27"));
    QCOMPARE(f->stored(CPR::File, 1).text(CPR::Weekday), QStringLiteral("Sunday"));
    QTRY_VERIFY(list->isEnabled());
    QCOMPARE(StudyFixture::highlighted(list, 2), QStringLiteral("Sunday"));
  }
};

QTEST_MAIN(TestReligiousProgram)
#include "test_religiousprogram.moc"
