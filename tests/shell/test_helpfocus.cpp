// On a real X server without a window manager: a help window takes the
// keyboard when it opens and closes when the list is clicked, which then
// has the keyboard; About opens from the keyboard (Alt+H, A) and its
// Alt+C closes it; the settings form's Tab order.
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "notes/NotesFixture.h"
#include "shell/Frame.h"
#include "shell/Shell.h"
#include "shell/windows/CardWindow.h"
#include "support/PrivateX.h"

using namespace vs;
using vs::test::NotesFixture;

// Runs the windows against real keyboard focus. Each test gets its own fixture and a shown, active
// frame, opens windows by procedure name, button or menu, and sends them simulated keys and
// clicks. The outcome is read from QApplication's focus widget and active window, which change
// only once the X server's events are processed, so most such checks are QTRY_ ones that poll.
class TestHelpFocus : public QObject {
  Q_OBJECT

  std::unique_ptr<NotesFixture> f;
  // Declared after the fixture so that it is destroyed first: the frame is built on f->env.
  std::unique_ptr<Frame> frame;

 private slots:
  void initTestCase() { registerAllProcedures(); }
  void init() {
    f = std::make_unique<NotesFixture>();
    frame = std::make_unique<Frame>(f->env, nullptr);
    frame->resize(1200, 850);
    frame->show();
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
  }
  // The frame goes before the fixture, and env.area is cleared in between, so the fixture is torn
  // down with no area set.
  void cleanup() {
    frame->close();
    frame.reset();
    f->env.area = nullptr;
    f.reset();
  }

  void helpClosesWhenTheListIsClicked() {
    Procedures::start(f->env, QStringLiteral("BrowsePNotas"), 50000);
    ListWindow* list = NotesFixture::window<ListWindow>(QStringLiteral("BrowsePNotas"));
    QVERIFY(list);
    QTRY_COMPARE(QApplication::focusWidget(), list->view());
    QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("help")), Qt::LeftButton);
    // The QPointer turns null when the card is deleted, so the later wait proves it is destroyed,
    // not just hidden.
    QPointer<CardWindow> card = NotesFixture::window<CardWindow>(QStringLiteral("hPersonalNotes"));
    QVERIFY(card);
    QTRY_COMPARE(QApplication::activeWindow(), card.data());
    frame->activateWindow();  // the click into the list's window
    QTRY_VERIFY(!card);
    QTRY_COMPARE(QApplication::activeWindow(), frame.get());
    // Activating the frame delivers no mouse press to the list, so the focus a click would give is
    // set by hand.
    list->view()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(list->view(), Qt::Key_Insert);  // the keyboard acts in the list again
    QTRY_VERIFY(NotesFixture::window<FormWindow>(QStringLiteral("UpdatePNotas")));
  }

  void aboutFromTheKeyboard() {
    QTest::keyClick(frame.get(), Qt::Key_H, Qt::AltModifier);
    QMenu* help = frame->barAction(QStringLiteral("&Help"))->menu();
    QTRY_VERIFY(help->isVisible());
    QTest::keyClick(help, Qt::Key_A);
    CardWindow* about = nullptr;
    // The macro re-evaluates the assignment at each poll, so about holds the window as soon as it
    // exists.
    QTRY_VERIFY((about = NotesFixture::window<CardWindow>(QStringLiteral("About"))));
    QTRY_COMPARE(QApplication::activeWindow(), about);
    QPointer<CardWindow> open(about);
    QTest::keyClick(about->focusWidget() ? about->focusWidget() : about, Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!open);
    QTRY_COMPARE(QApplication::activeWindow(), frame.get());
  }

  void settingsFormTabOrder() {
    Procedures::start(f->env, QStringLiteral("Setup"), 25000);
    ListWindow* list = NotesFixture::window<ListWindow>(QStringLiteral("Setup"));
    QVERIFY(list);
    QTRY_COMPARE(QApplication::focusWidget(), list->view());
    QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);  // Change
    FormWindow* form = nullptr;
    QTRY_VERIFY((form = NotesFixture::window<FormWindow>(QStringLiteral("UpdateSetup"))));
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("SET:Surname"));
    QStringList order;
    // Each Tab goes to whichever control has the focus by then, so the loop follows the chain from
    // SET:Surname, which is not recorded itself: the first entry is SET:Name, the ninth
    // SET:RecNumber, after the buttons.
    for (int i = 0; i < 9; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{"SET:Name", "SET:Address1", "SET:Address2", "SET:Town", "SET:SMTPServer",
                                 "SET:EmailAddress", "ok", "cancel", "SET:RecNumber"}));
  }
};

int main(int argc, char** argv) { return vs::test::runOnPrivateX<TestHelpFocus>(argc, argv); }

#include "test_helpfocus.moc"
