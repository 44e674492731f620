// The form window on the book forms: insert, change, view, cancel, recall,
// required entries, concurrent changes and failed writes.
#include <sqlite3.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMovie>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolButton>
#include <functional>

#include "Resources.h"
#include "WindowFixture.h"
#include "data/Dates.h"
#include "notes/BookLists.h"
#include "platform/Fonts.h"
#include "shell/richtext/FormatToolbar.h"
#include "shell/richtext/MemoEditor.h"
#include "shell/windows/BrowseModel.h"
#include "shell/windows/DatePicker.h"
#include "shell/windows/FocusHighlight.h"
#include "shell/windows/Procedures.h"
#include "shell/windows/RichMemoField.h"

using namespace vs;
using vs::test::WindowFixture;

namespace {

// What the opening step of "OpeningForm" does.
enum class OpeningStep { None, ShownField, HiddenField, SameValue };
// The opened callback of "OpeningForm" reads this when the form opens. The configuration is
// defined once, in initTestCase, so a test picks its step by setting this before it calls runForm,
// not by passing anything.
OpeningStep openingStep = OpeningStep::None;
// The field events "WeekdayForm" saw: "BST:Date Selected", ...
QStringList fieldEvents;

// Takes the mean of the widget as it is painted, text and edges included. The result is therefore
// near the face colour but not equal to it, and callers compare the channels with a margin.
QColor averageColour(QWidget* w) {
  const QImage image = w->grab().toImage();
  // The sums are 64 bits wide so that adding up to 255 per pixel over a large widget cannot
  // overflow.
  qint64 r = 0, g = 0, b = 0, n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      r += c.red(), g += c.green(), b += c.blue(), ++n;
    }
  // Integer division drops the fraction: two pixels with red 10 and 15 give 12. An image without
  // pixels yields an invalid colour instead of a division by zero.
  return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

// Paints the widget anew and stops at the first pixel that matches. Glyph edges are blended with
// the background, so a matcher for text should accept a range of colours. An exact match suits
// flat areas.
bool hasPixel(QWidget* w, const std::function<bool(QColor)>& match) {
  const QImage image = w->grab().toImage();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (match(image.pixelColor(x, y))) return true;
  return false;
}

// Closes a form a test leaves open (a failed check), before its context goes.
auto closing(FormWindow* w) {
  // The guard holds a QPointer, which turns null when the form is deleted, so a test that closed
  // its form normally leaves nothing to do here. Declare the guard after the Context: locals go in
  // reverse order, and the form must be rejected while its context still exists.
  return qScopeGuard([form = QPointer<FormWindow>(w)] {
    if (form) form->reject();
  });
}

// Compares the text exactly as it was set, so a prompt has to be asked for with its ampersand, as
// in "&Date:". Gives null when no label has the text; callers check that before they use it.
QLabel* labelWith(QWidget* w, const QString& text) {
  for (QLabel* l : w->findChildren<QLabel*>())
    if (l->text() == text) return l;
  return nullptr;
}

// A GIF of one pixel, red then blue, a tenth of a second each, looping.
QByteArray twoFrameGif() {
  const unsigned char bytes[] = {
      'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,  // screen, two colours
      0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF,                                            // red, blue
      0x21, 0xFF, 0x0B, 'N',  'E',  'T',  'S',  'C',  'A',  'P',  'E',  '2',  '.',  '0',
      0x03, 0x01, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00,  // 0.1 s
      0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,                    // the frame
      0x02, 0x02, 0x44, 0x01, 0x00,                                                  // colour 0
      0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
      0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x4C, 0x01, 0x00,  // colour 1
      0x3B};
  // The length is passed because the data holds zero bytes, at which a plain C string would end.
  // QByteArray takes a deep copy, so the local array may go when the function returns.
  return QByteArray(reinterpret_cast<const char*>(bytes), int(sizeof bytes));
}

}  // namespace

// Drives forms in two ways. Some tests open a list and reach the form by key or button, which also
// checks the list afterwards; others call the form directly on a Context of their own through
// runForm and read its answer. The procedures are defined once for the whole run, while the
// fixture with its files and queued answers is new for each test row. Answers to expected
// questions are queued before the action that raises them.
class TestFormWindow : public QObject {
  Q_OBJECT

 private:
  // Replaced before and destroyed after each test row. The contexts in the tests are built on its
  // environment and are locals of the test function, so they are gone before cleanup resets it.
  std::unique_ptr<WindowFixture> f;

  // Starts the list by its procedure name and finds its window by the same name. The result is
  // null if no such window came up; not every caller checks it.
  ListWindow* start(const QString& procedure = QStringLiteral("NTBooks")) {
    Procedures::start(f->env, procedure, 25000);
    return WindowFixture::window<ListWindow>(procedure);
  }
  // The open form, active (shortcuts and focus need an active window).
  FormWindow* form(const QString& procedure = QStringLiteral("UPDNTBooks")) {
    // Null has two meanings here: no such form is open, or it did not become the active window in
    // time. Tests use a null result as the sign that the form has closed.
    FormWindow* w = WindowFixture::window<FormWindow>(procedure);
    if (w && !w->isActiveWindow()) {
      w->activateWindow();
      if (!QTest::qWaitForWindowActive(w)) return nullptr;
    }
    return w;
  }
  // Relies on the book entry being the second control of the book forms and on the widget carrying
  // its field's name as object name. A form with another control order needs its own lookup.
  static QLineEdit* bookEntry(FormWindow* w) { return w->findChild<QLineEdit*>(w->config().controls[1].field.name()); }
  static void type(FormWindow* w, const QString& text) {
    // Selecting the old text first makes the keys replace it rather than add to it. An empty text
    // sends no keys and so leaves the old value standing, which is why cancelledInsert skips the
    // call for its blank row.
    QLineEdit* e = bookEntry(w);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  // Sends Ctrl+H straight to the book entry. This brings back the value that the last OK of the
  // form left for that field, or a blank before there was one.
  static void recall(FormWindow* w) { QTest::keyClick(bookEntry(w), Qt::Key_H, Qt::ControlModifier); }

 private slots:
  // Qt Test runs this once, before the first test. The configurations are locals, so each lambda
  // captures its own by value; a reference would dangle by the time a test starts the procedure.
  void initTestCase() {
    initResources();
    platform::registerFontSubstitutes();
    notes::registerBookLists();
    // Starts from a copy of the real form's settings and gives it a procedure name of its own, so
    // the definition made by registerBookLists stays as it was for the other tests.
    FormConfig required = notes::updNTBooksConfig();
    required.procedure = QStringLiteral("UpdRequired");
    // Index 1 is the control that bookEntry looks up, so the tests type into the same entry that
    // is made required here.
    required.controls[1].required = true;
    Procedures::define(required.procedure, [required](ProcedureCall call) { FormWindow::open(required, call); });
    ListConfig list = notes::ntBooksConfig();
    list.procedure = QStringLiteral("RequiredList");
    list.formProcedure = required.procedure;
    Procedures::define(list.procedure, [list](ProcedureCall call) { ListWindow::open(list, call); });
    FormConfig note;
    note.procedure = QStringLiteral("NoteMemoForm");
    note.file = FileId::PNotas;
    note.size = {200, 120};
    note.memoFactory = richMemoFactory();
    ControlConfig memo;
    memo.field = PNO::Notes;
    memo.kind = ControlKind::Memo;
    memo.richText = true;
    memo.prompt = QStringLiteral("&Notes:");
    memo.rect = {10, 10, 180, 60};
    note.controls = {memo};
    Procedures::define(note.procedure, [note](ProcedureCall call) { FormWindow::open(note, call); });
    FormConfig plainNote = note;
    // The copy keeps the rich memo factory, so what makes this memo a plain one is richText being
    // false, not the lack of a factory.
    plainNote.procedure = QStringLiteral("PlainMemoForm");
    plainNote.controls[0].field = PNO::CrossRef;
    plainNote.controls[0].richText = false;
    Procedures::define(plainNote.procedure, [plainNote](ProcedureCall call) { FormWindow::open(plainNote, call); });
    FormConfig dated;
    dated.procedure = QStringLiteral("DatedForm");
    dated.file = FileId::BStudy;
    dated.size = {150, 60};
    ControlConfig date;
    date.field = BST::Date;
    date.picture = QStringLiteral("@D10");
    date.rect = {10, 10, 60, 12};
    ControlConfig verses;
    verses.field = BST::Verses;
    verses.rect = {10, 30, 60, 12};
    // The date is at index 1 on purpose of the copies below: PickingForm, ComputingForm,
    // WeekdayForm and ButtonForm all take or alter controls[1] as the date. Swapping the two would
    // put the calendar button and the recall flag on the verses.
    dated.controls = {verses, date};
    Procedures::define(dated.procedure, [dated](ProcedureCall call) { FormWindow::open(dated, call); });
    FormConfig picking = dated;
    picking.procedure = QStringLiteral("PickingForm");
    picking.controls[1].dateButton =
        button(QStringLiteral("..."), QStringLiteral("Select a Date"), {}, {75, 10, 12, 12});
    Procedures::define(picking.procedure, [picking](ProcedureCall call) { FormWindow::open(picking, call); });
    FormConfig computing = dated;
    computing.procedure = QStringLiteral("ComputingForm");
    // Ctrl+H is switched on for the date alone, the entry that recallUpdatesComputedFields brings
    // back.
    computing.controls[1].recall = true;
    // The kind of event is ignored: whatever happens to the date field, the weekday is worked out
    // again from the record. That only gives the right day if the new date is in the record before
    // the event is sent.
    computing.fieldEvent = [](FormWindow& w, FieldRef field, FieldEvent) {
      if (field == BST::Date) w.record().set(BST::Weekday, dates::weekdayName(w.record().number(BST::Date)));
    };
    Procedures::define(computing.procedure, [computing](ProcedureCall call) { FormWindow::open(computing, call); });
    FormConfig numbers;
    numbers.procedure = QStringLiteral("NumberForm");
    numbers.file = FileId::BStudy;
    numbers.size = {150, 60};
    ControlConfig counter;  // BYTE: 0 to 255
    counter.field = BST::NoieCounter;
    counter.picture = QStringLiteral("@N3");
    counter.rect = {10, 10, 30, 12};
    ControlConfig number;  // LONG
    number.field = BST::RecNumber;
    number.rect = {10, 30, 60, 12};
    numbers.controls = {counter, number};
    Procedures::define(numbers.procedure, [numbers](ProcedureCall call) { FormWindow::open(numbers, call); });
    FormConfig real;
    real.procedure = QStringLiteral("RealForm");
    real.file = FileId::TextRef;
    real.size = {150, 60};
    ControlConfig keyRecord;
    // A field that holds fractions, unlike the two on NumberForm. The test types 2.5 into it and
    // expects the decimal point to be taken.
    keyRecord.field = TER::KeyRecord;
    keyRecord.rect = {10, 10, 60, 12};
    real.controls = {keyRecord};
    Procedures::define(real.procedure, [real](ProcedureCall call) { FormWindow::open(real, call); });

    FormConfig opening;  // a step after the copy
    opening.procedure = QStringLiteral("OpeningForm");
    opening.file = FileId::BStudy;
    opening.size = {150, 60};
    opening.controls = {date, verses};
    opening.controls[1].rect = {10, 30, 60, 12};
    // Reads the global at each opening instead of capturing a value, so one definition serves the
    // four rows. Verses has a control on this form and Weekday has none, which is the difference
    // between ShownField and HiddenField; SameValue writes the text that is already there.
    opening.opened = [](FormWindow& w) {
      switch (openingStep) {
        case OpeningStep::ShownField:
          w.record().set(BST::Verses, QStringLiteral("1-3"));
          break;
        case OpeningStep::HiddenField:
          w.record().set(BST::Weekday, QStringLiteral("Thursday"));
          break;
        case OpeningStep::SameValue:
          w.record().set(BST::Verses, w.record().text(BST::Verses));
          break;
        case OpeningStep::None:
          break;
      }
    };
    Procedures::define(opening.procedure, [opening](ProcedureCall call) { FormWindow::open(opening, call); });

    FormConfig weekday;  // a computed field driven by field events
    weekday.procedure = QStringLiteral("WeekdayForm");
    weekday.file = FileId::BStudy;
    weekday.size = {200, 60};
    ControlConfig shownDay;
    shownDay.field = BST::Weekday;
    shownDay.kind = ControlKind::Display;
    shownDay.rect = {95, 10, 50, 12};
    // The date comes first so that it gets the focus when the form opens; the test expects
    // "BST:Date Selected" as the first event. Its calendar button follows it in the Tab order,
    // ahead of the verses.
    weekday.controls = {picking.controls[1], shownDay, verses};
    weekday.fieldEvent = [](FormWindow& w, FieldRef field, FieldEvent e) {
      // Indexed by the number of the event, so the names must stand in the order of FieldEvent's
      // enumerators. A new event kind needs a name here, or the lookup runs past the array.
      static const char* const kNames[] = {"Selected", "Accepted", "PickerClosed"};
      // The event is logged for whichever field sent it, in order of arrival, before the weekday
      // is set. The test compares this order.
      fieldEvents << field.name() + QLatin1Char(' ') + QLatin1String(kNames[int(e)]);
      if (field == BST::Date) w.record().set(BST::Weekday, dates::weekdayName(w.record().number(BST::Date)));
    };
    Procedures::define(weekday.procedure, [weekday](ProcedureCall call) { FormWindow::open(weekday, call); });

    FormConfig locking;  // view mode per control
    locking.procedure = QStringLiteral("LockingForm");
    locking.file = FileId::PersExp;
    locking.size = {300, 200};
    // The rectangle covers y from 58 to 88, between the file name entry, which ends at 42 + 12 =
    // 54, and the memo, which starts at 92.
    locking.memoFactory = richMemoFactory({10, 58, 280, 30});
    // The lock setting is left untouched on this control and on lockedEntry, so the test covers
    // the default as well as the two controls that opt out.
    ControlConfig lockedDate;
    lockedDate.field = PER::Date;
    lockedDate.picture = QStringLiteral("@D10");
    lockedDate.rect = {10, 10, 60, 12};
    lockedDate.dateButton = button(QStringLiteral("..."), {}, {}, {75, 10, 14, 12});
    ControlConfig usableEntry;
    usableEntry.field = PER::Particulars;
    usableEntry.rect = {10, 26, 120, 12};
    usableEntry.lockedInView = false;
    ControlConfig lockedEntry;
    lockedEntry.field = PER::FileName;
    lockedEntry.rect = {10, 42, 200, 12};
    ControlConfig usableMemo;
    usableMemo.field = PER::Memo;
    usableMemo.kind = ControlKind::Memo;
    usableMemo.richText = true;
    usableMemo.toolbar = true;
    usableMemo.rect = {10, 92, 280, 70};
    usableMemo.lockedInView = false;
    locking.controls = {lockedDate, usableEntry, lockedEntry, usableMemo};
    // The lookup's button is called "pick", the name the test finds it by, and it serves the file
    // name entry. Nothing sets a lock on it, and the test expects it to be disabled in View mode.
    locking.lookups = {{button(QStringLiteral("OT"), {}, {}, {215, 42, 14, 12}), QStringLiteral("pick"), PER::FileName,
                        QStringLiteral("OTBookLookup"), BOO1::KeyBook, BOO1::Book}};
    FormExtraButton scan;
    scan.button = button(QStringLiteral("&Scan"), {}, {}, {10, 170, 40, 14});
    scan.name = QStringLiteral("scan");
    // Copied from the Scan button, so the two differ in text, place, name and the lock. One being
    // disabled and the other enabled can then be put down to lockedInView.
    FormExtraButton notice = scan;
    notice.button.text = QStringLiteral("No&tice");
    notice.button.rect = {55, 170, 40, 14};
    notice.name = QStringLiteral("notice");
    notice.lockedInView = false;
    locking.extraButtons = {scan, notice};
    locking.help = button(QStringLiteral("&Help"), {}, {}, {100, 170, 40, 14});
    Procedures::define(locking.procedure, [locking](ProcedureCall call) { FormWindow::open(locking, call); });
    FormConfig lockedMemo = locking;
    lockedMemo.procedure = QStringLiteral("LockedMemoForm");
    // Index 3 is the memo in the order given to locking.controls above. Adding a control before it
    // would lock something else and leave the memo usable.
    lockedMemo.controls[3].lockedInView = true;
    Procedures::define(lockedMemo.procedure, [lockedMemo](ProcedureCall call) { FormWindow::open(lockedMemo, call); });

    FormConfig refusing = notes::updNTBooksConfig();  // no insert, no delete
    refusing.procedure = QStringLiteral("UpdRefusing");
    // Pairs each refused request with the text of its notice. Change is not in the list, so it is
    // served; the last row of refusedRequest_data depends on that.
    refusing.refused = {{Request::Insert, QStringLiteral("This form cannot be used to insert a record")},
                        {Request::Delete, QStringLiteral("This form cannot be used to delete a record")}};
    Procedures::define(refusing.procedure, [refusing](ProcedureCall call) { FormWindow::open(refusing, call); });
    ListConfig refusingList = notes::ntBooksConfig();
    refusingList.procedure = QStringLiteral("RefusingList");
    refusingList.formProcedure = refusing.procedure;
    Procedures::define(refusingList.procedure,
                       [refusingList](ProcedureCall call) { ListWindow::open(refusingList, call); });

    FormConfig buttons;  // status texts and colours
    buttons.procedure = QStringLiteral("ButtonForm");
    buttons.file = FileId::BStudy;
    buttons.size = {200, 80};
    // A copy, so the status text and the colour do not reach PickingForm, whose configuration was
    // captured earlier, nor the local it came from.
    ControlConfig greenPick = picking.controls[1];
    greenPick.dateButton.status = QStringLiteral("Click to select a date");
    greenPick.dateButton.color = QColor(144, 238, 144);
    ControlConfig book;
    book.field = BST::Book;
    book.rect = {10, 30, 100, 12};
    buttons.controls = {greenPick, book};
    LookupConfig ot{button(QStringLiteral("OT"), {}, {}, {115, 30, 20, 12}),
                    QStringLiteral("ot"),
                    BST::Book,
                    QStringLiteral("OTBookLookup"),
                    BOO1::KeyBook,
                    BOO1::Book};
    // Strong, plain colours let the test tell the painted face from the white text by comparing
    // channels, whatever the style draws around them.
    ot.button.color = QColor(0, 0, 255);
    ot.button.textColor = Qt::white;
    buttons.lookups = {ot};
    buttons.ok = button(QStringLiteral("&OK"), {}, {}, {90, 60, 49, 14});
    buttons.ok.status = QStringLiteral("Accept data and close the window");
    Procedures::define(buttons.procedure, [buttons](ProcedureCall call) { FormWindow::open(buttons, call); });

    FormConfig looks;  // fonts and colours of prompts, texts and controls
    looks.procedure = QStringLiteral("LookForm");
    looks.file = FileId::BStudy;
    looks.size = {150, 80};
    ControlConfig lookDate = date;
    lookDate.prompt = QStringLiteral("&Date:");
    lookDate.promptRect = {10, 10, 30, 10};
    lookDate.promptLook.font = FontConfig{QStringLiteral("Small Fonts"), 7, true};
    lookDate.promptLook.colors.text = QColor(255, 0, 0);
    lookDate.rect = {45, 10, 60, 12};
    // This pale background is the colour the entry must return to once the focus highlight leaves
    // it. The test repeats the same three numbers.
    lookDate.look.colors.background = QColor(235, 251, 254);
    ControlConfig lookVerses = verses;
    lookVerses.rect = {45, 26, 60, 12};
    looks.controls = {lookDate, lookVerses};
    TextConfig heading;
    heading.rect = {5, 42, 140, 14};
    // The flags make the heading bold and underlined; the test checks both on the finished label,
    // along with the centred alignment.
    heading.look.font = FontConfig{QStringLiteral("Verdana"), 10, true, false, true};
    heading.look.colors.text = QColor(0, 0, 255);
    heading.align = Align::Center;
    // Builds the text from the context's record, not from a fixed string. With the book "John" the
    // label reads "Notes on John", and the test finds it by that text.
    heading.compute = [](Context& c) { return QStringLiteral("Notes on ") + c.buffer(FileId::BStudy).text(BST::Book); };
    TextConfig hint;
    hint.text = QStringLiteral("Click inside this window to close it");
    hint.rect = {5, 60, 140, 10};
    hint.look.font = FontConfig{QStringLiteral("Small Fonts"), 7};
    hint.look.colors.text = QColor(255, 0, 0);
    looks.texts = {heading, hint};
    Procedures::define(looks.procedure, [looks](ProcedureCall call) { FormWindow::open(looks, call); });
  }

  // Runs a form for `request` on a context of its own; the answer lands in *response.
  FormWindow* runForm(Context& ctx, const QString& procedure, Request request, int* response) {
    // The request has to be set before the call, because the form takes it as it opens and leaves
    // None behind. The answer arrives later, when the form closes, so both ctx and *response must
    // outlive the form. Callers start the response at -1, which shows whether an answer came at
    // all.
    ctx.callRequest = request;
    Procedures::call(ctx, procedure, nullptr, {}, [&ctx, response] { *response = int(ctx.callResponse); });
    return form(procedure);
  }

  // Leaving a memo's editor puts its text into the record, before OK.
  void leavingAMemoPutsItInTheRecord_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<int>("field");
    // The table carries the field's index alone; the test joins it with FileId::PNotas again. A
    // row can therefore name fields of that one file.
    QTest::newRow("rich") << "NoteMemoForm" << PNO::Notes.index;
    QTest::newRow("plain") << "PlainMemoForm" << PNO::CrossRef.index;
  }
  void leavingAMemoPutsItInTheRecord() {
    QFETCH(QString, procedure);
    QFETCH(int, field);
    const FieldRef memo{FileId::PNotas, field};
    Context ctx(f->env, QStringLiteral("memo"), 25000);
    int response = -1;
    FormWindow* w = runForm(ctx, procedure, Request::Insert, &response);
    QVERIFY(w);
    const auto closeIt = qScopeGuard([&] { w->reject(); });  // before ctx goes, whatever the outcome
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QWidget* editor = w->control(memo);
    editor->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(editor, QStringLiteral("Amen"));
    // Typing alone must not reach the record. Without this check the test would also pass if each
    // key were copied at once, and would say nothing about leaving the editor.
    QVERIFY(!w->record().text(memo).contains(QLatin1String("Amen")));
    w->okButton()->setFocus(Qt::TabFocusReason);
    // Looks for the word inside the text instead of comparing the whole, since the rich memo puts
    // markup around it.
    QVERIFY2(w->record().text(memo).contains(QLatin1String("Amen")), qPrintable(w->record().text(memo)));
  }

  // Opens the same note twice. The first time OK follows no edit and the stored markup must come
  // back character for character; the second time a text too long is refused and a shorter one
  // saved from the same open form.
  void richMemoRoundTrip() {
    FileManager& notes = f->other->file(FileId::PNotas);
    notes.prime();
    const QString rtf = QStringLiteral("{\\rtf1\\ansi {\\b Grace} and peace\\par}");
    // The markup is placed in the record directly, without an editor, so the later comparison is
    // with this exact string and not with what an editor would have written.
    notes.record().setRaw(PNO::Notes.index, rtf);
    QVERIFY(notes.insert());
    Context ctx(f->env, QStringLiteral("notes"), 25000);
    ctx.file(FileId::PNotas).open();
    // The note was stored through the fixture's other context. The new fixture's file was empty,
    // so its first record has the number 1.
    QVERIFY(ctx.file(FileId::PNotas).fetchRecord(1));
    int response = -1;
    FormWindow* w = runForm(ctx, QStringLiteral("NoteMemoForm"), Request::Change, &response);
    auto* editor = qobject_cast<MemoEditor*>(w->control(PNO::Notes));
    QVERIFY(editor);
    QVERIFY(editor->toPlainText().contains(QLatin1String("Grace and peace")));
    // Loading markup into the editor may fire the same signals as editing does; it must not count
    // as a change of the user's.
    QVERIFY(!w->isChanged());
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    // Messages are collected in two places, and both must be empty for the OK to have been silent.
    QCOMPARE(f->sink.titles() + f->dialogs.titles(), QStringList());
    QCOMPARE(response, int(Response::Completed));
    QVERIFY(notes.fetchRecord(1));
    QCOMPARE(notes.record().text(PNO::Notes), rtf);  // untouched: the very same markup
    // Too long for the field: refused, the form stays open.
    QVERIFY(ctx.file(FileId::PNotas).fetchRecord(1));
    w = runForm(ctx, QStringLiteral("NoteMemoForm"), Request::Change, &response);
    editor = qobject_cast<MemoEditor*>(w->control(PNO::Notes));
    editor->setPlainText(QString(64001, QLatin1Char('x')));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QVERIFY(form(QStringLiteral("NoteMemoForm")));
    QCOMPARE(f->dialogs.titles(), QStringList{QStringLiteral("Text Too Long")});
    // The editor pointer is still good because the refusal kept the form open. The second OK then
    // goes through with the short text.
    editor->setPlainText(QStringLiteral("Shorter"));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QVERIFY(!form(QStringLiteral("NoteMemoForm")));
    QVERIFY(notes.fetchRecord(1));
    // Text set as plain characters is still stored as markup in a rich memo, so the record starts
    // with the markup's opening and contains the word rather than being equal to it.
    QVERIFY(notes.record().text(PNO::Notes).startsWith(QLatin1String("{\\rtf1")));
    QVERIFY(notes.record().text(PNO::Notes).contains(QLatin1String("Shorter")));
    ctx.file(FileId::PNotas).close();
  }

  void dateEntryMustHoldADate() {
    Context ctx(f->env, QStringLiteral("study"), 25000);
    ctx.file(FileId::BStudy).open();
    QVERIFY(ctx.file(FileId::BStudy).prime());
    int response = -1;
    FormWindow* w = runForm(ctx, QStringLiteral("DatedForm"), Request::Insert, &response);
    auto* date = qobject_cast<QLineEdit*>(w->control(BST::Date));
    // There is no month 13 and no day 40. setText puts the text in without key events, so it is OK
    // that must find the fault, keep the form open and move the focus to the entry.
    date->setText(QStringLiteral("2024/13/40"));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QVERIFY(form(QStringLiteral("DatedForm")));
    QCOMPARE(QApplication::focusWidget(), date);
    // The entry also takes eight digits without separators, though its picture shows slashes. 2024
    // is a leap year, so February 29 is a real date and the form completes.
    date->setText(QStringLiteral("20240229"));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QCOMPARE(response, int(Response::Completed));
    // Reads the caller's own buffer: after OK the caller finds the saved values there without
    // fetching the record again.
    QCOMPARE(ctx.buffer(FileId::BStudy).number(BST::Date), dates::fromYmd(2024, 2, 29));
    ctx.file(FileId::BStudy).close();
  }
  // The calendar beside a date entry puts the picked day into the field; a
  // form that closes while its calendar is open takes the calendar with it.
  // A value brought back by Ctrl+H is put into the record as a typed one is:
  // the fields the form computes from it follow.
  void recallUpdatesComputedFields() {
    Context ctx(f->env, QStringLiteral("study"), 25000);
    FileManager& file = ctx.file(FileId::BStudy);
    file.open();
    QVERIFY(file.prime());
    int response = -1;
    FormWindow* w = runForm(ctx, QStringLiteral("ComputingForm"), Request::Insert, &response);
    auto* date = qobject_cast<QLineEdit*>(w->control(BST::Date));
    date->setFocus();
    QTest::keyClicks(date, QStringLiteral("2024/02/15"));
    // This first OK is what gives Ctrl+H something to bring back. The weekday in the second form
    // must then come from the recall, since nothing is typed there.
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QCOMPARE(response, int(Response::Completed));
    // A second new record is prepared for the second insert; the form works on what the caller has
    // readied in the buffer.
    QVERIFY(file.prime());
    w = runForm(ctx, QStringLiteral("ComputingForm"), Request::Insert, &response);
    date = qobject_cast<QLineEdit*>(w->control(BST::Date));
    date->setFocus();
    QTest::keyClick(date, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(date->text(), QStringLiteral("2024/02/15"));
    // 15 February 2024 is a Thursday. The check comes before any OK, so the recalled date must
    // already have reached the record and raised the field event.
    QCOMPARE(w->record().text(BST::Weekday), QStringLiteral("Thursday"));
    // The recalled date counts as a change, so closing asks whether to drop it. The answer has to
    // be in the queue before close is called.
    f->sink.answers << Answer::Yes;
    w->close();
    file.close();
  }

  // A number entry takes what its field can hold: digits (a sign where the
  // field has negative values) within its range; nothing typed is lost as 0.
  void numberEntryTakesNumbers_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("saved");
    // The x is refused as it is typed and the digits around it stay, so "1x2" leaves 12.
    QTest::newRow("letters refused") << "BST:NoieCounter"
                                     << "1x2"
                                     << "12" << 12.0;
    // The field holds 0 to 255. The digits 2, 5, 5 make 255; a further 7 would make 2557, so that
    // last key is refused and the value stays at 255.
    QTest::newRow("past the range") << "BST:NoieCounter"
                                    << "2557"
                                    << "255" << 255.0;
    QTest::newRow("no sign without negatives") << "BST:NoieCounter"
                                               << "-7"
                                               << "7" << 7.0;
    QTest::newRow("sign where negatives exist") << "BST:RecNumber"
                                                << "-42"
                                                << "-42" << -42.0;
    // A fraction is allowed here, so the point is kept, while the e, the comma and the x are
    // refused: "2.5e,x" leaves 2.5.
    QTest::newRow("real number") << "TER:KeyRecord"
                                 << "2.5e,x"
                                 << "2.5" << 2.5;
  }
  void numberEntryTakesNumbers() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(double, saved);
    FieldRef ref;
    // Turns a name such as "BST:NoieCounter" into the field and its file. The file then decides
    // which of the two forms has a control for it.
    QVERIFY(findField(field, &ref));
    const QString procedure = ref.file == FileId::TextRef ? QStringLiteral("RealForm") : QStringLiteral("NumberForm");
    Context ctx(f->env, QStringLiteral("numbers"), 25000);
    FileManager& file = ctx.file(ref.file);
    file.open();
    int response = -1;
    FormWindow* w = runForm(ctx, procedure, Request::Change, &response);
    auto* entry = qobject_cast<QLineEdit*>(w->control(ref));
    entry->setFocus();
    // The entry already shows the field's value when the form opens; selecting it makes the typed
    // characters replace it, so that the range is tested on them alone.
    entry->selectAll();
    QTest::keyClicks(entry, typed);
    // QTEST fetches the column "shown" by its name, which is why there is no QFETCH for it above.
    QTEST(entry->text(), "shown");
    // Moves the entries' texts into the record without OK, so the stored type can be checked with
    // nothing written to the file.
    w->commitControls();
    QCOMPARE(w->record().value(ref).toDouble(), saved);
    f->sink.answers << Answer::Yes;
    w->close();
    file.close();
  }

  void datePickerOfAForm() {
    Context ctx(f->env, QStringLiteral("study"), 25000);
    ctx.file(FileId::BStudy).open();
    QVERIFY(ctx.file(FileId::BStudy).prime());
    int response = -1;
    FormWindow* w = runForm(ctx, QStringLiteral("PickingForm"), Request::Insert, &response);
    QVERIFY(w);
    auto* date = qobject_cast<QLineEdit*>(w->control(BST::Date));
    // The entry is filled first so that the later check proves the picked day, 20 February,
    // replaced a date that was already there.
    date->setText(QStringLiteral("20240214"));
    auto* pickButton = w->findChild<QPushButton*>(BST::Date.name() + QStringLiteral(":date"));
    QVERIFY(pickButton);
    QTest::mouseClick(pickButton, Qt::LeftButton);
    auto* picker = WindowFixture::visible<DatePicker>();
    QVERIFY(picker);
    // The form is disabled while its calendar is open, so the user cannot press OK halfway through
    // picking.
    QVERIFY(!w->isEnabled());
    QTest::mouseClick(picker->dayButton(QDate(2024, 2, 20)), Qt::LeftButton);
    // A window that is to be deleted later goes when the event loop runs next. Sending the
    // deferred deletes by hand does this now, so the checks see the state after the calendar is
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w->isEnabled());
    QCOMPARE(ctx.buffer(FileId::BStudy).number(BST::Date), dates::fromYmd(2024, 2, 20));
    QCOMPARE(QApplication::focusWidget(), date);

    QTest::mouseClick(pickButton, Qt::LeftButton);
    // Held in a QPointer because the form's closing is expected to delete the calendar; a plain
    // pointer would dangle in the last checks.
    QPointer<DatePicker> open = WindowFixture::visible<DatePicker>();
    QVERIFY(open);
    f->sink.answers << Answer::Yes;
    w->close();
    // The form can still be closed by the program while its calendar is up. The caller gets its
    // answer at once; the calendar must be hidden by then, and deleted after the deferred deletes.
    QCOMPARE(response, int(Response::Cancelled));
    QVERIFY(!open || !open->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!open);
    ctx.file(FileId::BStudy).close();
  }

  // Qt Test calls init and cleanup by name around each test function and each data row, wherever
  // they stand in the class. No record, message or stored window place carries over through the
  // fixture; the two globals at the top of the file do.
  void init() { f = std::make_unique<WindowFixture>(); }
  void cleanup() { f.reset(); }

  void cancelledInsert_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("stillOpen");
    // The answer is queued here too although no question is expected. The empty list of titles is
    // what shows that none was asked.
    QTest::newRow("nothing changed") << "" << int(Answer::Yes) << QStringList{} << false;
    QTest::newRow("changed, kept") << "Luke" << int(Answer::No) << QStringList{"Changes will be lost!"} << true;
    QTest::newRow("changed, given up") << "Luke" << int(Answer::Yes) << QStringList{"Changes will be lost!"} << false;
  }
  void cancelledInsert() {
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(bool, stillOpen);
    ListWindow* list = start();
    // The Insert key on the list opens the form on a new record, which already holds its number.
    // Giving up has to remove that record again, as the checks at the end show.
    QTest::keyClick(list->view(), Qt::Key_Insert);
    FormWindow* w = form();
    QVERIFY(w);
    if (!typed.isEmpty()) type(w, typed);
    f->sink.answers << Answer(answer);
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    QTEST(f->sink.titles(), "asked");
    QCOMPARE(form() != nullptr, stillOpen);
    // In the kept row the queued No has been used up, so the Esc below meets the sink's default
    // answer and the form goes. From there the three rows share the same end state.
    if (stillOpen) {
      QCOMPARE(bookEntry(w)->text(), typed);  // every typed value kept
      QCOMPARE(QApplication::focusWidget(), bookEntry(w));
      QTest::keyClick(w, Qt::Key_Escape);  // asks again, default Yes
      QVERIFY(!form());
    }
    QVERIFY(f->stored(FileId::NTBooks).isEmpty());  // the reserved record is gone
    QVERIFY(list->model().isEmpty());
    // The number it had shown is free again.
    QTest::keyClick(list->view(), Qt::Key_Insert);
    QCOMPARE(form()->findChild<QLabel*>(QStringLiteral("BOO2:RecNo"))->text(), QStringLiteral("0000000001"));
  }

  void okWithNothingChanged() {
    f->addBooks(FileId::NTBooks, {"Mark", "Luke", "John"});
    ListWindow* list = start();
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
    FormWindow* w = form();
    // The focus is on the book and not on the record number, which is a display only.
    QCOMPARE(QApplication::focusWidget(), bookEntry(w));  // focus starts on the book
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QVERIFY(!form());
    QVERIFY(f->sink.shown.isEmpty());
    // The list returns to the record that was opened, not to its first row: Down moved from Mark
    // to Luke before the form opened.
    QCOMPARE(WindowFixture::highlighted(list), QStringLiteral("Luke"));
    QCOMPARE(f->stored(FileId::NTBooks), (QStringList{"Mark", "Luke", "John"}));
  }

  void viewIsReadOnly() {
    f->addBooks(FileId::NTBooks, {"Mark"});
    ListWindow* list = start();
    QTest::mouseClick(list->button(ListWindow::Action::View), Qt::LeftButton);
    FormWindow* w = form();
    QCOMPARE(w->windowTitle(), QStringLiteral("View Record"));
    QVERIFY(bookEntry(w)->isReadOnly());
    // Help is locked in View mode like the other buttons, while OK and Cancel stay usable, since
    // either must be able to close the window.
    QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("help"))->isEnabled());
    QVERIFY(w->okButton()->isEnabled() && w->cancelButton()->isEnabled());
    // The keys are sent to the read-only entry and must leave no trace. As nothing has changed,
    // the Cancel that follows has nothing to ask about.
    QTest::keyClicks(bookEntry(w), QStringLiteral("xyz"));
    QCOMPARE(bookEntry(w)->text(), QStringLiteral("Mark"));
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    QVERIFY(!form());
    QVERIFY(f->sink.shown.isEmpty());  // Cancel asks nothing
    QCOMPARE(f->stored(FileId::NTBooks), QStringList{QStringLiteral("Mark")});
  }

  void recallBeforeAndAfterFirstOk() {
    f->addBooks(FileId::NTBooks, {"Mark"});
    ListWindow* list = start();
    QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
    // The fixture is new, so this form has had no OK yet and Ctrl+H replaces "Mark" by a blank.
    // Esc then leaves the stored record alone.
    recall(form());
    QCOMPARE(bookEntry(form())->text(), QString());  // blank before the first OK
    QTest::keyClick(bookEntry(form()), Qt::Key_Escape);
    QTest::keyClick(list->view(), Qt::Key_Insert);
    type(form(), QStringLiteral("Romans"));
    QTest::mouseClick(form()->okButton(), Qt::LeftButton);
    // Mark has number 1 and Romans took 2, so this insert is given 3. The recall brings back
    // Romans's values, but the number on display must stay that of the new record.
    QTest::keyClick(list->view(), Qt::Key_Insert);
    recall(form());
    QCOMPARE(bookEntry(form())->text(), QStringLiteral("Romans"));
    // The record number takes part too, but its display shows the new number.
    QCOMPARE(form()->findChild<QLabel*>(QStringLiteral("BOO2:RecNo"))->text(), QStringLiteral("0000000003"));
  }

  void changedElsewhereBeforeOk() {
    const QList<qint64> n = f->addBooks(FileId::NTBooks, {"Mark"});
    ListWindow* list = start();
    QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
    FormWindow* w = form();
    type(w, QStringLiteral("Marcus"));
    // The record changes in the file after the form has read it. OK must notice that what is
    // stored is no longer what it started from, and refuse rather than overwrite the other change.
    f->changeBook(FileId::NTBooks, n[0], QStringLiteral("Mark the Evangelist"));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QCOMPARE(f->sink.titles(), QStringList{QStringLiteral("Record Was Not Updated")});
    QVERIFY(form());
    QCOMPARE(bookEntry(w)->text(), QStringLiteral("Mark the Evangelist"));  // the stored record
    recall(w);
    QCOMPARE(bookEntry(w)->text(), QStringLiteral("Marcus"));  // the user's value
    // The form now starts from the record as it is stored, so the second OK finds no difference in
    // the file and writes the recalled value.
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QVERIFY(!form());
    QCOMPARE(f->stored(FileId::NTBooks), QStringList{QStringLiteral("Marcus")});
    QCOMPARE(WindowFixture::highlighted(list), QStringLiteral("Marcus"));
  }

  void deletedElsewhereBeforeOk() {
    const QList<qint64> n = f->addBooks(FileId::NTBooks, {"Mark"});
    ListWindow* list = start();
    QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
    type(form(), QStringLiteral("Marcus"));
    // The record vanishes while the form is open. OK reports that it cannot be read, leaves the
    // form up with its entries, and does not put the record back as a new one.
    f->removeBook(FileId::NTBooks, n[0]);
    QTest::mouseClick(form()->okButton(), Qt::LeftButton);
    QCOMPARE(f->sink.titles(), QStringList{QStringLiteral("Record Retrieval Error")});
    QVERIFY(form());
    QVERIFY(f->stored(FileId::NTBooks).isEmpty());
  }

  void requiredEntryStopsOk() {
    ListWindow* list = start(QStringLiteral("RequiredList"));
    QTest::keyClick(list->view(), Qt::Key_Insert);
    FormWindow* w = form(QStringLiteral("UpdRequired"));
    QVERIFY(w);
    // The focus is first moved off the book entry, so finding it there afterwards proves that OK
    // sent it back.
    w->okButton()->setFocus();
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QVERIFY(form(QStringLiteral("UpdRequired")));
    QCOMPARE(QApplication::focusWidget(), bookEntry(w));
    // The entry that stopped OK gets the rose colour, not the yellow that an entry with the focus
    // has otherwise.
    QCOMPARE(bookEntry(w)->palette().color(QPalette::Base), kHighlightRose);
    type(w, QStringLiteral("Jude"));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QVERIFY(!form(QStringLiteral("UpdRequired")));
    QCOMPARE(f->stored(FileId::NTBooks), QStringList{QStringLiteral("Jude")});
  }

  void failedWrite_data() {
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("stillOpen");
    QTest::newRow("No closes without saving") << QList<int>{int(Answer::No)} << false;
    QTest::newRow("Cancel goes back to the form") << QList<int>{int(Answer::Cancel)} << true;
    // Yes makes a second attempt, which fails as the first did, and No then ends it. The sequence
    // of messages is therefore shown twice.
    QTest::newRow("Yes tries again") << QList<int>{int(Answer::Yes), int(Answer::No)} << false;
  }
  void failedWrite() {
    QFETCH(QList<int>, answers);
    QFETCH(bool, stillOpen);
    // The wait for a locked file is cut to 20 ms, so that the failing writes do not hold up the
    // test. It is set before the list opens the file.
    f->env.store.busyTimeoutMs = 20;
    f->addBooks(FileId::NTBooks, {"Mark"});
    ListWindow* list = start();
    QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
    type(form(), QStringLiteral("Marcus"));
    // Another program holds the file.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(qPrintable(f->dir.file(QStringLiteral("NTBooks.db"))), &db), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything. The form's own
    // write then finds the file busy for as long as this transaction stays open.
    QCOMPARE(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QStringList expected;
    for (int a : answers) {
      // A failed attempt shows two messages, so two answers are queued for it: Ok for the notice
      // and the row's answer for the question. Yes, No thus becomes Ok, Yes, Ok, No with four
      // titles expected.
      f->sink.answers << Answer::Ok << Answer(a);
      expected << QStringLiteral("Transaction cancelled") << QStringLiteral("Record Update Error");
    }
    QTest::mouseClick(form()->okButton(), Qt::LeftButton);
    // The lock is released before the first check that can end the test, so a failure does not
    // leave the file held by this connection.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QCOMPARE(f->sink.titles(), expected);
    QCOMPARE(form() != nullptr, stillOpen);
    QCOMPARE(f->stored(FileId::NTBooks), QStringList{QStringLiteral("Mark")});  // unchanged
  }

  void deleteNeverOpensTheForm() {
    f->addBooks(FileId::NTBooks, {"Mark", "Luke"});
    ListWindow* list = start();
    bool opened = false;
    // Watches the focus instead of looking for the window afterwards, because a form that opened
    // and closed again during the delete would be gone by then.
    const auto watch = connect(qApp, &QApplication::focusChanged, this, [&](QWidget*, QWidget* now) {
      if (now && qobject_cast<FormWindow*>(now->window())) opened = true;
    });
    QTest::mouseClick(list->button(ListWindow::Action::Delete), Qt::LeftButton);
    // The lambda refers to the local variable opened, so the connection must not outlive this
    // function. The test object used as its context lives on and would not end it.
    disconnect(watch);
    QVERIFY(!opened);
    QCOMPARE(f->stored(FileId::NTBooks), QStringList{QStringLiteral("Luke")});
    QCOMPARE(WindowFixture::shown(list), QStringList{QStringLiteral("Luke")});
  }

  void responses_data() {
    QTest::addColumn<int>("request");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("response");
    // OK or Cancel names the button to press. An empty name means the window is closed instead or,
    // for Delete, that no form comes up to press anything on.
    QTest::newRow("insert, OK") << int(Request::Insert) << "ok" << int(Response::Completed);
    QTest::newRow("insert, Cancel") << int(Request::Insert) << "cancel" << int(Response::Cancelled);
    QTest::newRow("change, OK") << int(Request::Change) << "ok" << int(Response::Completed);
    QTest::newRow("change, closed") << int(Request::Change) << "" << int(Response::Cancelled);
    // Even OK answers Cancelled in View mode: the caller learns that nothing was saved.
    QTest::newRow("view, OK") << int(Request::View) << "ok" << int(Response::Cancelled);
    QTest::newRow("delete, Yes") << int(Request::Delete) << "" << int(Response::Completed);
  }
  void responses() {
    QFETCH(int, request);
    QFETCH(QString, button);
    const QList<qint64> n = f->addBooks(FileId::NTBooks, {"Mark"});
    Context ctx(f->env, QStringLiteral("caller"), 25000);
    FileManager& file = ctx.file(FileId::NTBooks);
    file.open();
    // The caller readies the record before the call: a new one for Insert, the stored Mark for the
    // other requests.
    QVERIFY(Request(request) == Request::Insert ? file.prime() : file.fetchRecord(n[0]));
    ctx.callRequest = Request(request);
    int got = -1;
    Procedures::call(ctx, QStringLiteral("UPDNTBooks"), nullptr, {}, [&] { got = int(ctx.callResponse); });
    // Delete is carried out without a form, so this block is skipped and the answer is already in
    // got.
    if (FormWindow* w = form()) {
      QCOMPARE(ctx.callRequest, Request::None);  // the form took its request
      if (button.isEmpty())
        w->close();
      else
        QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);
    }
    // Asks for the window itself, not through form(), whose null could also mean that the window
    // is merely inactive. A form left open is closed before the check, since a failed check
    // returns at once and would destroy ctx beneath it.
    const bool closed = !WindowFixture::window<FormWindow>(QStringLiteral("UPDNTBooks"));
    if (!closed) WindowFixture::window<FormWindow>(QStringLiteral("UPDNTBooks"))->close();
    QVERIFY(closed);
    QTEST(got, "response");
    file.close();
  }

  void formSettings_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("bookWidth");
    QTest::newRow("OT") << "UpdOTbooks"
                        << "OTBooks" << 60;
    QTest::newRow("NT") << "UPDNTBooks"
                        << "NTBooks" << 108;
  }
  void formSettings() {
    QFETCH(QString, procedure);
    QFETCH(QString, list);
    QFETCH(int, bookWidth);
    ListWindow* l = start(list);
    QTest::keyClick(l->view(), Qt::Key_Insert);
    FormWindow* w = form(procedure);
    QVERIFY(w);
    // The widths in the table are dialog units, which depend on the window's font, so they are
    // converted with the form's own units before they are compared with pixels.
    QCOMPARE(bookEntry(w)->width(), w->units().x(bookWidth));
    QCOMPARE(w->okButton()->toolTip(), QStringLiteral("Accept data and close the window"));
    QCOMPARE(w->cancelButton()->toolTip(), QStringLiteral("Cancel operation"));
    QCOMPARE(w->minimumSize(), w->units().size(177, 70));
    // An empty name is accepted: the form checks nothing.
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QVERIFY(!form(procedure));
    // A list holding one empty name, not an empty list: a record was stored, with a blank book.
    QCOMPARE(f->stored(l->config().file), QStringList{QString()});
  }
  // ---- The form's extension points, each on a small configured form ----

  // Stores a study through the other context; returns its number.
  qint64 storeStudy(qint64 date, const QString& book, const QString& verses) {
    FileManager& file = f->other->file(FileId::BStudy);
    // The order matters: prime readies a new record in the buffer, the values are set on it, and
    // insert stores it. Setting values before prime would put them in the record it replaces.
    file.prime();
    file.record().set(BST::Date, date);
    file.record().set(BST::Book, book);
    file.record().set(BST::Verses, verses);
    file.insert();
    return file.record().number(BST::RecNumber);
  }
  // The stored study, read by the other context.
  RecordBuffer storedStudy(qint64 recno) {
    FileManager& file = f->other->file(FileId::BStudy);
    file.fetchRecord(recno);
    // Returned by value, so the caller's record stays as it was read even when the same file
    // manager fetches another one later.
    return file.record();
  }

  // The step after the copy: what it puts into the record is shown and
  // counts as a change, so Cancel asks, as for a change typed by the user.
  void openingStepCountsAsAChange_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("asked");
    const QStringList asks{QStringLiteral("Changes will be lost!")};
    QTest::newRow("no step") << int(OpeningStep::None) << "3:16" << QStringList{};
    QTest::newRow("a field shown by a control") << int(OpeningStep::ShownField) << "1-3" << asks;
    QTest::newRow("a field without a control") << int(OpeningStep::HiddenField) << "3:16" << asks;
    QTest::newRow("the value it had") << int(OpeningStep::SameValue) << "3:16" << QStringList{};
  }
  void openingStepCountsAsAChange() {
    QFETCH(int, step);
    const qint64 recno = storeStudy(dates::fromYmd(2015, 12, 24), QStringLiteral("John"), QStringLiteral("3:16"));
    // Must come before runForm, since the form runs its opening step while it opens. The value
    // stays in the global afterwards; each row sets its own.
    openingStep = OpeningStep(step);
    Context ctx(f->env, QStringLiteral("study"), 25000);
    ctx.file(FileId::BStudy).open();
    QVERIFY(ctx.file(FileId::BStudy).fetchRecord(recno));
    int response = -1;
    FormWindow* w = runForm(ctx, QStringLiteral("OpeningForm"), Request::Change, &response);
    QVERIFY(w);
    const auto closeIt = closing(w);
    QTEST(qobject_cast<QLineEdit*>(w->control(BST::Verses))->text(), "shown");
    f->sink.answers << Answer::Yes;
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    QTEST(f->sink.titles(), "asked");
    QCOMPARE(response, int(Response::Cancelled));
    // Read through the other context, so it shows what is in the file. The buffer of ctx could
    // still hold what the opening step put there.
    const RecordBuffer stored = storedStudy(recno);  // Cancel kept the record as it was
    QCOMPARE(stored.text(BST::Verses), QStringLiteral("3:16"));
    QCOMPARE(stored.text(BST::Weekday), QString());
    ctx.file(FileId::BStudy).close();
  }

  // Field events drive a computed field: the weekday follows the date when
  // the date entry or its calendar button gets the focus, when a date is
  // accepted and when the calendar closes, with or without a day; the window
  // becoming active again is no event.
  void fieldEventsDriveAComputedField() {
    // The log is a global and outlives the fixture, so events of an earlier test are dropped
    // before the form opens.
    fieldEvents.clear();
    Context ctx(f->env, QStringLiteral("study"), 25000);
    FileManager& file = ctx.file(FileId::BStudy);
    file.open();
    QVERIFY(file.prime());
    int response = -1;
    FormWindow* w = runForm(ctx, QStringLiteral("WeekdayForm"), Request::Insert, &response);
    QVERIFY(w);
    const auto closeIt = closing(w);
    auto* date = qobject_cast<QLineEdit*>(w->control(BST::Date));
    auto* weekday = qobject_cast<QLabel*>(w->control(BST::Weekday));
    auto* pick = w->findChild<QPushButton*>(BST::Date.name() + QStringLiteral(":date"));
    QCOMPARE(QApplication::focusWidget(), date);
    QCOMPARE(fieldEvents, QStringList{QStringLiteral("BST:Date Selected")});  // the date was entered
    QCOMPARE(weekday->text(), QStringLiteral("Sunday"));                      // a blank date
    QTest::keyClicks(date, QStringLiteral("2015/12/24"));
    QTest::keyClick(date, Qt::Key_Tab);  // accepted, then the calendar button is selected
    QCOMPARE(QApplication::focusWidget(), pick);
    // mid(1) leaves out the event of the opening. One Tab gives two events in this order: the
    // entry accepts its date, then the calendar button takes the focus, and that counts as
    // selecting the same field.
    QCOMPARE(fieldEvents.mid(1), (QStringList{"BST:Date Accepted", "BST:Date Selected"}));
    QCOMPARE(weekday->text(), QStringLiteral("Thursday"));

    fieldEvents.clear();  // the calendar closed without a day
    QTest::mouseClick(pick, Qt::LeftButton);
    auto* picker = WindowFixture::visible<DatePicker>();
    QVERIFY(picker);
    QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The log is searched, not compared as a whole, since the click and the returning focus may
    // add "Selected" events around the ones that matter.
    QVERIFY(fieldEvents.contains(QStringLiteral("BST:Date PickerClosed")));
    QVERIFY(!fieldEvents.contains(QStringLiteral("BST:Date Accepted")));

    fieldEvents.clear();  // and with one
    QTest::mouseClick(pick, Qt::LeftButton);
    picker = WindowFixture::visible<DatePicker>();
    QTest::mouseClick(picker->dayButton(QDate(2015, 12, 25)), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qsizetype closed = fieldEvents.indexOf(QStringLiteral("BST:Date PickerClosed"));
    // indexOf gives -1 for a missing entry, and 0 would leave nothing before it. Both must be
    // ruled out before closed - 1 is used as an index.
    QVERIFY(closed > 0);
    QCOMPARE(fieldEvents[closed - 1], QStringLiteral("BST:Date Accepted"));  // the day, then the closing
    QCOMPARE(date->text(), QStringLiteral("2015/12/25"));
    // 25 December 2015 is a Friday, the day after the Thursday typed above. The label follows as
    // soon as the calendar closes.
    QCOMPARE(weekday->text(), QStringLiteral("Friday"));  // before OK

    QWidget elsewhere;  // another window, and back
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    // Cleared after the other window has become active, so what the log holds next can come only
    // from the return to the form.
    fieldEvents.clear();
    // form() activates the window again and waits for it. The next line makes sure that the focus
    // really came back into the form; without it an empty log would prove little.
    QVERIFY(form(QStringLiteral("WeekdayForm")));
    QVERIFY(w->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(fieldEvents, QStringList{});

    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QCOMPARE(response, int(Response::Completed));
    QCOMPARE(ctx.buffer(FileId::BStudy).text(BST::Weekday), QStringLiteral("Friday"));
    file.close();
  }

  // View mode locks what the config locks: by default every control, memo
  // editors included, and every button but OK and Cancel; a control or
  // button marked to stay usable stays usable, an editor left usable keeps
  // the toolbar's styles and loses its content and typeface tools. Nothing
  // done in View mode is saved.
  void viewModeLocksPerControl_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<bool>("memoUsable");
    QTest::newRow("every memo locked (the default)") << "LockedMemoForm" << false;
    QTest::newRow("a memo left usable") << "LockingForm" << true;
  }
  void viewModeLocksPerControl() {
    QFETCH(QString, procedure);
    QFETCH(bool, memoUsable);
    FileManager& stored = f->other->file(FileId::PersExp);
    stored.prime();
    stored.record().set(PER::Particulars, QStringLiteral("Grace"));
    QVERIFY(stored.insert());
    const qint64 recno = stored.record().number(PER::RecNumber);
    Context ctx(f->env, QStringLiteral("notes"), 25000);
    ctx.file(FileId::PersExp).open();
    QVERIFY(ctx.file(FileId::PersExp).fetchRecord(recno));
    int response = -1;
    FormWindow* w = runForm(ctx, procedure, Request::View, &response);
    QVERIFY(w);
    const auto closeIt = closing(w);
    // These two shorthands return null for a wrong name or a widget of another kind, and the
    // checks below use the result directly. The button names are those given in LockingForm.
    auto entry = [w](FieldRef field) { return qobject_cast<QLineEdit*>(w->control(field)); };
    auto button = [w](const QString& name) { return w->findChild<QPushButton*>(name); };
    QVERIFY(entry(PER::Date)->isReadOnly());
    QVERIFY(!button(PER::Date.name() + QStringLiteral(":date"))->isEnabled());  // follows its entry
    QVERIFY(!entry(PER::Particulars)->isReadOnly());                            // left usable
    QVERIFY(entry(PER::FileName)->isReadOnly());
    QVERIFY(!button(QStringLiteral("pick"))->isEnabled());   // a lookup
    QVERIFY(!button(QStringLiteral("scan"))->isEnabled());   // a button of the screen
    QVERIFY(button(QStringLiteral("notice"))->isEnabled());  // one left usable
    QVERIFY(!button(QStringLiteral("help"))->isEnabled());
    QVERIFY(w->okButton()->isEnabled() && w->cancelButton()->isEnabled());
    auto* editor = qobject_cast<MemoEditor*>(w->control(PER::Memo));
    // The toolbar is reached from the editor it serves, not from the form.
    FormatToolbar* bar = toolbarOf(editor);
    QVERIFY(bar);
    QCOMPARE(!editor->isReadOnly(), memoUsable);
    // New and the font name are disabled in both rows, with the memo locked or usable. Bold is the
    // control that follows the memo, so it tells the two rows apart.
    QVERIFY(!bar->control(FormatToolbar::Control::New)->isEnabled());
    QVERIFY(!bar->control(FormatToolbar::Control::FontName)->isEnabled());
    QCOMPARE(bar->control(FormatToolbar::Control::Bold)->isEnabled(), memoUsable);

    // The entry left usable really takes text, and OK is then pressed on a changed form. View mode
    // must still answer Cancelled, ask nothing and leave "Grace" in the file.
    QTest::keyClicks(entry(PER::Particulars), QStringLiteral(" and peace"));
    QCOMPARE(entry(PER::Particulars)->text(), QStringLiteral("Grace and peace"));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QCOMPARE(response, int(Response::Cancelled));
    QVERIFY(stored.fetchRecord(recno));
    QCOMPARE(stored.record().text(PER::Particulars), QStringLiteral("Grace"));
    QCOMPARE(f->sink.titles(), QStringList{});
    ctx.file(FileId::PersExp).close();
  }

  // A form that does not serve a request says so and writes nothing; for
  // Delete the notice comes instead of the list's "Confirm Delete".
  void refusedRequest_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("opened");
    const QStringList invalid{QStringLiteral("Invalid Request")};
    QTest::newRow("insert") << int(ListWindow::Action::Insert) << invalid
                            << "This form cannot be used to insert a record" << false;
    QTest::newRow("delete") << int(ListWindow::Action::Delete) << invalid
                            << "This form cannot be used to delete a record" << false;
    QTest::newRow("change is served") << int(ListWindow::Action::Change) << QStringList{} << QString() << true;
  }
  void refusedRequest() {
    QFETCH(int, action);
    QFETCH(bool, opened);
    f->addBooks(FileId::NTBooks, {"Mark"});
    ListWindow* list = start(QStringLiteral("RefusingList"));
    QVERIFY(list);
    // Runs the list's action directly. For Delete the sink must show the form's notice and no
    // question of the list's own.
    list->trigger(ListWindow::Action(action));
    QTEST(f->sink.titles(), "asked");
    // The served row shows no message, so there is no first one to read; the guard keeps first()
    // off an empty list.
    if (!f->sink.shown.isEmpty()) QTEST(f->sink.shown.first().text, "text");
    QCOMPARE(form(QStringLiteral("UpdRefusing")) != nullptr, opened);
    if (opened) QTest::keyClick(form(QStringLiteral("UpdRefusing")), Qt::Key_Escape);
    // The list is disabled while it waits for the form it called. Being enabled again shows that
    // the call has ended, also when the form refused and never appeared.
    QVERIFY(list->isEnabled());
    QCOMPARE(f->stored(FileId::NTBooks), QStringList{QStringLiteral("Mark")});  // nothing written, no number kept
    QCOMPARE(WindowFixture::shown(list), QStringList{QStringLiteral("Mark")});
  }

  // A button's status-bar text shows while it has the focus (and goes when
  // the focus moves on by the keyboard); its colours are what it is painted in.
  void buttonsStatusTextsAndColours() {
    QMainWindow frame;
    auto* area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    frame.resize(900, 700);
    // QMainWindow creates its status bar on the first call of statusBar(), so this call makes sure
    // there is one before the form opens.
    frame.statusBar();
    frame.show();
    frame.activateWindow();
    f->env.area = area;
    // The environment points into a frame that is a local here. The guard is declared after the
    // frame and so runs before it is destroyed, leaving no pointer to a dead area.
    const auto noArea = qScopeGuard([&] { f->env.area = nullptr; });
    Context ctx(f->env, QStringLiteral("study"), 25000);
    ctx.file(FileId::BStudy).open();
    QVERIFY(ctx.file(FileId::BStudy).prime());
    int response = -1;
    ctx.callRequest = Request::Insert;
    // Called directly and not through runForm, because in the frame's area the form is no window
    // of its own: the frame is the one to wait for.
    Procedures::call(ctx, QStringLiteral("ButtonForm"), nullptr, {}, [&] { response = int(ctx.callResponse); });
    auto* w = WindowFixture::window<FormWindow>(QStringLiteral("ButtonForm"));
    QVERIFY(w);
    const auto closeIt = closing(w);
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    auto* pick = w->findChild<QPushButton*>(BST::Date.name() + QStringLiteral(":date"));
    auto* ot = w->findChild<QPushButton*>(QStringLiteral("ot"));
    w->okButton()->setFocus(Qt::TabFocusReason);
    QCOMPARE(frame.statusBar()->currentMessage(), QStringLiteral("Accept data and close the window"));
    // Cancel has no status text, so the message of OK must be cleared and not merely stay until
    // the next text replaces it.
    QTest::keyClick(w->okButton(), Qt::Key_Tab);  // on to Cancel, which has none
    QCOMPARE(frame.statusBar()->currentMessage(), QString());
    pick->setFocus(Qt::TabFocusReason);
    QCOMPARE(frame.statusBar()->currentMessage(), QStringLiteral("Click to select a date"));
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->control(BST::Book)->setFocus(Qt::TabFocusReason);  // no focus frame on the buttons
    const QColor face = averageColour(pick);
    // The face is set to (144, 238, 144), where green leads by 94. The dots and the edges pull the
    // mean together, so a lead of 40 is enough to pass.
    QVERIFY2(face.green() > face.red() + 40 && face.green() > face.blue() + 40, qPrintable(face.name()));
    const QColor blue = averageColour(ot);
    // Pure blue leads by 255, but the white text adds red and green to the mean; a lead of 80
    // allows for that.
    QVERIFY2(blue.blue() > blue.red() + 80 && blue.blue() > blue.green() + 80, qPrintable(blue.name()));
    QVERIFY(hasPixel(ot, [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }));  // white text
    QCOMPARE(ot->palette().color(QPalette::ButtonText), QColor(Qt::white));
    f->sink.answers << Answer::Yes;
    w->reject();
    ctx.file(FileId::BStudy).close();
  }

  // Prompts, fixed texts and controls carry their own fonts and colours; a
  // text may be made from the record as the form opens; a control gets its
  // own background back when the focus highlight leaves it.
  void looksOfPromptsTextsAndControls() {
    const qint64 recno = storeStudy(dates::fromYmd(2015, 12, 24), QStringLiteral("John"), QStringLiteral("3:16"));
    Context ctx(f->env, QStringLiteral("study"), 25000);
    ctx.file(FileId::BStudy).open();
    QVERIFY(ctx.file(FileId::BStudy).fetchRecord(recno));
    int response = -1;
    FormWindow* w = runForm(ctx, QStringLiteral("LookForm"), Request::Change, &response);
    QVERIFY(w);
    const auto closeIt = closing(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QLabel* prompt = labelWith(w, QStringLiteral("&Date:"));
    QLabel* heading = labelWith(w, QStringLiteral("Notes on John"));  // made from the record
    QLabel* hint = labelWith(w, QStringLiteral("Click inside this window to close it"));
    QVERIFY(prompt && heading && hint);
    QCOMPARE(prompt->font().family(), QStringLiteral("Small Fonts"));
    QCOMPARE(prompt->font().pointSize(), 7);
    QVERIFY(prompt->font().bold());
    QVERIFY(heading->font().bold() && heading->font().underline());
    QCOMPARE(heading->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Wide bounds accept the blended pixels at the edges of thin letters as well as the full
    // colour. Red and blue exclude each other, so a text in the wrong colour is noticed.
    auto red = [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
    auto blue = [](QColor c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; };
    QVERIFY(hasPixel(prompt, red));
    QVERIFY(hasPixel(hint, red) && !hasPixel(hint, blue));
    QVERIFY(hasPixel(heading, blue));
    auto* date = qobject_cast<QLineEdit*>(w->control(BST::Date));
    auto* verses = qobject_cast<QLineEdit*>(w->control(BST::Verses));
    const QColor paleCyan(235, 251, 254);
    // The focus is moved off the date first, because the highlight replaces the background while
    // the entry has it and would hide the configured colour.
    verses->setFocus(Qt::TabFocusReason);
    QCOMPARE(date->palette().color(QPalette::Base), paleCyan);
    date->setFocus(Qt::TabFocusReason);
    QCOMPARE(date->palette().color(QPalette::Base), kHighlightYellow);
    verses->setFocus(Qt::TabFocusReason);
    QCOMPARE(date->palette().color(QPalette::Base), paleCyan);  // its own again
    // Checks the painted picture too, not just the palette: a style could ignore the palette's
    // colour. An exact match works here because the background is flat.
    QVERIFY(hasPixel(date, [&](QColor c) { return c == paleCyan; }));
    w->reject();
    ctx.file(FileId::BStudy).close();
  }

  // A picture is drawn as its file is: an animated GIF moves, a still one
  // stands.
  void picturesShowAsTheirFileIs_data() {
    QTest::addColumn<bool>("animated");
    QTest::newRow("animated GIF") << true;
    QTest::newRow("still picture") << false;
  }
  void picturesShowAsTheirFileIs() {
    QFETCH(bool, animated);
    const QString gif = f->dir.file(QStringLiteral("moving.gif"));
    QFile out(gif);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(twoFrameGif());
    // Closing writes out what QFile still buffers. The form reads the file by its name, so it must
    // be complete before the form opens.
    out.close();
    FormConfig c;
    c.procedure = QStringLiteral("PictureForm");
    c.file = FileId::BStudy;
    c.size = {150, 80};
    c.pictures = {PictureConfig{animated ? gif : QStringLiteral(":/images/pnotas-bible.svg"), {10, 10, 40, 40}}};
    // Defined here and not in initTestCase, because the GIF lies in the directory of this row's
    // fixture and its path is not known earlier.
    Procedures::define(c.procedure, [c](ProcedureCall call) { FormWindow::open(c, call); });
    Context ctx(f->env, QStringLiteral("study"), 25000);
    ctx.file(FileId::BStudy).open();
    QVERIFY(ctx.file(FileId::BStudy).prime());
    int response = -1;
    FormWindow* w = runForm(ctx, c.procedure, Request::Insert, &response);
    QVERIFY(w);
    const auto closeIt = closing(w);
    QLabel* picture = nullptr;
    // A label showing text has neither a movie nor a pixmap, so the search ends up with the one
    // configured picture, whichever way it is shown.
    for (QLabel* l : w->findChildren<QLabel*>())
      if (l->movie() || !l->pixmap().isNull()) picture = l;
    QVERIFY(picture);
    QCOMPARE(picture->size(), w->units().size(40, 40));
    QCOMPARE(picture->movie() != nullptr, animated);
    if (animated) {
      QMovie* movie = picture->movie();
      QCOMPARE(movie->frameCount(), 2);
      QCOMPARE(movie->state(), QMovie::Running);
      // The spy is created while the movie already runs, so it counts only frames still to come.
      // With a tenth of a second per frame in a looping file, the next one arrives well within the
      // default wait of five seconds.
      QSignalSpy moved(movie, &QMovie::frameChanged);
      QVERIFY(moved.wait());
    }
    w->reject();
    ctx.file(FileId::BStudy).close();
  }
};

// Makes the main function with a QApplication and runs the slots of the class. The moc file is
// included below because the Q_OBJECT class is defined in this source file; without it the class
// would have no meta-object code to link.
QTEST_MAIN(TestFormWindow)
#include "test_formwindow.moc"
