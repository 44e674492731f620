// The lookup list: the hand-off from a form's book entry to the book lookups
// and back, selecting in every way, cancelling, empty lists, equal names and
// the Old Testament's stored order with header sorting.
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "Resources.h"
#include "WindowFixture.h"
#include "notes/BookLists.h"
#include "platform/Fonts.h"
#include "shell/windows/BrowseModel.h"
#include "shell/windows/LookupList.h"
#include "shell/windows/Procedures.h"

using namespace vs;
using vs::test::WindowFixture;

namespace {

// A form with a book entry and the two book lookups beside it.
FormConfig noteForm() {
  // The names "ot" and "nt" become the buttons' object names that lookup() clicks. Chap stands
  // after Book in the controls, which gives the focus somewhere to go once a book is selected;
  // selecting() checks that it lands there.
  FormConfig c;
  c.procedure = QStringLiteral("TestNoteForm");
  c.caption = QStringLiteral("Note");
  c.file = FileId::PNotas;
  c.size = {200, 80};
  ControlConfig book;
  book.field = PNO::Book;
  book.rect = {10, 10, 100, 12};
  ControlConfig chap;
  chap.field = PNO::Chap;
  chap.rect = {10, 30, 30, 12};
  c.controls = {book, chap};
  // Both lookups write to PNO::Book, so OT and NT share one entry, but each reads its own file
  // through its own key. The procedure names must match the ones lookup() waits for.
  c.lookups = {
      LookupConfig{button(QStringLiteral("OT"), {}, {}, {115, 10, 20, 12}), QStringLiteral("ot"), PNO::Book,
                   QStringLiteral("OTBookLookup"), BOO1::KeyBook, BOO1::Book},
      LookupConfig{button(QStringLiteral("NT"), {}, {}, {140, 10, 20, 12}), QStringLiteral("nt"), PNO::Book,
                   QStringLiteral("NTBookLookup"), BOO2::KeyBook, BOO2::Book},
  };
  c.ok = button(QStringLiteral("&OK"), {}, {}, {10, 60, 40, 14});
  c.cancel = button(QStringLiteral("&Cancel"), {}, {}, {60, 60, 40, 14});
  return c;
}

}  // namespace

// Drives a real form and a real lookup window with simulated keys and clicks. A test usually adds
// its books first, then calls openForm() and lookup(), acts on the list, and finally compares the
// form's entry, record and focus. Books have to be in the file before the lookup opens, because
// the tests read the list straight away.
class TestLookupList : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<WindowFixture> f;
  // Made by openForm(), not by init(), and kept as a member because selecting() still reads its
  // request and response after the lookup has closed.
  std::unique_ptr<Context> ctx;

  // The note form for an insert, with `typed` in its book entry.
  FormWindow* openForm(const QString& typed) {
    // The file is opened and primed and the request is set before the call, since the call opens
    // the form at once: its window is fetched on the very next line.
    ctx = std::make_unique<Context>(f->env, QStringLiteral("notes"), 25000);
    ctx->file(FileId::PNotas).open();
    ctx->file(FileId::PNotas).prime();
    ctx->callRequest = Request::Insert;
    Procedures::call(*ctx, QStringLiteral("TestNoteForm"), nullptr, {}, [] {});
    FormWindow* w = WindowFixture::window<FormWindow>(QStringLiteral("TestNoteForm"));
    // Focus checks depend on an active window. Failing to get one is just a warning, so the test
    // goes on and a later comparison shows the effect.
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w)) qWarning("window not active");
    auto* e = qobject_cast<QLineEdit*>(w->control(PNO::Book));
    e->setFocus();
    // The text goes in key by key, as a user would enter it. An empty `typed` sends no keys and
    // leaves the entry blank.
    QTest::keyClicks(e, typed);
    return w;
  }
  ListWindow* lookup(FormWindow* w, const QString& which) {
    QTest::mouseClick(w->findChild<QPushButton*>(which), Qt::LeftButton);
    // Any name other than "nt" is taken as the Old Testament lookup. The result is null when no
    // such window opened, so activation is skipped and the caller gets the null to check.
    ListWindow* l = WindowFixture::window<ListWindow>(which == QLatin1String("nt") ? QStringLiteral("NTBookLookup")
                                                                                   : QStringLiteral("OTBookLookup"));
    if (l) {
      l->activateWindow();
      if (!QTest::qWaitForWindowActive(l)) qWarning("window not active");
    }
    return l;
  }
  // Gives what the entry shows on screen; the record behind it is a separate value and is compared
  // separately in selecting().
  static QString entry(FormWindow* w) { return qobject_cast<QLineEdit*>(w->control(PNO::Book))->text(); }

 private slots:
  void initTestCase() {
    initResources();
    platform::registerFontSubstitutes();
    notes::registerBookLists();
    // The configuration is built inside the lambda, so each opening starts from a fresh copy.
    Procedures::define(QStringLiteral("TestNoteForm"), [](ProcedureCall call) { FormWindow::open(noteForm(), call); });
  }
  void init() { f = std::make_unique<WindowFixture>(); }
  void cleanup() {
    f.reset();
    ctx.reset();
  }

  void opensOnTheTypedBook_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("books");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("highlight");
    // Added out of name order on purpose. By name they run Acts, Mark, Romans: "Luke" falls
    // between Acts and Mark and opens on the next name, Mark, while "Zephaniah" lies past the end
    // and falls back to the last one, Romans.
    const QStringList nt{"Romans", "Acts", "Mark"};
    QTest::newRow("exact name") << "nt" << nt << "Mark"
                                << "Mark";
    QTest::newRow("between two books") << "nt" << nt << "Luke"
                                       << "Mark";
    QTest::newRow("any case") << "nt" << nt << "acts"
                              << "Acts";
    QTest::newRow("after the last name") << "nt" << nt << "Zephaniah"
                                         << "Romans";
    QTest::newRow("OT by its stored place") << "ot" << QStringList{"Genesis", "Exodus", "Ruth"} << "Exodus"
                                            << "Exodus";
  }
  void opensOnTheTypedBook() {
    QFETCH(QString, button);
    QFETCH(QStringList, books);
    QFETCH(QString, typed);
    f->addBooks(button == QLatin1String("nt") ? FileId::NTBooks : FileId::OTBooks, books);
    FormWindow* w = openForm(typed);
    ListWindow* l = lookup(w, button);
    QVERIFY(l);
    QVERIFY(l->selectMode());
    QVERIFY(!w->isEnabled());  // the form waits for its lookup
    QTEST(WindowFixture::highlighted(l), "highlight");
    QVERIFY(l->button(ListWindow::Action::Select)->isDefault());
    QVERIFY(l->button(ListWindow::Action::Select)->isEnabled());
  }

  void selecting_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("Enter") << "enter";
    QTest::newRow("double-click") << "double";
    QTest::newRow("Select button") << "button";
    QTest::newRow("popup menu") << "menu";
  }
  void selecting() {
    QFETCH(QString, way);
    f->addBooks(FileId::NTBooks, {"Romans", "Acts", "Mark"});
    FormWindow* w = openForm(QStringLiteral("Luke"));
    ListWindow* l = lookup(w, QStringLiteral("nt"));
    QTest::keyClick(l->view(), Qt::Key_Down);  // Mark -> Romans (record order after Mark)
    // "Luke" opens the list on Mark, so moving down first proves that the current row is returned
    // and not the opening one. The name is read from the list now because the window is gone after
    // the selection.
    const QString picked = WindowFixture::highlighted(l);
    if (way == QLatin1String("enter")) {
      QTest::keyClick(l->view(), Qt::Key_Return);
    } else if (way == QLatin1String("double")) {
      // Column 0 has width 0, so a click needs the rectangle of column 1. visualRect() is in
      // viewport coordinates, which is why the double-click is sent to the viewport.
      const QRect cell = l->view()->visualRect(l->view()->currentIndex().siblingAtColumn(1));
      QTest::mouseDClick(l->view()->viewport(), Qt::LeftButton, {}, cell.center());
    } else if (way == QLatin1String("button")) {
      QTest::mouseClick(l->button(ListWindow::Action::Select), Qt::LeftButton);
    } else {
      // A context menu event as the keyboard would raise it. The menu must not block, because the
      // next lines read its actions and trigger the last one directly.
      QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(5, 5), l->view()->mapToGlobal(QPoint(5, 5)));
      QApplication::sendEvent(l->view(), &e);
      QAction* select = l->popupMenu()->actions().last();
      QCOMPARE(select->text(), QStringLiteral("&Select"));
      select->trigger();
    }
    // The four ways share these checks, so they must end in the same state: lookup gone, form
    // enabled, book copied.
    QVERIFY(!WindowFixture::window<ListWindow>(QStringLiteral("NTBookLookup")));
    QVERIFY(w->isEnabled());
    QCOMPARE(entry(w), picked);
    QCOMPARE(w->record().text(PNO::Book), picked);      // as if typed: the field changed too
    QCOMPARE(w->focusWidget(), w->control(PNO::Chap));  // the control after the lookup button
    // The response is Cancelled even though a book was picked, so it cannot tell a selection from
    // a cancel; the entry and the record can.
    QCOMPARE(ctx->callResponse, Response::Cancelled);
    QCOMPARE(ctx->callRequest, Request::None);  // the form's own request restored
  }

  void cancelChangesNothing_data() {
    QTest::addColumn<QStringList>("books");
    QTest::newRow("books") << QStringList{"Acts", "Mark"};
    QTest::newRow("empty book list") << QStringList{};
  }
  void cancelChangesNothing() {
    QFETCH(QStringList, books);
    f->addBooks(FileId::NTBooks, books);
    FormWindow* w = openForm(QStringLiteral("Luke"));
    ListWindow* l = lookup(w, QStringLiteral("nt"));
    QCOMPARE(l->button(ListWindow::Action::Select)->isEnabled(), !books.isEmpty());
    QTest::keyClick(l->view(), Qt::Key_Return);  // Enter selects only when there are rows
    // With rows, Enter has closed the lookup and the row ends here. With an empty list, Enter must
    // leave the window open, and Close is then used to get back to the form.
    if (!books.isEmpty()) {
      QVERIFY(!WindowFixture::window<ListWindow>(QStringLiteral("NTBookLookup")));
      return;
    }
    QVERIFY(WindowFixture::window<ListWindow>(QStringLiteral("NTBookLookup")));
    QTest::mouseClick(l->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    QCOMPARE(entry(w), QStringLiteral("Luke"));
    // After a cancel the focus returns to the lookup button, whereas a selection moves it on to
    // the next control.
    QCOMPARE(w->focusWidget(), w->findChild<QPushButton*>(QStringLiteral("nt")));
  }

  void closeAnswersCancelled() {
    f->addBooks(FileId::NTBooks, {"Acts", "Mark"});
    FormWindow* w = openForm(QStringLiteral("Luke"));
    ListWindow* l = lookup(w, QStringLiteral("nt"));
    // A navigation key before closing: "Luke" surviving shows that browsing alone writes nothing
    // to the form.
    QTest::keyClick(l->view(), Qt::Key_Home);
    QTest::mouseClick(l->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    QCOMPARE(entry(w), QStringLiteral("Luke"));
    QCOMPARE(w->focusWidget(), w->findChild<QPushButton*>(QStringLiteral("nt")));
    QVERIFY(w->isEnabled());
  }

  void equalNamesBothListed() {
    f->addBooks(FileId::NTBooks, {"Mark", "Mark"});
    FormWindow* w = openForm(QStringLiteral("Mark"));
    ListWindow* l = lookup(w, QStringLiteral("nt"));
    QCOMPARE(WindowFixture::shown(l), (QStringList{"Mark", "Mark"}));
    // Column 0 holds the record number padded to ten digits. It tells the two equal names apart,
    // and its text can be read although the column has no width.
    QCOMPARE(WindowFixture::shown(l, 0), (QStringList{"0000000001", "0000000002"}));
    QCOMPARE(l->model().recnoAt(l->model().current()), 1);  // the first of equal names
  }

  void storedOrderAndHeaderSort() {
    f->addBooks(FileId::OTBooks, {"A", "C", "B"});
    FormWindow* w = openForm(QString());
    ListWindow* l = lookup(w, QStringLiteral("ot"));
    QCOMPARE(WindowFixture::shown(l), (QStringList{"A", "C", "B"}));
    QHeaderView* header = l->view()->horizontalHeader();
    // Five pixels inside the section, because a press on its edge can grab the resize handle
    // instead of sorting.
    const int x = header->sectionViewportPosition(1) + 5;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    // The first click sorts upwards, the second downwards, and a click with Shift drops the sort
    // and brings back the stored order A, C, B.
    QCOMPARE(WindowFixture::shown(l), (QStringList{"A", "B", "C"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    QCOMPARE(WindowFixture::shown(l), (QStringList{"C", "B", "A"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(x, header->height() / 2));
    QCOMPARE(WindowFixture::shown(l), (QStringList{"A", "C", "B"}));
  }

  void lookupSettings_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("height");
    QTest::newRow("OT") << "ot"
                        << "OT Books Lookup" << 310;
    QTest::newRow("NT") << "nt"
                        << "NT Books Lookup" << 301;
  }
  void lookupSettings() {
    QFETCH(QString, button);
    QFETCH(int, height);
    FormWindow* w = openForm(QString());
    ListWindow* l = lookup(w, button);
    QTEST(l->windowTitle(), "caption");
    // The sizes are in dialog units, converted with the window's own units, so the check holds
    // whatever the font's pixel size.
    QCOMPARE(l->minimumSize(), l->units().size(158, height));
    QCOMPARE(l->view()->columnWidth(0), 0);  // "Rec No" has width 0, and can be dragged open
    // Without an icon of its own the lookup shows the program's.
    QPixmap programIcon(16, 16);
    // The program icon is set after the lookup has opened, so the window has to follow it. Equal
    // cache keys mean the same icon, not just a similar one.
    programIcon.fill(Qt::darkRed);
    QApplication::setWindowIcon(QIcon(programIcon));
    QCOMPARE(l->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    QVERIFY(l->view()->horizontalHeader()->sectionsClickable());
    QCOMPARE(l->button(ListWindow::Action::Select)->toolTip(), QStringLiteral("Select the Record"));
    QCOMPARE(l->findChild<QPushButton*>(QStringLiteral("close"))->toolTip(), QStringLiteral("Close Window"));
    // button() gives null for an action the list does not offer, and this lookup offers no Insert.
    QVERIFY(!l->button(ListWindow::Action::Insert));
    QCOMPARE(l->view()->font().family(), QStringLiteral("Verdana"));
  }
};

QTEST_MAIN(TestLookupList)
#include "test_lookuplist.moc"
