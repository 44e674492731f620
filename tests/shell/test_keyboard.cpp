// The keyboard in the frame's windows: every window's Alt letters against
// the frame's menu bar, Tab and Ctrl+Tab in a memo editor, Ctrl+Tab between
// the frame's windows.
#include <QAbstractButton>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>

#include "notes/NotesFixture.h"
#include "notes/PNotas.h"
#include "shell/Frame.h"
#include "shell/report/OutputChoice.h"
#include "shell/report/PreviewWindow.h"
#include "shell/report/ProgressWindow.h"

using namespace vs;
using vs::test::NotesFixture;

class TestKeyboard : public QObject {
  Q_OBJECT

  std::unique_ptr<NotesFixture> f;
  std::unique_ptr<Frame> frame;

  ListWindow* start(const QString& procedure) {
    Procedures::start(f->env, procedure, 25000);
    return NotesFixture::window<ListWindow>(procedure);
  }
  FormWindow* noteForm() {
    start(QStringLiteral("BrowsePNotas"))->trigger(ListWindow::Action::Insert);
    return NotesFixture::window<FormWindow>(QStringLiteral("UpdatePNotas"));
  }
  // Opens a window of the program the way a user reaches it.
  QWidget* open(const QString& window) {
    if (window == "OTBooks" || window == "NTBooks" || window == "BrowsePNotas") return start(window);
    if (window == "UpdOTbooks" || window == "UPDNTBooks") {
      start(window == "UpdOTbooks" ? "OTBooks" : "NTBooks")->trigger(ListWindow::Action::Change);
      return NotesFixture::window<FormWindow>(window);
    }
    if (window == "UpdatePNotas") return noteForm();
    if (window == "OTBookLookup" || window == "NTBookLookup") {
      noteForm()->findChild<QPushButton*>(window == "OTBookLookup" ? "ot" : "nt")->click();
      return NotesFixture::window<ListWindow>(window);
    }
    start(QStringLiteral("BrowsePNotas"))->findChild<QPushButton*>(notes::kPrintButton)->click();
    auto* choice = NotesFixture::visible<report::OutputChoice>();
    if (window == "OutputChoice") return choice;
    choice->okButton()->click();
    if (!QTest::qWaitFor([] { return NotesFixture::visible<report::PreviewWindow>() != nullptr; }, 5000))
      return nullptr;
    return NotesFixture::visible<report::PreviewWindow>();
  }
  // A control of a window by object name, by its text (a button), or as
  // the control of the prompt with that text.
  static QWidget* find(QWidget* window, const QString& name) {
    if (auto* w = window->findChild<QWidget*>(name)) return w;
    for (auto* b : window->findChildren<QAbstractButton*>())
      if (b->text() == name) return b;
    for (auto* l : window->findChildren<QLabel*>())
      if (l->text() == name && l->buddy()) return l->buddy();
    return nullptr;
  }
  static void alt(int key) {
    QWidget* window = QApplication::activeWindow();
    QWidget* target = window && window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, Qt::Key(key), Qt::AltModifier);
  }
  static QString focusName() {
    QWidget* w = QApplication::focusWidget();
    if (!w) return {};
    if (!w->objectName().isEmpty()) return w->objectName();
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
      for (auto* l : p->findChildren<QLabel*>())
        if (l->buddy() == w) return l->text();
    return w->metaObject()->className();
  }
  QString notDefined() const {
    for (const Message& m : f->sink.shown)
      if (m.title == QLatin1String("Procedure not defined")) return m.text;
    return {};
  }
  static QString activeProcedure(QMdiArea* area) {
    QMdiSubWindow* sub = area->activeSubWindow();
    return sub && sub->widget() ? sub->widget()->objectName() : QString();
  }

 private slots:
  void init() {
    f = std::make_unique<NotesFixture>();
    f->addBooks(FileId::OTBooks, {"Genesis", "Exodus"});
    f->addBooks(FileId::NTBooks, {"Matthew", "Mark"});
    f->addNote({"Romans", 8, "28-30", {}, {}});
    frame = std::make_unique<Frame>(f->env, nullptr);
    frame->resize(1300, 900);
    frame->show();
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
  }
  void cleanup() {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    // A report ends before the frame closes the list it runs for.
    if (auto* choice = NotesFixture::visible<report::OutputChoice>()) choice->close();
    QVERIFY(QTest::qWaitFor(
        [] {
          return NotesFixture::visible<report::PreviewWindow>() || !NotesFixture::visible<report::ProgressWindow>();
        },
        5000));
    if (auto* preview = NotesFixture::visible<report::PreviewWindow>()) preview->close();
    frame->close();
    frame.reset();
    f->env.area = nullptr;
    f.reset();
  }

  // What each Alt letter does in each window: "press:" a button (by object
  // name or text), "focus:" the control that gets the focus (a second name
  // after a comma: where the same letter moves it next), "tab:" the sheet's
  // tab chosen, and for letters the window does not have, what the frame's
  // menu bar does: "start:" a procedure, "menu:" a menu that opens.
  void altLetters_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("from");  // where the focus is first; empty: where the window puts it
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("does");
    const QList<std::tuple<const char*, const char*, int, const char*>> rows = {
        // clang-format off
        {"OTBooks",      "",          Qt::Key_V, "press:view"},
        {"OTBooks",      "",          Qt::Key_I, "press:insert"},
        {"OTBooks",      "",          Qt::Key_C, "focus:change,close"},
        {"OTBooks",      "",          Qt::Key_D, "press:delete"},
        {"OTBooks",      "",          Qt::Key_H, "press:help"},
        {"OTBooks",      "",          Qt::Key_1, "tab:0"},
        {"OTBooks",      "",          Qt::Key_R, "start:ReligiousProgram"},
        {"NTBooks",      "",          Qt::Key_V, "press:view"},
        {"NTBooks",      "",          Qt::Key_C, "focus:change,close"},
        {"NTBooks",      "",          Qt::Key_H, "press:help"},
        {"UpdOTbooks",   "",          Qt::Key_R, "focus:BOO1:Book"},
        {"UpdOTbooks",   "ok",        Qt::Key_B, "focus:BOO1:Book"},
        {"UpdOTbooks",   "",          Qt::Key_O, "press:ok"},
        {"UpdOTbooks",   "",          Qt::Key_C, "press:cancel"},
        {"UpdOTbooks",   "",          Qt::Key_H, "press:help"},
        {"UpdOTbooks",   "",          Qt::Key_1, "tab:0"},
        {"UpdOTbooks",   "",          Qt::Key_T, "start:TextReferences"},
        {"UPDNTBooks",   "ok",        Qt::Key_R, "focus:BOO2:Book"},
        {"UPDNTBooks",   "",          Qt::Key_C, "press:cancel"},
        {"UPDNTBooks",   "",          Qt::Key_H, "press:help"},
        {"OTBookLookup", "",          Qt::Key_S, "press:select"},
        {"OTBookLookup", "",          Qt::Key_C, "press:close"},
        {"NTBookLookup", "",          Qt::Key_S, "press:select"},
        {"NTBookLookup", "",          Qt::Key_C, "press:close"},
        {"NTBookLookup", "",          Qt::Key_H, "menu:&Help"},
        {"BrowsePNotas", "",          Qt::Key_I, "press:insert"},
        {"BrowsePNotas", "",          Qt::Key_C, "focus:change,close"},
        {"BrowsePNotas", "",          Qt::Key_D, "press:delete"},
        {"BrowsePNotas", "",          Qt::Key_2, "tab:1"},
        {"BrowsePNotas", "",          Qt::Key_3, "tab:2"},
        {"BrowsePNotas", "",          Qt::Key_H, "menu:&Help"},
        {"UpdatePNotas", "PNO:Verse", Qt::Key_N, "focus:PNO:Book"},
        {"UpdatePNotas", "PNO:Verse", Qt::Key_B, "focus:PNO:Book"},
        {"UpdatePNotas", "",          Qt::Key_V, "focus:PNO:Verse"},
        {"UpdatePNotas", "",          Qt::Key_O, "press:ok"},
        {"UpdatePNotas", "",          Qt::Key_C, "press:cancel"},
        {"UpdatePNotas", "",          Qt::Key_H, "menu:&Help"},
        {"UpdatePNotas", "",          Qt::Key_R, "start:ReligiousProgram"},
        {"OutputChoice", "",          Qt::Key_O, "press:&OK"},
        {"OutputChoice", "",          Qt::Key_C, "press:&Cancel"},
        {"ReportPreview", "",         Qt::Key_P, "focus:&Page:"},
        {"ReportPreview", "",         Qt::Key_A, "focus:&Across:"},
        {"ReportPreview", "",         Qt::Key_D, "focus:&Down:"},
        {"ReportPreview", "",         Qt::Key_O, "focus:Z&oom:"},
        {"ReportPreview", "",         Qt::Key_F, "menu:&File"},
        // clang-format on
    };
    for (const auto& [window, from, key, does] : rows)
      QTest::addRow("%s Alt+%s %s", window, qPrintable(QKeySequence(key).toString()), does)
          << window << from << key << does;
  }
  void altLetters() {
    QFETCH(QString, window);
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, does);
    QWidget* w = open(window);
    QVERIFY(w);
    QTRY_COMPARE(QApplication::activeWindow(), w->window());  // a window of its own takes the keyboard
    if (!from.isEmpty()) find(w, from)->setFocus();
    const QString kind = does.section(u':', 0, 0), what = does.section(u':', 1);
    if (kind == "press") {
      auto* button = qobject_cast<QAbstractButton*>(find(w, what));
      QVERIFY(button);
      QSignalSpy pressed(button, &QAbstractButton::clicked);
      alt(key);
      QTRY_COMPARE(pressed.count(), 1);  // Qt presses the buttons of windows of their own a moment later
    } else if (kind == "focus") {
      for (const QString& name : what.split(u',')) {
        alt(key);
        QCOMPARE(focusName(), name);
      }
    } else if (kind == "tab") {
      alt(key);
      QCOMPARE(w->findChild<QTabBar*>()->currentIndex(), what.toInt());
    } else if (kind == "start") {
      alt(key);
      QVERIFY2(notDefined().contains(what), qPrintable(notDefined()));
      return;
    } else if (kind == "menu") {
      alt(key);
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY(menu);
      QCOMPARE(menu->menuAction()->text(), what);
      return;
    }
    // A letter of the window never reaches the frame's menu bar.
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(notDefined(), QString());
    QVERIFY(!frame->menuBar()->activeAction());
  }

  // In a memo editor Tab types a tab; Ctrl+Tab and Ctrl+Shift+Tab move to
  // the next and previous control, and Ctrl+Tab does so in the editor
  // without the toolbar too.
  void tabInMemoEditors_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("text");
    const int ctrl = Qt::ControlModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("Tab types a tab") << "PNO:Notes" << int(Qt::Key_Tab) << 0 << "PNO:Notes"
                                     << "a\t";
    QTest::newRow("Ctrl+Tab, next") << "PNO:Notes" << int(Qt::Key_Tab) << ctrl << "PNO:CrossRef"
                                    << "a";
    QTest::newRow("Ctrl+Shift+Tab, previous") << "PNO:Notes" << int(Qt::Key_Backtab) << ctrlShift << "PNO:Verse"
                                              << "a";
    QTest::newRow("cross references, next") << "PNO:CrossRef" << int(Qt::Key_Tab) << ctrl << "ok"
                                            << "a";
  }
  void tabInMemoEditors() {
    QFETCH(QString, editor);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    FormWindow* form = noteForm();
    QVERIFY(form);
    auto* memo = form->findChild<MemoEditor*>(editor);
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_A);
    QTest::keyClick(memo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTEST(focusName(), "focus");
    QTEST(memo->toPlainText(), "text");
    QCOMPARE(activeProcedure(frame->area()), QStringLiteral("UpdatePNotas"));  // still the same window
  }

  // Ctrl+Tab and Ctrl+Shift+Tab bring the next and previous window of the
  // frame to the front, in the order they were opened, but never a list
  // that waits for the form it called.
  void ctrlTabSwitchesWindows_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("to");
    QTest::newRow("form, next: the first list") << "UpdatePNotas" << true << "OTBooks";
    QTest::newRow("list, next") << "OTBooks" << true << "NTBooks";
    QTest::newRow("next skips the waiting list") << "NTBooks" << true << "UpdatePNotas";
    QTest::newRow("previous skips the waiting list") << "UpdatePNotas" << false << "NTBooks";
    QTest::newRow("first list, previous: the form") << "OTBooks" << false << "UpdatePNotas";
  }
  void ctrlTabSwitchesWindows() {
    QFETCH(QString, from);
    QFETCH(bool, forward);
    start("OTBooks");
    start("NTBooks");
    FormWindow* form = noteForm();  // BrowsePNotas waits for it
    QVERIFY(form);
    QMdiArea* area = frame->area();
    for (QMdiSubWindow* sub : area->subWindowList())
      if (sub->widget()->objectName() == from) area->setActiveSubWindow(sub);
    QCOMPARE(activeProcedure(area), from);
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    if (forward)
      QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
    else
      QTest::keyClick(focus, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QTEST(activeProcedure(area), "to");
    QVERIFY(area->activeSubWindow()->isAncestorOf(QApplication::focusWidget()));
  }
};

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
