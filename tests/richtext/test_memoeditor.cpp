// The memo editor, its formatting toolbar and the plain memo box, driven as
// real widgets; every answer a person gives comes from ScriptedDialogs.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QVBoxLayout>

#include "shell/richtext/EditorDialogs.h"
#include "shell/richtext/FormatToolbar.h"
#include "shell/richtext/MemoEditor.h"
#include "shell/richtext/PlainMemoBox.h"
#include "shell/richtext/RichText.h"
#include "support/Scripted.h"

using vs::FormatToolbar;
using vs::MemoEditor;
using C = FormatToolbar::Control;
// Drives a memo editor and its bound toolbar through mouse clicks, key presses and list choices,
// then checks the document's formats, the stored memo string and the dialogs raised. Each toolbar
// test builds its own Fixture, so no editor state passes from one test to the next. Tests that
// meet dialogs queue the answers in ScriptedDialogs first and read back what was shown from its
// list afterwards. Memos and files are checked by loading them into a second editor or document.
// The last test types and pastes into a plain box with a fixed maximum. Functions ending in _data
// supply the rows that the test of the same name fetches.
Q_DECLARE_METATYPE(FormatToolbar::Control)

namespace {

// The order matters: toolbarLists_data pairs these names by position with the values 1 to 16 and
// then 0, so Automatic must stay last.
const QStringList kColorNames = {"Black", "Maroon", "Green",  "Olive", "Navy",     "Purple",
                                 "Teal",  "Gray",   "Silver", "Red",   "Lime",     "Yellow",
                                 "Blue",  "Fuchia", "Aqua",   "White", "Automatic"};

// A form-like window: the toolbar over its editor, shown.
struct Fixture {
  // Held by value and used as the parent of the toolbar and the editor, so it deletes both; the
  // raw pointers below are valid only as long as the fixture is.
  QWidget window;
  FormatToolbar* toolbar;
  MemoEditor* editor;
  // The toolbar is bound only once both widgets exist. The editor gets the focus last, so a test
  // can type at once.
  Fixture() {
    auto* layout = new QVBoxLayout(&window);
    toolbar = new FormatToolbar(&window);
    editor = new MemoEditor(&window);
    layout->addWidget(toolbar);
    layout->addWidget(editor);
    toolbar->bind(editor);
    window.resize(900, 400);
    window.show();
    editor->setFocus();
  }
  // Picks an entry as a person would. An entry that is not found is recorded as a failure, but
  // QVERIFY2 returns only from this helper and the calling test runs on.
  void choose(C c, const QString& text) {
    QComboBox* box = toolbar->list(c);
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
    // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so it is
    // emitted by hand.
    emit box->activated(i);
  }
  void click(C c) { QTest::mouseClick(toolbar->button(c), Qt::LeftButton); }
  // Leaves the anchor at from and the caret at to; equal values give a bare caret with no
  // selection, which is how caretAt uses it.
  void select(int from, int to) {
    QTextCursor cur = editor->textCursor();
    cur.setPosition(from);
    cur.setPosition(to, QTextCursor::KeepAnchor);
    editor->setTextCursor(cur);
  }
  void caretAt(int pos) { select(pos, pos); }
  // Returns the format of the character at index pos. QTextCursor::charFormat describes the
  // character before the cursor, hence the step of one: formatAt(2) puts the cursor at 3 and reads
  // character 2.
  QTextCharFormat formatAt(int pos) const {
    QTextCursor cur(editor->document());
    cur.setPosition(pos + 1);
    return cur.charFormat();
  }
};

// Latin-1 turns each byte into one character, so the file's markup is seen unaltered. A file that
// cannot be opened gives a null string.
QString readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

}  // namespace

// The private slots are what Qt Test finds and runs, in the order declared here; a slot ending in
// _data is run for its test and not as a test itself.
class TestMemoEditor : public QObject {
  Q_OBJECT

 private slots:
  void toolbarControls_data();
  void toolbarControls();
  void toolbarLists_data();
  void toolbarLists();
  void stateFollowsCaret();
  void actionsApplyFormats();
  void formatsSurviveTheMemo();
  void viewModeLocksContentControls();
  void findMissIsTold();
  void findAndReplace();
  void saveAndOpenThroughTheDialogs();
  void changedFileTextAsksBeforeReplace_data();
  void changedFileTextAsksBeforeReplace();
  void printsTheText();
  void paragraphDialogs();
  void memoValueAndLeaving();
  void memoTypefaceOutlivesWidgetFont();
  void overlongRtfMemoIsRefusedNotCut();
  void plainBoxStopsAtItsMaximum_data();
  void plainBoxStopsAtItsMaximum();
};

// One row per control a person can use. The kind decides what the test checks: "button" must not
// be checkable, "check" and "radio" must be, "radio" must also sit inside the alignment group, and
// "list" must be a combo box that cannot be typed into.
void TestMemoEditor::toolbarControls_data() {
  QTest::addColumn<C>("control");
  QTest::addColumn<QString>("tip");
  QTest::addColumn<QString>("kind");
  QTest::addColumn<int>("row");
  const struct {
    C c;
    const char* tip;
    const char* kind;
    int row;
  } rows[] = {
      {C::New, "New", "button", 0},
      {C::Open, "Open", "button", 0},
      {C::Save, "Save", "button", 0},
      {C::Print, "Print", "button", 0},
      {C::Find, "Find", "button", 0},
      {C::FindReplace, "Find and Replace", "button", 0},
      {C::Cut, "Cut", "button", 0},
      {C::Copy, "Copy", "button", 0},
      {C::Paste, "Paste", "button", 0},
      {C::Undo, "Undo", "button", 0},
      {C::Redo, "Redo", "button", 0},
      {C::TabStops, "Tab stops", "button", 0},
      {C::Indents, "Paragraph indents", "button", 0},
      {C::AlignLeft, "Left Alignment", "radio", 0},
      {C::AlignCenter, "Center Alignment", "radio", 0},
      {C::AlignRight, "Right Alignment", "radio", 0},
      {C::AlignJustify, "Justify Alignment", "radio", 0},
      {C::Bullets, "Bullets and numbering", "check", 0},
      {C::BulletStyle, "Bullets styles", "list", 0},
      {C::FontName, "Font name", "list", 1},
      {C::FontSize, "Font size", "list", 1},
      {C::FontCharset, "Font charset", "list", 1},
      {C::Bold, "Bold", "check", 1},
      {C::Italic, "Italic", "check", 1},
      {C::Underline, "Underline", "check", 1},
      {C::FontColor, "Font color", "list", 1},
      {C::Highlight, "Highlight", "list", 1},
  };
  // The tooltip doubles as the row name, so a failure names the control.
  for (const auto& r : rows) QTest::newRow(r.tip) << r.c << QString(r.tip) << QString(r.kind) << r.row;
}

void TestMemoEditor::toolbarControls() {
  QFETCH(C, control);
  QFETCH(QString, tip);
  QFETCH(QString, kind);
  QFETCH(int, row);
  Fixture f;
  // The layout must have placed the controls before their visibility and positions are read below.
  QVERIFY(QTest::qWaitForWindowExposed(&f.window));
  QWidget* w = f.toolbar->control(control);
  QVERIFY(w);
  QCOMPARE(w->toolTip(), tip);
  QVERIFY(w->isVisible());
  // The clipboard and undo buttons follow what is possible; the rest are always on.
  const bool followsState = QList<C>{C::Cut, C::Copy, C::Paste, C::Undo, C::Redo}.contains(control);
  // Cut, Copy, Paste, Undo and Redo may be disabled here because the fresh editor has no selection
  // or history; whether they are is left to actionsApplyFormats.
  QVERIFY(w->isEnabled() || followsState);
  // A control that accepted focus would take it from the editor whenever it was clicked.
  QCOMPARE(w->focusPolicy(), Qt::NoFocus);
  if (kind == "list") {
    QVERIFY(f.toolbar->list(control));
    QVERIFY(!f.toolbar->list(control)->isEditable());
  } else {
    QAbstractButton* b = f.toolbar->button(control);
    QVERIFY(b);
    QCOMPARE(b->isCheckable(), kind != "button");
    if (kind == "radio") QCOMPARE(b->parentWidget(), f.toolbar->control(C::Alignment));
  }
  // Two rows: New heads the first, Font name the second.
  const int y = w->mapTo(f.toolbar, QPoint(0, w->height() / 2)).y();
  const int firstRowBottom = f.toolbar->control(C::New)->geometry().bottom();
  QCOMPARE(y > firstRowBottom, row == 1);
  // 28 controls: the 27 above and the alignment group that holds the radios.
  QCOMPARE(FormatToolbar::kControlCount, 28);
}

void TestMemoEditor::toolbarLists_data() {
  QTest::addColumn<C>("control");
  QTest::addColumn<QStringList>("items");
  QTest::addColumn<QList<int>>("values");
  QTest::addColumn<QString>("initial");
  // Named colours carry 1 to 16 and Automatic carries 0, giving 17 values to match the 17 entries
  // of kColorNames.
  QList<int> colorValues;
  for (int v = 1; v <= 16; ++v) colorValues << v;
  colorValues << 0;
  QTest::newRow("bullet styles") << C::BulletStyle
                                 << QStringList{"Bullets",       "Arabic numbers",      "Lower letters",
                                                "Upper letters", "Lower Roman numbers", "Upper Roman numbers"}
                                 << QList<int>{1, 2, 3, 4, 5, 6} << "Bullets";
  QStringList sizes;
  QList<int> sizeValues;
  for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) {
    sizes << QString::number(s);
    sizeValues << s;
  }
  // The empty initial text makes the test skip that check: the size shown at first follows the
  // editor's font, which differs between machines.
  QTest::newRow("font sizes") << C::FontSize << sizes << sizeValues << QString();
  QTest::newRow("font colours") << C::FontColor << kColorNames << colorValues << "Automatic";
  QTest::newRow("highlight colours") << C::Highlight << kColorNames << colorValues << "Automatic";
}

// Compares the visible texts and the item data as two whole lists, so a missing, extra or
// reordered entry fails as surely as a wrong value.
void TestMemoEditor::toolbarLists() {
  QFETCH(C, control);
  QFETCH(QStringList, items);
  QFETCH(QList<int>, values);
  QFETCH(QString, initial);
  Fixture f;
  QComboBox* box = f.toolbar->list(control);
  QStringList shown;
  QList<int> data;
  for (int i = 0; i < box->count(); ++i) {
    shown << box->itemText(i);
    data << box->itemData(i).toInt();
  }
  QCOMPARE(shown, items);
  QCOMPARE(data, values);
  if (!initial.isEmpty()) QCOMPARE(box->currentText(), initial);
}

// Builds the document through a cursor of its own, then moves only the editor's caret and checks
// that the toolbar follows. Positions: "Bold plain" fills 0 to 9, "Centred" starts at 11 and
// "Item" at 19.
void TestMemoEditor::stateFollowsCaret() {
  Fixture f;
  // "Bold" in bold, then " plain"; a centred paragraph; a numbered item.
  QTextCursor cur(f.editor->document());
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  bold.setFontPointSize(14);
  cur.insertText("Bold", bold);
  // The explicit empty format stops the bold 14 point format of the previous run from carrying on.
  cur.insertText(" plain", QTextCharFormat());
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  cur.insertBlock(centred);
  cur.insertText("Centred");
  // A fresh block format drops the centring, which a new block would otherwise inherit; the last
  // check of this test relies on that.
  cur.insertBlock(QTextBlockFormat());
  QTextListFormat numbers;
  numbers.setStyle(QTextListFormat::ListLowerRoman);
  cur.createList(numbers);
  cur.insertText("Item");

  f.caretAt(2);
  QVERIFY(f.toolbar->button(C::Bold)->isChecked());
  QCOMPARE(f.toolbar->list(C::FontSize)->currentText(), "14");
  QVERIFY(f.toolbar->button(C::AlignLeft)->isChecked());
  QVERIFY(!f.toolbar->button(C::Bullets)->isChecked());

  // Position 8 lies inside " plain", which has no size of its own, so the list must fall back to
  // the document's default font, rounded to a whole number.
  f.caretAt(8);
  QVERIFY(!f.toolbar->button(C::Bold)->isChecked());
  QCOMPARE(f.toolbar->list(C::FontSize)->currentData().toInt(),
           qRound(f.editor->document()->defaultFont().pointSizeF()));

  // Two characters into "Centred", which starts at 11.
  f.caretAt(13);
  QVERIFY(f.toolbar->button(C::AlignCenter)->isChecked());
  QVERIFY(!f.toolbar->button(C::AlignLeft)->isChecked());

  // characterCount includes the closing paragraph mark, so it is 24 here and the caret lands at
  // 22, inside "Item".
  f.caretAt(f.editor->document()->characterCount() - 2);
  QVERIFY(f.toolbar->button(C::Bullets)->isChecked());
  QCOMPARE(f.toolbar->list(C::BulletStyle)->currentText(), "Lower Roman numbers");
  QVERIFY(f.toolbar->button(C::AlignLeft)->isChecked());
}

// Applies each kind of format to a selection and reads it back from the document, not from the
// toolbar, so a control that only looks pressed would fail.
void TestMemoEditor::actionsApplyFormats() {
  Fixture f;
  // setPlainText clears the undo history and leaves no selection, which is why both Copy and Undo
  // must be off next.
  f.editor->setPlainText("alpha beta\nsecond");
  QVERIFY(!f.toolbar->control(C::Copy)->isEnabled());
  QVERIFY(!f.toolbar->control(C::Undo)->isEnabled());
  f.select(0, 5);
  QVERIFY(f.toolbar->control(C::Copy)->isEnabled());
  QVERIFY(f.toolbar->control(C::Cut)->isEnabled());
  f.click(C::Bold);
  // Formatting alone, with no text typed, must already count as a step that can be undone.
  QVERIFY(f.toolbar->control(C::Undo)->isEnabled());
  f.click(C::Italic);
  f.click(C::Underline);
  f.choose(C::FontSize, "20");
  f.choose(C::FontColor, "Red");
  f.choose(C::Highlight, "Yellow");
  QTextCharFormat fmt = f.formatAt(2);
  QCOMPARE(fmt.fontWeight(), int(QFont::Bold));
  QVERIFY(fmt.fontItalic());
  QVERIFY(fmt.fontUnderline());
  QCOMPARE(fmt.fontPointSize(), 20.0);
  QCOMPARE(fmt.foreground().color(), QColor(255, 0, 0));
  QCOMPARE(fmt.background().color(), QColor(255, 255, 0));
  // Character 7 is the "e" of "beta", outside the selection 0 to 5.
  QVERIFY(!f.formatAt(7).hasProperty(QTextFormat::ForegroundBrush));  // "beta" untouched
  QCOMPARE(f.toolbar->list(C::FontColor)->currentText(), "Red");

  // Automatic must remove the colour property altogether instead of setting black or white, so
  // that the text takes the default colours again.
  f.choose(C::FontColor, "Automatic");
  f.choose(C::Highlight, "Automatic");
  fmt = f.formatAt(2);
  QVERIFY(!fmt.hasProperty(QTextFormat::ForegroundBrush));
  QVERIFY(!fmt.hasProperty(QTextFormat::BackgroundBrush));
  QCOMPARE(fmt.fontWeight(), int(QFont::Bold));  // the rest of the format stays

  f.click(C::AlignJustify);
  // The mask drops the vertical alignment bits, so only the horizontal part is compared.
  QCOMPARE(f.editor->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);

  // Both paragraphs become an upper-roman list; bullets off takes them out.
  f.select(0, f.editor->document()->characterCount() - 1);
  // Picking a style must be enough to create the list, with no click on Bullets first.
  f.choose(C::BulletStyle, "Upper Roman numbers");
  const QTextBlock first = f.editor->document()->firstBlock();
  QVERIFY(first.textList());
  QCOMPARE(first.textList()->format().style(), QTextListFormat::ListUpperRoman);
  // Both blocks must belong to the same list object; two separate lists would each start their
  // numbering at one.
  QCOMPARE(first.next().textList(), first.textList());
  QVERIFY(f.toolbar->button(C::Bullets)->isChecked());
  // The button is checked at this point, so the click switches it off and must free both selected
  // paragraphs.
  f.click(C::Bullets);
  QVERIFY(!f.editor->document()->firstBlock().textList());
  QVERIFY(!f.editor->document()->lastBlock().textList());
}

// Formats two typed paragraphs differently, takes the memo string and shows it in a second
// fixture. "Grace" fills 0 to 4 and "Peace" 6 to 10, so carets at 3 and 8 fall inside one
// paragraph each.
void TestMemoEditor::formatsSurviveTheMemo() {
  Fixture f;
  f.editor->setMemo(QString());
  QTest::keyClicks(f.editor, "Grace");
  QTest::keyClick(f.editor, Qt::Key_Return);
  QTest::keyClicks(f.editor, "Peace");
  f.select(0, 5);
  f.click(C::Bold);
  // choose looks the name up in the list, so this font must be installed where the tests run.
  f.choose(C::FontName, "DejaVu Serif");
  f.choose(C::FontSize, "16");
  f.choose(C::FontCharset, "Cyrillic");
  f.choose(C::FontColor, "Navy");
  f.click(C::AlignRight);
  // With no selection, a bullet style applies to the paragraph holding the caret, so only "Peace"
  // becomes a list item.
  f.caretAt(8);
  f.choose(C::BulletStyle, "Arabic numbers");
  const QString memo = f.editor->memo();
  QVERIFY(vs::rtf::isRtf(memo));

  // The memo shown again, as the list's pane or the form's next opening does.
  Fixture again;
  again.editor->setMemo(memo);
  QCOMPARE(again.editor->toPlainText(), "Grace\nPeace");
  again.caretAt(3);
  QVERIFY(again.toolbar->button(C::Bold)->isChecked());
  QCOMPARE(again.toolbar->list(C::FontName)->currentText(), "DejaVu Serif");
  QCOMPARE(again.toolbar->list(C::FontSize)->currentText(), "16");
  QCOMPARE(again.toolbar->list(C::FontCharset)->currentText(), "Cyrillic");
  QCOMPARE(again.toolbar->list(C::FontColor)->currentText(), "Navy");
  QVERIFY(again.toolbar->button(C::AlignRight)->isChecked());
  QVERIFY(!again.toolbar->button(C::Bullets)->isChecked());
  again.caretAt(8);
  // The second paragraph must show none of the first one's bold, colour or right alignment; this
  // catches formats that run past the paragraph they belong to.
  QVERIFY(!again.toolbar->button(C::Bold)->isChecked());
  QCOMPARE(again.toolbar->list(C::FontColor)->currentText(), "Automatic");
  QVERIFY(again.toolbar->button(C::Bullets)->isChecked());
  QCOMPARE(again.toolbar->list(C::BulletStyle)->currentText(), "Arabic numbers");
  QVERIFY(again.toolbar->button(C::AlignLeft)->isChecked());
}

// Covers two separate locks: view mode leaves the alignment, bullet, bold, italic and underline
// buttons on, while a read-only editor turns every control off.
void TestMemoEditor::viewModeLocksContentControls() {
  Fixture f;
  f.editor->setPlainText("some text");
  // The selection keeps Cut and Copy possible, so when they are off in view mode it is the mode
  // that did it, and they must come back on afterwards.
  f.select(0, 4);
  f.toolbar->setViewMode(true);
  const QList<C> open = {C::AlignLeft, C::AlignCenter, C::AlignRight, C::AlignJustify,
                         C::Bullets,   C::Bold,        C::Italic,     C::Underline};
  for (int i = 0; i < FormatToolbar::kControlCount; ++i) {
    const C c = C(i);
    // The alignment group only holds the four radio buttons and is not in the list of open
    // controls, so it is left out of this comparison.
    if (c == C::Alignment) continue;
    QCOMPARE(f.toolbar->control(c)->isEnabled(), open.contains(c));
  }
  f.toolbar->setViewMode(false);
  for (C c : {C::New, C::Print, C::Find, C::Cut, C::Copy, C::FontName, C::Highlight})
    QVERIFY(f.toolbar->control(c)->isEnabled());
  // A read-only editor (a view-mode form that locks it) takes no formats.
  f.editor->setReadOnly(true);
  // Here the alignment group is checked too, as nothing may stay enabled.
  for (int i = 0; i < FormatToolbar::kControlCount; ++i) QVERIFY(!f.toolbar->control(C(i))->isEnabled());
  f.editor->setReadOnly(false);
  QVERIFY(f.toolbar->control(C::Bold)->isEnabled());
}

// Searches first by direct call and then through the dialog. A hit must stay silent, and a miss
// must raise one notice and leave the selection alone.
void TestMemoEditor::findMissIsTold() {
  vs::test::ScriptedDialogs dialogs;
  Fixture f;
  f.editor->setPlainText("In the beginning was the Word");
  // Without flags the search ignores case: "word" finds "Word".
  QVERIFY(f.toolbar->find("word"));
  QCOMPARE(f.editor->textCursor().selectedText(), "Word");
  QVERIFY(dialogs.shown.isEmpty());

  // Through the Find button's dialog.
  f.click(C::Find);
  // The click returns while the dialog is still open, so the test can fetch it and work it; the
  // cast gives null if some other dialog is open.
  auto* dialog = qobject_cast<vs::FindReplaceDialog*>(f.toolbar->openDialog());
  QVERIFY(dialog);
  dialog->setFindText("Genesis");
  QPushButton* next = nullptr;
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->text() == "&Find Next") next = b;
  QVERIFY(next);
  QTest::mouseClick(next, Qt::LeftButton);
  QCOMPARE(dialogs.shown.size(), 1);
  QCOMPARE(dialogs.shown[0].kind, "notice");
  QCOMPARE(dialogs.shown[0].title, "Search");
  QCOMPARE(dialogs.shown[0].text, "\"Genesis\" not found.");
  QCOMPARE(f.editor->textCursor().selectedText(), "Word");  // the caret stays
}

// Checks the number of replacements, the find-then-replace rhythm of replaceNext, and how the
// changes group into undo steps.
void TestMemoEditor::findAndReplace() {
  vs::test::ScriptedDialogs dialogs;
  Fixture f;
  f.editor->setPlainText("grace upon grace, Grace");
  // Case matters here, so only the two lower-case words change and "Grace" is left for the next
  // part.
  QCOMPARE(f.toolbar->replaceAll("grace", "mercy", QTextDocument::FindCaseSensitively), 2);
  QCOMPARE(f.editor->toPlainText(), "mercy upon mercy, Grace");
  f.caretAt(0);
  // Nothing matching is selected yet, so this call only selects "Grace", found because case is
  // ignored by default. The next call replaces it, finds no further match, raises the Search
  // notice and returns false.
  QVERIFY(f.toolbar->replaceNext("grace", "love"));   // first finds
  QVERIFY(!f.toolbar->replaceNext("grace", "love"));  // then replaces; no more left
  QCOMPARE(f.editor->toPlainText(), "mercy upon mercy, love");
  QCOMPARE(dialogs.titles(), QStringList{"Search"});
  // Takes back the single replacement only; the earlier replace all must still stand.
  f.editor->undo();
  QCOMPARE(f.editor->toPlainText(), "mercy upon mercy, Grace");
  f.editor->undo();  // replace all is one step
  QCOMPARE(f.editor->toPlainText(), "grace upon grace, Grace");
}

// One session of save, New, undo, open, cancel and failure on the same editor; the order matters
// because later steps compare with the text and file name left by earlier ones.
void TestMemoEditor::saveAndOpenThroughTheDialogs() {
  vs::test::ScriptedDialogs dialogs;
  vs::test::TempWorkdir dir;
  Fixture f;
  f.editor->setPlainText("Psalm twenty-three");
  f.select(0, 5);
  f.click(C::Bold);
  dialogs.fileNames << dir.file("psalm");  // the suffix is added
  f.click(C::Save);
  QCOMPARE(dialogs.shown.last().kind, "save");
  const QString path = dir.file("psalm.rtf");
  QCOMPARE(f.editor->fileName(), path);
  QVERIFY(vs::rtf::isRtf(readFile(path)));

  // New must empty the text and also forget the file name, so that a later save cannot be tied to
  // the old file.
  f.click(C::New);
  QVERIFY(f.editor->document()->isEmpty());
  QVERIFY(f.editor->fileName().isEmpty());
  f.click(C::Undo);  // New by mistake loses nothing
  QCOMPARE(f.editor->toPlainText(), "Psalm twenty-three");
  f.click(C::New);
  dialogs.fileNames << path;
  f.click(C::Open);
  QCOMPARE(dialogs.shown.last().kind, "open");
  QCOMPARE(f.editor->toPlainText(), "Psalm twenty-three");
  // Character 1 lies in the bold "Psalm" and character 8 in "twenty-three", so this checks that
  // the file kept the edge of the bold run.
  QCOMPARE(f.formatAt(1).fontWeight(), int(QFont::Bold));
  QCOMPARE(f.formatAt(8).fontWeight(), int(QFont::Normal));
  QVERIFY(f.editor->isMemoChanged());  // the memo now holds the file's text

  // A cancelled file dialog changes nothing; an unreadable file is told.
  f.click(C::Open);
  QCOMPARE(f.editor->toPlainText(), "Psalm twenty-three");
  dialogs.fileNames << dir.file("missing.rtf");
  f.click(C::Open);
  QCOMPARE(dialogs.shown.last().kind, "notice");
  QCOMPARE(f.editor->toPlainText(), "Psalm twenty-three");
  // A failed open must leave the earlier file name in place along with the text.
  QCOMPARE(f.editor->fileName(), path);
}

// The question is due only when the text came from a file and was then edited; the other two rows
// each lack one of these. savedEdit tells whether the file on disk must hold the edit afterwards.
void TestMemoEditor::changedFileTextAsksBeforeReplace_data() {
  QTest::addColumn<bool>("fromFile");
  QTest::addColumn<bool>("edited");
  QTest::addColumn<int>("answer");  // vs::Answer
  QTest::addColumn<bool>("asked");
  QTest::addColumn<bool>("savedEdit");
  QTest::newRow("file text changed, Yes saves") << true << true << int(vs::Answer::Yes) << true << true;
  QTest::newRow("file text changed, No discards") << true << true << int(vs::Answer::No) << true << false;
  QTest::newRow("file text unchanged") << true << false << int(vs::Answer::Yes) << false << false;
  QTest::newRow("memo text changed") << false << true << int(vs::Answer::Yes) << false << false;
}

// Sets up the text from a file or as a memo, edits it if the row says so, clicks New, and then
// judges the answer by reading the file from disk again.
void TestMemoEditor::changedFileTextAsksBeforeReplace() {
  QFETCH(bool, fromFile);
  QFETCH(bool, edited);
  QFETCH(int, answer);
  QFETCH(bool, asked);
  QFETCH(bool, savedEdit);
  vs::test::ScriptedDialogs dialogs;
  vs::test::TempWorkdir dir;
  Fixture f;
  const QString path = dir.file("sermon.rtf");
  {
    // A separate editor writes the file, so the one under test starts with no knowledge of it.
    MemoEditor source;
    source.setPlainText("Original sermon");
    QVERIFY(source.saveFile(path, nullptr));
  }
  if (fromFile) {
    dialogs.fileNames << path;
    f.click(C::Open);
  } else {
    f.editor->setMemo("Original sermon");
  }
  if (edited) {
    f.caretAt(0);
    QTest::keyClicks(f.editor, "Revised ");
  }
  // Forgets the Open dialog, so that anything listed after this point was raised by New.
  dialogs.shown.clear();
  dialogs.answers << vs::Answer(answer);
  f.click(C::New);
  QCOMPARE(!dialogs.shown.isEmpty(), asked);
  if (asked) {
    QCOMPARE(dialogs.shown[0].kind, "question");
    QCOMPARE(dialogs.shown[0].title, "Text is changed");
    QCOMPARE(dialogs.shown[0].text, "Text is changed. Do you want to save it?");
  }
  // The text is cleared in every row, whichever answer is given or when nothing is asked.
  QVERIFY(f.editor->document()->isEmpty());
  MemoEditor check;
  QVERIFY(check.loadFile(path, nullptr));
  // In the memo row the file was never opened, so it must still hold the original text.
  QCOMPARE(check.toPlainText(), savedEdit ? "Revised Original sermon" : "Original sermon");
}

// Prints to a PDF and extracts its text, which shows that the words arrive as text on the page.
// The pdftotext program must be on the path, otherwise waitForFinished returns false and the test
// fails.
void TestMemoEditor::printsTheText() {
  vs::test::ScriptedDialogs dialogs;
  vs::test::TempWorkdir dir;
  Fixture f;
  f.editor->setPlainText("Blessed are the peacemakers");
  // No printer answer is queued yet, so the dialog counts as cancelled.
  f.click(C::Print);  // cancelled: nothing printed
  QVERIFY(!QFile::exists(dir.file("out.pdf")));
  dialogs.printerAnswers << true;
  dialogs.printerOutputFile = dir.file("out.pdf");
  f.click(C::Print);
  QProcess pdftotext;
  pdftotext.start("pdftotext", {dir.file("out.pdf"), "-"});
  QVERIFY(pdftotext.waitForFinished());
  QVERIFY(QString::fromUtf8(pdftotext.readAllStandardOutput()).contains("Blessed are the peacemakers"));
}

// Works the tab stop and indent dialogs, which take centimetres, and checks the block formats,
// which use 96 units to the inch: 1.27 cm gives 48 and 2.54 cm gives 96.
void TestMemoEditor::paragraphDialogs() {
  Fixture f;
  f.editor->setPlainText("one\ttwo\nthree");
  f.select(0, f.editor->document()->characterCount() - 1);
  f.click(C::TabStops);
  auto* tabs = qobject_cast<vs::TabStopsDialog*>(f.toolbar->openDialog());
  QVERIFY(tabs);
  // The stops are entered in descending order on purpose; the checks below expect them stored in
  // ascending order.
  tabs->setStop(2.54);
  tabs->setStop(1.27);
  tabs->accept();
  // The whole text was selected, so both paragraphs must have received the stops.
  for (QTextBlock b = f.editor->document()->firstBlock(); b.isValid(); b = b.next()) {
    const QList<QTextOption::Tab> stops = b.blockFormat().tabPositions();
    QCOMPARE(stops.size(), 2);
    QCOMPARE(qRound(stops[0].position), 48);  // half an inch
    QCOMPARE(qRound(stops[1].position), 96);
  }
  // A right or centre stop the dialog leaves in place keeps its kind.
  QTextBlockFormat kinds;
  kinds.setTabPositions({QTextOption::Tab(96, QTextOption::RightTab), QTextOption::Tab(192, QTextOption::CenterTab)});
  f.caretAt(0);
  // setBlockFormat replaces the paragraph's format instead of merging into it, so the two stops
  // set earlier are gone.
  f.editor->textCursor().setBlockFormat(kinds);
  f.click(C::TabStops);
  tabs = qobject_cast<vs::TabStopsDialog*>(f.toolbar->openDialog());
  QVERIFY(tabs);
  tabs->setStop(1.27);
  // 5.08 cm is 192 units, the centre stop. What stays is the new left stop at 48 and the right
  // stop at 96.
  tabs->clearStop(2 * 2.54);
  tabs->accept();
  const QList<QTextOption::Tab> kept = f.editor->document()->firstBlock().blockFormat().tabPositions();
  QCOMPARE(kept.size(), 2);
  QCOMPARE(kept[0].type, QTextOption::LeftTab);
  QCOMPARE(qRound(kept[1].position), 96);
  QCOMPARE(kept[1].type, QTextOption::RightTab);

  f.caretAt(0);
  f.click(C::Indents);
  auto* indents = qobject_cast<vs::IndentsDialog*>(f.toolbar->openDialog());
  QVERIFY(indents);
  // The values are left, right and first-line indent. A negative first line hangs out to the left
  // of the paragraph, here by 1 cm.
  indents->setIndents({2 * vs::kUnitsPerCm, 0.5 * vs::kUnitsPerCm, -1 * vs::kUnitsPerCm});
  indents->accept();
  const QTextBlockFormat first = f.editor->document()->firstBlock().blockFormat();
  QCOMPARE(qRound(first.leftMargin()), qRound(2 * vs::kUnitsPerCm));
  QCOMPARE(qRound(first.rightMargin()), qRound(0.5 * vs::kUnitsPerCm));
  QCOMPARE(qRound(first.textIndent()), qRound(-1 * vs::kUnitsPerCm));
  // Only the caret's paragraph may change; the last one keeps a zero margin.
  QCOMPARE(f.editor->document()->lastBlock().blockFormat().leftMargin(), 0.0);
}

// Follows the memo string through its states: untouched text comes back exactly as stored, an edit
// makes it newly written markup, and clearing makes it empty. Font changes on the widget must not
// count as edits.
void TestMemoEditor::memoValueAndLeaving() {
  Fixture f;
  // Gives the focus somewhere to go. Being declared after the fixture, it is destroyed first and
  // detaches from the window, which would otherwise delete an object on the stack.
  QLineEdit other(&f.window);
  other.show();
  const QString stored = "{\\rtf1\\ansi plain words as stored}";
  f.editor->setMemo(stored);
  QCOMPARE(f.editor->memo(), stored);  // untouched: the stored text, byte for byte
  QVERIFY(!f.editor->isMemoChanged());

  // The focus highlight's bold widget font never reaches the text.
  QFont boldFont = f.editor->font();
  boldFont.setBold(true);
  f.editor->setFont(boldFont);
  QVERIFY(!f.editor->document()->defaultFont().bold());
  QCOMPARE(f.editor->memo(), stored);
  // A form's own font is the memo's default font.
  f.editor->setFont(QFont("DejaVu Serif", 11));
  QCOMPARE(f.editor->document()->defaultFont().family(), "DejaVu Serif");
  QCOMPARE(f.editor->document()->defaultFont().pointSize(), 11);
  QCOMPARE(f.editor->memo(), stored);

  QSignalSpy left(f.editor, &MemoEditor::editingFinished);
  f.window.activateWindow();
  // Focus changes are delivered only in an active window; without this wait the signal counted
  // below might not be sent.
  QVERIFY(QTest::qWaitForWindowActive(&f.window));
  f.editor->setFocus();
  QTest::keyClicks(f.editor, "New ");
  other.setFocus();
  // Leaving the editor after several key presses gives one signal, not one per change.
  QCOMPARE(left.size(), 1);
  QVERIFY(f.editor->isMemoChanged());
  QCOMPARE(f.editor->memo(), vs::rtf::writeRtf(*f.editor->document()));

  f.editor->clearText();
  QCOMPARE(f.editor->memo(), QString());  // emptied: an empty memo, not an empty document's markup

  MemoEditor pane(&f.window);
  // A display-only pane must ignore typing and stay silent when it loses the focus.
  pane.setDisplayOnly(true);
  pane.show();
  QSignalSpy paneLeft(&pane, &MemoEditor::editingFinished);
  pane.setMemo("note text");
  pane.setFocus();
  QTest::keyClicks(&pane, "typed");
  other.setFocus();
  QCOMPARE(pane.toPlainText(), "note text");
  QCOMPARE(pane.memo(), "note text");
  QCOMPARE(paneLeft.size(), 0);
}

// Checks who decides the default font: the memo if its markup names one, otherwise the widget.
void TestMemoEditor::memoTypefaceOutlivesWidgetFont() {
  // A memo whose default font is its own (font 0 of its table) keeps it when the
  // widget's font changes, as the focus highlight changes it.
  Fixture f;
  f.editor->setMemo("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}{\\f1 Arial;}}mono {\\f1 sans}}");
  QCOMPARE(f.editor->document()->defaultFont().family(), "Courier New");
  QFont bold = f.editor->font();
  bold.setBold(true);
  f.editor->setFont(bold);
  QCOMPARE(f.editor->document()->defaultFont().family(), "Courier New");
  QVERIFY(!f.editor->document()->defaultFont().bold());
  f.caretAt(0);
  // The edit forces the memo to be written afresh; without it memo() would return the stored
  // string and prove nothing about the writer.
  QTest::keyClicks(f.editor, "x");
  QTextDocument back;
  vs::rtf::readRtf(f.editor->memo(), &back);
  QCOMPARE(back.toPlainText(), "xmono sans");
  QCOMPARE(back.defaultFont().family(), "Courier New");

  // A memo without a font of its own follows the widget.
  f.editor->setMemo("{\\rtf1\\ansi plain}");
  f.editor->setFont(QFont("DejaVu Serif", 11));
  QCOMPARE(f.editor->document()->defaultFont().family(), "DejaVu Serif");
}

// The limit applies to the stored markup, not the visible text. memoFits only reports, checkLength
// also tells the user, and neither may alter the memo.
void TestMemoEditor::overlongRtfMemoIsRefusedNotCut() {
  vs::test::ScriptedDialogs dialogs;
  Fixture f;
  // An RTF memo of 70,123 characters, as a memo from elsewhere may hold.
  QString memo = "{\\rtf1\\ansi ";
  // The opening is 12 characters and the closing brace one, so 70,110 letters bring the total to
  // 70,123.
  memo += QString(70123 - memo.size() - 1, QLatin1Char('a'));
  memo += "}";
  QCOMPARE(memo.size(), 70123);
  f.editor->setMemo(memo);
  QString message;
  QVERIFY(!f.editor->memoFits(64000, "Personal Bible Notes", &message));
  QCOMPARE(message,
           "The text of Personal Bible Notes is 70,123 characters long as stored; it can hold at most 64,000. "
           "Shorten it and save again; nothing has been saved or cut.");
  QCOMPARE(f.editor->memo(), memo);  // nothing cut
  // A memo exactly as long as the limit still fits.
  QVERIFY(f.editor->memoFits(70123, "Personal Bible Notes", &message));

  // The form's OK check tells it in a box and leaves the text alone.
  QVERIFY(!f.editor->checkLength(64000, "Personal Bible Notes"));
  QCOMPARE(dialogs.shown.size(), 1);
  QCOMPARE(dialogs.shown[0].kind, "notice");
  QCOMPARE(dialogs.shown[0].title, "Text Too Long");
  QCOMPARE(dialogs.shown[0].text, message);
  QCOMPARE(f.editor->memo(), memo);
  QVERIFY(f.editor->checkLength(70123, "Personal Bible Notes"));
  // The count is still one, so a memo that fits raises no box.
  QCOMPARE(dialogs.shown.size(), 1);

  // After an edit the written markup is measured, and still not cut.
  f.caretAt(0);
  QTest::keyClicks(f.editor, "x");
  const QString written = f.editor->memo();
  QVERIFY(written.size() > 64000);
  QVERIFY(!f.editor->memoFits(64000, "Personal Bible Notes", &message));
  // The length in the message must be that of the rewritten markup, which differs from the stored
  // 70,123; it is formatted in the English manner, with commas between thousands.
  QVERIFY(message.contains(QLocale(QLocale::English).toString(written.size())));
  QCOMPARE(f.editor->memo(), written);
}

// The box under test holds 10 characters. Each row starts with a text and a selection, then types
// or pastes, and gives what must remain.
void TestMemoEditor::plainBoxStopsAtItsMaximum_data() {
  QTest::addColumn<QString>("initial");
  QTest::addColumn<int>("selectFrom");  // selection replaced by the input
  QTest::addColumn<int>("selectTo");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<QString>("expected");
  // Eight characters leave room for two, so "x" and "y" go in and "z" is dropped.
  QTest::newRow("typing stops") << "abcdefgh" << 8 << 8 << "xyz"
                                << ""
                                << "abcdefghxy";
  QTest::newRow("full box takes nothing") << "abcdefghij" << 5 << 5 << "x\n"
                                          << ""
                                          << "abcdefghij";
  // The box is full, but the two selected characters make way for the two typed ones.
  QTest::newRow("typing over a selection") << "abcdefghij" << 0 << 2 << "XY"
                                           << ""
                                           << "XYcdefghij";
  QTest::newRow("paste is cut to fit") << "abcdef" << 6 << 6 << ""
                                       << "123456"
                                       << "abcdef1234";
  QTest::newRow("line break counts one") << "abcdefgh" << 8 << 8 << "\nzz"
                                         << ""
                                         << "abcdefgh\nz";
  // The emoji takes two QChars yet counts as one character, so the result is 10 characters while
  // its QString has a size of 11.
  QTest::newRow("surrogate pair is one") << "abcdefgh" << 8 << 8 << "" << QString::fromUtf8("\xF0\x9F\x99\x8F") + "zz"
                                         << "abcdefgh" + QString::fromUtf8("\xF0\x9F\x99\x8F") + "z";
}

// Input goes through key events and the clipboard, because setPlainText would bypass the handling
// of typed and pasted text that is being tested.
void TestMemoEditor::plainBoxStopsAtItsMaximum() {
  QFETCH(QString, initial);
  QFETCH(int, selectFrom);
  QFETCH(int, selectTo);
  QFETCH(QString, typed);
  QFETCH(QString, pasted);
  QFETCH(QString, expected);
  vs::PlainMemoBox box(10);
  box.show();
  box.setFocus();
  box.setPlainText(initial);
  QTextCursor cur = box.textCursor();
  cur.setPosition(selectFrom);
  cur.setPosition(selectTo, QTextCursor::KeepAnchor);
  box.setTextCursor(cur);
  // This sends one QChar at a time, which would split a surrogate pair; the row with the emoji
  // therefore pastes it.
  for (QChar ch : typed) {
    if (ch == u'\n')
      QTest::keyClick(&box, Qt::Key_Return);
    else
      QTest::keyClicks(&box, QString(ch));
  }
  if (!pasted.isEmpty()) {
    // This overwrites the clipboard, the system's own where the platform has one.
    QApplication::clipboard()->setText(pasted);
    QTest::keySequence(&box, QKeySequence::Paste);
  }
  QCOMPARE(box.toPlainText(), expected);
}

// Creates the QApplication that widgets need and runs the slots. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMemoEditor)
#include "test_memoeditor.moc"
