// Text references and sermons kept with the keyboard alone, on a real X
// server without a window manager: from the frame's menu to the list, Alt+I
// to the form, Tab and Ctrl+Tab through its controls, a book chosen in the
// lookup with the focus going on to the chapter, Alt+O to save; in the
// sermons list the panes' prompt letters put the focus in their panes
// (before the frame's menu has the letter) and Alt+P prints.
#include <QAction>
#include <QMdiArea>
#include <QSpinBox>
#include <QTextDocument>

#include "SermonsFixture.h"
#include "notes/Notes.h"
#include "shell/Frame.h"
#include "shell/report/OutputChoice.h"
#include "shell/richtext/MemoEditor.h"
#include "shell/richtext/RichText.h"
#include "support/PrivateX.h"
#include "textrefs/TextRefs.h"

using namespace vs;
using vs::test::SermonsFixture;

namespace {

void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* w = QApplication::focusWidget();
  QVERIFY2(w, "no widget has the keyboard");
  QTest::keyClick(w, Qt::Key(k), mods);
}

void type(const QString& text) {
  QWidget* w = QApplication::focusWidget();
  QVERIFY2(w, "no widget has the keyboard");
  QTest::keyClicks(w, text);
}

QString focused() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

}  // namespace

class TestReferencesAndSermonsKeys : public QObject {
  Q_OBJECT

  std::unique_ptr<SermonsFixture> f;
  std::unique_ptr<Frame> frame;

  ListWindow* fromMenu(const QString& item, const QString& procedure) {
    QAction* a = frame->barAction(item);
    if (!a) return nullptr;
    a->trigger();
    ListWindow* list = SermonsFixture::window<ListWindow>(procedure);
    if (list) (void)QTest::qWaitFor([list] { return QApplication::focusWidget() == list->view(); }, 5000);
    return list;
  }

 private slots:
  void initTestCase() {
    notes::registerProcedures();  // the book lookups
    textrefs::registerProcedures();
  }
  void init() {
    f = std::make_unique<SermonsFixture>();
    frame = std::make_unique<Frame>(f->env, nullptr);
    frame->resize(1300, 880);
    frame->show();
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
  }
  void cleanup() {
    frame->close();
    frame.reset();
    f->env.area = nullptr;
    f.reset();
  }

  void textReferenceByKeyboard() {
    f->addBooks(FileId::NTBooks, {"Matthew", "John", "Acts"});
    ListWindow* list = fromMenu(QStringLiteral("&Text References"), QStringLiteral("TextReferences"));
    QVERIFY(list);
    QCOMPARE(frame->area()->subWindowList().size(), 1);
    key(Qt::Key_I, Qt::AltModifier);
    QTRY_COMPARE(focused(), TER::Book.name());
    type(QStringLiteral("Jo"));
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("ot"));
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("nt"));
    key(Qt::Key_Space);
    ListWindow* lookup = nullptr;
    QTRY_VERIFY((lookup = SermonsFixture::window<ListWindow>(QStringLiteral("NTBookLookup"))));
    QTRY_COMPARE(QApplication::focusWidget(), lookup->view());
    QCOMPARE(SermonsFixture::highlighted(lookup), QStringLiteral("John"));  // at the typed name
    key(Qt::Key_Return);
    QTRY_COMPARE(focused(), TER::Chapt.name());
    type(QStringLiteral("3"));
    key(Qt::Key_Tab);
    type(QStringLiteral("16-18"));
    key(Qt::Key_Tab);
    type(QStringLiteral("Love"));
    key(Qt::Key_Tab);
    QCOMPARE(focused(), TER::Text.name());  // the toolbar is passed over
    type(QStringLiteral("For God so loved the world"));
    key(Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), list->view());

    RecordBuffer& r = f->other->file(TER::File).record();
    QVERIFY(f->other->file(TER::File).fetchRecord(1));
    QCOMPARE(r.text(TER::Book), QStringLiteral("John"));
    QCOMPARE(r.number(TER::Chapt), qint64(3));
    QCOMPARE(r.text(TER::Verse), QStringLiteral("16-18"));
    QCOMPARE(r.text(TER::Keywords), QStringLiteral("Love"));
    QCOMPARE(r.value(TER::KeyRecord).toDouble(), 1.0);
    QTextDocument doc;
    rtf::readRtf(r.text(TER::Text), &doc);
    QCOMPARE(doc.toPlainText(), QStringLiteral("For God so loved the world"));
  }

  void sermonByKeyboard() {
    ListWindow* list = fromMenu(QStringLiteral("&Sermons"), QStringLiteral("Sermons"));
    QVERIFY(list);
    key(Qt::Key_I, Qt::AltModifier);
    QTRY_COMPARE(focused(), SER::Date.name());
    type(QStringLiteral("2008/03/16"));
    key(Qt::Key_Tab);
    QCOMPARE(focused(), SER::Date.name() + QStringLiteral(":date"));
    key(Qt::Key_Tab);
    type(QStringLiteral("Palm Sunday"));
    key(Qt::Key_Tab);
    type(QStringLiteral("Zechariah 9:9"));
    key(Qt::Key_Tab, Qt::ControlModifier);  // the boxes take Tab as a character
    QCOMPARE(focused(), SER::Hymns.name());
    type(QStringLiteral("All glory, laud and honour"));
    key(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(focused(), SER::Sermon.name());
    type(QStringLiteral("Hosanna in the highest"));
    key(Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(frame->area()->subWindowList().size(), 1);  // the form's window has gone
    QTRY_COMPARE(QApplication::focusWidget(), list->view());
    QCOMPARE(SermonsFixture::shown(list), QStringList{"2008/03/16"});
    const RecordBuffer stored = f->stored(1);
    QCOMPARE(stored.text(SER::Theme), QStringLiteral("Palm Sunday"));
    QCOMPARE(stored.text(SER::Readings), QStringLiteral("Zechariah 9:9"));
    QCOMPARE(stored.text(SER::Hymns), QStringLiteral("All glory, laud and honour"));

    // The prompts' letters, the window's own before the frame's menu ("&Sermons").
    const std::pair<int, size_t> prompts[] = {{Qt::Key_R, 0}, {Qt::Key_H, 1}, {Qt::Key_S, 2}};
    for (const auto& [letter, pane] : prompts) {
      key(letter, Qt::AltModifier);
      QTRY_COMPARE(QApplication::focusWidget(), list->pane(pane));
    }
    QCOMPARE(frame->area()->subWindowList().size(), 1);
    QCOMPARE(qobject_cast<MemoEditor*>(list->pane(2))->toPlainText(), QStringLiteral("Hosanna in the highest"));

    key(Qt::Key_P, Qt::AltModifier);
    report::OutputChoice* choice = nullptr;
    QTRY_VERIFY((choice = SermonsFixture::visible<report::OutputChoice>()));
    QTRY_COMPARE(QApplication::activeWindow(), choice);
    key(Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(list->isEnabled());
    QTRY_COMPARE(QApplication::focusWidget(), list->view());
  }
};

// A private X server for this test; the program's windows use it.
int main(int argc, char** argv) { return vs::test::runOnPrivateX<TestReferencesAndSermonsKeys>(argc, argv); }

#include "test_referencesandsermonskeys.moc"
