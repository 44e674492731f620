// The Find window in the frame, on a private X server with real keys:
// Ctrl+Shift+F opens it, results follow the typing, Enter opens the hit's
// list on its record, a malformed query says why under the box, a form's
// save is found at once, and the verse dossier lists, opens and prints.
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "notes/NotesFixture.h"
#include "search/FindWindow.h"
#include "search/SearchIndex.h"
#include "search/SearchSetup.h"
#include "shell/Frame.h"
#include "shell/Shell.h"
#include "shell/report/OutputChoice.h"
#include "shell/windows/BrowseModel.h"
#include "support/PrivateX.h"

using namespace vs;
using vs::test::NotesFixture;

// Each test gets its own fixture and frame from init() and drives them mostly with key events.
// What follows a key is awaited with the QTRY_ macros or qWaitFor(), because windows, focus and
// hits may turn up only after the event loop has run.
class TestFindWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<NotesFixture> f;
  // Built on f->env, so it must be destroyed before f; cleanup() resets the two in that order.
  std::unique_ptr<Frame> frame;

  // Returns null when no Find window turns up within qWaitFor()'s time limit, so callers check the
  // pointer before using it.
  search::FindWindow* openFind() {
    QTest::keyClick(frame.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    search::FindWindow* w = nullptr;
    if (!QTest::qWaitFor([&] { return (w = NotesFixture::window<search::FindWindow>(search::kFindProcedure)); }))
      return nullptr;
    return w;
  }
  // The hits as "Group|identity" lines.
  static QStringList rows(QTreeWidget* tree) {
    // Text comes from column 0 only. The group's heading carries its count, as in "Bible notes
    // (1)|Romans 8:28-30", so comparing rows checks the count too. A group without children adds
    // no line, which is why tests for no hits look at topLevelItemCount() instead.
    QStringList out;
    for (int g = 0; g < tree->topLevelItemCount(); ++g)
      for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i)
        out << tree->topLevelItem(g)->text(0) + QLatin1Char('|') + tree->topLevelItem(g)->child(i)->text(0);
    return out;
  }
  static ListWindow* notesList() { return NotesFixture::window<ListWindow>(QStringLiteral("BrowsePNotas")); }
  // Goes from the current row to its record number, so that tests compare records and do not
  // depend on the list's order or paging.
  static qint64 highlighted(ListWindow* list) { return list->model().recnoAt(list->model().current()); }

 private slots:
  void initTestCase() {
    vs::test::registerOnce();
    registerAllProcedures();
  }
  // The fixture comes first: the search setup takes its sink and the frame its env. Waiting for
  // the frame to be active matters because QApplication::focusWidget() is null while no window of
  // the program has the focus.
  void init() {
    f = std::make_unique<NotesFixture>();
    search::installSearch(f->sink);
    frame = std::make_unique<Frame>(f->env, nullptr);
    frame->resize(1200, 850);
    frame->show();
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
  }
  void cleanup() {
    frame->close();
    frame.reset();
    // Cleared after the frame is gone and before the fixture goes, so that nothing in the
    // fixture's teardown can reach a window area through it.
    f->env.area = nullptr;
    f.reset();
    search::closeIndexes();
    setChangeHook({});  // the fixture's sink is gone
  }

  void typingFindsAndEnterOpensTheRecord() {
    // More notes than a page, so that the hit is not on the first one.
    for (int i = 1; i <= 60; ++i)
      f->addNote({QStringLiteral("Psalms"), i, QStringLiteral("1"), QStringLiteral("song"), {}});
    const qint64 target = f->addNote(
        {QStringLiteral("Romans"), 8, QStringLiteral("28-30"), QStringLiteral("all things work for good"), {}});
    // The keys reach the frame's menu from a window in it too.
    ListWindow* first = f->startList();
    QVERIFY(first);
    // The list must hold the focus before Find is opened, so that the later check on wordsBox()
    // shows the focus really moved.
    QTRY_COMPARE(QApplication::focusWidget(), first->view());
    search::FindWindow* find = openFind();
    QVERIFY(find);
    QTRY_COMPARE(QApplication::focusWidget(), find->wordsBox());
    // The prefix matches "things" in the Romans note; the sixty Psalms notes hold only "song", so
    // exactly one hit is expected.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("thin*"));
    QTRY_COMPARE(rows(find->hits()), QStringList{QStringLiteral("Bible notes (1)|Romans 8:28-30")});
    // The excerpt marks the whole matched word, "things", though only "thin*" was typed.
    QVERIFY(find->hits()
                ->topLevelItem(0)
                ->child(0)
                ->data(1, Qt::UserRole + 2)
                .toString()
                .contains(QStringLiteral("<b>things</b>")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ListWindow* list = nullptr;
    // Two notes lists are open by now, so a lookup by name could return the first one; this takes
    // a visible list other than that.
    auto opened = [&] {
      for (QWidget* w : QApplication::allWidgets())
        if (auto* l = qobject_cast<ListWindow*>(w); l && l != first && l->isVisible()) list = l;
      return list != nullptr;
    };
    QTRY_VERIFY(opened());
    QCOMPARE(list->objectName(), QStringLiteral("BrowsePNotas"));
    // The list that was already open stays on its first record: the hit gets a list of its own.
    QCOMPARE(highlighted(first), qint64(1));
    QTRY_COMPARE(highlighted(list), target);
    // The record buffer must hold the target as well, not just the highlight.
    QCOMPARE(list->context().buffer(FileId::PNotas).number(PNO::RecNumber), target);
    QVERIFY(f->sink.titles().isEmpty());
  }

  // Every kind opens in its own list, on the record.
  void aHitOpensInItsKindsList_data() {
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("field");  // a text field that holds the word
    QTest::addColumn<QString>("list");
    QTest::newRow("experiences") << int(FileId::PersExp) << PER::Particulars.index << "PersonalExperienceNotes";
    QTest::newRow("contacts") << int(FileId::Contacts) << COT::Surname.index << "Contacts";
    QTest::newRow("studies") << int(FileId::BStudy) << BST::Book.index << "BibleStudy";
    QTest::newRow("events") << int(FileId::RProgram) << CPR::Occasion.index << "ReligiousProgram";
    QTest::newRow("text references") << int(FileId::TextRef) << TER::Keywords.index << "TextReferences";
    QTest::newRow("sermons") << int(FileId::Sermons) << SER::Theme.index << "Sermons";
  }
  void aHitOpensInItsKindsList() {
    QFETCH(int, file);
    QFETCH(int, field);
    QFETCH(QString, list);
    FileManager& fm = f->other->file(FileId(file));
    fm.open();
    qint64 target = 0;
    // Only the 26th of 40 records holds the word, so a list that merely opens on its first or last
    // record fails the test.
    for (int i = 0; i < 40; ++i) {
      // The same buffer serves every insert; clearing it keeps the previous record's values out of
      // the next.
      fm.record().clear();
      fm.record().set(field, i == 25 ? QStringLiteral("Zebedee") : QStringLiteral("Name%1").arg(i));
      QVERIFY(fm.insert());
      // Field 0 is the record number. It is read right after the insert, before the next round
      // clears the buffer.
      if (i == 25) target = fm.record().number(0);
    }
    search::FindWindow* find = openFind();
    QVERIFY(find);
    QTest::keyClicks(find->wordsBox(), QStringLiteral("zebedee"));
    QTRY_COMPARE(find->hits()->topLevelItemCount(), 1);
    QTest::keyClick(find->wordsBox(), Qt::Key_Return);
    ListWindow* opened = nullptr;
    QTRY_VERIFY((opened = NotesFixture::window<ListWindow>(list)));
    QTRY_COMPARE(highlighted(opened), target);
    QCOMPARE(opened->context().buffer(FileId(file)).number(0), target);
  }

  void aMalformedQuerySaysWhyUnderTheBox() {
    f->addNote({QStringLiteral("Luke"), 1, QString(), QStringLiteral("grace"), {}});
    search::FindWindow* find = openFind();
    QVERIFY(find);
    QTest::keyClicks(find->wordsBox(), QStringLiteral("\"grace"));
    QTRY_VERIFY(find->wordsMessage()->text().contains(QLatin1String("unterminated string")));
    QCOMPARE(find->hits()->topLevelItemCount(), 0);
    // The closing quote completes the query to "grace" in quotes, so the same box recovers without
    // being cleared. The note has no verse, hence "Luke 1" with no colon.
    QTest::keyClick(find->wordsBox(), Qt::Key_QuoteDbl);
    QTRY_COMPARE(rows(find->hits()), QStringList{QStringLiteral("Bible notes (1)|Luke 1")});
    QVERIFY(find->wordsMessage()->text().isEmpty());
    QVERIFY(f->sink.titles().isEmpty());
    QVERIFY(f->dialogs.shown.isEmpty());
  }

  // A note saved through its form is found at once; one whose insert was
  // cancelled never is.
  void aFormsSaveIsFound() {
    ListWindow* list = f->startList();
    QVERIFY(list);
    list->trigger(ListWindow::Action::Insert);
    FormWindow* form = NotesFixture::window<FormWindow>(QStringLiteral("UpdatePNotas"));
    QVERIFY(form);
    auto* book = form->findChild<QLineEdit*>(PNO::Book.name());
    book->setFocus();
    QTest::keyClicks(book, QStringLiteral("Habakkuk"));
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    // The first form must be gone before the second insert, or the lookup by name could return the
    // old one.
    QTRY_VERIFY(!NotesFixture::window<FormWindow>(QStringLiteral("UpdatePNotas")));
    list->trigger(ListWindow::Action::Insert);
    form = NotesFixture::window<FormWindow>(QStringLiteral("UpdatePNotas"));
    QVERIFY(form);
    book = form->findChild<QLineEdit*>(PNO::Book.name());
    book->setFocus();
    QTest::keyClicks(book, QStringLiteral("Zephaniah"));
    // Closing without OK cancels the insert, so the typed book name must never reach the index.
    form->close();
    QTRY_VERIFY(!NotesFixture::window<FormWindow>(QStringLiteral("UpdatePNotas")));
    search::FindWindow* find = openFind();
    QVERIFY(find);
    QTest::keyClicks(find->wordsBox(), QStringLiteral("habakkuk"));
    QTRY_COMPARE(rows(find->hits()), QStringList{QStringLiteral("Bible notes (1)|Habakkuk")});
    find->wordsBox()->clear();
    QTest::keyClicks(find->wordsBox(), QStringLiteral("zephaniah"));
    // The message is awaited first because a count of zero read straight after typing could merely
    // mean that the search had not run yet.
    QTRY_VERIFY(!find->wordsMessage()->text().isEmpty());
    QCOMPARE(find->hits()->topLevelItemCount(), 0);
  }

  // Verse 28 lies within the second note's 26-30, and its book "Rom" counts as Romans; the note on
  // chapter 7 must stay out.
  void theDossierListsOpensAndPrints() {
    f->addNote({QStringLiteral("Romans"), 7, QStringLiteral("1"), {}, {}});
    const qint64 on8 = f->addNote({QStringLiteral("Rom"), 8, QStringLiteral("26-30"), {}, {}});
    search::FindWindow* find = openFind();
    QVERIFY(find);
    QTest::keyClick(find->wordsBox(), Qt::Key_V, Qt::AltModifier);
    QTRY_COMPARE(find->tabs()->currentIndex(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), find->referenceBox());
    QTest::keyClicks(find->referenceBox(), QStringLiteral("Romans 8:28"));
    QTRY_COMPARE(rows(find->dossierRows()), QStringList{QStringLiteral("Bible notes (1)|Rom 8:26-30")});
    QVERIFY(find->printButton()->isEnabled());
    // A book name that cannot be resolved is named in the message, and printing is disabled until
    // a valid reference is entered.
    find->referenceBox()->setText(QStringLiteral("Romulus 8"));
    QTRY_VERIFY(find->referenceMessage()->text().contains(QLatin1String("Romulus")));
    QVERIFY(!find->printButton()->isEnabled());
    // A chapter alone, in lower case and abbreviated, is accepted too. The count here is of
    // groups, not notes.
    find->referenceBox()->setText(QStringLiteral("rom 8"));
    QTRY_COMPARE(find->dossierRows()->topLevelItemCount(), 1);
    find->printButton()->click();
    report::OutputChoice* choice = nullptr;
    QTRY_VERIFY((choice = NotesFixture::visible<report::OutputChoice>()));
    // Dismissing the output choice must leave the print button usable again.
    choice->close();
    QTRY_VERIFY(find->printButton()->isEnabled());
    QTest::keyClick(find->referenceBox(), Qt::Key_Return);
    ListWindow* list = nullptr;
    // No notes list was opened earlier in this test, so the lookup by name can only find the one
    // Return opened.
    QTRY_VERIFY((list = notesList()));
    QTRY_COMPARE(highlighted(list), on8);
  }
};

// On a private X server: the keys go where a user's would.
int main(int argc, char** argv) { return vs::test::runOnPrivateX<TestFindWindow>(argc, argv); }

#include "test_findwindow.moc"
