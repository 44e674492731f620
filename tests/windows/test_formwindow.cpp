// The form window on the book forms: insert, change, view, cancel, recall,
// required entries, concurrent changes and failed writes.
#include <sqlite3.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

#include "Resources.h"
#include "WindowFixture.h"
#include "data/Dates.h"
#include "notes/BookLists.h"
#include "shell/richtext/MemoEditor.h"
#include "shell/windows/BrowseModel.h"
#include "shell/windows/DatePicker.h"
#include "shell/windows/DialogUnits.h"
#include "shell/windows/FocusHighlight.h"
#include "shell/windows/Procedures.h"
#include "shell/windows/RichMemoField.h"

using namespace vs;
using vs::test::WindowFixture;

class TestFormWindow : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<WindowFixture> f;

  ListWindow* start(const QString& procedure = QStringLiteral("NTBooks")) {
    Procedures::start(f->env, procedure, 25000);
    return WindowFixture::window<ListWindow>(procedure);
  }
  // The open form, active (shortcuts and focus need an active window).
  FormWindow* form(const QString& procedure = QStringLiteral("UPDNTBooks")) {
    FormWindow* w = WindowFixture::window<FormWindow>(procedure);
    if (w && !w->isActiveWindow()) {
      w->activateWindow();
      if (!QTest::qWaitForWindowActive(w)) return nullptr;
    }
    return w;
  }
  static QLineEdit* bookEntry(FormWindow* w) { return w->findChild<QLineEdit*>(w->config().controls[1].field.name()); }
  static void type(FormWindow* w, const QString& text) {
    QLineEdit* e = bookEntry(w);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  static void recall(FormWindow* w) { QTest::keyClick(bookEntry(w), Qt::Key_H, Qt::ControlModifier); }

 private slots:
  void initTestCase() {
    initResources();
    registerFontSubstitutes();
    notes::registerBookLists();
    FormConfig required = notes::updNTBooksConfig();
    required.procedure = QStringLiteral("UpdRequired");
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
    dated.controls = {verses, date};
    Procedures::define(dated.procedure, [dated](ProcedureCall call) { FormWindow::open(dated, call); });
    FormConfig picking = dated;
    picking.procedure = QStringLiteral("PickingForm");
    picking.controls[1].dateButton =
        button(QStringLiteral("..."), QStringLiteral("Select a Date"), {}, {75, 10, 12, 12});
    Procedures::define(picking.procedure, [picking](ProcedureCall call) { FormWindow::open(picking, call); });
    FormConfig computing = dated;
    computing.procedure = QStringLiteral("ComputingForm");
    computing.controls[1].recall = true;
    computing.changed = [](FormWindow& w, FieldRef field) {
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
    keyRecord.field = TER::KeyRecord;
    keyRecord.rect = {10, 10, 60, 12};
    real.controls = {keyRecord};
    Procedures::define(real.procedure, [real](ProcedureCall call) { FormWindow::open(real, call); });
  }

  // Runs a form for `request` on a context of its own; the answer lands in *response.
  FormWindow* runForm(Context& ctx, const QString& procedure, Request request, int* response) {
    ctx.callRequest = request;
    Procedures::call(ctx, procedure, nullptr, {}, [&ctx, response] { *response = int(ctx.callResponse); });
    return form(procedure);
  }

  // Leaving a memo's editor puts its text into the record, before OK.
  void leavingAMemoPutsItInTheRecord_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<int>("field");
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
    QVERIFY(!w->record().text(memo).contains(QLatin1String("Amen")));
    w->okButton()->setFocus(Qt::TabFocusReason);
    QVERIFY2(w->record().text(memo).contains(QLatin1String("Amen")), qPrintable(w->record().text(memo)));
  }

  void richMemoRoundTrip() {
    FileManager& notes = f->other->file(FileId::PNotas);
    notes.prime();
    const QString rtf = QStringLiteral("{\\rtf1\\ansi {\\b Grace} and peace\\par}");
    notes.record().setRaw(PNO::Notes.index, rtf);
    QVERIFY(notes.insert());
    Context ctx(f->env, QStringLiteral("notes"), 25000);
    ctx.file(FileId::PNotas).open();
    QVERIFY(ctx.file(FileId::PNotas).fetchRecord(1));
    int response = -1;
    FormWindow* w = runForm(ctx, QStringLiteral("NoteMemoForm"), Request::Change, &response);
    auto* editor = qobject_cast<MemoEditor*>(w->control(PNO::Notes));
    QVERIFY(editor);
    QVERIFY(editor->toPlainText().contains(QLatin1String("Grace and peace")));
    QVERIFY(!w->isChanged());
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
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
    editor->setPlainText(QStringLiteral("Shorter"));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QVERIFY(!form(QStringLiteral("NoteMemoForm")));
    QVERIFY(notes.fetchRecord(1));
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
    date->setText(QStringLiteral("2024/13/40"));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QVERIFY(form(QStringLiteral("DatedForm")));
    QCOMPARE(QApplication::focusWidget(), date);
    date->setText(QStringLiteral("20240229"));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QCOMPARE(response, int(Response::Completed));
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
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QCOMPARE(response, int(Response::Completed));
    QVERIFY(file.prime());
    w = runForm(ctx, QStringLiteral("ComputingForm"), Request::Insert, &response);
    date = qobject_cast<QLineEdit*>(w->control(BST::Date));
    date->setFocus();
    QTest::keyClick(date, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(date->text(), QStringLiteral("2024/02/15"));
    QCOMPARE(w->record().text(BST::Weekday), QStringLiteral("Thursday"));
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
    QTest::newRow("letters refused") << "BST:NoieCounter"
                                     << "1x2"
                                     << "12" << 12.0;
    QTest::newRow("past the range") << "BST:NoieCounter"
                                    << "2557"
                                    << "255" << 255.0;
    QTest::newRow("no sign without negatives") << "BST:NoieCounter"
                                               << "-7"
                                               << "7" << 7.0;
    QTest::newRow("sign where negatives exist") << "BST:RecNumber"
                                                << "-42"
                                                << "-42" << -42.0;
    QTest::newRow("real number") << "TER:KeyRecord"
                                 << "2.5e,x"
                                 << "2.5" << 2.5;
  }
  void numberEntryTakesNumbers() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(double, saved);
    FieldRef ref;
    QVERIFY(findField(field, &ref));
    const QString procedure = ref.file == FileId::TextRef ? QStringLiteral("RealForm") : QStringLiteral("NumberForm");
    Context ctx(f->env, QStringLiteral("numbers"), 25000);
    FileManager& file = ctx.file(ref.file);
    file.open();
    int response = -1;
    FormWindow* w = runForm(ctx, procedure, Request::Change, &response);
    auto* entry = qobject_cast<QLineEdit*>(w->control(ref));
    entry->setFocus();
    entry->selectAll();
    QTest::keyClicks(entry, typed);
    QTEST(entry->text(), "shown");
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
    date->setText(QStringLiteral("20240214"));
    auto* pickButton = w->findChild<QPushButton*>(BST::Date.name() + QStringLiteral(":date"));
    QVERIFY(pickButton);
    QTest::mouseClick(pickButton, Qt::LeftButton);
    auto* picker = WindowFixture::visible<DatePicker>();
    QVERIFY(picker);
    QVERIFY(!w->isEnabled());
    QTest::mouseClick(picker->dayButton(QDate(2024, 2, 20)), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w->isEnabled());
    QCOMPARE(ctx.buffer(FileId::BStudy).number(BST::Date), dates::fromYmd(2024, 2, 20));
    QCOMPARE(QApplication::focusWidget(), date);

    QTest::mouseClick(pickButton, Qt::LeftButton);
    QPointer<DatePicker> open = WindowFixture::visible<DatePicker>();
    QVERIFY(open);
    f->sink.answers << Answer::Yes;
    w->close();
    QCOMPARE(response, int(Response::Cancelled));
    QVERIFY(!open || !open->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!open);
    ctx.file(FileId::BStudy).close();
  }

  void init() { f = std::make_unique<WindowFixture>(); }
  void cleanup() { f.reset(); }

  void cancelledInsert_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("stillOpen");
    QTest::newRow("nothing changed") << "" << int(Answer::Yes) << QStringList{} << false;
    QTest::newRow("changed, kept") << "Luke" << int(Answer::No) << QStringList{"Changes will be lost!"} << true;
    QTest::newRow("changed, given up") << "Luke" << int(Answer::Yes) << QStringList{"Changes will be lost!"} << false;
  }
  void cancelledInsert() {
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(bool, stillOpen);
    ListWindow* list = start();
    QTest::keyClick(list->view(), Qt::Key_Insert);
    FormWindow* w = form();
    QVERIFY(w);
    if (!typed.isEmpty()) type(w, typed);
    f->sink.answers << Answer(answer);
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    QTEST(f->sink.titles(), "asked");
    QCOMPARE(form() != nullptr, stillOpen);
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
    QCOMPARE(QApplication::focusWidget(), bookEntry(w));  // focus starts on the book
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QVERIFY(!form());
    QVERIFY(f->sink.shown.isEmpty());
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
    QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("help"))->isEnabled());
    QVERIFY(w->okButton()->isEnabled() && w->cancelButton()->isEnabled());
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
    recall(form());
    QCOMPARE(bookEntry(form())->text(), QString());  // blank before the first OK
    QTest::keyClick(bookEntry(form()), Qt::Key_Escape);
    QTest::keyClick(list->view(), Qt::Key_Insert);
    type(form(), QStringLiteral("Romans"));
    QTest::mouseClick(form()->okButton(), Qt::LeftButton);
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
    f->changeBook(FileId::NTBooks, n[0], QStringLiteral("Mark the Evangelist"));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QCOMPARE(f->sink.titles(), QStringList{QStringLiteral("Record Was Not Updated")});
    QVERIFY(form());
    QCOMPARE(bookEntry(w)->text(), QStringLiteral("Mark the Evangelist"));  // the stored record
    recall(w);
    QCOMPARE(bookEntry(w)->text(), QStringLiteral("Marcus"));  // the user's value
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
    w->okButton()->setFocus();
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QVERIFY(form(QStringLiteral("UpdRequired")));
    QCOMPARE(QApplication::focusWidget(), bookEntry(w));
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
    QTest::newRow("Yes tries again") << QList<int>{int(Answer::Yes), int(Answer::No)} << false;
  }
  void failedWrite() {
    QFETCH(QList<int>, answers);
    QFETCH(bool, stillOpen);
    f->env.store.busyTimeoutMs = 20;
    f->addBooks(FileId::NTBooks, {"Mark"});
    ListWindow* list = start();
    QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
    type(form(), QStringLiteral("Marcus"));
    // Another program holds the file.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(qPrintable(f->dir.file(QStringLiteral("NTBooks.db"))), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QStringList expected;
    for (int a : answers) {
      f->sink.answers << Answer::Ok << Answer(a);
      expected << QStringLiteral("Transaction cancelled") << QStringLiteral("Record Update Error");
    }
    QTest::mouseClick(form()->okButton(), Qt::LeftButton);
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
    const auto watch = connect(qApp, &QApplication::focusChanged, this, [&](QWidget*, QWidget* now) {
      if (now && qobject_cast<FormWindow*>(now->window())) opened = true;
    });
    QTest::mouseClick(list->button(ListWindow::Action::Delete), Qt::LeftButton);
    disconnect(watch);
    QVERIFY(!opened);
    QCOMPARE(f->stored(FileId::NTBooks), QStringList{QStringLiteral("Luke")});
    QCOMPARE(WindowFixture::shown(list), QStringList{QStringLiteral("Luke")});
  }

  void responses_data() {
    QTest::addColumn<int>("request");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("response");
    QTest::newRow("insert, OK") << int(Request::Insert) << "ok" << int(Response::Completed);
    QTest::newRow("insert, Cancel") << int(Request::Insert) << "cancel" << int(Response::Cancelled);
    QTest::newRow("change, OK") << int(Request::Change) << "ok" << int(Response::Completed);
    QTest::newRow("change, closed") << int(Request::Change) << "" << int(Response::Cancelled);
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
    QVERIFY(Request(request) == Request::Insert ? file.prime() : file.fetchRecord(n[0]));
    ctx.callRequest = Request(request);
    int got = -1;
    Procedures::call(ctx, QStringLiteral("UPDNTBooks"), nullptr, {}, [&] { got = int(ctx.callResponse); });
    if (FormWindow* w = form()) {
      QCOMPARE(ctx.callRequest, Request::None);  // the form took its request
      if (button.isEmpty())
        w->close();
      else
        QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);
    }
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
    QCOMPARE(bookEntry(w)->width(), w->units().x(bookWidth));
    QCOMPARE(w->okButton()->toolTip(), QStringLiteral("Accept data and close the window"));
    QCOMPARE(w->cancelButton()->toolTip(), QStringLiteral("Cancel operation"));
    QCOMPARE(w->minimumSize(), w->units().size(177, 70));
    // An empty name is accepted: the form checks nothing.
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QVERIFY(!form(procedure));
    QCOMPARE(f->stored(l->config().file), QStringList{QString()});
  }
};

QTEST_MAIN(TestFormWindow)
#include "test_formwindow.moc"
