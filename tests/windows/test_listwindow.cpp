// The list window on the book lists: empty files, deletes, locators, a
// change that moves a record, changes by other contexts, keys and the popup.
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTabBar>

#include "WindowFixture.h"
#include "data/FilterExpression.h"
#include "notes/BookLists.h"
#include "platform/Fonts.h"
#include "shell/windows/BrowseModel.h"
#include "shell/windows/BrowseView.h"
#include "shell/windows/DialogUnits.h"
#include "shell/windows/Procedures.h"

using namespace vs;
using vs::test::WindowFixture;

namespace {

// A stand-in for the program's frame: windows started on `env` open in its
// MDI area for as long as it lives.
struct AreaFrame {
  // The frame is declared before the area because members are built in that order and the area
  // needs it as its parent. The area is a reference to a heap object that the frame owns and
  // deletes, so nothing here deletes it.
  QMainWindow frame;
  QMdiArea& area = *new QMdiArea(&frame);
  Environment& env;
  // A default-constructed font means "leave the area's font alone". The area is handed to the
  // environment last, when the frame already has its size and is shown.
  explicit AreaFrame(Environment& e, QSize size = {900, 700}, const QFont& font = {}) : env(e) {
    if (font != QFont()) area.setFont(font);
    frame.setCentralWidget(&area);
    frame.resize(size);
    frame.show();
    env.area = &area;
  }
  // This body runs before the members are destroyed, so the environment never points at an area
  // that is being torn down.
  ~AreaFrame() { env.area = nullptr; }
  // A copy would clear env.area at its own end while the first frame was still in use.
  AreaFrame(const AreaFrame&) = delete;
  AreaFrame& operator=(const AreaFrame&) = delete;
};

}  // namespace

// The lists are started by procedure name and driven with key and mouse events, then judged by the
// rows shown, the highlighted row and what the file holds. f->sink records the message boxes and
// supplies the answers queued in it, so an answer has to be queued before the key or click that
// raises the question.
class TestListWindow : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<WindowFixture> f;

  // Gives null if no window of that procedure is found; late exposure leads to a warning and not
  // to a failure.
  ListWindow* start(const QString& procedure) {
    Procedures::start(f->env, procedure, 25000);
    ListWindow* w = WindowFixture::window<ListWindow>(procedure);
    if (w && !QTest::qWaitForWindowExposed(w)) qWarning("window not exposed");
    return w;
  }
  // controls[1] is the form's Book entry, found by its field's name. Selecting everything first
  // makes the typed text replace the old name instead of adding to it.
  static void editBook(FormWindow* form, const QString& text) {
    auto* e = form->findChild<QLineEdit*>(form->config().controls[1].field.name());
    e->selectAll();
    QTest::keyClicks(e, text);
  }

 private slots:
  void initTestCase() {
    platform::registerFontSubstitutes();  // no initResources(): windows register the icons they use
    notes::registerBookLists();
    // Each variant starts as a copy of the NTBooks configuration and is defined under a procedure
    // name of its own, so the original list is left as it is. The lambdas copy the configuration
    // because these locals end with the function.
    ListConfig byName = notes::ntBooksConfig();
    byName.procedure = QStringLiteral("NTBooksByName");
    // Replaces the record-number tab, so the list opens in order of the book's name and has a text
    // key for its locator.
    byName.tabs = {TabConfig{QStringLiteral("&1) KeyBook"), BOO2::KeyBook, std::nullopt, nullptr}};
    Procedures::define(byName.procedure, [byName](ProcedureCall call) { ListWindow::open(byName, call); });
    ListConfig twoTabs = notes::ntBooksConfig();
    twoTabs.procedure = QStringLiteral("TwoTabs");
    twoTabs.headerSorting = true;
    // Adds a second tab behind the original one: index 0 runs by record number, index 1 by name.
    twoTabs.tabs.push_back(TabConfig{QStringLiteral("&2) KeyBook"), BOO2::KeyBook, std::nullopt, nullptr});
    Procedures::define(twoTabs.procedure, [twoTabs](ProcedureCall call) { ListWindow::open(twoTabs, call); });
    ListConfig filtered = notes::ntBooksConfig();
    filtered.procedure = QStringLiteral("BeforeN");
    // The condition is compiled each time the tab asks for it. It keeps names that sort before
    // 'N': of Acts, Mark, Luke and Romans, the last drops out.
    filtered.tabs[0].filter = [](Context&) {
      Condition c;
      filter::compile(QStringLiteral("BOO2:Book < 'N'"), FileId::NTBooks, {}, &c);
      return c;
    };
    Procedures::define(filtered.procedure, [filtered](ProcedureCall call) { ListWindow::open(filtered, call); });
  }
  void init() { f = std::make_unique<WindowFixture>(); }
  void cleanup() { f.reset(); }

  void emptyFileStillInserts() {
    ListWindow* list = start(QStringLiteral("NTBooks"));
    QVERIFY(list);
    QVERIFY(list->model().isEmpty());
    // These three work on an existing row and have none here. Insert is left out of the loop, as
    // it must still work on an empty file.
    for (auto a : {ListWindow::Action::Change, ListWindow::Action::Delete, ListWindow::Action::View})
      QVERIFY(!list->button(a)->isEnabled());
    QTest::keyClick(list->view(), Qt::Key_Insert);
    FormWindow* form = WindowFixture::window<FormWindow>(QStringLiteral("UPDNTBooks"));
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Add a New Record"));
    // The form shows a number before anything has been saved: 1 in an empty file, filled with
    // zeros to ten digits.
    QCOMPARE(form->findChild<QLabel*>(QStringLiteral("BOO2:RecNo"))->text(), QStringLiteral("0000000001"));
    QVERIFY(!list->isEnabled());  // no input while its form runs
    editBook(form, QStringLiteral("Matthew"));
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QVERIFY(list->isEnabled());
    QCOMPARE(WindowFixture::shown(list), QStringList{QStringLiteral("Matthew")});
    QCOMPARE(WindowFixture::highlighted(list), QStringLiteral("Matthew"));
    QVERIFY(list->button(ListWindow::Action::Change)->isEnabled());
  }

  void deleteAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("books");
    QTest::addColumn<QString>("highlight");
    QTest::newRow("no") << int(Answer::No) << QStringList{"Mark", "Luke", "John"} << "Luke";
    // Luke is the second of three; once it is deleted the highlight goes to John, the row that
    // followed, and not back to Mark.
    QTest::newRow("yes") << int(Answer::Yes) << QStringList{"Mark", "John"} << "John";
  }
  void deleteAsks() {
    QFETCH(int, answer);
    f->addBooks(FileId::NTBooks, {"Mark", "Luke", "John"});
    ListWindow* list = start(QStringLiteral("NTBooks"));
    QTest::keyClick(list->view(), Qt::Key_Down);
    // The question is asked and answered inside the key click below, so the answer has to be
    // waiting already.
    f->sink.answers << Answer(answer);
    QTest::keyClick(list->view(), Qt::Key_Delete);
    QCOMPARE(f->sink.titles(), QStringList{QStringLiteral("Confirm Delete")});
    QVERIFY(!WindowFixture::window<FormWindow>(QStringLiteral("UPDNTBooks")));  // never opened
    QTEST(WindowFixture::shown(list), "books");
    // The same expected column serves for the rows on screen and for the file, so a row that
    // vanished from the list without being deleted would be caught.
    QTEST(f->stored(FileId::NTBooks), "books");
    QTEST(WindowFixture::highlighted(list), "highlight");
  }

  void locator_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QStringList>("books");
    QTest::addColumn<int>("headerClicks");  // plain clicks on the "Book" header
    QTest::addColumn<QString>("keys");      // "^" is the End key
    QTest::addColumn<QString>("highlight");
    const QStringList twelve{"B01", "B02", "B03", "B04", "B05", "B06", "B07", "B08", "B09", "B10", "B11", "B12"};
    // The list runs by record number, and the twelve books get the numbers 1 to 12 in order, so 5
    // goes to B05.
    QTest::newRow("number key takes the digit") << "NTBooks" << twelve << 0 << "5"
                                                << "B05";
    // End highlights record 12, whose number already begins with 1. Typing 1 therefore leaves it
    // alone, where a fresh search would jump back to B01.
    QTest::newRow("same first character does nothing") << "NTBooks" << twelve << 0 << "^1"
                                                       << "B12";
    // From record 12 the digit 2 differs from the first digit, so the search runs and finds record
    // 2.
    QTest::newRow("other first character moves") << "NTBooks" << twelve << 0 << "^2"
                                                 << "B02";
    // Every name begins with B, but the order in use is a number, so the letter is ignored and the
    // highlight stays on the last row.
    QTest::newRow("letter on a number key") << "NTBooks" << twelve << 0 << "^B"
                                            << "B12";
    // This list shows the books as they were added. With no key to search by, "a" does not reach
    // Acts and the first row stays highlighted.
    QTest::newRow("keyless order has none") << "OTBooks" << QStringList{"Romans", "Mark", "Acts"} << 0 << "a"
                                            << "Romans";
    // One click sorts by name: Acts, Luke, Mark, Romans. The locator then follows the sorted
    // column, and a small "m" finds Mark.
    QTest::newRow("header sort ascending")
        << "NTBookLookup" << QStringList{"Romans", "Mark", "Acts", "Luke"} << 1 << "m"
        << "Mark";
    // A second click turns the order round: Romans, Mark, Luke, Acts. The search has to work in
    // that direction as well.
    QTest::newRow("header sort descending")
        << "NTBookLookup" << QStringList{"Romans", "Mark", "Acts", "Luke"} << 2 << "l"
        << "Luke";
    // No book begins with "n", so the highlight lands on the next name in order: past Mark, on
    // Romans.
    QTest::newRow("header sort, between") << "NTBookLookup" << QStringList{"Romans", "Mark", "Acts", "Luke"} << 1 << "n"
                                          << "Romans";
    // The reverse of the header-sort case: a capital M finds the small "mark", this time through
    // the tab's own key.
    QTest::newRow("text key, case ignored") << "NTBooksByName" << QStringList{"romans", "mark", "acts"} << 0 << "M"
                                            << "mark";
  }
  void locator() {
    QFETCH(QString, procedure);
    QFETCH(QStringList, books);
    QFETCH(int, headerClicks);
    QFETCH(QString, keys);
    // The data rows name procedures and not files; those beginning with OT read the OTBooks file,
    // the rest NTBooks.
    const FileId file = procedure.startsWith(QLatin1String("OT")) ? FileId::OTBooks : FileId::NTBooks;
    f->addBooks(file, books);
    ListWindow* list = start(procedure);
    for (int i = 0; i < headerClicks; ++i) list->headerClicked(1, Qt::NoModifier);
    // The keys are replayed one at a time in the order written. The caret stands for End because a
    // string column cannot hold a key that has no character.
    for (QChar c : keys) {
      if (c == QLatin1Char('^'))
        QTest::keyClick(list->view(), Qt::Key_End);
      else
        QTest::keyClicks(list->view(), QString(c));
    }
    QTEST(WindowFixture::highlighted(list), "highlight");
  }

  void changeLandsAtNewPlace() {
    f->addBooks(FileId::NTBooks, {"Acts", "John", "Mark"});
    ListWindow* list = start(QStringLiteral("NTBooksByName"));
    QCOMPARE(WindowFixture::highlighted(list), QStringLiteral("Acts"));
    QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
    FormWindow* form = WindowFixture::window<FormWindow>(QStringLiteral("UPDNTBooks"));
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Edit Selected Record"));
    // The new name sorts last, so the record moves from the first row to the third. The highlight
    // has to follow the record and not stay at its old position.
    editBook(form, QStringLiteral("Zechariah"));
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(WindowFixture::shown(list), (QStringList{"John", "Mark", "Zechariah"}));
    QCOMPARE(WindowFixture::highlighted(list), QStringLiteral("Zechariah"));
    QVERIFY(list->view()->hasFocus());
  }

  // Every request on a row whose record another window deleted meanwhile.
  // A changed record that leaves the tab's filter: the list is read again
  // from where it was; one that stays is highlighted.
  void changeAndTheFilter_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("books");
    QTest::addColumn<QString>("highlight");
    // Mark becomes Titus, which sorts after 'N', so its row leaves the list and Luke, the row
    // after it, takes the highlight.
    QTest::newRow("leaves") << "Titus" << QStringList{"Acts", "Luke"} << "Luke";
    // James passes the filter. The tab still runs by record number, so the renamed record keeps
    // its second place between Acts and Luke.
    QTest::newRow("stays") << "James" << QStringList{"Acts", "James", "Luke"} << "James";
  }
  void changeAndTheFilter() {
    QFETCH(QString, name);
    f->addBooks(FileId::NTBooks, {"Acts", "Mark", "Luke", "Romans"});
    ListWindow* list = start(QStringLiteral("BeforeN"));
    QCOMPARE(WindowFixture::shown(list), (QStringList{"Acts", "Mark", "Luke"}));
    // Moves to Mark, the second row, so that a highlight falling back to the top of the list would
    // be noticed.
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
    FormWindow* form = WindowFixture::window<FormWindow>(QStringLiteral("UPDNTBooks"));
    QVERIFY(form);
    editBook(form, name);
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QTEST(WindowFixture::shown(list), "books");
    QTEST(WindowFixture::highlighted(list), "highlight");
  }

  // A click anywhere in the list, below its last row too, shows what
  // another window or station added meanwhile.
  void clickBelowTheRowsShowsOthersChanges() {
    f->addBooks(FileId::NTBooks, {"Mark"});
    ListWindow* list = start(QStringLiteral("NTBooks"));
    QCOMPARE(WindowFixture::shown(list), QStringList{"Mark"});
    f->addBooks(FileId::NTBooks, {"Luke"});
    QWidget* rows = list->view()->viewport();
    // Five pixels above the bottom edge lies well below the single row, so the click hits no
    // record. The list is read again all the same, and the highlight stays on Mark.
    QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(10, rows->height() - 5));
    QCOMPARE(WindowFixture::shown(list), (QStringList{"Mark", "Luke"}));
    QCOMPARE(WindowFixture::highlighted(list), QStringLiteral("Mark"));
  }

  void deletedElsewhereBeforeRequest_data() {
    QTest::addColumn<int>("action");
    QTest::newRow("Insert") << int(ListWindow::Action::Insert);
    QTest::newRow("Change") << int(ListWindow::Action::Change);
    QTest::newRow("Delete") << int(ListWindow::Action::Delete);
    QTest::newRow("View") << int(ListWindow::Action::View);
  }
  void deletedElsewhereBeforeRequest() {
    QFETCH(int, action);
    const QList<qint64> n = f->addBooks(FileId::NTBooks, {"Mark", "Luke"});
    ListWindow* list = start(QStringLiteral("NTBooks"));
    // The highlight is put on Luke before that record is removed behind the list's back, so the
    // row is still shown and its buttons are still enabled when the request comes.
    QTest::keyClick(list->view(), Qt::Key_Down);
    f->removeBook(FileId::NTBooks, n[1]);
    QTest::mouseClick(list->button(ListWindow::Action(action)), Qt::LeftButton);
    // Expected for Insert as well, although a new record does not depend on the highlighted one:
    // the list checks its current row first, reports the loss, reads again and opens no form.
    QCOMPARE(f->sink.titles(), QStringList{QStringLiteral("Record Retrieval Error")});
    QVERIFY(f->sink.shown.first().text.contains(QLatin1String("NTBooks file")));
    QVERIFY(!WindowFixture::window<FormWindow>(QStringLiteral("UPDNTBooks")));
    QCOMPARE(WindowFixture::shown(list), QStringList{QStringLiteral("Mark")});
    QCOMPARE(f->stored(FileId::NTBooks), QStringList{QStringLiteral("Mark")});  // no number reserved
  }

  void otherContextsChangesShowOnNextMove() {
    f->addBooks(FileId::NTBooks, {"Mark"});
    ListWindow* list = start(QStringLiteral("NTBooks"));
    f->addBooks(FileId::NTBooks, {"Luke"});
    f->changeBook(FileId::NTBooks, 1, QStringLiteral("Matthew"));
    QCOMPARE(WindowFixture::shown(list), QStringList{QStringLiteral("Mark")});  // not yet
    // When the key is pressed the list shows a single row. The file is read again as part of the
    // move, so the new Luke is there to move to, and Mark appears under its changed name.
    QTest::keyClick(list->view(), Qt::Key_Down);
    QCOMPARE(WindowFixture::shown(list), (QStringList{"Matthew", "Luke"}));
    QCOMPARE(WindowFixture::highlighted(list), QStringLiteral("Luke"));
  }

  void keysAndMouse_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("caption");  // of the form opened; empty: none
    QTest::newRow("Insert") << int(Qt::Key_Insert) << 0 << "Add a New Record";
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << "Edit Selected Record";
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "View Record";
    // Without a modifier Enter opens nothing in a list that was not started for selecting.
    QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << "";
    // Key 0 is the mark for the mouse: keysAndMouse() double-clicks the first row instead of
    // pressing a key.
    QTest::newRow("double-click") << 0 << 0 << "Edit Selected Record";
  }
  void keysAndMouse() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    f->addBooks(FileId::NTBooks, {"Mark"});
    ListWindow* list = start(QStringLiteral("NTBooks"));
    if (key) {
      QTest::keyClick(list->view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    } else {
      const QRect cell = list->view()->visualRect(list->view()->model()->index(0, 1));
      // Mouse events go to the viewport, the widget that holds the rows, and the cell's rectangle
      // is in its coordinates; key events go to the view itself.
      QTest::mouseDClick(list->view()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    FormWindow* form = WindowFixture::window<FormWindow>(QStringLiteral("UPDNTBooks"));
    // When no form opened the pointer is null and the caption counts as empty, which is how the
    // plain Enter row states its expectation.
    QTEST(form ? form->windowTitle() : QString(), "caption");
  }

  void popupMenuFollowsButtons_data() {
    QTest::addColumn<QStringList>("books");
    QTest::addColumn<QList<bool>>("enabled");  // Insert, Change, Delete, View
    QTest::newRow("rows") << QStringList{"Mark"} << QList<bool>{true, true, true, true};
    QTest::newRow("empty") << QStringList{} << QList<bool>{true, false, false, false};
  }
  void popupMenuFollowsButtons() {
    QFETCH(QStringList, books);
    QFETCH(QList<bool>, enabled);
    f->addBooks(FileId::NTBooks, books);
    ListWindow* list = start(QStringLiteral("NTBooks"));
    // A context menu asked for from the keyboard is built by hand and sent to the view, with the
    // position given both in the view's and in screen coordinates.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), list->view()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list->view(), &menuKey);
    QMenu* menu = list->popupMenu();
    QTRY_VERIFY(menu->isVisible());
    QStringList texts;
    QList<bool> on;
    for (QAction* a : menu->actions()) texts << a->text(), on << a->isEnabled();
    // The empty text belongs to the separator. It and the export entry are outside the enabled
    // column, which is why the next check takes the first four actions alone.
    QCOMPARE(texts, (QStringList{"&Insert", "&Change", "&Delete", "&View", "", "E&xport..."}));
    QCOMPARE(on.mid(0, 4), enabled);
    // The first entry is Insert, enabled in both data rows, so a form has to open on the empty
    // list too.
    menu->actions().first()->trigger();
    QVERIFY(WindowFixture::window<FormWindow>(QStringLiteral("UPDNTBooks")));
  }

  void rightClickHighlightsTheRowAndOpensThePopup() {
    f->addBooks(FileId::NTBooks, {"Mark", "Luke", "John"});
    ListWindow* list = start(QStringLiteral("NTBooks"));
    // Row 2 is John, while the highlight starts on Mark. If the menu acted on the old highlight,
    // the form at the end would show Mark.
    const QPoint at = list->view()->visualRect(list->view()->model()->index(2, 1)).center();
    QTest::mouseClick(list->view()->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, list->view()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->view()->viewport(), &menu);  // what the platform sends after the click
    QCOMPARE(WindowFixture::highlighted(list), QStringLiteral("John"));
    QTRY_VERIFY(list->popupMenu()->isVisible());
    list->popupMenu()->actions().at(1)->trigger();  // "&Change"
    FormWindow* form = WindowFixture::window<FormWindow>(QStringLiteral("UPDNTBooks"));
    QVERIFY(form);
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("BOO2:Book"))->text(), QStringLiteral("John"));
  }

  void maintenanceListSettings_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tab");
    QTest::newRow("OT") << "OTBooks"
                        << "Browse the Books file"
                        << "&1) KeyBook";
    QTest::newRow("NT") << "NTBooks"
                        << "Browse the NTBooks file"
                        << "&1) KeyRecNo";
  }
  void maintenanceListSettings() {
    QFETCH(QString, procedure);
    ListWindow* list = start(procedure);
    QTEST(list->windowTitle(), "caption");
    QTEST(list->tabBar()->tabText(0), "tab");
    QVERIFY(!list->view()->horizontalHeader()->sectionsClickable());  // no header sorting
    QCOMPARE(list->button(ListWindow::Action::View)->toolTip(), QStringLiteral("View Record"));
    QCOMPARE(list->findChild<QPushButton*>(QStringLiteral("close"))->toolTip(), QStringLiteral("Close Window"));
    // An icon whose resource was not registered gives a null pixmap, so this also checks that the
    // window registered it, as initTestCase() does not.
    QVERIFY(!list->button(ListWindow::Action::View)->icon().pixmap(16).isNull());  // our own SVG
    // These lists have no Select button at all, so the lookup gives null; the lookup list in
    // selectOnlyWhenSelecting() has one that is hidden.
    QVERIFY(!list->button(ListWindow::Action::Select));
    // Column widths in dialog units of the list's font, kept while the list moves.
    const int bookWidth = procedure == QLatin1String("OTBooks") ? 104 : 80;
    // The books are added after the list has opened empty, so the Down key makes it read them in,
    // and the width must come through that unchanged.
    f->addBooks(list->config().file, {"Mark", "Luke"});
    QTest::keyClick(list->view(), Qt::Key_Down);
    // The width is worked out from the view's font, since the rows are drawn in it; the window's
    // own units are used for the minimum size further down.
    QCOMPARE(list->view()->columnWidth(1), DialogUnits(list->view()->font()).x(bookWidth));
    // Not smaller than designed; the list grows with the window, buttons keep their size.
    const QSize designed = list->units().size(224, 198);
    QCOMPARE(list->minimumSize(), designed);
    const QSize listBefore = list->view()->size();
    const QSize buttonBefore = list->button(ListWindow::Action::View)->size();
    list->resize(designed * 2);
    QVERIFY(list->view()->width() > listBefore.width() && list->view()->height() > listBefore.height());
    QCOMPARE(list->button(ListWindow::Action::View)->size(), buttonBefore);
  }

  void tabKeepsRecordAndClearsHeaderSort() {
    f->addBooks(FileId::NTBooks, {"Romans", "Acts", "Mark", "Luke"});
    ListWindow* list = start(QStringLiteral("TwoTabs"));
    list->headerClicked(1, Qt::NoModifier);
    // The first click sorts ascending and the second turns the order round, so Mark, the second
    // row here, will be the third row on the other tab.
    list->headerClicked(1, Qt::NoModifier);  // by name, descending
    QCOMPARE(WindowFixture::shown(list), (QStringList{"Romans", "Mark", "Luke", "Acts"}));
    QTest::keyClick(list->view(), Qt::Key_Down);
    QCOMPARE(WindowFixture::highlighted(list), QStringLiteral("Mark"));
    list->tabBar()->setCurrentIndex(1);
    // Choosing a tab drops the header's order in favour of the tab's key. The record stays
    // highlighted although its row number changes.
    QVERIFY(list->headerSort().empty());
    QCOMPARE(WindowFixture::shown(list), (QStringList{"Acts", "Luke", "Mark", "Romans"}));
    QCOMPARE(WindowFixture::highlighted(list), QStringLiteral("Mark"));
    QTest::keyClicks(list->view(), QStringLiteral("l"));  // the tab's own locator again
    QCOMPARE(WindowFixture::highlighted(list), QStringLiteral("Luke"));
  }

  void selectOnlyWhenSelecting() {
    f->addBooks(FileId::NTBooks, {"Mark"});
    ListWindow* list = start(QStringLiteral("NTBookLookup"));  // from a menu: no request
    QVERIFY(!list->selectMode());
    QVERIFY(list->button(ListWindow::Action::Select)->isHidden());
    QVERIFY(!list->actionEnabled(ListWindow::Action::Select));
    // Enter must neither choose a record nor close the window, because the list was started
    // without a request for one.
    QTest::keyClick(list->view(), Qt::Key_Return);
    QVERIFY(list->isVisible());
  }

  void insideTheFramesArea() {
    AreaFrame frame(f->env);
    QMdiArea& area = frame.area;
    f->addBooks(FileId::NTBooks, {"Mark"});
    ListWindow* list = nullptr;
    Procedures::start(f->env, QStringLiteral("NTBooks"), 25000);
    QCOMPARE(area.subWindowList().size(), 1);
    list = qobject_cast<ListWindow*>(area.subWindowList().first()->widget());
    QVERIFY(list);
    QCOMPARE(area.subWindowList().first()->windowTitle(), QStringLiteral("Browse the NTBooks file"));
    // Retried for a while and not read once, as the message may reach the status bar only when
    // events have been processed.
    QTRY_COMPARE(frame.frame.statusBar()->currentMessage(), QStringLiteral("Browsing the NTBooks file"));
    QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(area.subWindowList().size(), 2);  // the form too
    auto* form = qobject_cast<FormWindow*>(area.subWindowList().last()->widget());
    QVERIFY(form);
    QCOMPARE(area.subWindowList().last()->windowTitle(), QStringLiteral("Edit Selected Record"));
    area.subWindowList().last()->close();  // closing the sub-window is Cancel
    // A window closed with deferred deletion goes when control returns to the event loop. The test
    // does not return there, so the pending deletions are carried out by hand before the
    // sub-windows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(area.subWindowList().size(), 1);
    QVERIFY(list->isEnabled());
    QCOMPARE(area.activeSubWindow(), area.subWindowList().first());  // back to the list
    // A form that closes itself (OK) takes its sub-window along.
    QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(area.subWindowList().size(), 2);
    qobject_cast<FormWindow*>(area.subWindowList().last()->widget())->okButton()->click();
    // Here the form closes itself, and the macro runs the event loop until its sub-window is gone
    // or the time is up.
    QTRY_COMPARE(area.subWindowList().size(), 1);
    // So does a list closed by its Close button.
    list->findChild<QPushButton*>(QStringLiteral("close"))->click();
    QTRY_VERIFY(area.subWindowList().isEmpty());
    // Closing the list has written its window state under the procedure's name; the group is
    // looked up without regard to upper and lower case.
    QVERIFY(f->ini->childGroups().contains(QStringLiteral("NTBooks"), Qt::CaseInsensitive));
  }

  // Inside the frame's area too a window is never smaller than designed,
  // not even when its stored size is.
  void notSmallerThanDesignedInTheArea() {
    AreaFrame frame(f->env);
    QMdiArea& area = frame.area;
    f->ini->beginGroup(QStringLiteral("NTBooks"));
    // The stored state has to say that the window is not maximized; otherwise the width and height
    // of 20 units, far below the designed 224 by 198, would not be put to the test.
    f->ini->setValue(QStringLiteral("Maximize"), QStringLiteral("No"));
    f->ini->setValue(QStringLiteral("Width"), 20);
    f->ini->setValue(QStringLiteral("Height"), 20);
    f->ini->endGroup();
    Procedures::start(f->env, QStringLiteral("NTBooks"), 25000);
    QMdiSubWindow* sub = area.subWindowList().first();
    auto* list = qobject_cast<ListWindow*>(sub->widget());
    const QSize designed = list->units().size(224, 198);
    // The sub-window's own size includes its frame and title bar, so the room left for the list is
    // measured inside them.
    const QRect inside = sub->contentsRect();
    QVERIFY2(inside.width() >= designed.width() && inside.height() >= designed.height(),
             qPrintable(QStringLiteral("%1x%2").arg(inside.width()).arg(inside.height())));
    // The limit has to hold for a later resize too, not just for the size restored at opening.
    sub->resize(50, 50);
    QVERIFY(sub->contentsRect().width() >= designed.width() && sub->contentsRect().height() >= designed.height());
  }

  // A column shows whole what it was designed to hold, in the font the list
  // draws it in: a record number's ten zero-filled digits, a name of 25
  // average letters.
  void columnsShowWhatTheyHold_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");
    const QString name = QStringLiteral("qrstuvwxyzABCDEFGHIJKLMNO");  // 25 letters, as wide as 25 average ones
    QTest::newRow("OTBooks Rec No") << "OTBooks" << 0 << "0000000001";
    QTest::newRow("NTBooks Rec No") << "NTBooks" << 0 << "0000000001";
    QTest::newRow("OTBooks Book") << "OTBooks" << 1 << name;
    QTest::newRow("OTBookLookup Book") << "OTBookLookup" << 1 << name;
  }
  void columnsShowWhatTheyHold() {
    QFETCH(QString, procedure);
    QFETCH(int, column);
    QFETCH(QString, shown);
    const QString name = QStringLiteral("qrstuvwxyzABCDEFGHIJKLMNO");
    // The book is the first in its file, so its number is 1 and the record number column reads
    // 0000000001.
    f->addBooks(procedure.startsWith(u'N') ? FileId::NTBooks : FileId::OTBooks, {name});
    ListWindow* list = start(procedure);
    BrowseView* view = list->view();
    const QFontMetricsF metrics(view->font());
    const double average =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
    // Checks the premise of the test: the sample name must be at least as wide as 25 letters of
    // average width, or a column that passes would prove little.
    QVERIFY(metrics.horizontalAdvance(name) >= 25 * average);
    const QModelIndex cell = view->model()->index(0, column);
    QCOMPARE(cell.data().toString(), shown);
    // Drawn at its width, the cell shows what it shows twice as wide, on the
    // side its text keeps to (a cut text would end in "...").
    const int width = view->columnWidth(column);
    const bool right = cell.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight;
    // The narrow picture has to be taken before the column is widened; visualRect() is asked again
    // afterwards because the cell has grown.
    const QImage narrow = view->viewport()->grab(view->visualRect(cell)).toImage();
    view->setColumnWidth(column, 2 * width);
    const QImage wide = view->viewport()->grab(view->visualRect(cell)).toImage();
    // Three pixels are left off on either side: in a column 100 wide, the strip from 3 to 96 is
    // compared.
    const QRect text(3, 0, width - 6, narrow.height());  // less the cell's edges
    // Left-aligned text stays where it was when the column doubles, while right-aligned text moves
    // by the old width along with the right edge. The strip in the wide picture is therefore
    // shifted by that width or by 0, and a cut text would differ from the whole one.
    QVERIFY(narrow.copy(text) == wide.copy(text.translated(right ? width : 0, 0)));
    // And the cell says so when asked how wide it must be (the grid line at
    // its edge aside).
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    // The font is set explicitly because the hint depends on it and the list draws its cells in
    // the view's font.
    option.font = view->font();
    QVERIFY(view->itemDelegate()->sizeHint(option, cell).width() + (view->showGrid() ? 1 : 0) <= width);
  }

  // In the frame's area the stored state is the sub-window's geometry in
  // dialog units of the window's own font, whatever font the area has.
  void windowStateInTheAreaInTheWindowsUnits() {
    // The area's font of 20 points is deliberately unlike the list's. Measuring in the area's
    // units would give clearly different numbers in the settings.
    AreaFrame frame(f->env, {1200, 900}, QFont(QStringLiteral("DejaVu Sans"), 20));
    QMdiArea& area = frame.area;
    Procedures::start(f->env, QStringLiteral("NTBooks"), 25000);
    QMdiSubWindow* sub = area.subWindowList().first();
    auto* list = qobject_cast<ListWindow*>(sub->widget());
    const DialogUnits du(list->font());
    // Moved and enlarged by hand, so that the state read back cannot be mistaken for the size the
    // window opens with.
    sub->setGeometry(40, 30, sub->width() + 100, sub->height() + 60);
    const QRect placed = sub->geometry();
    list->findChild<QPushButton*>(QStringLiteral("close"))->click();
    QTRY_VERIFY(area.subWindowList().isEmpty());
    f->ini->beginGroup(QStringLiteral("NTBooks"));
    // Pixels become whole units by rounding down. If a unit were 1.75 pixels, 100 pixels would be
    // stored as 57 units and come back as 99.75, which is why the reopened window is allowed to
    // differ by 2 pixels.
    const auto down = DialogUnits::Round::Down;
    QCOMPARE(f->ini->value(QStringLiteral("XPos")).toInt(), du.toX(placed.x(), down));
    QCOMPARE(f->ini->value(QStringLiteral("Width")).toInt(), du.toX(placed.width(), down));
    QCOMPARE(f->ini->value(QStringLiteral("Height")).toInt(), du.toY(placed.height(), down));
    f->ini->endGroup();
    Procedures::start(f->env, QStringLiteral("NTBooks"), 25000);  // and back
    QVERIFY(qAbs(area.subWindowList().first()->width() - placed.width()) <= 2);
    QVERIFY(qAbs(area.subWindowList().first()->height() - placed.height()) <= 2);
  }

  // An insert whose form never answered completed leaves no record behind,
  // even when the form did not open at all.
  void insertWithoutItsFormReleasesTheNumber() {
    ListConfig c = notes::ntBooksConfig();
    c.procedure = QStringLiteral("NoForm");
    // No procedure of this name is defined, so the insert starts but its form can never answer.
    c.formProcedure = QStringLiteral("UpdNotThereYet");
    Procedures::define(c.procedure, [c](ProcedureCall call) { ListWindow::open(c, call); });
    ListWindow* list = start(c.procedure);
    QTest::keyClick(list->view(), Qt::Key_Insert);
    QCOMPARE(f->sink.titles(), QStringList{QStringLiteral("Procedure not defined")});
    // Checked in the file and not just in the list: the number taken for the new record must not
    // stay behind as an empty record.
    QVERIFY(f->stored(FileId::NTBooks).isEmpty());
    QVERIFY(list->model().isEmpty());
    QVERIFY(list->isEnabled());
  }

  void helpStartsItsProcedure() {
    ListConfig c = notes::ntBooksConfig();
    c.procedure = QStringLiteral("WithHelp");
    // An undefined procedure is enough here; the message about it proves that the button tried to
    // start the one configured.
    c.helpProcedure = QStringLiteral("hNotThereYet");
    Procedures::define(c.procedure, [c](ProcedureCall call) { ListWindow::open(c, call); });
    ListWindow* list = start(c.procedure);
    QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("help")), Qt::LeftButton);
    QCOMPARE(f->sink.titles(), QStringList{QStringLiteral("Procedure not defined")});
    QVERIFY(list->isEnabled());  // the list stays usable
    // Emptied so that the last check sees nothing but what the second list's button causes.
    f->sink.clear();
    ListWindow* books = start(QStringLiteral("NTBooks"));  // the book lists have no help window
    // The button exists here too, but with no help procedure configured a click on it must pass
    // without a message.
    QTest::mouseClick(books->findChild<QPushButton*>(QStringLiteral("help")), Qt::LeftButton);
    QVERIFY(f->sink.shown.isEmpty());
  }

  void closingAListClosesItsFormFirst_data() {
    QTest::addColumn<int>("answer");  // to "Changes will be lost!"
    QTest::addColumn<bool>("closed");
    QTest::newRow("given up") << int(Answer::Yes) << true;
    QTest::newRow("kept") << int(Answer::No) << false;
  }
  void closingAListClosesItsFormFirst() {
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QMdiArea area;
    area.show();
    f->env.area = &area;
    f->addBooks(FileId::NTBooks, {"Mark"});
    Procedures::start(f->env, QStringLiteral("NTBooks"), 25000);
    auto* list = qobject_cast<ListWindow*>(area.subWindowList().first()->widget());
    QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
    auto* form = qobject_cast<FormWindow*>(area.subWindowList().last()->widget());
    auto* entry = form->findChild<QLineEdit*>(QStringLiteral("BOO2:Book"));
    // An unsaved change is what makes the form ask before it closes.
    entry->setText(QStringLiteral("Marcus"));
    // Queued twice because the question may be put more than once: the area asks both windows to
    // close, and closing the list also concerns its form.
    f->sink.answers << Answer(answer) << Answer(answer);
    area.closeAllSubWindows();  // as the frame does when it closes: each window is asked to close
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!f->sink.titles().isEmpty());
    // Does not fix how often the question was asked, just that there was no other message.
    QCOMPARE(f->sink.titles().count(QStringLiteral("Changes will be lost!")), f->sink.titles().size());
    QCOMPARE(area.subWindowList().isEmpty(), closed);
    if (!closed) {
      QCOMPARE(area.subWindowList().size(), 2);  // the form kept, and the list behind it
      QCOMPARE(entry->text(), QStringLiteral("Marcus"));
      // The form still has its change, so closing asks once more; giving it up now lets the area
      // be emptied before the test ends.
      f->sink.answers << Answer::Yes;
      area.closeAllSubWindows();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QVERIFY(area.subWindowList().isEmpty());
    }
    // Holds for both answers: whether the form was given up at once or kept for a while, "Marcus"
    // was never saved.
    QCOMPARE(f->stored(FileId::NTBooks), QStringList{QStringLiteral("Mark")});
    // The area is a local of this test and ends before the fixture does, so the environment has to
    // let go of it first.
    f->env.area = nullptr;
  }

  void windowStateKeptPerProcedure() {
    ListWindow* list = start(QStringLiteral("NTBooks"));
    // Larger than the minimum, so that a window merely opening at its designed size would fail the
    // comparison.
    list->resize(list->minimumSize() + QSize(40, 30));
    const QSize size = list->size();
    list->close();
    // The closed window has to be really gone before the next start, since start() finds its
    // window by the procedure's name and both have the same one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(f->ini->childGroups().contains(QStringLiteral("NTBooks"), Qt::CaseInsensitive));
    ListWindow* again = start(QStringLiteral("NTBooks"));
    // Kept in dialog units: equal to within a unit's rounding.
    QVERIFY2(qAbs(again->width() - size.width()) <= 2 && qAbs(again->height() - size.height()) <= 2,
             qPrintable(QStringLiteral("%1x%2").arg(again->width()).arg(again->height())));
  }
};

QTEST_MAIN(TestListWindow)
#include "test_listwindow.moc"
