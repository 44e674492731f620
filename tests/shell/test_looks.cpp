// Every main window of the frame's menu, and the form its Insert opens, on a
// dark Fusion palette (and, run again by ctest, at a scale factor of 2):
// each text it shows is read off a picture of its control and must stand
// out from the background it is drawn on, and no fixed text or button
// caption is cut off. The windows come from the menu's table, so a window
// added to the program is checked without a change here.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStyleFactory>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <cmath>

#include "Resources.h"
#include "data/Store.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "shell/Frame.h"
#include "shell/FrameMenu.h"
#include "shell/Shell.h"
#include "shell/windows/Procedures.h"
#include "support/Scripted.h"

using namespace vs;

namespace {

double luminance(QRgb c) {
  auto ch = [](int v) {
    const double x = v / 255.0;
    return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * ch(qRed(c)) + 0.7152 * ch(qGreen(c)) + 0.0722 * ch(qBlue(c));
}

double contrast(QRgb a, QRgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text in a picture: the most common colour is the
// background; the text is the pixel that differs from it most.
double textContrast(const QImage& picture) {
  QHash<QRgb, int> counts;
  const QImage img = picture.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ++counts[img.pixel(x, y)];
  QRgb background = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) most = it.value(), background = it.key();
  double best = 1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) best = std::max(best, contrast(it.key(), background));
  return best;
}

// What a control shows as text, and the part of it where that text is
// drawn (inside its frame, so frame lines are not taken for text).
struct Shown {
  QString text;
  QWidget* surface = nullptr;
  QRect rect;
};

Shown shownText(QWidget* w) {
  const int inset = 3;
  if (auto* l = qobject_cast<QLabel*>(w); l && l->pixmap().isNull() && !l->movie())
    return {l->text(), l, l->contentsRect()};
  if (auto* b = qobject_cast<QAbstractButton*>(w))
    return {b->text(), b, b->rect().adjusted(inset, inset, -inset, -inset)};
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    // Left of the text cursor, which has a colour of its own.
    QRect r = e->rect().adjusted(inset, inset, -inset, -inset);
    const QRect cursor = e->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    if (e->hasFocus() && cursor.left() > r.left() + inset) r.setRight(cursor.left() - 1);
    return {e->text(), e, r};
  }
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return {p->toPlainText(), p->viewport(), p->viewport()->rect()};
  if (auto* t = qobject_cast<QTextEdit*>(w)) return {t->toPlainText(), t->viewport(), t->viewport()->rect()};
  if (auto* v = qobject_cast<QTableView*>(w); v && v->model() && v->model()->rowCount() > 0) {
    const QRect row = v->visualRect(v->model()->index(0, 0))
                          .united(v->visualRect(v->model()->index(0, v->model()->columnCount() - 1)));
    return {QStringLiteral("rows"), v->viewport(), row};
  }
  return {};
}

QString describe(QWidget* w) {
  return QStringLiteral("%1 \"%2\" in %3")
      .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), w->window()->windowTitle());
}

// Each text of `window` legible; each fixed text and caption whole.
void checkWindow(QWidget* window, QStringList* faults) {
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (QWidget* w : widgets) {
    if (!w->isVisible() || w->width() < 4 || w->height() < 4) continue;
    const Shown s = shownText(w);
    if (s.text.trimmed().isEmpty() || !s.surface) continue;
    const QImage picture = s.surface->grab(s.rect).toImage();
    if (picture.isNull()) continue;
    const double c = textContrast(picture);
    // A disabled control is dim on purpose.
    if (c < 3.0 && w->isEnabled()) *faults << QStringLiteral("%1: text contrast %2").arg(describe(w)).arg(c, 0, 'f', 2);
    // A fixed text or a caption: its whole width in the room it is given.
    QString caption;
    int room = 0;
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->textFormat() != Qt::RichText) {
      caption = l->text();
      room = l->contentsRect().width();
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
      caption = b->text();
      room = b->width() - (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
    }
    caption.remove(QLatin1Char('&'));
    if (!caption.isEmpty()) {
      const int needed = w->fontMetrics().horizontalAdvance(caption);
      if (needed > room + 2)
        *faults << QStringLiteral("%1: \"%2\" needs %3 px, has %4").arg(describe(w), caption).arg(needed).arg(room);
    }
  }
}

QPalette darkPalette() {
  QPalette p;
  const QColor window(0x35, 0x35, 0x35), base(0x23, 0x23, 0x23), text(0xee, 0xee, 0xee);
  for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::Window, window);
    p.setColor(g, QPalette::WindowText, text);
    p.setColor(g, QPalette::Base, base);
    p.setColor(g, QPalette::AlternateBase, window);
    p.setColor(g, QPalette::Text, text);
    p.setColor(g, QPalette::Button, window);
    p.setColor(g, QPalette::ButtonText, text);
    p.setColor(g, QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(g, QPalette::HighlightedText, Qt::white);
    p.setColor(g, QPalette::ToolTipBase, base);
    p.setColor(g, QPalette::ToolTipText, text);
  }
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x99, 0x99, 0x99));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x99, 0x99, 0x99));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x99, 0x99, 0x99));
  return p;
}

// A record in every file with text in each field, so lists show rows and
// panes show memos.
void fillEveryFile(StoreContext& ctx) {
  for (const FileDef& d : dictionary()) {
    FileManager& f = ctx.file(d.id);
    f.open();
    if (d.autoNumberKey() >= 0 && !f.prime()) continue;
    RecordBuffer& r = f.record();
    for (int i = 0; i < int(d.fields.size()); ++i) {
      if (i == d.recordNumberField()) continue;
      if (d.fields[size_t(i)].isText()) r.set(i, QStringLiteral("Wg"));
    }
    f.insert();
    f.close();
  }
}

}  // namespace

class TestLooks : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    initResources();
    platform::registerFontSubstitutes();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkPalette());
    registerAllProcedures();
  }

  void windowsOnADarkPalette_data() {
    QTest::addColumn<QString>("procedure");
    int n = 0;
    for (const MenuEntry& e : frameMenu())
      if (e.action == MenuAction::Start && Procedures::isDefined(QString::fromLatin1(e.procedure)) &&
          QString::fromLatin1(e.procedure) != QLatin1String("ChangePassword")) {
        QTest::newRow(e.procedure) << QString::fromLatin1(e.procedure);
        ++n;
      }
    QVERIFY(n > 0);
  }
  void windowsOnADarkPalette() {
    QFETCH(QString, procedure);
    test::TempWorkdir dir;
    test::ScriptedDialogs dialogs;
    platform::DialogSink sink;
    Environment env;
    env.store.folder = dir.path();
    env.sink = &sink;
    StoreContext first(env.store, sink);
    fillEveryFile(first);
    Frame frame(env, &first);
    frame.resize(1200, 850);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    Procedures::start(env, procedure, 25000);
    QTRY_VERIFY(!frame.area()->subWindowList().isEmpty() || QApplication::activeWindow() != &frame);
    QTest::qWait(50);
    QStringList faults;
    const QList<QMdiSubWindow*> subs = frame.area()->subWindowList();
    for (QMdiSubWindow* sub : subs) checkWindow(sub->widget(), &faults);
    // The form the list's Insert opens.
    if (!subs.isEmpty())
      if (auto* insert = subs.front()->widget()->findChild<QPushButton*>(QStringLiteral("insert"));
          insert && insert->isVisible() && insert->isEnabled()) {
        insert->click();
        // A form that serves no Insert (the settings) is looked at through Change.
        auto opened = [&] { return frame.area()->subWindowList().size() > subs.size(); };
        if (!QTest::qWaitFor(opened, 1000))
          if (auto* change = subs.front()->widget()->findChild<QPushButton*>(QStringLiteral("change"))) change->click();
        QTRY_VERIFY(opened());
        QTest::qWait(50);
        QWidget* form = frame.area()->subWindowList().back()->widget();
        checkWindow(form, &faults);
        // Each entry again as it looks with the focus (the focus highlight).
        for (QLineEdit* e : form->findChildren<QLineEdit*>()) {
          if (!e->isVisible() || !e->isEnabled() || e->isReadOnly()) continue;
          e->setFocus(Qt::TabFocusReason);
          QTest::keyClicks(e, QStringLiteral("Wg"));
          QTest::qWait(10);
          if (e->hasFocus()) checkWindow(e, &faults);
        }
      }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    dialogs.answers << Answer::Yes << Answer::Yes << Answer::Yes;
    frame.close();
  }
};

QTEST_MAIN(TestLooks)
#include "test_looks.moc"
