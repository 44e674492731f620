// The study windows' keyboard on a real X server without a window manager:
// a study typed from the Insert key to OK (the weekday shown as the date is
// left, "&OK" holding the focus after an NT choice, Return saving), the
// calendar taking the keyboard and giving it back, F1 opening the help, and
// the notes card closing when the frame takes the keyboard back.

#include <QLineEdit>
#include <QMdiArea>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/Frame.h"
#include "shell/HelpWindows.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/DatePicker.h"
#include "study/BStudy.h"
#include "study/StudyFixture.h"
#include "support/PrivateX.h"

using namespace vs;
using vs::test::StudyFixture;

class TestStudyKeyboard : public QObject {
  Q_OBJECT

  std::unique_ptr<StudyFixture> f;
  std::unique_ptr<Frame> frame;

  ListWindow* studyList() {
    frame->barAction(QStringLiteral("&Bible Study"))->trigger();
    ListWindow* list = StudyFixture::window<ListWindow>(QStringLiteral("BibleStudy"));
    if (list) (void)QTest::qWaitFor([list] { return QApplication::focusWidget() == list->view(); }, 5000);
    return list;
  }
  static void keys(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
  static void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }

 private slots:
  void initTestCase() { registerHelpProcedures(); }
  void init() {
    f = std::make_unique<StudyFixture>();
    frame = std::make_unique<Frame>(f->env, nullptr);
    frame->resize(1300, 850);
    frame->show();
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
  }
  void cleanup() {
    frame->close();
    frame.reset();
    f->env.area = nullptr;
    f.reset();
  }

  void studyTypedFromTheKeyboard() {
    f->addBooks(FileId::NTBooks, {"Matthew", "Mark", "Luke", "John"});
    ListWindow* list = studyList();
    QVERIFY(list);
    key(Qt::Key_Insert);
    FormWindow* form = StudyFixture::window<FormWindow>(QStringLiteral("UpdateBibleStudy"));
    QVERIFY(form);
    QTRY_COMPARE(QApplication::focusWidget(), StudyFixture::entry(form, BST::Date));
    QCOMPARE(StudyFixture::shownText(form, BST::Weekday), QStringLiteral("Sunday"));
    keys(QStringLiteral("20151224"));
    key(Qt::Key_Tab);  // to the "..." button
    QCOMPARE(StudyFixture::shownText(form, BST::Weekday), QStringLiteral("Thursday"));
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), StudyFixture::entry(form, BST::Book));
    keys(QStringLiteral("Jon"));
    key(Qt::Key_Tab);
    keys(QStringLiteral("3"));
    key(Qt::Key_Tab);
    keys(QStringLiteral("16-18"));
    QTest::mouseClick(StudyFixture::buttonNamed(form, QStringLiteral("nt")), Qt::LeftButton);
    ListWindow* lookup = StudyFixture::window<ListWindow>(QStringLiteral("NTBookLookup"));
    QVERIFY(lookup);
    QTRY_COMPARE(QApplication::focusWidget(), lookup->view());
    QCOMPARE(StudyFixture::highlighted(lookup), QStringLiteral("Luke"));
    key(Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), form->okButton());
    key(Qt::Key_Return);
    QTRY_VERIFY(list->isEnabled());
    const RecordBuffer stored = f->stored(BST::File, 1);
    QCOMPARE(stored.text(BST::Book), QStringLiteral("Luke"));
    QCOMPARE(stored.text(BST::Weekday), QStringLiteral("Thursday"));
    QCOMPARE(stored.text(BST::Verses), QStringLiteral("16-18"));
    QCOMPARE(stored.number(BST::NoieCounter), 0);
  }

  // The calendar of the "..." button takes the keyboard when it opens (its
  // arrow keys move the day there, not in the form) and gives it back to the
  // date entry when a day is picked.
  void datePickerTakesAndGivesBackTheKeyboard() {
    ListWindow* list = studyList();
    QVERIFY(list);
    key(Qt::Key_Insert);
    FormWindow* form = StudyFixture::window<FormWindow>(QStringLiteral("UpdateBibleStudy"));
    QVERIFY(form);
    QLineEdit* date = StudyFixture::entry(form, BST::Date);
    QTRY_COMPARE(QApplication::focusWidget(), date);
    keys(QStringLiteral("20151224"));
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), StudyFixture::buttonNamed(form, BST::Date.name() + QStringLiteral(":date")));
    key(Qt::Key_Space);
    QPointer<DatePicker> picker;
    QTRY_VERIFY((picker = StudyFixture::visible<DatePicker>()));
    QTRY_COMPARE(QApplication::activeWindow(), picker.data());
    key(Qt::Key_Right);
    key(Qt::Key_Return);
    QTRY_VERIFY(!picker);
    QTRY_COMPARE(QApplication::activeWindow(), frame.get());
    QTRY_COMPARE(QApplication::focusWidget(), date);
    QCOMPARE(date->text(), QStringLiteral("2015/12/25"));
    QCOMPARE(StudyFixture::shownText(form, BST::Weekday), QStringLiteral("Friday"));
  }

  // F1 presses the window's help button, in the list and in its form.
  void f1OpensTheWindowsHelp() {
    ListWindow* list = studyList();
    QVERIFY(list);
    key(Qt::Key_F1);
    QPointer<CardWindow> card;
    QTRY_VERIFY((card = StudyFixture::window<CardWindow>(QStringLiteral("hBibleStudy"))));
    card->close();
    QTRY_VERIFY(!card);
    QTRY_COMPARE(QApplication::focusWidget(), list->view());
    key(Qt::Key_Insert);
    FormWindow* form = StudyFixture::window<FormWindow>(QStringLiteral("UpdateBibleStudy"));
    QVERIFY(form);
    QTRY_COMPARE(QApplication::focusWidget(), StudyFixture::entry(form, BST::Date));
    key(Qt::Key_F1);
    QTRY_VERIFY((card = StudyFixture::window<CardWindow>(QStringLiteral("hBiblestudyUpdate"))));
  }

  void cardClosesWhenTheFrameTakesTheKeyboard() {
    f->addStudy({"2015/12/24", "John", "3", "16", "For God so loved the world"});
    ListWindow* list = studyList();
    QVERIFY(list);
    QTest::mouseClick(StudyFixture::buttonNamed(list, study::kDisplayNotesButton), Qt::LeftButton);
    QPointer<CardWindow> card = StudyFixture::window<CardWindow>(QStringLiteral("DisplayBibleStudyNotes"));
    QVERIFY(card);
    QTRY_COMPARE(QApplication::activeWindow(), card.data());
    frame->activateWindow();  // as a window manager does on a click into the frame
    QTRY_VERIFY(!card);
    QTRY_VERIFY(list->isEnabled());
  }
};

// A private X server for this test; the program's windows use it.
int main(int argc, char** argv) { return vs::test::runOnPrivateX<TestStudyKeyboard>(argc, argv); }

#include "test_studykeyboard.moc"
