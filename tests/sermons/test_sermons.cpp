// Sermons and UpdSermons on real windows: newest first; the three panes
// following the highlight, in their fonts and colours, the sermon rendered
// and none of them taking typing; the form's date picker with OK and with
// Cancel; view mode locking the readings, the hymns and the editor.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextBlock>
#include <QToolButton>

#include "SermonsFixture.h"
#include "shell/richtext/FormatToolbar.h"
#include "shell/richtext/MemoEditor.h"
#include "shell/richtext/RichText.h"
#include "shell/windows/DatePicker.h"
#include "shell/windows/RichMemoField.h"

using namespace vs;
using vs::test::Sermon;
using vs::test::SermonsFixture;

namespace {

// A sermon whose first words are bold.
QString boldSermon(const QString& bold, const QString& rest) {
  // Both runs go through one cursor into a throwaway document, which comes back as RTF, the form
  // in which the sermon memo holds formatted text.
  QTextDocument doc;
  QTextCursor c(&doc);
  QTextCharFormat b;
  b.setFontWeight(QFont::Bold);
  c.insertText(bold, b);
  // The empty format has to be given: without one, insertText carries on with the format at the
  // cursor, and the rest would be bold too.
  c.insertText(rest, QTextCharFormat());
  return rtf::writeRtf(doc);
}

// A pane is either a MemoEditor or a QPlainTextEdit. Whatever is not the first is cast to the
// second unchecked, so a pane of a third kind needs a branch of its own here.
QString paneText(QWidget* pane) {
  if (auto* rich = qobject_cast<MemoEditor*>(pane)) return rich->toPlainText();
  return static_cast<QPlainTextEdit*>(pane)->toPlainText();
}

}  // namespace

// Each test puts its own sermons into a fresh fixture, opens the list or the form on them and
// works the widgets with simulated keys and clicks. What must or must not be saved is then read
// back from the file through stored(), not taken from the screen.
class TestSermons : public QObject {
  Q_OBJECT

  std::unique_ptr<SermonsFixture> f;

  // The dates are neither rising nor falling in the order of adding: newest first gives the
  // second, the third and then the first sermon. A list in record order, in reverse or oldest
  // first would therefore show.
  void addThree() {
    f->addSermon({QDate(2008, 3, 16), QStringLiteral("Palm Sunday"), QStringLiteral("Zechariah 9:9"),
                  QStringLiteral("All glory, laud and honour"),
                  boldSermon(QStringLiteral("Hosanna"), " in the highest")});
    f->addSermon({QDate(2009, 12, 25), QStringLiteral("Christmas"), QStringLiteral("Luke 2:1-20"),
                  QStringLiteral("O come, all ye faithful"),
                  boldSermon(QStringLiteral("Unto us"), " a child is born")});
    // This text is plain, with no RTF around it, so the sermon pane has to show both kinds.
    f->addSermon({QDate(2008, 4, 13), QStringLiteral("Good Shepherd"), QStringLiteral("John 10:1-18"),
                  QStringLiteral("The King of love my shepherd is"), QStringLiteral("I am the good shepherd")});
  }

 private slots:
  // QtTest calls init and cleanup around every test function and every data row, so the OK and
  // Cancel rows of datePicker do not share a file.
  void init() { f = std::make_unique<SermonsFixture>(); }
  void cleanup() { f.reset(); }

  // Newest first; each move of the highlight shows the new sermon's
  // readings, hymns and text (rendered, with its bold, never as markup).
  void panesFollowTheHighlight() {
    addThree();
    ListWindow* list = f->startList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Sermons"));
    // Column 1 holds the dates and column 2 the themes; checking both shows that whole rows are
    // sorted.
    QCOMPARE(SermonsFixture::shown(list, 1), (QStringList{"2009/12/25", "2008/04/13", "2008/03/16"}));
    QCOMPARE(SermonsFixture::shown(list, 2), (QStringList{"Christmas", "Good Shepherd", "Palm Sunday"}));
    QWidget* readings = list->pane(0);
    QWidget* hymns = list->pane(1);
    QWidget* sermon = list->pane(2);
    // In the order of the list, not of adding: the first entry belongs to the sermon added second.
    const QStringList want[] = {
        {"Luke 2:1-20", "O come, all ye faithful", "Unto us a child is born"},
        {"John 10:1-18", "The King of love my shepherd is", "I am the good shepherd"},
        {"Zechariah 9:9", "All glory, laud and honour", "Hosanna in the highest"},
    };
    for (int row = 0; row < 3; ++row) {
      // The first row is highlighted when the list opens, so Down is pressed only before the
      // second and third. The comparison does not wait: the panes must be up to date when the key
      // press returns.
      if (row > 0) QTest::keyClick(list->view(), Qt::Key_Down);
      QCOMPARE((QStringList{paneText(readings), paneText(hymns), paneText(sermon)}), want[row]);
    }
    auto* rich = qobject_cast<MemoEditor*>(sermon);
    QVERIFY(rich);
    // The highlight has stopped on Palm Sunday, the last row. A fragment ends where the format
    // changes, so finding "Hosanna" alone in the first one proves that the bold stops before " in
    // the highest".
    QCOMPARE(rich->document()->begin().begin().fragment().text(), QStringLiteral("Hosanna"));
    QVERIFY(rich->document()->begin().begin().fragment().charFormat().fontWeight() >= QFont::Bold);

    // The looks of the panes and their prompts.
    QCOMPARE(readings->font().family(), QStringLiteral("Verdana"));
    QCOMPARE(readings->font().pointSize(), 12);
    QCOMPARE(hymns->font().pointSize(), 12);
    QCOMPARE(sermon->font().pointSize(), 10);
    QCOMPARE(readings->palette().color(QPalette::Base), QColor(235, 251, 254));
    QCOMPARE(hymns->palette().color(QPalette::Base), QColor(248, 239, 239));
    QCOMPARE(sermon->palette().color(QPalette::Base), QColor(255, 244, 234));
    for (int i = 0; i < 3; ++i) {
      // A prompt is found by its object name, the field's name with ":prompt" added. Its buddy is
      // the widget that gets the focus when the prompt's Alt letter is pressed.
      auto* prompt = list->findChild<QLabel*>(list->config().panes[size_t(i)].field.name() + QStringLiteral(":prompt"));
      QVERIFY(prompt);
      QCOMPARE(prompt->buddy(), list->pane(size_t(i)));
    }
  }

  // What is typed into a pane is never taken: the panes are displays, and
  // nothing reaches the file.
  void panesTakeNoTyping() {
    addThree();
    ListWindow* list = f->startList();
    QVERIFY(list);
    for (size_t i = 0; i < 3; ++i) {
      QWidget* pane = list->pane(i);
      const QString before = paneText(pane);
      // The focus is really put in the pane, so the keys fail because the pane refuses them, not
      // because it is inactive. Return is tried as well, since it would add a line break rather
      // than a letter.
      pane->setFocus();
      QTest::keyClicks(pane, "typed");
      QTest::keyClick(pane, Qt::Key_Return);
      QCOMPARE(paneText(pane), before);
    }
    // Leaving the sermon and coming back also catches an edit that would be written only when the
    // highlight moves. The word "typed" is in none of the texts from addThree, so finding it in a
    // memo means that a key got through.
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Up);
    for (qint64 n = 1; n <= 3; ++n) {
      const RecordBuffer r = f->stored(n);
      for (FieldRef memo : {SER::Readings, SER::Hymns, SER::Sermon})
        QVERIFY(!r.text(memo).contains(QLatin1String("typed")));
    }
  }

  // The "..." button's calendar puts the day picked into the date; OK
  // stores it, Cancel (confirmed) leaves the stored sermon as it was.
  void datePicker_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
  }
  void datePicker() {
    QFETCH(bool, accept);
    const qint64 n = f->addSermon({QDate(2008, 3, 16), QStringLiteral("Palm Sunday")});
    ListWindow* list = f->startList();
    QVERIFY(list);
    list->trigger(ListWindow::Action::Change);
    FormWindow* form = SermonsFixture::form();
    QVERIFY(form);
    auto* date = qobject_cast<QLineEdit*>(form->control(SER::Date));
    QCOMPARE(date->text(), QStringLiteral("2008/03/16"));
    auto* dots = form->findChild<QPushButton*>(SER::Date.name() + QStringLiteral(":date"));
    QVERIFY(dots);
    QCOMPARE(dots->text(), QStringLiteral("..."));
    QCOMPARE(dots->toolTip(), QStringLiteral("Click to select\na date"));
    QTest::mouseClick(dots, Qt::LeftButton);
    auto* picker = SermonsFixture::visible<DatePicker>();
    QVERIFY(picker);
    QCOMPARE(picker->windowTitle(), QStringLiteral("Select a Date"));
    // The calendar opens on the date in the entry, not on today. The 23rd is in the same month, so
    // its button can be clicked without turning the page.
    QCOMPARE(picker->selected(), QDate(2008, 3, 16));
    QTest::mouseClick(picker->dayButton(QDate(2008, 3, 23)), Qt::LeftButton);
    // Deferred deletions wait until control returns to the event loop, so they are delivered by
    // hand before the form is expected to be enabled again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(form->isEnabled());
    QCOMPARE(date->text(), QStringLiteral("2008/03/23"));
    if (accept) {
      QTest::mouseClick(form->okButton(), Qt::LeftButton);
    } else {
      // The answer must be queued before the click, because Cancel asks about the lost changes
      // while the click is being handled.
      f->sink.answers << Answer::Yes;
      QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
      QCOMPARE(f->sink.titles(), QStringList{QStringLiteral("Changes will be lost!")});
    }
    QVERIFY(!SermonsFixture::form());
    // With OK the stored day is the 23rd, with Cancel still the 16th; the theme, which was not
    // touched, must survive both.
    QCOMPARE(f->stored(n).number(SER::Date), dates::fromYmd(2008, 3, accept ? 23 : 16));
    QCOMPARE(f->stored(n).text(SER::Theme), QStringLiteral("Palm Sunday"));
  }

  // View: the entries, the readings and hymns, the editor and its whole
  // toolbar, "..." and Help are locked; OK saves nothing.
  void viewModeLocksTheForm() {
    const qint64 n = f->addSermon({QDate(2008, 3, 16), QStringLiteral("Palm Sunday"), QStringLiteral("Zech 9:9"),
                                   QStringLiteral("Hosanna"), boldSermon(QStringLiteral("Ride on"), " in majesty")});
    // The form is called as a procedure, without the list. The record is fetched into the
    // context's file and the request set to View before the call, as the form works from both.
    Context ctx(f->env, QStringLiteral("view"), 25000);
    ctx.file(SER::File).open();
    QVERIFY(ctx.file(SER::File).fetchRecord(n));
    ctx.callRequest = Request::View;
    int response = -1;
    // The callback keeps references to ctx and response, so the form must not outlive this
    // function; the guard below sees to that.
    Procedures::call(ctx, QStringLiteral("UpdSermons"), nullptr, {},
                     [&ctx, &response] { response = int(ctx.callResponse); });
    FormWindow* form = SermonsFixture::form();
    QVERIFY(form);
    // Declared after ctx and response, the guard runs before they are destroyed, also when a
    // failed check returns early. After a normal OK there is no form left and it does nothing.
    const auto closeIt = qScopeGuard([&] {
      if (SermonsFixture::form()) form->reject();
    });
    QCOMPARE(form->windowTitle(), QStringLiteral("View Record"));
    for (FieldRef field : {SER::Date, SER::Theme})
      QVERIFY(qobject_cast<QLineEdit*>(form->control(field))->isReadOnly());
    for (FieldRef memo : {SER::Readings, SER::Hymns}) {
      auto* box = qobject_cast<QPlainTextEdit*>(form->control(memo));
      QVERIFY2(box && box->isReadOnly(), qPrintable(memo.name()));
    }
    auto* editor = qobject_cast<MemoEditor*>(form->control(SER::Sermon));
    QVERIFY(editor && editor->isReadOnly());
    FormatToolbar* bar = toolbarOf(editor);
    QVERIFY(bar);
    // Five controls stand for the whole bar: an action, a list of fonts, a character format, an
    // alignment and a paragraph format.
    for (auto tool : {FormatToolbar::Control::New, FormatToolbar::Control::FontName, FormatToolbar::Control::Bold,
                      FormatToolbar::Control::AlignRight, FormatToolbar::Control::Bullets})
      QVERIFY2(!bar->control(tool)->isEnabled(), qPrintable(QString::number(int(tool))));
    QVERIFY(!form->findChild<QPushButton*>(SER::Date.name() + QStringLiteral(":date"))->isEnabled());
    QVERIFY(!form->findChild<QPushButton*>("help")->isEnabled());

    // Besides the flags checked above, real keys are sent to each memo, and the readings and the
    // sermon are compared with what was stored.
    for (FieldRef memo : {SER::Readings, SER::Hymns, SER::Sermon}) {
      form->control(memo)->setFocus();
      QTest::keyClicks(form->control(memo), "typed");
    }
    QCOMPARE(qobject_cast<QPlainTextEdit*>(form->control(SER::Readings))->toPlainText(), QStringLiteral("Zech 9:9"));
    QCOMPARE(editor->toPlainText(), QStringLiteral("Ride on in majesty"));
    // OK in view mode must close the form with Cancelled, so that the caller does not take it for
    // a saved change.
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(response, int(Response::Cancelled));
  }
};

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is declared in this source file and not in a header.
QTEST_MAIN(TestSermons)
#include "test_sermons.moc"
