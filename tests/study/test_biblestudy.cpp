// BibleStudy, UpdateBibleStudy and DisplayBibleStudyNotes on real windows:
// the weekday rule and the moments it runs, the notes flag and the "&Display
// Notes" button that follows it, view mode, the book lookup hand-off, the
// notes card's heading and the events that close it.
#include <QPlainTextEdit>

#include "StudyFixture.h"
#include "platform/Clock.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/DatePicker.h"
#include "study/BStudy.h"

using namespace vs;
using vs::test::Study;
using vs::test::StudyFixture;

// Drives the study list, its form and the notes card as a user would, then checks both the widgets
// and the stored record. The fixture adds studies directly to the store, startList() or openForm()
// opens the real windows, and f->stored() reads back what OK wrote. Tests that use the form reach
// the list behind it through list_. Windows open and close through the event loop, so checks after
// a close wait with QTRY_VERIFY until the window underneath is enabled again.
class TestBibleStudy : public QObject {
  Q_OBJECT

  std::unique_ptr<StudyFixture> f;
  // The list started last, not owned here. startList() replaces it, and cleanup() clears it before
  // the fixture goes.
  ListWindow* list_ = nullptr;

  ListWindow* startList() { return list_ = f->start<ListWindow>(QStringLiteral("BibleStudy")); }
  // Starts a new list and triggers the action on it. Change works on the highlighted study, so one
  // must have been added before. Returns null when the list or the form does not appear, which
  // callers check with QVERIFY.
  FormWindow* openForm(ListWindow::Action action) {
    if (!startList()) return nullptr;
    list_->trigger(action);
    FormWindow* form = StudyFixture::window<FormWindow>(QStringLiteral("UpdateBibleStudy"));
    if (form) {
      // Focus checks and typed keys need the form to be the active window, so wait for that here.
      form->activateWindow();
      (void)QTest::qWaitForWindowActive(form);
    }
    return form;
  }
  static QPushButton* displayNotes(ListWindow* list) {
    return StudyFixture::buttonNamed(list, QString::fromLatin1(study::kDisplayNotesButton));
  }
  // isHidden() tells whether the button itself was hidden, whatever the state of the windows
  // around it. The button must exist, as the lookup result is used unchecked.
  static bool notesShown(ListWindow* list) { return !displayNotes(list)->isHidden(); }
  static QPlainTextEdit* notesBox(FormWindow* form) { return qobject_cast<QPlainTextEdit*>(form->control(BST::Notes)); }
  static void pick(const QString& lookup, int row) {
    ListWindow* l = StudyFixture::window<ListWindow>(lookup);
    QVERIFY2(l, qPrintable(lookup));
    QTest::keyClick(l->view(), Qt::Key_Home);
    for (int i = 0; i < row; ++i) QTest::keyClick(l->view(), Qt::Key_Down);
    QTest::keyClick(l->view(), Qt::Key_Return);
  }

 private slots:
  void init() {
    f = std::make_unique<StudyFixture>();
    // Set before any window opens, so that no result depends on the day the test runs.
    platform::setFixedNow(QDateTime(QDate(2015, 12, 20), QTime(9, 0)));
  }
  void cleanup() {
    list_ = nullptr;
    // The fixture goes while the clock is still fixed; only then is the fixed time taken back with
    // an empty QDateTime.
    f.reset();
    platform::setFixedNow(QDateTime());
  }

  void listSettings() {
    f->addStudy({"2015/12/24", "John", "3", "16", {}});
    ListWindow* list = startList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Bible Study"));
    QCOMPARE(list->view()->font().pointSize(), 12);
    QCOMPARE(list->view()->statusTip(), QStringLiteral("Browsing the BStudy file"));
    QCOMPARE(list->tabBar()->tabText(0), QStringLiteral("&1) KeyDate"));
    QAbstractItemModel* m = list->view()->model();
    const QStringList headers{"Rec Number", "Date", "Weekday", "Book", "Chapter", "Verses", "Noie Counter"};
    for (int c = 0; c < headers.size(); ++c) QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), headers[c]);
    // The first and last columns, the record number and the notes flag, are in the model with
    // their headers but have no width, so the user does not see them.
    QCOMPARE(list->view()->columnWidth(0), 0);
    QCOMPARE(list->view()->columnWidth(6), 0);
    QCOMPARE(m->index(0, 1).data().toString().trimmed(), QStringLiteral("2015/12/24"));
    QCOMPARE(StudyFixture::buttonNamed(list, study::kPrintButton)->toolTip(),
             QStringLiteral("Print Bible Study\nby date range"));
    QCOMPARE(displayNotes(list)->text(), QStringLiteral("&Display Notes"));
    QCOMPARE(displayNotes(list)->toolTip(), QStringLiteral("Display notes on the\nselected topic."));
  }

  // The rule through the form: the date typed (in either form the dialogs
  // name) is shown with its weekday once the entry is left, and stored with
  // it on OK.
  void weekdayRule_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("weekday");
    QTest::newRow("24 December 2015") << "2015/12/24"
                                      << "Thursday";
    QTest::newRow("25 December 2015, typed YYYYMMDD") << "20151225"
                                                      << "Friday";
    QTest::newRow("27 December 2015") << "2015/12/27"
                                      << "Sunday";
    QTest::newRow("1 January 1801") << "1801/01/01"
                                    << "Thursday";
    QTest::newRow("31 December 9999") << "9999/12/31"
                                      << "Friday";
    // A blank date is not an error and does not leave the weekday empty: it counts as a Sunday, on
    // the form and in the stored record.
    QTest::newRow("blank") << ""
                           << "Sunday";
  }
  void weekdayRule() {
    QFETCH(QString, typed);
    QFETCH(QString, weekday);
    FormWindow* form = openForm(ListWindow::Action::Insert);
    QVERIFY(form);
    StudyFixture::type(StudyFixture::entry(form, BST::Date), typed);
    // Tab leaves the entry, and that is when the weekday is worked out. Without it the label would
    // still show the value from before the typing.
    QTest::keyClick(StudyFixture::entry(form, BST::Date), Qt::Key_Tab);
    QCOMPARE(StudyFixture::shownText(form, BST::Weekday), weekday);
    form->okButton()->click();
    // The store is new for each test, so the first study inserted has record number 1.
    QCOMPARE(f->stored(BST::File, 1).text(BST::Weekday), weekday);
  }

  // The moments: entering the blank date of a new study shows "Sunday" (and
  // an untouched new study is still unchanged); a day picked in the calendar
  // shows its weekday before OK; a changed date still in its entry when OK
  // is pressed is saved with its own weekday.
  void weekdayMoments() {
    FormWindow* form = openForm(ListWindow::Action::Insert);
    QVERIFY(form);
    // The date entry has the focus as soon as the form opens, which is why "Sunday" is there
    // before anything is typed.
    QCOMPARE(QApplication::focusWidget(), StudyFixture::entry(form, BST::Date));
    QCOMPARE(StudyFixture::shownText(form, BST::Weekday), QStringLiteral("Sunday"));
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    // No message was shown on Cancel: the weekday the form filled in by itself must not count as a
    // change by the user.
    QVERIFY(f->sink.shown.isEmpty());  // nothing to lose
    QTRY_VERIFY(list_->isEnabled());
    // openForm() below starts a list of its own, so this one is closed first. The cancelled study
    // was not stored, which leaves the one added next as the only record to change.
    list_->close();

    const qint64 n = f->addStudy({"2015/12/24", "Luke", "2", "1-20", {}});
    form = openForm(ListWindow::Action::Change);
    QVERIFY(form);
    // The calendar button's object name is the field's name followed by ":date".
    QTest::mouseClick(StudyFixture::buttonNamed(form, BST::Date.name() + QStringLiteral(":date")), Qt::LeftButton);
    auto* picker = StudyFixture::visible<DatePicker>();
    QVERIFY(picker);
    // The study is dated Thursday the 24th, so the 26th must show Saturday. The label changes
    // right at the click, without the entry being left.
    QTest::mouseClick(picker->dayButton(QDate(2015, 12, 26)), Qt::LeftButton);
    QCOMPARE(StudyFixture::shownText(form, BST::Weekday), QStringLiteral("Saturday"));
    QCOMPARE(StudyFixture::entry(form, BST::Date)->text(), QStringLiteral("2015/12/26"));
    QTRY_VERIFY(form->isEnabled());  // the calendar has gone

    StudyFixture::type(StudyFixture::entry(form, BST::Date), QStringLiteral("2015/12/25"));
    // click() presses the button from code and does not move the focus, so the entry has not been
    // left and the label may still say Saturday. The record must get Friday all the same, so OK
    // has to take in the typed date and work out the weekday before saving.
    form->okButton()->click();  // the focus is still in the entry
    QCOMPARE(f->stored(BST::File, n).number(BST::Date), test::day("2015/12/25"));
    QCOMPARE(f->stored(BST::File, n).text(BST::Weekday), QStringLiteral("Friday"));
  }

  // OK sets the flag from the notes; the list then shows "&Display Notes"
  // exactly when the highlighted study's flag is set.
  void notesFlag_data() {
    // Spaces and line ends alone count as no notes; a single other character is enough to set the
    // flag.
    QTest::addColumn<QString>("notes");
    QTest::addColumn<int>("flag");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blanks only") << "     " << 0;
    QTest::newRow("blanks and line ends") << "  \n \n" << 0;
    QTest::newRow("text") << "Read it twice" << 1;
    QTest::newRow("one letter after blanks") << "   x" << 1;
  }
  void notesFlag() {
    QFETCH(QString, notes);
    QFETCH(int, flag);
    // The rule is checked on its own first, so a failure here points to the function and a later
    // one to the form or the list.
    QCOMPARE(study::notesFlag(notes), flag);
    // The study starts with notes and therefore with flag 1. The rows that expect 0 thus show that
    // OK clears a flag already set, and that the button disappears again.
    const qint64 n = f->addStudy({"2015/12/24", "John", "3", "16", "Old notes"});
    FormWindow* form = openForm(ListWindow::Action::Change);
    QVERIFY(form);
    QVERIFY(notesShown(list_));
    notesBox(form)->setPlainText(notes);
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(int(f->stored(BST::File, n).number(BST::NoieCounter)), flag);
    QTRY_VERIFY(list_->isEnabled());
    QCOMPARE(notesShown(list_), flag == 1);
  }

  // The button follows the highlight, the empty list and a study saved with
  // notes on its return from the form.
  void displayNotesFollowsHighlight() {
    ListWindow* list = startList();
    QVERIFY(list->model().isEmpty());
    QVERIFY(!notesShown(list));
    list->close();

    f->addStudy({"2015/12/25", "Luke", "2", "1-20", "Shepherds"});
    const qint64 plain = f->addStudy({"2015/12/24", "John", "1", "1-14", {}});
    // The notes hold only blanks and the flag is stored as 0, so the button must stay hidden on
    // this row although the memo is not empty.
    f->addStudy({"2015/12/23", "Acts", "2", "1", "   ", 0});
    list = startList();
    QCOMPARE(StudyFixture::shown(list, 3), (QStringList{"Luke", "John", "Acts"}));
    // The list opens with its first row highlighted, and Luke has notes, so the button shows
    // without a key being pressed.
    QVERIFY(notesShown(list));
    QTest::keyClick(list->view(), Qt::Key_Down);
    QVERIFY(!notesShown(list));
    QTest::keyClick(list->view(), Qt::Key_Down);
    QVERIFY(!notesShown(list));
    QTest::keyClick(list->view(), Qt::Key_Home);
    QVERIFY(notesShown(list));
    // Moves to John, the study without notes, which is then changed in the form.
    QTest::keyClick(list->view(), Qt::Key_Down);
    list->trigger(ListWindow::Action::Change);
    FormWindow* form = StudyFixture::window<FormWindow>(QStringLiteral("UpdateBibleStudy"));
    notesBox(form)->setPlainText(QStringLiteral("In the beginning was the Word"));
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(StudyFixture::highlighted(list, 3), QStringLiteral("John"));
    // The highlight is still on John and did not move, so the button can only have appeared
    // because the list looked at the saved record again.
    QVERIFY(notesShown(list));
    QCOMPARE(f->stored(BST::File, plain).number(BST::NoieCounter), 1);
  }

  // View mode locks every entry and the notes box; the calendar, both
  // lookups and Help are disabled; nothing typed is saved.
  void viewModeLocksTheNotes() {
    const qint64 n = f->addStudy({"2015/12/24", "John", "3", "16", "Stored notes"});
    // Opens the form without a list, through a context of its own, to be able to ask for view
    // mode. The record number is not part of the call, so the study is fetched into this context
    // before it.
    Context ctx(f->env, QStringLiteral("viewer"), 25000);
    FileManager& file = ctx.file(BST::File);
    file.open();
    QVERIFY(file.fetchRecord(n));
    ctx.callRequest = Request::View;
    bool done = false;
    // The last argument runs when the form ends. callResponse is read only after done has become
    // true.
    Procedures::call(ctx, QStringLiteral("UpdateBibleStudy"), nullptr, {}, [&] { done = true; });
    FormWindow* form = StudyFixture::window<FormWindow>(QStringLiteral("UpdateBibleStudy"));
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("View Record"));
    QVERIFY(notesBox(form)->isReadOnly());
    // Entries are read-only rather than disabled, while the buttons below must be disabled
    // altogether.
    for (FieldRef e : {BST::Date, BST::Book, BST::Chapt, BST::Verses})
      QVERIFY(StudyFixture::entry(form, e)->isReadOnly());
    for (const QString& b : {BST::Date.name() + QStringLiteral(":date"), QStringLiteral("ot"), QStringLiteral("nt"),
                             QStringLiteral("help")})
      QVERIFY2(!StudyFixture::buttonNamed(form, b)->isEnabled(), qPrintable(b));
    QVERIFY(form->okButton()->isEnabled() && form->cancelButton()->isEnabled());
    notesBox(form)->setFocus();
    QTest::keyClicks(notesBox(form), "typed");
    QCOMPARE(notesBox(form)->toPlainText(), QStringLiteral("Stored notes"));
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QTRY_VERIFY(done);
    // In view mode even OK reports Cancelled, so the caller does not take the record for a changed
    // one.
    QCOMPARE(ctx.callResponse, Response::Cancelled);
    QCOMPARE(f->stored(BST::File, n).text(BST::Notes), QStringLiteral("Stored notes"));
    file.close();
  }

  // The typed text positions the book list: on the name, or on the first
  // that follows it in name order. A choice moves the focus ("NT" after
  // "OT", "&OK" after "NT"); a cancelled lookup leaves the text and gives
  // the focus back to its button.
  void bookLookup_data() {
    // "highlighted" is the row the lookup opens on, "book" the text expected in the entry
    // afterwards, and "focus" the object name of the widget that must then have the keyboard.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("highlighted");
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("focus");
    // clang-format off
    QTest::newRow("NT partial name")  << "nt" << "Jon"    << true  << "Luke"    << "Luke"    << "ok";
    // By name the books run Acts, John, Luke, Mark, Matthew. "Jon" comes after "John", so the list
    // opens on Luke. The next row finds John from "john", so case does not matter.
    QTest::newRow("NT exact name")    << "nt" << "john"   << true  << "John"    << "John"    << "ok";
    // "F" falls between Exodus and Genesis and so leads to Genesis; "Ex" in the last row comes
    // just before Exodus.
    QTest::newRow("OT partial name")  << "ot" << "F"      << true  << "Genesis" << "Genesis" << "nt";
    QTest::newRow("NT cancelled")     << "nt" << "Jon"    << false << "Luke"    << "Jon"     << "nt";
    QTest::newRow("OT cancelled")     << "ot" << "Ex"     << false << "Exodus"  << "Ex"      << "ot";
    // clang-format on
  }
  void bookLookup() {
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(bool, choose);
    QFETCH(QString, book);
    // The books are added out of name order, so the expected rows hold only if the lookup sorts
    // them by name.
    f->addBooks(FileId::NTBooks, {"Matthew", "Mark", "Luke", "John", "Acts"});
    f->addBooks(FileId::OTBooks, {"Genesis", "Exodus"});
    FormWindow* form = openForm(ListWindow::Action::Insert);
    QVERIFY(form);
    StudyFixture::type(StudyFixture::entry(form, BST::Book), typed);
    QTest::mouseClick(StudyFixture::buttonNamed(form, button), Qt::LeftButton);
    const QString lookup = button == "ot" ? QStringLiteral("OTBookLookup") : QStringLiteral("NTBookLookup");
    ListWindow* l = StudyFixture::window<ListWindow>(lookup);
    QVERIFY(l);
    // QTEST compares with the data column of that name, so this column and "focus" need no QFETCH.
    QTEST(StudyFixture::highlighted(l), "highlighted");
    if (choose)
      QTest::keyClick(l->view(), Qt::Key_Return);
    else
      l->close();
    // The form is disabled while the lookup is open; text and focus are settled only once it is
    // enabled again.
    QTRY_VERIFY(form->isEnabled());
    QCOMPARE(StudyFixture::entry(form, BST::Book)->text(), book);
    QTEST(QApplication::focusWidget()->objectName(), "focus");
    form->okButton()->click();
    // The entry is stored as it stands. After a cancelled lookup that is the typed "Jon" or "Ex",
    // though no book has that name.
    QCOMPARE(f->stored(BST::File, 1).text(BST::Book), book);
  }

  void notesHeading_data() {
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("chapt");
    QTest::addColumn<QString>("verses");
    QTest::addColumn<QString>("heading");
    QTest::newRow("John 3:16-18") << "John"
                                  << "3"
                                  << "16-18"
                                  << "Bible Study Notes on John  Chapter/s: 3  Verse/s: 16-18";
    // An empty chapter keeps its label, so three spaces come before "Verse/s:": the one after the
    // colon and the two that separate the parts.
    QTest::newRow("no chapter") << "Jude"
                                << ""
                                << "1-25"
                                << "Bible Study Notes on Jude  Chapter/s:   Verse/s: 1-25";
    // Everything up to and including "Verse/s: " takes 69 characters here, which leaves 11 of the
    // 80 for the verses: "1-17 and 1-" stays and "12 again" is dropped.
    QTest::newRow("cut at 80") << "John"
                               << "1, 2, 3, 4, 5, 6, 78"
                               << "1-17 and 1-12 again"
                               << "Bible Study Notes on John  Chapter/s: 1, 2, 3, 4, 5, 6, 78  Verse/s: 1-17 and 1-";
  }
  void notesHeading() {
    QFETCH(QString, heading);
    // The heading needs only the three fields of a record buffer, so no window or stored study is
    // involved.
    RecordBuffer b(BST::File);
    QFETCH(QString, book);
    QFETCH(QString, chapt);
    QFETCH(QString, verses);
    b.set(BST::Book, book);
    b.set(BST::Chapt, chapt);
    b.set(BST::Verses, verses);
    QCOMPARE(study::notesHeading(b), heading);
  }

  // The card shows the highlighted study; the list waits for it; a left
  // click, a right click or a double-click anywhere in it, or another
  // window of the frame taking the focus, closes it.
  void notesCardCloses_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("left click on the notes") << "left";
    QTest::newRow("right click on the heading") << "right";
    QTest::newRow("double-click on the notes") << "double";
    QTest::newRow("another window of the frame") << "other";
  }
  void notesCardCloses() {
    QFETCH(QString, how);
    f->addStudy({"2015/12/25", "Luke", "2", "1-20", {}});
    f->addStudy({"2015/12/24", "John", "3", "16-18", "For God so loved the world"});
    ListWindow* list = startList();
    // Moves to John, the second study. Luke has no notes and would not show the button.
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::mouseClick(displayNotes(list), Qt::LeftButton);
    // A guarded pointer, as closing may delete the card. It then turns null, and the wait at the
    // end accepts that as well as a card that is merely hidden.
    QPointer<CardWindow> card = StudyFixture::window<CardWindow>(QStringLiteral("DisplayBibleStudyNotes"));
    QVERIFY(card);
    QVERIFY(QTest::qWaitForWindowActive(card));
    QCOMPARE(card->windowTitle(), QStringLiteral("Bible Study Notes"));
    auto* memo = qobject_cast<QPlainTextEdit*>(card->memo());
    QCOMPARE(memo->toPlainText(), QStringLiteral("For God so loved the world"));
    QVERIFY(memo->isReadOnly());
    QLabel* heading = nullptr;
    // The label is found by how its text begins, since the test has no object name for it.
    for (QLabel* l : card->findChildren<QLabel*>())
      if (l->text().startsWith(QStringLiteral("Bible Study Notes on"))) heading = l;
    QVERIFY(heading);
    QCOMPARE(heading->text(), QStringLiteral("Bible Study Notes on John  Chapter/s: 3  Verse/s: 16-18"));
    QVERIFY(!list->isEnabled());
    // Clicks on the notes go to the viewport, the widget that receives a text box's mouse events.
    // For the right button only the press is sent, so the card must close without a release. The
    // last case starts the NTBooks list, which takes the focus from the card.
    if (how == "left")
      QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    else if (how == "right")
      QTest::mousePress(heading, Qt::RightButton);
    else if (how == "double")
      QTest::mouseDClick(memo->viewport(), Qt::LeftButton);
    else
      Procedures::start(f->env, QStringLiteral("NTBooks"), 25000);
    QTRY_VERIFY(!card || !card->isVisible());
    QTRY_VERIFY(list->isEnabled());
    // Closing the card in any of these ways leaves the highlight on the study it was opened for.
    QCOMPARE(StudyFixture::highlighted(list, 3), QStringLiteral("John"));
  }
};

QTEST_MAIN(TestBibleStudy)
#include "test_biblestudy.moc"
