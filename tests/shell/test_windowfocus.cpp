// The keyboard between windows of their own, on a real X server without a
// window manager (nothing there gives a window the keyboard unless it asks):
// the output choice and the preview take it when they open and give it back
// to the list when the report ends, and a message box gives it back to the
// window and control that had it.

#include <QAbstractButton>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "notes/NotesFixture.h"
#include "notes/PNotas.h"
#include "shell/Frame.h"
#include "shell/report/OutputChoice.h"
#include "shell/report/PreviewWindow.h"
#include "shell/report/ProgressWindow.h"
#include "shell/windows/FocusHighlight.h"
#include "support/PrivateX.h"

using namespace vs;
using vs::test::NotesFixture;

class TestWindowFocus : public QObject {
  Q_OBJECT

  std::unique_ptr<NotesFixture> f;
  std::unique_ptr<Frame> frame;

  ListWindow* notesList() {
    Procedures::start(f->env, QStringLiteral("BrowsePNotas"), 50000);
    return NotesFixture::window<ListWindow>(QStringLiteral("BrowsePNotas"));
  }

 private slots:
  void init() {
    f = std::make_unique<NotesFixture>();
    f->addNote({"Romans", 8, "28-30", {}, {}});
    frame = std::make_unique<Frame>(f->env, nullptr);
    frame->resize(1200, 850);
    frame->show();
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
  }
  void cleanup() {
    if (auto* choice = NotesFixture::visible<report::OutputChoice>()) choice->close();
    QVERIFY(QTest::qWaitFor(
        [] {
          return NotesFixture::visible<report::PreviewWindow>() || !NotesFixture::visible<report::ProgressWindow>();
        },
        10000));
    if (auto* preview = NotesFixture::visible<report::PreviewWindow>()) preview->close();
    frame->close();
    frame.reset();
    f->env.area = nullptr;
    f.reset();
  }

  // Its letters then act there, not in the frame's menu bar.
  void outputChoiceAndPreviewTakeTheKeyboard() {
    ListWindow* list = notesList();
    QVERIFY(list);
    QTRY_COMPARE(QApplication::focusWidget(), list->view());
    list->findChild<QPushButton*>(notes::kPrintButton)->click();
    auto* choice = NotesFixture::visible<report::OutputChoice>();
    QVERIFY(choice);
    QTRY_COMPARE(QApplication::activeWindow(), choice);
    QTest::keyClick(choice->focusWidget() ? choice->focusWidget() : choice, Qt::Key_O, Qt::AltModifier);
    report::PreviewWindow* preview = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((preview = NotesFixture::visible<report::PreviewWindow>()), 10000);
    QTRY_COMPARE(QApplication::activeWindow(), preview);
    QVERIFY(f->sink.titles().isEmpty());  // nothing started from the frame's menu
  }

  // When the report ends, from the output choice or the preview, the list
  // has the keyboard again, its highlight showing.
  void keyboardBackToTheListAfterTheReport_data() {
    QTest::addColumn<bool>("fromPreview");
    QTest::newRow("output choice cancelled") << false;
    QTest::newRow("preview left") << true;
  }
  void keyboardBackToTheListAfterTheReport() {
    QFETCH(bool, fromPreview);
    ListWindow* list = notesList();
    QVERIFY(list);
    list->findChild<QPushButton*>(notes::kPrintButton)->click();
    auto* choice = NotesFixture::visible<report::OutputChoice>();
    QTRY_COMPARE(QApplication::activeWindow(), choice);
    if (fromPreview) {
      choice->okButton()->click();
      report::PreviewWindow* preview = nullptr;
      QTRY_VERIFY_WITH_TIMEOUT((preview = NotesFixture::visible<report::PreviewWindow>()), 10000);
      QTRY_COMPARE(QApplication::activeWindow(), preview);
      preview->close();
    } else {
      QTest::keyClick(choice->focusWidget() ? choice->focusWidget() : choice, Qt::Key_C, Qt::AltModifier);
    }
    QTRY_VERIFY(list->isEnabled());
    QTRY_COMPARE(QApplication::activeWindow(), frame.get());
    QTRY_COMPARE(QApplication::focusWidget(), list->view());
    QCOMPARE(list->findChild<FocusHighlighter*>()->highlighted(), list->view());
    QVERIFY(f->sink.titles().isEmpty());
  }

  // A message box over a form gives the keyboard back to the form's entry,
  // which shows its highlight again.
  void messageBoxGivesTheKeyboardBack() {
    ListWindow* list = notesList();
    list->trigger(ListWindow::Action::Insert);
    FormWindow* form = NotesFixture::window<FormWindow>(QStringLiteral("UpdatePNotas"));
    QVERIFY(form);
    auto* book = form->findChild<QLineEdit*>(QStringLiteral("PNO:Book"));
    QTRY_COMPARE(QApplication::focusWidget(), book);
    auto* highlighter = form->findChild<FocusHighlighter*>();
    platform::ScopedDialogs real(nullptr);  // Qt's own message box
    QTimer answer;
    connect(&answer, &QTimer::timeout, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
    });
    answer.start(50);
    platform::dialogs().notice(form, QStringLiteral("Search"), QStringLiteral("\"x\" not found."));
    answer.stop();
    QTRY_COMPARE(QApplication::activeWindow(), frame.get());
    QTRY_COMPARE(QApplication::focusWidget(), book);
    QCOMPARE(highlighter->highlighted(), book);
    QCOMPARE(book->palette().color(QPalette::Base), kHighlightYellow);
  }
};

// A private X server for this test; the program's windows use it.
int main(int argc, char** argv) { return vs::test::runOnPrivateX<TestWindowFocus>(argc, argv); }

#include "test_windowfocus.moc"
