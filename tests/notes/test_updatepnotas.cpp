// UpdatePNotas: its controls, the book lookups and where the focus goes
// after them, field recall, cancelling an insert, formatting kept by OK.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyleOptionComboBox>

#include "NotesFixture.h"
#include "notes/PNotas.h"
#include "report/PdfTools.h"
#include "shell/richtext/FormatToolbar.h"
#include "shell/windows/BrowseModel.h"
#include "shell/windows/RichMemoField.h"

using namespace vs;
using vs::test::Note;
using vs::test::NotesFixture;

// Drives the note form with simulated clicks and keys, then checks what its controls show and what
// the stored record holds after OK. Each test starts the list, triggers Insert or Change on it and
// works on the form that opens; the book lookups are windows of their own that the test must find
// and answer. Books and notes a test needs go into the store before the form is opened. The list
// is remembered between helpers, so a test can open a second form on it or read its rows and panes
// after the form has closed.
class TestUpdatePNotas : public QObject {
  Q_OBJECT

  std::unique_ptr<NotesFixture> f;
  // Set by openForm and read afterwards by tests that open a second form or look at the list.
  // cleanup() does not clear it, and one test object serves all the functions, so it means nothing
  // until openForm has run in the current test.
  ListWindow* list_ = nullptr;

  // Starts a list each time it is called. A second form on the same list needs list_->trigger()
  // followed by activeForm() instead. Returns null when no list or no form turns up.
  FormWindow* openForm(ListWindow::Action action) {
    list_ = f->startList();
    if (!list_) return nullptr;
    list_->trigger(action);
    return activeForm();
  }
  // Finds the open form by its window name and makes it the active window, or returns null when
  // there is none.
  static FormWindow* activeForm() {
    FormWindow* form = NotesFixture::window<FormWindow>(QStringLiteral("UpdatePNotas"));
    if (form) {
      // A widget reports hasFocus() only inside the active window, so the focus checks depend on
      // this. The wait's result is dropped: a window that never becomes active shows up only in
      // those later checks.
      form->activateWindow();
      (void)QTest::qWaitForWindowActive(form);
    }
    return form;
  }
  // The controls carry their field's name as object name, such as PNO:Book, so a field is enough
  // to find its control. The type must match too: the chapter is a spin box, and asking for it
  // here would give null.
  static QLineEdit* entry(FormWindow* form, FieldRef field) { return form->findChild<QLineEdit*>(field.name()); }
  static MemoEditor* editor(FormWindow* form, FieldRef field) { return form->findChild<MemoEditor*>(field.name()); }
  static QPushButton* buttonNamed(FormWindow* form, const char* name) {
    return form->findChild<QPushButton*>(QString::fromLatin1(name));
  }
  // Selecting first makes the keys replace what a line entry or spin box holds. A memo editor
  // matches neither cast, so there the keys go in at the cursor and existing text stays.
  static void type(QWidget* w, const QString& text) {
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) s->selectAll();
    QTest::keyClicks(w, text);
  }
  static void ok(FormWindow* form) { QTest::mouseClick(form->okButton(), Qt::LeftButton); }
  // Picks row `row` of the open lookup list.
  static void pick(const QString& lookup, int row) {
    // Rows count from 0 in the order the list shows them, which is the order the books were added
    // and not their name order: after Genesis and Exodus, row 1 is Exodus.
    ListWindow* l = NotesFixture::window<ListWindow>(lookup);
    // A failed check in a helper returns from the helper only. The test is marked as failed, but
    // its remaining lines still run.
    QVERIFY2(l, qPrintable(lookup));
    QTest::keyClick(l->view(), Qt::Key_Home);
    for (int i = 0; i < row; ++i) QTest::keyClick(l->view(), Qt::Key_Down);
    QTest::keyClick(l->view(), Qt::Key_Return);
  }

 private slots:
  // Runs before every test and every data row, so each begins with an empty store and its first
  // inserted note is record 1.
  void init() { f = std::make_unique<NotesFixture>(); }
  void cleanup() { f.reset(); }

  void controls() {
    FormWindow* form = openForm(ListWindow::Action::Insert);
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Add a New Record"));
    QCOMPARE(form->font().family(), QStringLiteral("Verdana"));
    QCOMPARE(form->minimumSize(), form->units().size(395, 256));
    // The number is already given out when the form opens, before anything is accepted, and is
    // shown padded with zeros.
    QCOMPARE(form->findChild<QLabel*>("PNO:RecNumber")->text(), QStringLiteral("00000000000001"));
    QCOMPARE(entry(form, PNO::Book)->toolTip(), QStringLiteral("Book Name"));
    QCOMPARE(entry(form, PNO::Book)->maxLength(), 25);
    QCOMPARE(entry(form, PNO::Verse)->toolTip(), QStringLiteral("Verse or Verses"));
    QCOMPARE(entry(form, PNO::Verse)->maxLength(), 20);
    auto* chap = form->findChild<QSpinBox*>("PNO:Chap");
    QCOMPARE(chap->toolTip(), QStringLiteral("Chapter Number"));
    QCOMPARE(chap->maximum(), 999);
    QCOMPARE(editor(form, PNO::Notes)->toolTip(), QStringLiteral("Personal Bible Notes"));
    QCOMPARE(buttonNamed(form, "ot")->toolTip(), QStringLiteral("Select an Old Testament Book"));
    QCOMPARE(buttonNamed(form, "nt")->toolTip(), QStringLiteral("Select a New Testament Book"));
    QCOMPARE(buttonNamed(form, "ok")->toolTip(), QStringLiteral("Accept data and close the window"));
    QCOMPARE(buttonNamed(form, "cancel")->toolTip(), QStringLiteral("Cancel operation"));
    QCOMPARE(buttonNamed(form, "help")->toolTip(), QStringLiteral("Help on this window"));
    QStringList prompts;
    // Prompts are the labels that have text but no object name. That leaves out the record number,
    // which is a named label, and the pictures. The texts keep their "&", so the expected strings
    // must contain it too.
    for (QLabel* l : form->findChildren<QLabel*>())
      if (!l->text().isEmpty() && l->objectName().isEmpty()) prompts << l->text();
    for (const char* p : {"&Number:", "&Book:", "Chapter:", "&Verse/s:", "Verse/s content", "Cross References"})
      QVERIFY2(prompts.contains(QString::fromLatin1(p)), p);
    QVERIFY(!form->findChild<QLabel*>("picture1")->pixmap().isNull());
    QVERIFY(!form->findChild<QLabel*>("picture2")->pixmap().isNull());

    // The toolbar works on the note only; the cross references have none.
    const QList<FormatToolbar*> bars = form->findChildren<FormatToolbar*>();
    QCOMPARE(bars.size(), 1);
    QCOMPARE(bars.first()->editor(), editor(form, PNO::Notes));
    QCOMPARE(toolbarOf(editor(form, PNO::Notes)), bars.first());
    QVERIFY(!toolbarOf(editor(form, PNO::CrossRef)));

    // Tab order from the book entry; the record number, the lookups and the
    // toolbar are skipped.
    QVERIFY(entry(form, PNO::Book)->hasFocus());
    QStringList chain;
    QWidget* w = form->focusWidget();
    // Eight stops: five fields and three buttons. The step to the next widget comes before the
    // skipping, so a stop is not counted twice.
    for (int i = 0; i < 8; ++i, w = w->nextInFocusChain()) {
      // The focus chain runs through every widget of the window, labels and inner parts included.
      // The parent test drops what sits inside the toolbar or a spin box; the lookup buttons are
      // direct children of the form, so it is their focus policy that has to keep them out.
      auto skipped = [form](QWidget* x) {
        return !(x->focusPolicy() & Qt::TabFocus) || !x->isVisible() || x->parentWidget() != form;
      };
      while (skipped(w)) w = w->nextInFocusChain();
      chain << w->objectName();
    }
    QCOMPARE(chain,
             (QStringList{"PNO:Book", "PNO:Chap", "PNO:Verse", "PNO:Notes", "PNO:CrossRef", "ok", "help", "cancel"}));
  }

  // The colour lists of the toolbar show their longest colour whole at the
  // form's designed size: drawn twice as wide, the text's ink ends within
  // the room the list has for it at that size.
  void colourListsShowTheirTexts_data() {
    QTest::addColumn<int>("control");
    QTest::newRow("font colour") << int(FormatToolbar::Control::FontColor);
    QTest::newRow("highlight") << int(FormatToolbar::Control::Highlight);
  }
  void colourListsShowTheirTexts() {
    QFETCH(int, control);
    FormWindow* form = openForm(ListWindow::Action::Insert);
    QVERIFY(form);
    QComboBox* list = form->findChild<FormatToolbar*>()->list(FormatToolbar::Control(control));
    QCOMPARE(list->currentText(), QStringLiteral("Automatic"));
    QStyleOptionComboBox option;
    option.initFrom(list);
    // initFrom fills in only what all widgets share. The frame is a combo box setting and changes
    // the rectangle the style works out, so it is copied by hand.
    option.frame = list->hasFrame();
    // Must be measured before the list is widened below, because this is the room the text has at
    // the designed size.
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    // At its own width a text that is too long would be cut at the edge of the field, and its ink
    // would seem to fit. The extra width lets it run on past that edge.
    list->resize(2 * list->width(), list->height());
    const QImage wide = list->grab().toImage();
    // Stays -1 when nothing dark is found. That would pass the upper limit, so the check for ink
    // to the right of the field's start has to come first.
    int inkEnds = -1;
    // Stops at three quarters of the doubled width to stay clear of the drop-down arrow at the
    // right: a list 80 wide is drawn 160 wide and scanned up to column 119. As x only grows, the
    // last hit is the rightmost ink.
    for (int x = field.left(); x < wide.width() * 3 / 4; ++x)
      for (int y = field.top(); y <= field.bottom(); ++y)
        if (qGray(wide.pixel(x, y)) < 128) inkEnds = x;
    QVERIFY(inkEnds > field.left());
    QVERIFY2(inkEnds <= field.right(), qPrintable(QStringLiteral("%1 > %2").arg(inkEnds).arg(field.right())));
  }

  // Where each control sits at the designed size, in dialog units of the
  // form's font. Prompts are found by their text; "-" leaves the size open.
  void layout_data() {
    QTest::addColumn<QString>("control");  // object name, or a prompt's text
    QTest::addColumn<QRect>("dlu");
    // clang-format off
    QTest::newRow("number prompt")     << "&Number:"          << QRect(7, 4, -1, -1);
    QTest::newRow("record number")     << "PNO:RecNumber"     << QRect(44, 4, 60, 10);
    QTest::newRow("book prompt")       << "&Book:"            << QRect(7, 18, -1, -1);
    QTest::newRow("book")              << "PNO:Book"          << QRect(27, 18, 104, 10);
    QTest::newRow("OT")                << "ot"                << QRect(136, 18, 12, 10);
    QTest::newRow("NT")                << "nt"                << QRect(152, 18, 12, 10);
    QTest::newRow("chapter prompt")    << "Chapter:"          << QRect(169, 18, -1, -1);
    QTest::newRow("chapter")           << "PNO:Chap"          << QRect(206, 15, 28, 13);
    QTest::newRow("verses prompt")     << "&Verse/s:"         << QRect(242, 18, -1, -1);
    QTest::newRow("verses")            << "PNO:Verse"         << QRect(279, 18, 91, 10);
    QTest::newRow("toolbar")           << "PNO:Notes:toolbar" << QRect(26, 37, 337, 30);
    QTest::newRow("note label")        << "Verse/s content"   << QRect(116, 70, -1, -1);
    QTest::newRow("note")              << "PNO:Notes"         << QRect(5, 82, 288, 102);
    QTest::newRow("picture 1")         << "picture1"          << QRect(303, 76, 82, 94);
    QTest::newRow("picture 2")         << "picture2"          << QRect(324, 180, 40, 38);
    QTest::newRow("cross refs label")  << "Cross References"  << QRect(115, 185, -1, -1);
    QTest::newRow("cross references")  << "PNO:CrossRef"      << QRect(5, 198, 288, 38);
    QTest::newRow("OK")                << "ok"                << QRect(3, 240, 49, 14);
    QTest::newRow("help")              << "help"              << QRect(190, 240, 16, 14);
    // The control nearest the right edge: 346 + 48 = 394 of 395 units across and 240 + 14 = 254 of
    // 256 down, so there is no room to widen it without widening the form.
    QTest::newRow("cancel")            << "cancel"            << QRect(346, 240, 48, 14);
    // clang-format on
  }
  void layout() {
    QFETCH(QString, control);
    QFETCH(QRect, dlu);
    FormWindow* form = openForm(ListWindow::Action::Insert);
    QVERIFY(form);
    // The places in the table hold for this size only, so it is checked before any control.
    QCOMPARE(form->size(), form->units().size(395, 256));
    QWidget* w = form->findChild<QWidget*>(control);
    // Runs only when no object has the given name; the first label with that text is then taken,
    // and the test on w keeps later ones from replacing it.
    for (QLabel* l : form->findChildren<QLabel*>())
      if (!w && l->text() == control) w = l;
    QVERIFY2(w, qPrintable(control));
    // pos() counts from the parent's corner, so the comparison below is right only for a direct
    // child of the form.
    QCOMPARE(w->parentWidget(), form);
    const DialogUnits& du = form->units();
    QCOMPARE(w->pos(), du.point(dlu.x(), dlu.y()));
    // Prompts have -1 for width and height, which QRect hands back unchanged, so only their
    // position is compared.
    if (dlu.width() >= 0) QCOMPARE(w->size(), du.size(dlu.width(), dlu.height()));
  }

  // The book lists open on the typed name, or on the first book after it
  // in name order whatever their letter case; the book picked there is the
  // note's.
  void lookupOpensOnTypedName_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("highlighted");
    // clang-format off
    QTest::newRow("OT exact")       << "ot" << "Genesis" << "Genesis";
    // By name the books run Exodus, Genesis, Isaiah, Psalms, so "H" lands on Isaiah. A search
    // through the rows as they were added would stop at Psalms.
    QTest::newRow("OT first after") << "ot" << "H"       << "Isaiah";
    // In plain character order the small "m" comes after every capital, and no book would follow
    // it. The pick also puts the list's spelling, "Mark", in place of what was typed.
    QTest::newRow("NT other case")  << "nt" << "mark"    << "Mark";
    // The first name after "K" is Mark; in the order the books were added it would be Matthew.
    QTest::newRow("NT first after") << "nt" << "K"       << "Mark";
    // clang-format on
  }
  void lookupOpensOnTypedName() {
    QFETCH(QString, button);
    QFETCH(QString, typed);
    // Number order differs from name order in both lists.
    f->addBooks(FileId::OTBooks, {"Psalms", "Genesis", "Isaiah", "Exodus"});
    f->addBooks(FileId::NTBooks, {"Acts", "Matthew", "Mark", "John"});
    FormWindow* form = openForm(ListWindow::Action::Insert);
    type(entry(form, PNO::Book), typed);
    QTest::mouseClick(form->findChild<QPushButton*>(button), Qt::LeftButton);
    ListWindow* lookup = NotesFixture::window<ListWindow>(button == "ot" ? "OTBookLookup" : "NTBookLookup");
    QVERIFY(lookup);
    QTEST(NotesFixture::highlighted(lookup), "highlighted");
    QTest::keyClick(lookup->view(), Qt::Key_Return);
    QTEST(entry(form, PNO::Book)->text(), "highlighted");
    ok(form);
    QTEST(f->stored(1).text(PNO::Book), "highlighted");
  }

  // After OT the focus moves to the NT button, after NT to the chapter; a
  // cancelled lookup leaves the book and gives the focus back to its button.
  void lookupFocus_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("focus");
    QTest::newRow("OT picked") << "ot" << true << "Exodus"
                               << "nt";
    QTest::newRow("NT picked") << "nt" << true << "Mark"
                               << "PNO:Chap";
    QTest::newRow("OT cancelled") << "ot" << false << "typed"
                                  << "ot";
    QTest::newRow("NT cancelled") << "nt" << false << "typed"
                                  << "nt";
  }
  void lookupFocus() {
    QFETCH(QString, button);
    QFETCH(bool, picked);
    f->addBooks(FileId::OTBooks, {"Genesis", "Exodus"});
    f->addBooks(FileId::NTBooks, {"Matthew", "Mark"});
    FormWindow* form = openForm(ListWindow::Action::Insert);
    // Matches no book in either list, so the entry shows clearly whether a pick replaced it or a
    // cancel left it alone.
    type(entry(form, PNO::Book), "typed");
    QTest::mouseClick(form->findChild<QPushButton*>(button), Qt::LeftButton);
    const QString lookup = button == "ot" ? "OTBookLookup" : "NTBookLookup";
    // The click returns while the lookup is still open, which is why the test can look at the form
    // here and then answer the lookup itself.
    QVERIFY(!form->isEnabled());  // no input while the lookup runs
    if (picked) {
      pick(lookup, 1);
    } else {
      // Closing the window without choosing a row counts as cancelling.
      NotesFixture::window<ListWindow>(lookup)->close();
    }
    QVERIFY(form->isEnabled());
    QTEST(entry(form, PNO::Book)->text(), "book");
    // Asks for the focus within the form, which does not depend on which window is active after
    // the lookup has gone.
    QTEST(form->focusWidget()->objectName(), "focus");
    ok(form);
    QTEST(f->stored(1).text(PNO::Book), "book");
  }

  // Where the form puts the focus by itself, what is typed replaces the
  // entry's text, as after Tab: a chapter typed after an NT pick is that
  // chapter, not the old one with a digit added.
  void typingReplacesWhereTheFocusLands_data() {
    QTest::addColumn<int>("request");
    QTest::addColumn<bool>("viaNt");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("book");
    QTest::addColumn<int>("chapter");
    QTest::newRow("chapter after NT, insert") << int(ListWindow::Action::Insert) << true << "7"
                                              << "Mark" << 7;
    QTest::newRow("chapter after NT, change") << int(ListWindow::Action::Change) << true << "7"
                                              << "Mark" << 7;
    QTest::newRow("book on opening a change") << int(ListWindow::Action::Change) << false << "Luke"
                                              << "Luke" << 3;
  }
  void typingReplacesWhereTheFocusLands() {
    QFETCH(int, request);
    QFETCH(bool, viaNt);
    QFETCH(QString, typed);
    f->addBooks(FileId::NTBooks, {"Mark"});
    // Chapter 3 makes a wrong result visible: a 7 added to the old digit would store 37 or 73. In
    // the row that types only a book, the 3 must remain.
    f->addNote({"Acts", 3, "1", {}, {}});
    FormWindow* form = openForm(ListWindow::Action(request));
    QVERIFY(form);
    if (viaNt) {
      QTest::mouseClick(buttonNamed(form, "nt"), Qt::LeftButton);
      pick("NTBookLookup", 0);
    }
    // The keys go straight to the focused control. The type() helper must not be used here, since
    // it selects the text itself and would hide a form that fails to.
    QTest::keyClicks(form->focusWidget(), typed);
    ok(form);
    // An insert adds record 2 beside the note above; a change rewrites record 1.
    const RecordBuffer n = f->stored(request == int(ListWindow::Action::Insert) ? 2 : 1);
    QTEST(n.text(PNO::Book), "book");
    QTEST(int(n.number(PNO::Chap)), "chapter");
  }

  void bookFromListCutTo25() {
    // Holds the 25 characters that must remain: 21 letters and 4 blanks. The "Z" added below makes
    // the 26th, which has to be gone from the entry already, before OK stores it.
    const QString long26 = QStringLiteral("The Song of Solomon Booky");  // 25 ...
    const QString name = long26 + QStringLiteral("Z");                   // ... and a 26th
    f->addBooks(FileId::OTBooks, {name});
    FormWindow* form = openForm(ListWindow::Action::Insert);
    QTest::mouseClick(buttonNamed(form, "ot"), Qt::LeftButton);
    pick("OTBookLookup", 0);
    QCOMPARE(entry(form, PNO::Book)->text(), long26);
    ok(form);
    QCOMPARE(f->stored(1).text(PNO::Book), long26);
  }

  // Ctrl+H brings back the last note accepted with this form on the list's
  // context, field by field; memo editors take no part.
  void recall() {
    FormWindow* form = openForm(ListWindow::Action::Insert);
    type(entry(form, PNO::Book), "Romans");
    type(form->findChild<QSpinBox*>("PNO:Chap"), "8");
    type(entry(form, PNO::Verse), "28-30");
    type(editor(form, PNO::Notes), "First note");
    ok(form);
    // Triggered on the same list, because the accepted values are remembered with that list's
    // context; openForm would start the list anew.
    list_->trigger(ListWindow::Action::Insert);
    form = activeForm();
    QVERIFY(form);
    for (FieldRef fld : {PNO::Book, PNO::Verse}) {
      entry(form, fld)->setFocus();
      QTest::keyClick(entry(form, fld), Qt::Key_H, Qt::ControlModifier);
    }
    auto* chap = form->findChild<QSpinBox*>("PNO:Chap");
    chap->setFocus();
    QTest::keyClick(chap, Qt::Key_H, Qt::ControlModifier);
    MemoEditor* note = editor(form, PNO::Notes);
    note->setFocus();
    QTest::keyClick(note, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(entry(form, PNO::Book)->text(), QStringLiteral("Romans"));
    QCOMPARE(chap->value(), 8);
    QCOMPARE(entry(form, PNO::Verse)->text(), QStringLiteral("28-30"));
    // The first note's text was accepted like the other fields, yet Ctrl+H leaves the editor
    // empty.
    QCOMPARE(note->toPlainText(), QString());
    ok(form);
    const RecordBuffer second = f->stored(2);
    QCOMPARE(second.text(PNO::Book), QStringLiteral("Romans"));
    QCOMPARE(second.number(PNO::Chap), 8);
    QCOMPARE(second.text(PNO::Notes), QString());
  }

  // A note changed through another window while the form was open: OK shows
  // the stored note, and Ctrl+H brings back what the user had typed, the
  // memos included (a memo has no other way back).
  void typedValuesBackAfterConcurrentChange() {
    f->addNote({"Acts", 1, "8", test::rtfWithBold("Stored note"), {}});
    FormWindow* form = openForm(ListWindow::Action::Change);
    QVERIFY(form);
    type(entry(form, PNO::Book), "Romans");
    MemoEditor* note = editor(form, PNO::Notes);
    note->setPlainText(QStringLiteral("A long note typed here"));
    // A second context on the same store plays the other window. Its update has to come after the
    // form has read the note and before OK, or there is no conflict to find.
    FileManager& o = f->other->file(PNO::File);
    QVERIFY(o.fetchRecord(1));
    o.record().set(PNO::Verse, "9");
    QVERIFY(o.update(false));
    ok(form);
    // The first OK stores nothing. It reports the conflict, keeps the form open and loads the
    // stored note into it.
    QCOMPARE(f->sink.titles(), QStringList{QStringLiteral("Record Was Not Updated")});
    QVERIFY(form->isVisible());
    QCOMPARE(entry(form, PNO::Book)->text(), QStringLiteral("Acts"));
    QCOMPARE(note->toPlainText(), QStringLiteral("Stored note"));
    entry(form, PNO::Book)->setFocus();
    QTest::keyClick(entry(form, PNO::Book), Qt::Key_H, Qt::ControlModifier);
    note->setFocus();
    QTest::keyClick(note, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(note->toPlainText(), QStringLiteral("A long note typed here"));
    // Nothing was typed in this memo, so recalling it must leave it empty and not bring in text
    // from elsewhere.
    editor(form, PNO::CrossRef)->setFocus();
    QTest::keyClick(editor(form, PNO::CrossRef), Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(editor(form, PNO::CrossRef)->toPlainText(), QString());
    // Now succeeds, because the form works from the note as reloaded after the conflict.
    ok(form);
    QVERIFY(!form->isVisible());
    const RecordBuffer n = f->stored(1);
    QCOMPARE(n.text(PNO::Book), QStringLiteral("Romans"));
    // The verse was not recalled, so the other window's "9" survives next to the user's own book
    // and note.
    QCOMPARE(n.text(PNO::Verse), QStringLiteral("9"));
    QTextDocument back;
    rtf::readRtf(n.text(PNO::Notes), &back);
    QCOMPARE(back.toPlainText(), QStringLiteral("A long note typed here"));
    QCOMPARE(NotesFixture::paneText(list_, PNO::Notes), QStringLiteral("A long note typed here"));
  }

  // No question, no new note, and the number is given out again.
  void insertCancelledWithoutTyping() {
    f->addNote({"Acts", 1, "8", {}, {}});
    FormWindow* form = openForm(ListWindow::Action::Insert);
    // Acts is record 1, so 2 is offered. After the cancel the next insert must show 2 again and
    // not 3.
    QCOMPARE(form->findChild<QLabel*>("PNO:RecNumber")->text(), QStringLiteral("00000000000002"));
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    QVERIFY(f->sink.shown.isEmpty());
    QVERIFY(!NotesFixture::window<FormWindow>("UpdatePNotas"));
    QCOMPARE(f->noteCount(), 1);
    QCOMPARE(NotesFixture::shown(list_), QStringList{"Acts"});
    list_->trigger(ListWindow::Action::Insert);
    form = activeForm();
    QCOMPARE(form->findChild<QLabel*>("PNO:RecNumber")->text(), QStringLiteral("00000000000002"));
  }

  // No field is required: a wholly blank note is stored without a message and is found in the list
  // by its number, as it has no book to show.
  void okWithEverythingEmpty() {
    FormWindow* form = openForm(ListWindow::Action::Insert);
    ok(form);
    QVERIFY(f->sink.shown.isEmpty());
    QCOMPARE(f->noteCount(), 1);
    const RecordBuffer n = f->stored(1);
    QCOMPARE(n.number(PNO::RecNumber), 1);
    QVERIFY(n.text(PNO::Book).isEmpty() && n.text(PNO::Verse).isEmpty() && n.text(PNO::Notes).isEmpty());
    QCOMPARE(NotesFixture::highlighted(list_, 0), QStringLiteral("00000000000001"));
  }

  // Bold and a bullet list made with the toolbar are stored as RTF and shown
  // again by the list's pane, by the form on Change and on the page.
  void formattingKeptThroughOk() {
    FormWindow* form = openForm(ListWindow::Action::Insert);
    MemoEditor* note = editor(form, PNO::Notes);
    type(note, "Grace alone");
    QTextCursor c = note->textCursor();
    c.movePosition(QTextCursor::StartOfBlock);
    // Selects from the start of the line to the end of the first word, so "Grace" alone turns
    // bold, without the blank after it.
    c.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    // textCursor() hands out a copy; without this the editor's own selection, which the toolbar
    // acts on, would not change.
    note->setTextCursor(c);
    FormatToolbar* bar = toolbarOf(note);
    bar->button(FormatToolbar::Control::Bold)->click();
    bar->button(FormatToolbar::Control::Bullets)->click();
    type(editor(form, PNO::CrossRef), "Eph 2:8");
    ok(form);

    const QString stored = f->stored(1).text(PNO::Notes);
    QVERIFY(rtf::isRtf(stored));
    QTextDocument back;
    rtf::readRtf(stored, &back);
    // The bullet belongs to the paragraph and not to its characters, so the plain text stays as
    // typed and the list is checked separately.
    QCOMPARE(back.toPlainText(), QStringLiteral("Grace alone"));
    QCOMPARE(test::boldParts(back), QStringLiteral("Grace"));
    QVERIFY(back.begin().textList());

    const QTextDocument& pane = *NotesFixture::pane(list_, PNO::Notes)->document();
    QCOMPARE(test::boldParts(pane), QStringLiteral("Grace"));
    QVERIFY(pane.begin().textList());
    QCOMPARE(NotesFixture::paneText(list_, PNO::CrossRef), QStringLiteral("Eph 2:8"));

    list_->trigger(ListWindow::Action::Change);
    form = activeForm();
    QCOMPARE(test::boldParts(*editor(form, PNO::Notes)->document()), QStringLiteral("Grace"));
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    QVERIFY(f->sink.shown.isEmpty());  // nothing changed: no question

    // The page keeps the list: the bulleted note stands indented from the
    // cross references, which start at the boxes' common left edge.
    const QString pdf = f->dir.file(QStringLiteral("grace.pdf"));
    QString error;
    QCOMPARE(runReportToPdf(*findReport("PrintPersonalBibleNotes"), *f->other, {1}, pdf, &error), 0);
    // With -bbox the tool writes each word with the corners of its box, in points from the left
    // and top of the page.
    const QString words =
        test::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Gives the left edge of the word's first occurrence, or -1 when it is not on the page. The
    // word goes into the pattern unescaped, so it should be plain letters.
    auto left = [&words](const QString& word) {
      const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>%1</word>").arg(word));
      const QRegularExpressionMatch m = re.match(words);
      return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    // Has to come first: with "Eph" missing, the comparison below would run against -1 + 10 = 9,
    // which almost any place on the page exceeds.
    QVERIFY(left(QStringLiteral("Eph")) > 0);
    QVERIFY2(left(QStringLiteral("Grace")) > left(QStringLiteral("Eph")) + 10, qPrintable(words));
  }
};

QTEST_MAIN(TestUpdatePNotas)
#include "test_updatepnotas.moc"
