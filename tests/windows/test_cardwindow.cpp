// The pop-up card kind: a help card and a notes card over the caller's
// record; the clicks that close them, the loss of the focus, what they show.
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextEdit>

#include "WindowFixture.h"
#include "notes/BookLists.h"
#include "platform/Fonts.h"
#include "shell/richtext/MemoEditor.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/DialogUnits.h"
#include "shell/windows/Procedures.h"

using namespace vs;
using vs::test::WindowFixture;

namespace {

const QColor kNearWhite(249, 255, 255);
const QColor kBlue(0, 0, 255);

QLabel* labelWith(QWidget* w, const QString& text) {
  for (QLabel* l : w->findChildren<QLabel*>())
    if (l->text() == text) return l;
  return nullptr;
}

}  // namespace

class TestCardWindow : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<WindowFixture> f;

  CardWindow* startHelp() {
    Procedures::start(f->env, QStringLiteral("hTest"), 25000);
    auto* card = WindowFixture::window<CardWindow>(QStringLiteral("hTest"));
    if (card && !QTest::qWaitForWindowActive(card)) return nullptr;
    return card;
  }

 private slots:
  void initTestCase() {
    platform::registerFontSubstitutes();
    notes::registerBookLists();
    CardConfig help;
    help.procedure = QStringLiteral("hTest");
    help.size = {360, 100};
    help.font = {QStringLiteral("Verdana"), 10};
    help.background = kNearWhite;
    help.border = kBlue;
    TextConfig title;
    title.text = QStringLiteral("HELP ON THE TEST WINDOW");
    title.rect = {100, 5, 160, 10};
    title.look.font = FontConfig{QStringLiteral("Verdana"), 10, true};
    title.look.colors.text = kBlue;
    TextConfig line = title;
    line.text = QStringLiteral("The purpose of this window is to test the cards.");
    line.rect = {5, 20, 350, 10};
    line.look.font->bold = false;
    TextConfig hint;
    hint.text = QStringLiteral("Click inside this window to close it");
    hint.rect = {110, 85, 140, 10};
    hint.look.font = FontConfig{QStringLiteral("Small Fonts"), 7};
    hint.look.colors.text = QColor(255, 0, 0);
    help.texts = {title, line, hint};
    Procedures::define(help.procedure, [help](ProcedureCall call) { CardWindow::open(help, call); });

    CardConfig notes;
    notes.procedure = QStringLiteral("NotesCard");
    notes.caption = QStringLiteral("Bible Study Notes");
    notes.size = {372, 139};
    notes.font = {QStringLiteral("Verdana"), 10};
    notes.file = FileId::BStudy;
    TextConfig heading;
    heading.rect = {5, 3, 362, 10};
    heading.align = Align::Center;
    heading.compute = [](Context& c) {
      const RecordBuffer& b = c.buffer(FileId::BStudy);
      return (QStringLiteral("Bible Study Notes on ") + b.text(BST::Book) + QStringLiteral("  Chapter/s: ") +
              b.text(BST::Chapt) + QStringLiteral("  Verse/s: ") + b.text(BST::Verses))
          .left(80);
    };
    notes.texts = {heading};
    notes.memo = CardMemoConfig{BST::Notes, {5, 15, 361, 114}, true, {}};
    Procedures::define(notes.procedure, [notes](ProcedureCall call) { CardWindow::open(notes, call); });

    ListConfig list = notes::ntBooksConfig();  // a list whose Help opens the card
    list.procedure = QStringLiteral("HelpedList");
    list.helpProcedure = help.procedure;
    list.buttons.help = button(QStringLiteral("&Help"), {}, {}, {100, 180, 30, 14});
    Procedures::define(list.procedure, [list](ProcedureCall call) { ListWindow::open(list, call); });
  }
  void init() { f = std::make_unique<WindowFixture>(); }
  void cleanup() { f.reset(); }

  // A left press, left double-click or right press anywhere closes the
  // card, on its background, on a text, on the memo; a middle press does
  // not; Esc does. Closing answers the caller and keeps the position.
  void closesOnAClick_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<bool>("closes");
    QTest::newRow("left, background") << "background" << int(Qt::LeftButton) << false << true;
    QTest::newRow("left, a text line") << "text" << int(Qt::LeftButton) << false << true;
    QTest::newRow("right, a text line") << "text" << int(Qt::RightButton) << false << true;
    QTest::newRow("left, the memo") << "memo" << int(Qt::LeftButton) << false << true;
    QTest::newRow("right, the memo") << "memo" << int(Qt::RightButton) << false << true;
    QTest::newRow("double-click, the memo") << "memo" << int(Qt::LeftButton) << true << true;
    QTest::newRow("middle, background") << "background" << int(Qt::MiddleButton) << false << false;
    QTest::newRow("Esc") << "esc" << 0 << false << true;
  }
  void closesOnAClick() {
    QFETCH(QString, where);
    QFETCH(int, button);
    QFETCH(bool, doubleClick);
    QFETCH(bool, closes);
    Context ctx(f->env, QStringLiteral("study"), 25000);
    ctx.buffer(FileId::BStudy).set(BST::Notes, QStringLiteral("For God so loved the world"));
    bool done = false;
    Procedures::call(ctx, QStringLiteral("NotesCard"), nullptr, {}, [&] { done = true; });
    QPointer<CardWindow> card = WindowFixture::window<CardWindow>(QStringLiteral("NotesCard"));
    QVERIFY(card);
    const auto closeIt = qScopeGuard([&] {
      if (card) card->close();
    });
    QVERIFY(QTest::qWaitForWindowExposed(card));
    QWidget* target = card;
    QPoint at(card->width() - 3, card->height() - 3);
    if (where == QLatin1String("text")) {
      target = card->findChildren<QLabel*>().value(0);
      at = target->rect().center();
    } else if (where == QLatin1String("memo")) {
      target = static_cast<QTextEdit*>(card->memo())->viewport();
      at = target->rect().center();
    }
    if (where == QLatin1String("esc"))
      QTest::keyClick(card, Qt::Key_Escape);
    else if (doubleClick)
      QTest::mouseDClick(target, Qt::MouseButton(button), {}, at);
    else
      QTest::mousePress(target, Qt::MouseButton(button), {}, at);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(!card, closes);
    QCOMPARE(done, closes);
    QCOMPARE(f->ini->childGroups().contains(QStringLiteral("NotesCard")), closes);
  }

  // The card closes as soon as another window takes the focus, and the
  // click that took it acts there: Help pressed again on the list closes
  // the card it opened and opens a new one.
  void closesWhenAnotherWindowTakesTheFocus() {
    Procedures::start(f->env, QStringLiteral("HelpedList"), 25000);
    ListWindow* list = WindowFixture::window<ListWindow>(QStringLiteral("HelpedList"));
    QVERIFY(list);
    auto* help = list->findChild<QPushButton*>(QStringLiteral("help"));
    QTest::mouseClick(help, Qt::LeftButton);
    QPointer<CardWindow> first = WindowFixture::window<CardWindow>(QStringLiteral("hTest"));
    QVERIFY(first);
    QVERIFY(QTest::qWaitForWindowActive(first));
    list->activateWindow();  // the user clicks the list: it takes the focus
    QVERIFY(QTest::qWaitForWindowActive(list));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QTest::mouseClick(help, Qt::LeftButton);  // and the click acts there
    CardWindow* second = WindowFixture::window<CardWindow>(QStringLiteral("hTest"));
    QVERIFY(second);
    QVERIFY(QTest::qWaitForWindowActive(second));

    QMainWindow frame;  // so does the frame, clicked anywhere
    frame.show();
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QTRY_VERIFY(!WindowFixture::window<CardWindow>(QStringLiteral("hTest")));
  }

  // A card started over the frame is a window of its own in front of it,
  // not one of the frame's area.
  void inFrontOfTheFrame() {
    QMainWindow frame;
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    frame.resize(900, 700);
    frame.show();
    f->env.area = area;
    f->env.frame = &frame;
    const auto noFrame = qScopeGuard([&] {
      f->env.area = nullptr;
      f->env.frame = nullptr;
    });
    CardWindow* card = startHelp();
    QVERIFY(card);
    QVERIFY(card->isWindow());
    QCOMPARE(card->parentWidget(), &frame);
    QVERIFY(area->subWindowList().isEmpty());
    frame.activateWindow();  // a click into the frame
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QTRY_VERIFY(!WindowFixture::window<CardWindow>(QStringLiteral("hTest")));
  }

  // The card is drawn as configured: its background, the lines along its
  // edges, its texts' colours; it is as large as designed.
  void drawnAsConfigured() {
    CardWindow* card = startHelp();
    QVERIFY(card);
    QVERIFY(QTest::qWaitForWindowExposed(card));
    QCOMPARE(card->size(), card->units().size(360, 100));
    QCOMPARE(card->windowTitle(), QString());
    const QImage image = card->grab().toImage();
    QCOMPARE(image.pixelColor(0, image.height() / 2), kBlue);
    QCOMPARE(image.pixelColor(image.width() - 1, image.height() / 2), kBlue);
    QCOMPARE(image.pixelColor(image.width() / 2, 0), kBlue);
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() - 1), kBlue);
    QCOMPARE(image.pixelColor(card->units().x(4), card->units().y(50)), kNearWhite);
    QLabel* title = labelWith(card, QStringLiteral("HELP ON THE TEST WINDOW"));
    QLabel* hint = labelWith(card, QStringLiteral("Click inside this window to close it"));
    QVERIFY(title && hint);
    QVERIFY(title->font().bold());
    QCOMPARE(hint->font().pointSize(), 7);
    QCOMPARE(title->palette().color(QPalette::WindowText), kBlue);
    QCOMPARE(hint->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    card->close();
  }

  // A card called by a window shows the caller's record: a heading made of
  // it and a memo, read-only; the caller waits until the card closes, and
  // nothing is written.
  void showsTheCallersRecord() {
    Context ctx(f->env, QStringLiteral("study"), 25000);
    RecordBuffer& study = ctx.buffer(FileId::BStudy);
    study.set(BST::Book, QStringLiteral("John"));
    study.set(BST::Chapt, QStringLiteral("3"));
    study.set(BST::Verses, QStringLiteral("16-18"));
    study.set(BST::Notes, QStringLiteral("For God so loved the world"));
    QWidget caller;
    caller.show();
    bool done = false;
    Procedures::call(ctx, QStringLiteral("NotesCard"), &caller, {}, [&] { done = true; });
    QPointer<CardWindow> card = WindowFixture::window<CardWindow>(QStringLiteral("NotesCard"));
    QVERIFY(card);
    QCOMPARE(card->windowTitle(), QStringLiteral("Bible Study Notes"));
    QVERIFY(labelWith(card, QStringLiteral("Bible Study Notes on John  Chapter/s: 3  Verse/s: 16-18")));
    auto* memo = qobject_cast<MemoEditor*>(card->memo());
    QVERIFY(memo);
    QCOMPARE(memo->toPlainText(), QStringLiteral("For God so loved the world"));
    QVERIFY(memo->isReadOnly());
    QVERIFY(!caller.isEnabled());
    card->move(card->pos() + QPoint(40, 30));
    const QPoint placed = card->pos();
    card->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(done && !card);
    QVERIFY(caller.isEnabled());
    QCOMPARE(ctx.callResponse, Response::Cancelled);
    Procedures::call(ctx, QStringLiteral("NotesCard"), &caller, {}, [] {});
    card = WindowFixture::window<CardWindow>(QStringLiteral("NotesCard"));
    QVERIFY(card);
    const DialogUnits du(card->font());  // back where it was, to the dialog unit
    QVERIFY(qAbs(card->x() - placed.x()) <= du.x(1) && qAbs(card->y() - placed.y()) <= du.y(1));
    card->close();
  }
};

QTEST_MAIN(TestCardWindow)
#include "test_cardwindow.moc"
