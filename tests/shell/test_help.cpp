// The help windows as one table over all fourteen members, compared with
// the texts in help_texts.txt; the clicks and the loss of the focus that
// close them; Help pressed again; the About window from the frame's menu.
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include "Resources.h"
#include "platform/Fonts.h"
#include "shell/Frame.h"
#include "shell/FrameMenu.h"
#include "shell/HelpWindows.h"
#include "shell/Shell.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"
#include "shell/windows/WindowHost.h"
#include "support/ContextFixture.h"

using namespace vs;
using vs::test::ContextFixture;

namespace {

const QColor kNearWhite(249, 255, 255);
const QColor kBlue(0, 0, 255);

struct Expected {
  QString procedure, window, title;
  QStringList lines;
};

// help_texts.txt: "= procedure window", "T|title|", "L|line|".
QList<Expected> readExpected() {
  QFile file(qEnvironmentVariable("VS_SOURCE_DIR") + QStringLiteral("/tests/shell/help_texts.txt"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QList<Expected> out;
  for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
    if (raw.startsWith(u'=')) {
      const QStringList parts = raw.mid(2).split(u' ');
      out.append({parts.value(0), parts.value(1), {}, {}});
    } else if (raw.size() >= 3 && raw[1] == u'|' && raw.endsWith(u'|') && !out.isEmpty()) {
      const QString text = raw.mid(2, raw.size() - 3);
      if (raw[0] == u'T') out.last().title = text;
      if (raw[0] == u'L') out.last().lines << text;
    }
  }
  return out;
}

QList<QLabel*> labels(QWidget* w) { return w->findChildren<QLabel*>(Qt::FindDirectChildrenOnly); }

}  // namespace

class TestHelp : public QObject {
  Q_OBJECT

  std::unique_ptr<ContextFixture> f;
  std::unique_ptr<Frame> frame;
  QList<Expected> expected;

  CardWindow* start(const QString& procedure) {
    Procedures::start(f->env, procedure, 25000);
    auto* card = ContextFixture::window<CardWindow>(procedure);
    if (card && !QTest::qWaitForWindowActive(card)) return nullptr;
    return card;
  }

 private slots:
  void initTestCase() {
    initResources();
    platform::registerFontSubstitutes();
    registerAllProcedures();
    expected = readExpected();
    QCOMPARE(expected.size(), 14);
  }
  void init() {
    f = std::make_unique<ContextFixture>();
    frame = std::make_unique<Frame>(f->env, nullptr);
    frame->resize(1200, 850);
    frame->show();
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
  }
  void cleanup() {
    frame.reset();
    f.reset();
  }

  void everyMember_data() {
    QTest::addColumn<int>("member");
    for (int i = 0; i < expected.size(); ++i) QTest::newRow(qPrintable(expected[i].procedure)) << i;
  }
  // Title, every line and the hint letter for letter, in order; the look;
  // every line fits its card; the position is kept under the procedure.
  void everyMember() {
    QFETCH(int, member);
    const Expected& want = expected[member];
    const HelpText* help = helpText(want.procedure);
    QVERIFY(help);
    QCOMPARE(QString::fromUtf16(help->window), want.window);
    QPointer<CardWindow> card = start(want.procedure);
    QVERIFY(card);
    QCOMPARE(card->windowTitle(), QString());
    QCOMPARE(card->palette().color(QPalette::Window), kNearWhite);
    const QList<QLabel*> shown = labels(card);
    QStringList texts;
    for (QLabel* l : shown) texts << l->text();
    QCOMPARE(texts, QStringList{want.title} + want.lines + QStringList{"Click inside this window to close it"});
    for (int i = 0; i < shown.size(); ++i) {
      QLabel* l = shown[i];
      const bool hint = i == shown.size() - 1;
      QCOMPARE(l->palette().color(QPalette::WindowText), hint ? QColor(255, 0, 0) : kBlue);
      QCOMPARE(l->font().family(), hint ? QStringLiteral("Small Fonts") : QStringLiteral("Verdana"));
      QCOMPARE(l->font().pointSize(), hint ? 7 : 10);
      QCOMPARE(l->font().bold(), i == 0);
      QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(), qPrintable(l->text()));
      QVERIFY(card->rect().contains(l->geometry()));
      if (i > 0) QVERIFY(l->y() > shown[i - 1]->y());
    }
    const DialogUnits du(card->font());
    QVERIFY(card->width() >= du.x(360));
    QVERIFY(card->height() >= du.y(100) && card->height() <= du.y(175));
    card->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!card);
    QVERIFY(f->ini->childGroups().contains(want.procedure));
  }

  // A left click, a double-click or a right click anywhere closes it, on a
  // line or on the background; so does another window taking the focus.
  void closes_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("left click on a line") << "left";
    QTest::newRow("double-click on a line") << "double";
    QTest::newRow("right click on a line") << "right";
    QTest::newRow("left click on the background") << "background";
    QTest::newRow("the frame takes the focus") << "focus";
  }
  void closes() {
    QFETCH(QString, how);
    QPointer<CardWindow> card = start(QStringLiteral("hSermonsUpdate"));
    QVERIFY(card);
    QLabel* line = labels(card).value(3);
    if (how == QLatin1String("left"))
      QTest::mousePress(line, Qt::LeftButton, {}, line->rect().center());
    else if (how == QLatin1String("double"))
      QTest::mouseDClick(line, Qt::LeftButton, {}, line->rect().center());
    else if (how == QLatin1String("right"))
      QTest::mousePress(line, Qt::RightButton, {}, line->rect().center());
    else if (how == QLatin1String("background"))
      QTest::mousePress(card, Qt::LeftButton, {}, QPoint(card->width() - 4, card->height() / 2));
    else
      frame->activateWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(!card);
  }

  // The notes list's and form's Help buttons open their members; pressed
  // again while the help is open, the click closes it (the list took the
  // focus) and opens a new one.
  void helpButtonsOfTheNotesWindows() {
    Procedures::start(f->env, QStringLiteral("BrowsePNotas"), 50000);
    ListWindow* list = ContextFixture::window<ListWindow>(QStringLiteral("BrowsePNotas"));
    QVERIFY(list);
    auto* help = list->findChild<QPushButton*>(QStringLiteral("help"));
    QVERIFY(help);
    help->click();
    QPointer<CardWindow> first = ContextFixture::window<CardWindow>(QStringLiteral("hPersonalNotes"));
    QVERIFY(first);
    QVERIFY(QTest::qWaitForWindowActive(first));
    QVERIFY(list->isEnabled());  // the list stays usable
    frame->activateWindow();
    WindowHost::activate(list);  // the user clicks the list's Help again
    QTRY_VERIFY(!first);
    help->click();
    CardWindow* second = ContextFixture::window<CardWindow>(QStringLiteral("hPersonalNotes"));
    QVERIFY(second);
    QVERIFY(QTest::qWaitForWindowActive(second));
    second->close();

    list->trigger(ListWindow::Action::Insert);
    auto* form = ContextFixture::window<FormWindow>(QStringLiteral("UpdatePNotas"));
    QVERIFY(form);
    form->findChild<QPushButton*>(QStringLiteral("help"))->click();
    CardWindow* formHelp = ContextFixture::window<CardWindow>(QStringLiteral("hPersonalNotesUpdateWindow"));
    QVERIFY(formHelp);
    QCOMPARE(labels(formHelp).value(0)->text(), QStringLiteral("HELP ON THE PERSONAL BIBLE NOTES UPDATE WINDOW"));
    formHelp->close();
  }

  // Every Help button of the menu bar's windows, and of the form each
  // one's Insert opens, opens its member of the help family.
  void everyHelpButton() {
    int pressed = 0;
    auto pressHelp = [&](QDialog* w, const QString& member) {
      auto* help = w->findChild<QPushButton*>(QStringLiteral("help"));
      if (!help) return;
      QVERIFY2(helpText(member), qPrintable(w->objectName() + " -> " + member));
      QCOMPARE(QString::fromUtf16(helpText(member)->window), w->objectName());
      help->click();
      QPointer<CardWindow> card = ContextFixture::window<CardWindow>(member);
      QVERIFY2(card, qPrintable(member));
      card->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      ++pressed;
    };
    for (const MenuEntry& e : frameMenu()) {
      const QString procedure = QString::fromUtf8(e.procedure ? e.procedure : "");
      if (!e.onBar || e.action != MenuAction::Start || !Procedures::isDefined(procedure)) continue;
      Procedures::start(f->env, procedure, e.stack);
      QPointer<ListWindow> list = ContextFixture::window<ListWindow>(procedure);
      if (!list) continue;
      pressHelp(list, list->config().helpProcedure);
      QPointer<FormWindow> form;
      if (auto* insert = list->findChild<QPushButton*>(QStringLiteral("insert")); insert && insert->isEnabled()) {
        insert->click();
        form = ContextFixture::window<FormWindow>(list->config().formProcedure);
        if (form) pressHelp(form, form->config().helpProcedure);
      }
      if (form) WindowHost::frameOf(form)->close();
      if (list) WindowHost::frameOf(list)->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QVERIFY(pressed >= 2);  // the notes list and its form at least
  }

  // About from the frame's "&Help" menu: its name, "&Close"; a click inside
  // leaves it open, "&Close" or a click into the frame closes it; its
  // position is kept in section "About".
  void about() {
    for (const bool byClose : {true, false}) {
      frame->item(QStringLiteral("&Help"), QStringLiteral("&About"))->trigger();
      QPointer<CardWindow> about = ContextFixture::window<CardWindow>(QStringLiteral("About"));
      QVERIFY(about);
      QVERIFY(QTest::qWaitForWindowActive(about));
      QCOMPARE(about->windowTitle(), QString());
      QLabel* name = nullptr;
      for (QLabel* l : labels(about))
        if (l->text() == QLatin1String("VELLUMSTONE")) name = l;
      QVERIFY(name);
      QCOMPARE(name->font().family(), QStringLiteral("Times New Roman"));
      QCOMPARE(name->font().pointSize(), 12);
      QVERIFY(name->font().bold() && name->font().underline());
      QCOMPARE(name->palette().color(QPalette::WindowText), QColor(0, 0, 160));
      QStringList texts;
      for (QLabel* l : labels(about)) texts << l->text();
      // The files of the fixture's folder, or its database on a _pg run.
      const QString store = test::testingOnPostgres()
                                ? storeDescription(f->other->config())
                                : QStringLiteral("Records: the files in ") + QDir::toNativeSeparators(f->dir.path());
      QVERIFY2(texts.contains(store), qPrintable(texts.join('\n')));
      QTest::mousePress(name, Qt::LeftButton, {}, name->rect().center());
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QVERIFY(about);
      auto* close = about->findChild<QPushButton*>(QStringLiteral("close"));
      QVERIFY(close);
      QCOMPARE(close->text(), QStringLiteral("&Close"));
      QCOMPARE(close->toolTip(), QStringLiteral("Click to close \nthis window"));
      if (byClose)
        QTest::mouseClick(close, Qt::LeftButton);
      else
        frame->activateWindow();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QTRY_VERIFY(!about);
      QVERIFY(f->ini->childGroups().contains(QStringLiteral("About")));
    }
  }
};

QTEST_MAIN(TestHelp)
#include "test_help.moc"
