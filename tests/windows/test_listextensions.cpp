// The list window's extension points on one small contacts list: the Close
// hook, buttons that follow the highlighted row, a window-wide key, colours
// of a column and of the list, the list's own font, memo panes, and the
// record buffer after a procedure the list called on its own context.
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>

#include "WindowFixture.h"
#include "data/Fields.h"
#include "notes/BookLists.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "shell/richtext/MemoEditor.h"
#include "shell/windows/BrowseModel.h"
#include "shell/windows/Procedures.h"

using namespace vs;
using vs::test::WindowFixture;

namespace {

// Each name is used twice: as the key under which initTestCase() defines the procedure and as the
// procedure name inside the configurations. The list finds its form through kForm, so the two uses
// have to stay equal.
const QString kList = QStringLiteral("ContactsKind");
const QString kForm = QStringLiteral("UpdContactsKind");
// Light yellow and red lie far apart in green (255 against 0), which lets columnColours() tell one
// text colour from the other by thresholds even where glyph edges are blended with the background.
const QColor kLightYellow{255, 255, 128};
const QColor kRed{255, 0, 0};
const QColor kPaleCyan{235, 251, 254};
const QColor kPalePink{248, 239, 239};
// "friend" stands alone between \b and \b0, so a rich rendering gives it a text fragment of its
// own that memoPanes() can test for boldness. The closing \par ends a paragraph, which is why the
// rendered text is trimmed before it is compared.
const char kRtfMemo[] = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 Dear \b friend\b0\par})";

// What the configured window's hooks saw: one line per action.
QStringList g_acted;

// Reads the list's own record buffer and not the painted row, so a logged surname shows which
// record the hook would really have worked on.
QString surnameIn(ListWindow& list) { return list.context().buffer(COT::File).text(COT::Surname); }

// Trimming makes a field that holds nothing but spaces count as blank too.
bool blank(const RecordBuffer& r, FieldRef f) { return r.text(f).trimmed().isEmpty(); }

// Returned by value so that a test can alter its own copy, as the AskingOnClose and BigList
// variants do, without touching the list registered under kList.
ListConfig contactsList() {
  ListConfig c;
  c.procedure = kList;
  c.caption = QStringLiteral("Contacts");
  c.file = COT::File;
  // The tests address columns by position: 1 is Tag, 2 is Surname. Moving or inserting a column
  // here means changing the numbers passed to cellColors(), headerClicked(), shown() and
  // highlighted().
  c.columns = {
      {QStringLiteral("Rec Number"), 0, Align::Right, 0, Align::Center, 0, QStringLiteral("@N014"), COT::RecNumber},
      {QStringLiteral("Tag"), 20, Align::Center, 0, Align::Center, 0, QStringLiteral("@S1"), COT::Tag, true,
       ColorConfig{kRed, kLightYellow, kLightYellow, kRed}},
      {QStringLiteral("Surname"), 80, Align::Left, 2, Align::Left, 0, QStringLiteral("@S25"), COT::Surname},
      {QStringLiteral("Email"), 80, Align::Left, 2, Align::Left, 0, QStringLiteral("@S35"), COT::Email},
  };
  // The one tab runs by surname, so Adams, Brown and Clark stand in rows 0, 1 and 2, and a single
  // Down key from the opening row reaches Brown.
  c.tabs = {TabConfig{QStringLiteral("&1) KeySurname"), COT::KeySurname, std::nullopt, nullptr}};
  c.list = {6, 18, 190, 120};
  c.headerSorting = true;
  c.buttons.insert = button(QStringLiteral("&Insert"), {}, {}, {6, 150, 40, 14});
  c.buttons.change = button(QStringLiteral("&Change"), {}, {}, {50, 150, 40, 14});
  c.buttons.close = button(QStringLiteral("&Close"), {}, {}, {300, 170, 40, 14});
  // The text after the button's settings is its object name, by which extra() finds it;
  // rowActionsNeedARow() passes the same word as its action.
  ListExtraButton send{button(QStringLiteral("&Send Email"), {}, {}, {94, 150, 50, 14}), QStringLiteral("send"), false,
                       [](ListWindow& l) { g_acted << QStringLiteral("send ") + surnameIn(l); }};
  send.enabledWhen = [](const RecordBuffer& r) { return !blank(r, COT::Email); };
  // This button has no action at all; the tests look at nothing but whether it is hidden. It uses
  // shownWhen where "send" uses enabledWhen, so the two conditions are tested apart.
  ListExtraButton notes{button(QStringLiteral("&Display Notes"), {}, {}, {148, 150, 50, 14}), QStringLiteral("notes"),
                        false, nullptr};
  notes.shownWhen = [](const RecordBuffer& r) { return !blank(r, COT::Memo); };
  ListExtraButton print{button(QStringLiteral("&Print"), {}, {}, {202, 150, 40, 14}), QStringLiteral("print"), true,
                        nullptr};
  // Instead of a callback this button names a procedure, and args works out its arguments from the
  // record buffer at hand. tagAll() logs the number it receives, which shows whose record the
  // buffer held when the button was pressed.
  print.procedure = QStringLiteral("TagAllKind");
  print.args = [](const RecordBuffer& r) { return QVariantList{r.number(COT::RecNumber.index)}; };
  c.extraButtons = {send, notes, print};
  c.keys = {ListKey{Qt::Key_F6, true, [](ListWindow& l) { g_acted << QStringLiteral("F6 ") + surnameIn(l); }}};
  // Both panes show the same memo field. The flag after the rectangle decides the widget: false
  // gives a QPlainTextEdit, true a MemoEditor, and paneText() and memoPanes() cast accordingly.
  // Different sizes and backgrounds keep a mix-up of the two from going unnoticed.
  c.panes = {
      ListPane{COT::Memo,
               {200, 18, 140, 60},
               false,
               QStringLiteral("Plain"),
               FontConfig{QStringLiteral("Verdana"), 12},
               kPaleCyan},
      ListPane{COT::Memo,
               {200, 80, 140, 60},
               true,
               QStringLiteral("Rich"),
               FontConfig{QStringLiteral("Verdana"), 10},
               kPalePink},
  };
  c.formProcedure = kForm;
  c.size = {346, 190};
  return c;
}

FormConfig contactsForm() {
  FormConfig c;
  c.procedure = kForm;
  c.file = COT::File;
  ControlConfig surname;
  surname.field = COT::Surname;
  surname.picture = QStringLiteral("@S25");
  surname.rect = {6, 6, 100, 12};
  // Starting from a copy of the surname control leaves just the field, picture and rectangle to
  // set. The entry is later found by its field's name, as buttonsFollowTheRow() does with
  // COT::Email.name().
  ControlConfig email = surname;
  email.field = COT::Email;
  email.picture = QStringLiteral("@S35");
  email.rect = {6, 22, 100, 12};
  c.controls = {surname, email};
  c.ok = button(QStringLiteral("&OK"), {}, {}, {6, 40, 40, 14});
  c.cancel = button(QStringLiteral("&Cancel"), {}, {}, {50, 40, 40, 14});
  c.size = {120, 60};
  return c;
}

// A process on the caller's context: tags every contact, reading each into
// the buffer, so the last one read stays there.
void tagAll(ProcedureCall call) {
  // Logged before any record is read. value(0) on an empty argument list yields an invalid
  // variant, so a call without arguments would log 0 instead of failing.
  g_acted << QStringLiteral("print %1").arg(call.args.value(0).toLongLong());
  // The file manager comes from the caller's context, so the reads below overwrite the very buffer
  // the list works with. That disturbance is what afterACallTheBufferHoldsTheHighlightedRow()
  // needs.
  FileManager& f = call.context.file(COT::File);
  f.open();
  // The rows are collected before the first update, so the loop runs over a fixed set of records.
  // The limit of 100 is far above the three contacts the test adds.
  std::vector<Row> rows;
  PageRequest all;
  all.limit = 100;
  f.readPage(all, &rows);
  for (const Row& row : rows) {
    // Fetching fills the whole buffer first, so the update changes the tag and writes the other
    // fields back as they were.
    f.fetchRecord(row.recno);
    f.record().set(COT::Tag.index, QStringLiteral(">"));
    f.update(false);
  }
  // The file is closed before done() reports back, so the process has finished its work on the
  // file by the time the caller carries on.
  f.close();
  call.done();
}

// The colour of the pixels of a cell that differ most from its background.
QList<QColor> cellColors(ListWindow* list, int row, int column) {
  // visualRect() answers in viewport coordinates, so the picture has to be taken from the viewport
  // and not from the view around it.
  const QRect cell = list->view()->visualRect(list->view()->model()->index(row, column));
  const QImage image = list->view()->viewport()->grab(cell).toImage();
  // Element 0 is the pixel at (2, 2), taken as the background since it lies just inside the cell's
  // corner; element 1 is the colour found farthest from it, taken as the text's.
  return {image.pixelColor(2, 2), [&] {
            QColor far = image.pixelColor(2, 2);
            // Distance is the sum of the three channel differences. Red text (255, 0, 0) on light
            // yellow (255, 255, 128) scores 0 + 255 + 128 = 383, while a half-blended edge pixel
            // scores about half that and loses. In a cell of one colour nothing exceeds 0, and the
            // background is returned twice.
            int best = 0;
            for (int y = 0; y < image.height(); ++y)
              for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y), b = image.pixelColor(2, 2);
                const int d = qAbs(c.red() - b.red()) + qAbs(c.green() - b.green()) + qAbs(c.blue() - b.blue());
                if (d > best) best = d, far = c;
              }
            return far;
          }()};
}

}  // namespace

// The tests write contacts through f->other, a context apart from the list's, so the list learns
// of a change only by reading the file again. Procedures are defined once for the whole run,
// whereas the fixture and the action log are new for each test and each data row.
class TestListExtensions : public QObject {
  Q_OBJECT

  std::unique_ptr<WindowFixture> f;

  qint64 addContact(const QString& surname, const QString& email = {}, const QString& memo = {},
                    const QString& tag = {}) {
    FileManager& file = f->other->file(COT::File);
    // prime() comes before the fields are set, so a contact starts from a fresh record and not
    // from what the buffer held for the previous one.
    file.prime();
    file.record().set(COT::Surname.index, surname);
    file.record().set(COT::Email.index, email);
    file.record().set(COT::Tag.index, tag);
    file.record().setRaw(COT::Memo.index, memo);
    file.insert();
    // No test chooses a record number; it takes the one the buffer holds after the insert and uses
    // it in later fetchRecord() calls.
    return file.record().number(COT::RecNumber.index);
  }
  void changeContact(qint64 recno, FieldRef field, const QString& value) {
    FileManager& file = f->other->file(COT::File);
    QVERIFY(file.fetchRecord(recno));
    file.record().set(field.index, value);
    QVERIFY(file.update(false));
  }
  // Returns null when no window of that procedure came up. A window that is not exposed in time
  // gives no more than a warning, and the test goes on with it.
  ListWindow* start(const QString& procedure = kList) {
    Procedures::start(f->env, procedure, 25000);
    ListWindow* w = WindowFixture::window<ListWindow>(procedure);
    if (w && !QTest::qWaitForWindowExposed(w)) qWarning("window not exposed");
    return w;
  }
  static QPushButton* extra(ListWindow* list, const char* name) {
    return list->findChild<QPushButton*>(QString::fromLatin1(name));
  }
  // The cast to QPlainTextEdit gives null for the rich pane, which then falls through to the
  // MemoEditor branch.
  static QString paneText(ListWindow* list, size_t i) {
    if (auto* box = qobject_cast<QPlainTextEdit*>(list->pane(i))) return box->toPlainText();
    return qobject_cast<MemoEditor*>(list->pane(i))->toPlainText();
  }

 private slots:
  void initTestCase() {
    platform::registerFontSubstitutes();
    // The book lists are needed here as well: windowWideKey() opens NTBooks as the other window of
    // the frame.
    notes::registerBookLists();
    const ListConfig list = contactsList();
    // The lambda keeps its own copy of the configuration, since the local one is gone when this
    // function returns while the procedure is started much later.
    Procedures::define(kList, [list](ProcedureCall call) { ListWindow::open(list, call); });
    const FormConfig form = contactsForm();
    Procedures::define(kForm, [form](ProcedureCall call) { FormWindow::open(form, call); });
    Procedures::define(QStringLiteral("TagAllKind"), tagAll);
    ListConfig asking = list;
    asking.procedure = QStringLiteral("AskingOnClose");
    // Visibility is logged before the question is put, which shows whether the hook runs ahead of
    // the closing. The answer is not used, so it has no say in whether the list closes.
    asking.onClose = [](ListWindow& l) {
      g_acted << (l.isVisible() ? QStringLiteral("asked while open") : QStringLiteral("asked after closing"));
      platform::dialogs().question(&l, QStringLiteral("Restart System"), QStringLiteral("Restart?"), false);
    };
    Procedures::define(asking.procedure, [asking](ProcedureCall call) { ListWindow::open(asking, call); });
  }
  void init() {
    f = std::make_unique<WindowFixture>();
    g_acted.clear();
  }
  // Resetting here destroys the old fixture before the next one exists. Left to the assignment in
  // init(), the new fixture would be built first and the two would overlap.
  void cleanup() { f.reset(); }

  void closeHookOnTheCloseButtonOnly_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("acted");
    QTest::newRow("&Close") << "button" << QStringList{"asked while open"};
    QTest::newRow("close box") << "box" << QStringList{};
    QTest::newRow("Escape") << "escape" << QStringList{};
  }
  void closeHookOnTheCloseButtonOnly() {
    QFETCH(QString, how);
    ListWindow* list = start(QStringLiteral("AskingOnClose"));
    // Closing may delete the window, so a QPointer is kept; it turns null in that case, and the
    // last check can be made without touching a dead object.
    QPointer<ListWindow> alive(list);
    if (how == QLatin1String("button"))
      QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    else if (how == QLatin1String("box"))
      list->close();
    else
      QTest::keyClick(list->view(), Qt::Key_Escape);
    QTEST(g_acted, "acted");
    QCOMPARE(f->dialogs.titles(), g_acted.isEmpty() ? QStringList{} : QStringList{QStringLiteral("Restart System")});
    QVERIFY(!alive || !alive->isVisible());  // closed either way
  }

  // "&Send Email" is enabled by the highlighted row's address, "&Display
  // Notes" shown by its memo, at every point where the list's row changes.
  void buttonsFollowTheRow_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("highlight");
    QTest::addColumn<bool>("send");
    QTest::addColumn<bool>("notes");
    QTest::newRow("opening") << ""
                             << "Adams" << true << true;
    QTest::newRow("highlight moves") << "down"
                                     << "Brown" << false << false;
    QTest::newRow("refresh") << "refresh"
                             << "Adams" << false << true;
    QTest::newRow("sort") << "sort"
                          << "Adams" << false << true;
    QTest::newRow("back from the form") << "form"
                                        << "Adams" << false << true;
    QTest::newRow("empty list") << "empty"
                                << "" << false << false;
  }
  void buttonsFollowTheRow() {
    QFETCH(QString, step);
    // n[0] is Adams and n[1] is Brown. The list stays empty in the "empty" step, so that step must
    // not index it.
    QList<qint64> n;
    if (step != QLatin1String("empty")) {
      n << addContact(QStringLiteral("Adams"), QStringLiteral("a@example.org"), QStringLiteral("Met at church"));
      n << addContact(QStringLiteral("Brown"));
    }
    ListWindow* list = start();
    if (step == QLatin1String("down")) {
      QTest::keyClick(list->view(), Qt::Key_Down);
    } else if (step == QLatin1String("refresh")) {
      // Written through the other context, so the list still holds the old address until the next
      // line makes it read again. The memo is left alone, hence "send" goes off while "notes"
      // stays.
      changeContact(n[0], COT::Email, {});
      list->reread();
    } else if (step == QLatin1String("sort")) {
      changeContact(n[0], COT::Email, {});
      list->headerClicked(2, Qt::NoModifier);
    } else if (step == QLatin1String("form")) {
      QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
      auto* form = WindowFixture::window<FormWindow>(kForm);
      QVERIFY(form);
      // Here the address is removed through the list's own form, so the buttons have to be brought
      // up to date on the return from it.
      form->findChild<QLineEdit*>(COT::Email.name())->clear();
      QTest::mouseClick(form->okButton(), Qt::LeftButton);
    }
    QTEST(WindowFixture::highlighted(list, 2), "highlight");
    QTEST(extra(list, "send")->isEnabled(), "send");
    // isHidden() reports the button's own state, whereas isVisible() would also be false whenever
    // a parent window is not on screen.
    QTEST(!extra(list, "notes")->isHidden(), "notes");
  }

  // A row-driven button or key on a row another window has deleted, or on an
  // empty list, does nothing.
  void rowActionsNeedARow_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("deleted");  // the one contact, behind the list's back
    QTest::addColumn<QStringList>("acted");
    QTest::newRow("key") << "F6" << false << QStringList{"F6 Adams"};
    QTest::newRow("key, record gone") << "F6" << true << QStringList{};
    QTest::newRow("button") << "send" << false << QStringList{"send Adams"};
    QTest::newRow("button, record gone") << "send" << true << QStringList{};
    QTest::newRow("procedure, record gone") << "print" << true << QStringList{};
  }
  void rowActionsNeedARow() {
    QFETCH(QString, action);
    QFETCH(bool, deleted);
    const qint64 n = addContact(QStringLiteral("Adams"), QStringLiteral("a@example.org"));
    ListWindow* list = start();
    // The list is already open and still highlights Adams, so the action itself has to discover
    // that the record is gone.
    if (deleted) {
      FileManager& other = f->other->file(COT::File);
      QVERIFY(other.fetchRecord(n));
      QVERIFY(other.remove());
    }
    if (action == QLatin1String("F6"))
      QTest::keyClick(list->view(), Qt::Key_F6);
    else
      extra(list, qPrintable(action))->click();
    QTEST(g_acted, "acted");
    // After a failed attempt the list has read the file again and is empty; the next check makes
    // sure that the buffer does not keep Adams either.
    QCOMPARE(list->model().isEmpty(), deleted);
    if (deleted) QCOMPARE(surnameIn(*list), QString());
  }

  // F6 acts from the list, a pane or a button of the window, on the
  // highlighted row; not while another window of the frame has the focus.
  void windowWideKey_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QStringList>("acted");
    QTest::newRow("list") << "list" << QStringList{"F6 Brown"};
    QTest::newRow("pane") << "pane" << QStringList{"F6 Brown"};
    QTest::newRow("button") << "button" << QStringList{"F6 Brown"};
    QTest::newRow("another window") << "other" << QStringList{};
  }
  void windowWideKey() {
    QFETCH(QString, focus);
    QMdiArea area;
    area.resize(1000, 800);
    area.show();
    QVERIFY(QTest::qWaitForWindowActive(&area));
    // Set before the procedures are started, since it decides that their windows open as
    // sub-windows. It is cleared at the end because the area is local and is destroyed before the
    // fixture.
    f->env.area = &area;
    addContact(QStringLiteral("Adams"));
    addContact(QStringLiteral("Brown"));
    f->addBooks(FileId::NTBooks, {"Mark"});
    // The books are started first and the contacts second, so first() and last() of the sub-window
    // list, which is in order of creation, pick out the two windows.
    Procedures::start(f->env, QStringLiteral("NTBooks"), 25000);
    Procedures::start(f->env, kList, 25000);
    auto* list = qobject_cast<ListWindow*>(area.subWindowList().last()->widget());
    // Brown is highlighted so that an F6 acting on the opening row would show up as "F6 Adams".
    QTest::keyClick(list->view(), Qt::Key_Down);
    QWidget* target = list->view();
    if (focus == QLatin1String("pane")) target = list->pane(0);
    if (focus == QLatin1String("button")) target = list->button(ListWindow::Action::Insert);
    if (focus == QLatin1String("other")) {
      area.setActiveSubWindow(area.subWindowList().first());
      target = qobject_cast<ListWindow*>(area.subWindowList().first()->widget())->view();
    }
    target->setFocus(Qt::OtherFocusReason);
    QVERIFY(target->hasFocus());
    QTest::keyClick(target, Qt::Key_F6);
    QTEST(g_acted, "acted");
    f->env.area = nullptr;
  }

  // The Tag column: red on light yellow, light yellow on red in the
  // highlighted row; the list's other cells keep the list's colours.
  void columnColours() {
    // Both contacts are tagged, because cellColors() can find a text colour only in a cell that
    // has text.
    addContact(QStringLiteral("Adams"), {}, {}, QStringLiteral(">"));
    addContact(QStringLiteral("Brown"), {}, {}, QStringLiteral(">"));
    ListWindow* list = start();
    const QList<QColor> highlighted = cellColors(list, 0, 1), plain = cellColors(list, 1, 1);
    QCOMPARE(highlighted[0], kRed);
    // Backgrounds are compared exactly but text by thresholds, as glyph edges are blended and may
    // leave no pixel of the pure colour.
    QVERIFY2(highlighted[1].red() > 200 && highlighted[1].green() > 200, qPrintable(highlighted[1].name()));
    QCOMPARE(plain[0], kLightYellow);
    QVERIFY2(plain[1].red() > 200 && plain[1].green() < 100, qPrintable(plain[1].name()));
    QCOMPARE(cellColors(list, 0, 2)[0], list->view()->palette().color(QPalette::Active, QPalette::Highlight));
    QCOMPARE(cellColors(list, 1, 2)[0], list->view()->palette().color(QPalette::Active, QPalette::Base));
  }

  // A list in 12-point bold italic type in a window of 8 points, on its own colours:
  // whole rows, the list's background, the column's colours over it.
  void listInItsOwnFontAndColours() {
    ListConfig c = contactsList();
    c.procedure = QStringLiteral("BigList");
    c.listFont = FontConfig{QStringLiteral("Verdana"), 12, true, true};
    // The order is text, background, then text and background of the highlighted row, as the Tag
    // column shows. The last two are left unset, and the checks below keep to row 1, which is not
    // highlighted.
    c.listColors = ColorConfig{Qt::darkBlue, kPaleCyan, {}, {}};
    Procedures::define(c.procedure, [c](ProcedureCall call) { ListWindow::open(c, call); });
    addContact(QStringLiteral("Adams"), {}, {}, QStringLiteral(">"));
    addContact(QStringLiteral("Brown"));
    ListWindow* list = start(c.procedure);
    QCOMPARE(list->font().pointSize(), 8);
    QCOMPARE(list->view()->font().pointSize(), 12);
    QVERIFY(list->view()->font().bold());
    QVERIFY(list->view()->font().italic());
    QVERIFY(!list->font().bold());
    const int needed = QFontMetrics(list->view()->font()).height();
    QVERIFY2(list->view()->rowHeight(0) >= needed,
             qPrintable(QStringLiteral("%1 < %2").arg(list->view()->rowHeight(0)).arg(needed)));
    // The page is counted in whole rows by integer division: a viewport 100 pixels high with rows
    // of 18 holds 5, not 5.6.
    QCOMPARE(list->model().pageSize(), list->view()->viewport()->height() / list->view()->rowHeight(0));
    QCOMPARE(cellColors(list, 1, 2)[0], kPaleCyan);
    const QColor text = cellColors(list, 1, 2)[1];
    QVERIFY2(text.blue() > text.red() && text.blue() > text.green(), qPrintable(text.name()));
    QCOMPARE(cellColors(list, 1, 1)[0], kLightYellow);
  }

  // The two panes show the highlighted contact's memo, read-only, each in
  // its own font and colour; RTF is rendered (with its formatting in the
  // rich pane), never shown as markup.
  void memoPanes_data() {
    QTest::addColumn<int>("pane");
    QTest::addColumn<bool>("bold");  // "friend" shown bold
    QTest::addColumn<int>("points");
    QTest::addColumn<QColor>("background");
    QTest::newRow("plain") << 0 << false << 12 << kPaleCyan;
    QTest::newRow("rich") << 1 << true << 10 << kPalePink;
  }
  void memoPanes() {
    QFETCH(int, pane);
    const qint64 a = addContact(QStringLiteral("Adams"), {}, QString::fromLatin1(kRtfMemo));
    const qint64 b = addContact(QStringLiteral("Brown"), {}, QStringLiteral("Second line\nof notes"));
    ListWindow* list = start();
    QWidget* w = list->pane(size_t(pane));
    QCOMPARE(paneText(list, size_t(pane)).trimmed(), QStringLiteral("Dear friend"));
    const QTextDocument* doc =
        pane == 0 ? qobject_cast<QPlainTextEdit*>(w)->document() : qobject_cast<MemoEditor*>(w)->document();
    const QTextBlock block = doc->begin();
    bool bold = false;
    // A change of format starts a new fragment, so in the rich pane "friend" is one by itself and
    // bold, while in the plain pane it is found inside ordinary text.
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().text().contains(QLatin1String("friend")))
        bold = it.fragment().charFormat().fontWeight() >= QFont::Bold;
    QTEST(bold, "bold");
    QTEST(w->font().pointSize(), "points");
    QTEST(w->palette().color(QPalette::Base), "background");
    QVERIFY(w->property("readOnly").toBool());
    w->setFocus();
    QTest::keyClicks(w, QStringLiteral("typed"));
    QCOMPARE(paneText(list, size_t(pane)).trimmed(), QStringLiteral("Dear friend"));
    QTest::keyClick(list->view(), Qt::Key_Down);
    // Compared without trimming: a memo that is plain text has to arrive exactly, line break
    // included.
    QCOMPARE(paneText(list, size_t(pane)), QStringLiteral("Second line\nof notes"));
    for (qint64 n : {a, b}) {
      FileManager& other = f->other->file(COT::File);
      QVERIFY(other.fetchRecord(n));
      QVERIFY(other.remove());
    }
    QTest::keyClick(list->view(), Qt::Key_Up);  // read again: nothing left
    QVERIFY(list->model().isEmpty());
    QCOMPARE(paneText(list, size_t(pane)), QString());
  }

  // After a process on the list's context read every contact, the buffer,
  // the panes and the buttons are the highlighted contact's again, the list
  // shows what the process wrote, and a second call gets that contact.
  void afterACallTheBufferHoldsTheHighlightedRow() {
    // Brown, in the middle, has neither address nor memo, while both neighbours have them. If the
    // buffer stayed on Clark, the last contact read, "send" would be enabled, "notes" shown and
    // the pane would read "Choir".
    addContact(QStringLiteral("Adams"), QStringLiteral("a@example.org"), QStringLiteral("Met at church"));
    const qint64 brown = addContact(QStringLiteral("Brown"));
    addContact(QStringLiteral("Clark"), QStringLiteral("c@example.org"), QStringLiteral("Choir"));
    ListWindow* list = start();
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::mouseClick(extra(list, "print"), Qt::LeftButton);
    QCOMPARE(WindowFixture::shown(list, 1), (QStringList{">", ">", ">"}));  // read again
    QCOMPARE(WindowFixture::highlighted(list, 2), QStringLiteral("Brown"));
    QCOMPARE(surnameIn(*list), QStringLiteral("Brown"));
    QCOMPARE(list->context().buffer(COT::File).text(COT::Memo), QString());
    QVERIFY(!extra(list, "send")->isEnabled());
    QVERIFY(extra(list, "notes")->isHidden());
    QCOMPARE(paneText(list, 0), QString());
    // The mouse click went to the button, so this checks that the keyboard is back with the rows
    // after the call.
    QVERIFY(list->view()->hasFocus());
    QTest::mouseClick(extra(list, "print"), Qt::LeftButton);
    QCOMPARE(g_acted, (QStringList{QStringLiteral("print %1").arg(brown), QStringLiteral("print %1").arg(brown)}));
  }
};

// The test class is declared in this source file, so the code moc generates for it has to be
// included below; the test slots are found and called through it.
QTEST_MAIN(TestListExtensions)
#include "test_listextensions.moc"
