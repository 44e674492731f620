// BrowsePNotas: its settings, the panes that follow the highlight, the three
// orders with their locators, a change that moves a note, the empty file.
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>

#include "NotesFixture.h"
#include "notes/PNotas.h"
#include "shell/windows/BrowseModel.h"
#include "shell/windows/FocusHighlight.h"

using namespace vs;
using vs::test::Note;
using vs::test::NotesFixture;

// Runs the notes list as a user would, with keys, clicks and menu events, and checks its rows,
// panes and buttons against the file. Each test first adds its notes through the fixture's other
// store context and then opens the list, so the rows are there on the first read. Notes get
// ascending record numbers in the order they are added, and several tests count on that order for
// tab 1. A fresh fixture surrounds each test and each data row, so numbering starts again at 1.
class TestBrowsePNotas : public QObject {
  Q_OBJECT

  std::unique_ptr<NotesFixture> f;

  // Gives null when the list has no child button of that object name. The settings test uses this
  // both ways: to fetch a button and to prove that one is absent.
  QPushButton* buttonNamed(ListWindow* list, const QString& name) { return list->findChild<QPushButton*>(name); }

 private slots:
  void init() { f = std::make_unique<NotesFixture>(); }
  // Destroys the fixture before the next init builds another, so two of them are not alive at
  // once.
  void cleanup() { f.reset(); }

  void windowSettings() {
    f->addNote({"Romans", 8, "28-30", {}, {}});
    ListWindow* list = f->startList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Personal Notes on Bible Verses"));
    QCOMPARE(list->font().family(), QStringLiteral("Verdana"));
    // Layout sizes are in dialog units, which depend on a font. The window and its panes are
    // measured with the window's font, while the columns further down need units from the list
    // view's own font.
    const DialogUnits du(list->font());
    QCOMPARE(list->minimumSize(), du.size(419, 198));
    QCOMPARE(list->view()->statusTip(), QStringLiteral("Personal Notes on Bible Verses"));

    QAbstractItemModel* m = list->view()->model();
    const QStringList headers{"Nommer", "Book", "Chap", "Verse/s"};
    const QList<int> widths{0, 121, 29, 80};
    const DialogUnits listUnits(list->view()->font());
    for (int c = 0; c < 4; ++c) {
      QCOMPARE(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headers[c]);
      QCOMPARE(list->view()->columnWidth(c), listUnits.x(widths[c]));
      // Column 0 is 0 wide yet must not be hidden. A hidden section would have no border to drag,
      // and the next step opens it that way.
      QVERIFY(!list->view()->isColumnHidden(c));
    }
    // Dragging the first border open shows the record number.
    QHeaderView* header = list->view()->horizontalHeader();
    const int y = header->height() / 2;
    // With column 0 at zero width its right border sits at the left edge of the header, so a press
    // at x 1 takes hold of that border and not of the Book column.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(1, y));
    // The move is built by hand so that it reports the left button as held. A header view drops
    // its resize when a move arrives with no button down.
    QMouseEvent drag(QEvent::MouseMove, QPointF(80, y), header->viewport()->mapToGlobal(QPointF(80, y)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(header->viewport(), &drag);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(80, y));
    // The drag runs from x 1 to x 80, which is 79 pixels added to a width of 0. The limit of 70
    // leaves some slack.
    QVERIFY(list->view()->columnWidth(0) > 70);
    // The sole note has record number 1, shown padded with zeros to 14 digits.
    QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("00000000000001"));  // shows when widened
    QVERIFY(m->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    QVERIFY(m->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    QVERIFY(m->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
    QVERIFY(m->index(0, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
    const QList<Qt::Alignment> headerAligns{Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter};
    for (int c = 0; c < 4; ++c) {
      const auto align = m->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
      // The mask drops the vertical alignment flags, so that just the horizontal part is compared.
      QCOMPARE(align & Qt::AlignHorizontal_Mask, headerAligns[c]);
      QCOMPARE(m->index(0, c).data(Qt::UserRole).toInt(), listUnits.x(2));  // the cell indent
    }
    QVERIFY(list->view()->horizontalHeader()->sectionsClickable());

    QTabBar* tabs = list->tabBar();
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("&1) KeyNommer"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("&2) KeyBoek"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("&3) KeyHst"));

    const QList<QStringList> buttons{{"insert", "&Insert", "Insert a Record"},
                                     {"change", "&Change", "Change the Record"},
                                     {"delete", "&Delete", "Delete the Record"},
                                     {"close", "&Close", "Close Window"},
                                     {"help", "", "Help on this window"},
                                     {notes::kPrintButton, "Print Selected Topic", "Print the Selected Topic"}};
    for (const QStringList& b : buttons) {
      QPushButton* p = buttonNamed(list, b[0]);
      QVERIFY2(p, qPrintable(b[0]));
      QCOMPARE(p->text(), b[1]);
      QCOMPARE(p->toolTip(), b[2]);
    }
    // This list offers neither a view nor a select button, so both lookups must give null.
    QVERIFY(!buttonNamed(list, "view") && !buttonNamed(list, "select"));
    for (const char* b : {"insert", "change", "delete", "close", "help"})
      QVERIFY2(!buttonNamed(list, b)->icon().isNull(), b);
    QVERIFY(buttonNamed(list, notes::kPrintButton)->icon().isNull());
    // One row along the bottom: Help leftmost, Print between Delete and
    // Close, Close rightmost.
    int left = -1;
    for (const char* b : {"help", "insert", "change", "delete", notes::kPrintButton, "close"}) {
      QPushButton* p = buttonNamed(list, b);
      QCOMPARE(p->y(), buttonNamed(list, "help")->y());
      // `left` holds the last pixel column of the button before, so buttons may touch but not
      // overlap. A button at x 10 that is 50 wide sets it to 59, and the next one must start at 60
      // or later. Starting from -1 lets Help stand at x 0.
      QVERIFY2(p->x() > left, b);
      left = p->x() + p->width() - 1;
    }

    // The panes on the right of the list: the note in the upper 105 units,
    // the label, then the cross references 43 units high.
    MemoEditor* notesPane = NotesFixture::pane(list, PNO::Notes);
    MemoEditor* crossPane = NotesFixture::pane(list, PNO::CrossRef);
    auto* crossLabel = list->findChild<QLabel*>("crossRefLabel");
    QCOMPARE(notesPane->height(), du.y(105));
    QCOMPARE(crossPane->height(), du.y(43));
    // A pane 105 units high that must end by unit 110 can start no more than about 5 units from
    // the top.
    QVERIFY(notesPane->y() + notesPane->height() <= du.y(110));
    QVERIFY(notesPane->x() > list->view()->x() + list->view()->width());
    QCOMPARE(crossPane->x(), notesPane->x());
    QVERIFY(crossLabel->y() >= notesPane->y() + notesPane->height());
    QVERIFY(crossPane->y() >= crossLabel->y() + crossLabel->height());
    QVERIFY(crossPane->y() + crossPane->height() <= buttonNamed(list, "help")->y());

    QCOMPARE(list->findChild<QLabel*>("crossRefLabel")->text(), QStringLiteral("Cross References"));
    QCOMPARE(NotesFixture::pane(list, PNO::Notes)->toolTip(), QStringLiteral("Personal Bible Notes"));
    // The cross reference pane is left out of the Tab order, which is why it does not appear in
    // the chain checked below.
    QCOMPARE(NotesFixture::pane(list, PNO::CrossRef)->focusPolicy() & Qt::TabFocus, 0);

    // Tab order: list, Insert, Change, Delete, Help, notes pane, Close, Print.
    QStringList chain;
    QWidget* w = list->view();
    // Each turn first skips widgets that do not accept Tab, then records one stop, and the loop
    // step moves past it so the same widget is not recorded twice. The walk starts on the list
    // itself, which is therefore the first of the eight names.
    for (int i = 0; i < 8; ++i, w = w->nextInFocusChain()) {
      while (!(w->focusPolicy() & Qt::TabFocus)) w = w->nextInFocusChain();
      chain << w->objectName();
    }
    QCOMPARE(chain,
             (QStringList{"list", "insert", "change", "delete", "help", "PNO:Notes", "close", notes::kPrintButton}));

    // A context menu event with the keyboard as its reason stands for the menu key, so no mouse
    // press is involved that could move the highlight.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), list->view()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list->view(), &menuKey);
    QTRY_VERIFY(list->popupMenu()->isVisible());
    QStringList items;
    for (QAction* a : list->popupMenu()->actions()) items << a->text();
    // The empty text is the separator between the update actions and the export.
    QCOMPARE(items, (QStringList{"&Insert", "&Change", "&Delete", "", "E&xport..."}));
    list->popupMenu()->close();
  }

  // With no rows there is nothing to change or delete, but Insert must still work, as must the
  // Print button. The Insert key then has to open the form in its add mode, starting from an empty
  // list.
  void emptyFile() {
    ListWindow* list = f->startList();
    QVERIFY(list->model().isEmpty());
    QVERIFY(!list->actionEnabled(ListWindow::Action::Change));
    QVERIFY(!list->actionEnabled(ListWindow::Action::Delete));
    QVERIFY(list->actionEnabled(ListWindow::Action::Insert));
    QVERIFY(buttonNamed(list, notes::kPrintButton)->isEnabled());
    QVERIFY(NotesFixture::paneText(list, PNO::Notes).isEmpty());
    QVERIFY(NotesFixture::paneText(list, PNO::CrossRef).isEmpty());
    QTest::keyClick(list->view(), Qt::Key_Insert);
    FormWindow* form = NotesFixture::window<FormWindow>("UpdatePNotas");
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Add a New Record"));
  }

  // Notes on one book come together on tab 2; the panes show the highlighted
  // note and follow every move, whatever the book of the row.
  void panesFollowOnBookTab() {
    f->addNote({"Romans", 8, "28", test::rtfWithBold("Called according to his purpose", "purpose"), "Eph 1:11"});
    f->addNote({"Genesis", 1, "1", "In the beginning", "John 1:1"});
    f->addNote({"Romans", 12, "1-2", test::rtfWithBold("Living sacrifice"), "1 Pet 2:5"});
    f->addNote({"Acts", 2, "38", "Repent", "Luke 24:47"});
    ListWindow* list = f->startList();
    QCOMPARE(NotesFixture::paneText(list, PNO::Notes), QStringLiteral("Called according to his purpose"));
    // The bold run has gone from a document to RTF, into the file and back into the pane, so this
    // checks that formatting survives and not just the text.
    QCOMPARE(test::boldParts(*NotesFixture::pane(list, PNO::Notes)->document()), QStringLiteral("purpose"));
    list->setCurrentTab(1);
    QCOMPARE(NotesFixture::shown(list), (QStringList{"Acts", "Genesis", "Romans", "Romans"}));
    QCOMPARE(NotesFixture::highlighted(list), QStringLiteral("Romans"));  // the same note stays highlighted
    // Two rows read Romans on this tab, so the book alone does not tell which is highlighted. The
    // verse does: "28" belongs to the first note added.
    QCOMPARE(NotesFixture::highlighted(list, 3), QStringLiteral("28"));
    QTest::keyClick(list->view(), Qt::Key_Down);
    QCOMPARE(NotesFixture::highlighted(list, 3), QStringLiteral("1-2"));
    QCOMPARE(NotesFixture::paneText(list, PNO::Notes), QStringLiteral("Living sacrifice"));
    QCOMPARE(NotesFixture::paneText(list, PNO::CrossRef), QStringLiteral("1 Pet 2:5"));
    QTest::keyClick(list->view(), Qt::Key_Home);
    QCOMPARE(NotesFixture::paneText(list, PNO::Notes), QStringLiteral("Repent"));
    QCOMPARE(NotesFixture::paneText(list, PNO::CrossRef), QStringLiteral("Luke 24:47"));
    list->setCurrentTab(2);
    // The order is by number. Sorted as text, "12" would come before "2".
    QCOMPARE(NotesFixture::shown(list, 2), (QStringList{"1", "2", "8", "12"}));
  }

  // Nothing typed into a pane reaches the buffer or the file.
  void panesAreNeverStored() {
    const qint64 n = f->addNote({"Romans", 8, "28", "Stored note", "Stored refs"});
    ListWindow* list = f->startList();
    for (FieldRef memo : {PNO::Notes, PNO::CrossRef}) {
      MemoEditor* pane = NotesFixture::pane(list, memo);
      QVERIFY(pane->isReadOnly());
      pane->setFocus();
      QTest::keyClicks(pane, "typed ");
      // There is a single note, so Down has no row to go to. It gives the list a key to handle
      // after the typing without changing the note on show.
      QTest::keyClick(list->view(), Qt::Key_Down);
    }
    QCOMPARE(NotesFixture::paneText(list, PNO::Notes), QStringLiteral("Stored note"));
    QCOMPARE(list->context().buffer(PNO::File).text(PNO::Notes), QStringLiteral("Stored note"));
    list->trigger(ListWindow::Action::Change);
    FormWindow* form = NotesFixture::window<FormWindow>("UpdatePNotas");
    // Saving the form unchanged is the real test: had typed text slipped into the buffer, OK would
    // write it to the file. The checks after it read through the other store context, not through
    // this window's buffer.
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(f->stored(n).text(PNO::Notes), QStringLiteral("Stored note"));
    QCOMPARE(f->stored(n).text(PNO::CrossRef), QStringLiteral("Stored refs"));
  }

  void locator_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("sortColumn");  // a header click first; -1: none
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("book");
    // clang-format off
    QTest::newRow("tab 1: number 5")                   << 0 << -1 << "5" << "Book5";
    // Number 4 is deleted before the list opens, so the search stops at the first number above it,
    // 5.
    QTest::newRow("tab 1: next number after a gap")    << 0 << -1 << "4" << "Book5";
    QTest::newRow("tab 2: J")                          << 1 << -1 << "J" << "James";
    QTest::newRow("tab 2: lower case j")               << 1 << -1 << "j" << "James";
    // No book starts with K. In the order Acts, Book5, James, Luke, Romans the first one past K is
    // Luke.
    QTest::newRow("tab 2: next book after the letter") << 1 << -1 << "K" << "Luke";
    // Still on tab 1, but after the header click the typed letter is looked up in the Book column
    // and not among the record numbers.
    QTest::newRow("tab 1 sorted by Book header")       << 0 << 1  << "L" << "Luke";
    QTest::newRow("tab 3: chapter 6")                  << 2 << -1 << "6" << "Acts";
    // The chapters left are 3, 6, 9, 15 and 18, so 7 lands on 9, which is Luke.
    QTest::newRow("tab 3: next chapter after 7")       << 2 << -1 << "7" << "Luke";
    // clang-format on
  }
  void locator() {
    QFETCH(int, tab);
    QFETCH(int, sortColumn);
    QFETCH(QString, keys);
    // Numbers 1..6 with 4 deleted; books in another order than the numbers;
    // chapters 3, 6, ... 18 (12 deleted).
    qint64 chap = 0;
    for (const char* b : {"Romans", "Acts", "Luke", "Gone", "Book5", "James"})
      f->addNote({QString::fromLatin1(b), chap += 3, "1", {}, {}});
    FileManager& other = f->other->file(PNO::File);
    // The fourth note added is "Gone", with number 4. It must be fetched first, since remove()
    // takes no key and works on the current record.
    QVERIFY(other.fetchRecord(4));
    QVERIFY(other.remove());
    ListWindow* list = f->startList();
    list->setCurrentTab(tab);
    if (sortColumn >= 0) {
      QTest::mouseClick(list->view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                        QPoint(list->view()->columnViewportPosition(sortColumn) + 5, 5));
      QCOMPARE(NotesFixture::shown(list), (QStringList{"Acts", "Book5", "James", "Luke", "Romans"}));
    }
    QTest::keyClicks(list->view(), keys);
    QTEST(NotesFixture::highlighted(list), "book");
    QCOMPARE(NotesFixture::paneText(list, PNO::Notes), QString());
    // The buffer must hold the highlighted record after a locator jump too, since that is what the
    // panes and the update actions work from.
    QCOMPARE(list->context().buffer(PNO::File).text(PNO::Book), NotesFixture::highlighted(list));
    if (sortColumn >= 0) {  // another tab clears the header sort
      list->setCurrentTab(2);
      QVERIFY(list->headerSort().empty());
    }
  }

  // On tab 2 a note whose book is changed in the form shows at its new
  // place, highlighted, with its memos in the panes.
  void changedBookMovesOnBookTab() {
    f->addNote({"Acts", 1, "8", "Witnesses", {}});
    f->addNote({"John", 3, "16", "Loved the world", {}});
    f->addNote({"Mark", 1, "1", "Beginning of the gospel", {}});
    ListWindow* list = f->startList();
    list->setCurrentTab(1);
    // The list opens on record 1, Acts, and switching tabs keeps that note, so one Down reaches
    // John.
    QTest::keyClick(list->view(), Qt::Key_Down);
    QCOMPARE(NotesFixture::highlighted(list), QStringLiteral("John"));
    QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
    FormWindow* form = NotesFixture::window<FormWindow>("UpdatePNotas");
    QVERIFY(form);
    auto* book = form->findChild<QLineEdit*>("PNO:Book");
    // Selecting the old text makes the typing replace "John" and not add to it.
    book->selectAll();
    QTest::keyClicks(book, "Zechariah");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(NotesFixture::shown(list), (QStringList{"Acts", "Mark", "Zechariah"}));
    QCOMPARE(NotesFixture::highlighted(list), QStringLiteral("Zechariah"));
    QCOMPARE(NotesFixture::paneText(list, PNO::Notes), QStringLiteral("Loved the world"));
    QVERIFY(list->view()->hasFocus());
  }

  // A click highlights the note under the mouse, also when another window
  // has added a note above it since the list was read.
  void clickAfterAnotherWindowAdded() {
    for (const char* b : {"Acts", "John", "Mark"})
      f->addNote({QString::fromLatin1(b), 1, "1", QString::fromLatin1(b), {}});
    ListWindow* list = f->startList();
    list->setCurrentTab(1);
    // The rectangle is taken while John is still row 1, before the other context adds Daniel. In
    // the new order row 1 is Daniel, so a list that kept the row number and not the record would
    // highlight the wrong note.
    const QRect john = list->view()->visualRect(list->view()->model()->index(1, 1));
    f->addNote({"Daniel", 1, "1", "Daniel", {}});
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, john.center());
    QCOMPARE(NotesFixture::shown(list), (QStringList{"Acts", "Daniel", "John", "Mark"}));
    QCOMPARE(NotesFixture::highlighted(list), QStringLiteral("John"));
    QCOMPARE(NotesFixture::paneText(list, PNO::Notes), QStringLiteral("John"));
  }

  void deleteAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("books");
    QTest::addColumn<QString>("pane");
    QTest::newRow("no") << int(Answer::No) << QStringList{"Acts", "John", "Mark"} << "Loved the world";
    // When John goes, the highlight passes to the row that followed it, so the pane shows Mark's
    // note.
    QTest::newRow("yes") << int(Answer::Yes) << QStringList{"Acts", "Mark"} << "Beginning of the gospel";
  }
  void deleteAsks() {
    QFETCH(int, answer);
    f->addNote({"Acts", 1, "8", "Witnesses", {}});
    f->addNote({"John", 3, "16", "Loved the world", {}});
    f->addNote({"Mark", 1, "1", "Beginning of the gospel", {}});
    ListWindow* list = f->startList();
    QTest::keyClick(list->view(), Qt::Key_Down);
    // The answer has to be queued before the key is sent, because the question is asked and
    // answered while the key is being handled.
    f->sink.answers << Answer(answer);
    QTest::keyClick(list->view(), Qt::Key_Delete);
    QCOMPARE(f->sink.titles(), QStringList{QStringLiteral("Confirm Delete")});
    QVERIFY(!NotesFixture::window<FormWindow>("UpdatePNotas"));
    QFETCH(QStringList, books);
    QCOMPARE(NotesFixture::shown(list), books);
    // Counted through the other store context, so this confirms the file itself and not just the
    // rows on screen.
    QCOMPARE(f->noteCount(), qint64(books.size()));
    QTEST(NotesFixture::paneText(list, PNO::Notes), "pane");
  }

  // The help window of this list is not part of the program yet.
  // The list keeps its focus rectangle on every tab, the tab chosen with the
  // mouse in the frame's area as a user chooses it.
  void focusRectangleOnEveryTab_data() {
    // Tab positions from 0, clicked in turn: {2, 0} goes to tab 3 and then back to tab 1.
    QTest::addColumn<QList<int>>("clicked");
    QTest::newRow("tab 2") << QList<int>{1};
    QTest::newRow("tab 3") << QList<int>{2};
    QTest::newRow("tab 3, then tab 1") << QList<int>{2, 0};
  }
  void focusRectangleOnEveryTab() {
    QFETCH(QList<int>, clicked);
    f->addNote({"Romans", 8, "28-30", {}, {}});
    QMainWindow frame;
    auto* area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    frame.resize(1100, 800);
    frame.show();
    // The frame must be active first, because QApplication::focusWidget() gives null while no
    // window of the program is active.
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    // Must be set before the list is started, so that the list opens inside the frame's area and
    // not as a top-level window.
    f->env.area = area;
    ListWindow* list = f->startList();
    QVERIFY(list);
    auto* highlighter = list->findChild<FocusHighlighter*>();
    for (int tab : clicked) {
      const QPoint at = list->tabBar()->mapTo(&frame, list->tabBar()->tabRect(tab).center());
      // The click goes to the frame's native window, in frame coordinates, so Qt finds the widget
      // underneath and moves focus as it does for a real mouse. Sent straight to the tab bar, it
      // would skip that step.
      QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {}, at);
      QCOMPARE(list->currentTab(), tab);
    }
    // After a click on a tab the focus must be back on the list and not left on the tab bar.
    QCOMPARE(QApplication::focusWidget(), list->view());
    QCOMPARE(highlighter->highlighted(), list->view());
    QVERIFY(highlighter->frame() && highlighter->frame()->isVisible());
    area->closeAllSubWindows();
    // The frame and its area are destroyed when this function returns, but the fixture lives until
    // cleanup(). Without the reset its environment would keep a dangling pointer.
    f->env.area = nullptr;
  }

  void helpShowsNotDefined() {
    ListWindow* list = f->startList();
    QTest::mouseClick(buttonNamed(list, "help"), Qt::LeftButton);
    QCOMPARE(f->sink.titles(), QStringList{QStringLiteral("Procedure not defined")});
    QVERIFY(f->sink.shown.first().text.contains("hPersonalNotes"));
    // The message must leave the list usable, not disabled behind a help window that never opened.
    QVERIFY(list->isEnabled());
  }
};

// The moc output is included after this because the Q_OBJECT class is defined in a .cpp. Qt Test
// finds the private slots to run through it.
QTEST_MAIN(TestBrowsePNotas)
#include "test_browsepnotas.moc"
