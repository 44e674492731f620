// Window state in the INI file: what save() writes and removes, and what
// restore() applies, for windows inside an MDI area and top-level ones.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTest>

#include "shell/windows/Context.h"
#include "shell/windows/DialogUnits.h"
#include "shell/windows/WindowHost.h"
#include "shell/windows/WindowState.h"
#include "support/Scripted.h"

using namespace vs;

namespace {

// newWindow() gives this rectangle to the MDI sub-window, frame included, so it describes the
// outer window and not the widget inside. save() and restore() derive their expected values from
// it.
const QRect kDesigned(10, 20, 300, 200);  // pixels, the window's designed geometry
using Entries = QMap<QString, QString>;

}  // namespace

// Each test gets a fresh folder, INI file and MDI area from init(). fill() puts text values into
// the section before a call, and section() reads them back afterwards. Inside the area,
// WindowState is given the inner widget, while the checks look at the QMdiSubWindow around it.
// Expected numbers are computed with DialogUnits from the window's own font, rounded down for what
// is stored and up for what is applied.
class TestWindowState : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkdir> dir_;
  // Must go before dir_: a QSettings object writes pending changes when it is destroyed, and its
  // file lives in that folder. Both cleanup() and the order of the members keep to this.
  std::unique_ptr<QSettings> ini_;
  std::unique_ptr<QMdiArea> area_;

  // addSubWindow() wraps the widget in a new QMdiSubWindow and makes it the widget's parent, which
  // is why the tests reach the sub-window through parentWidget(). The area owns both, so the
  // caller deletes nothing.
  QWidget* newWindow() {
    auto* w = new QWidget;
    // Dialog units depend on the font. A fixed one keeps the windows of a test alike, so a value
    // stored by one means the same number of pixels in the next.
    w->setFont(QFont("DejaVu Sans", 9));
    QMdiSubWindow* sub = area_->addSubWindow(w);
    sub->setGeometry(kDesigned);
    sub->show();
    return w;
  }
  // An empty map writes nothing, so the section then does not exist at all; the "no section" row
  // of restore_data() relies on this.
  void fill(const Entries& e) {
    ini_->beginGroup("BrowsePNotas");
    for (auto it = e.begin(); it != e.end(); ++it) ini_->setValue(it.key(), it.value());
    ini_->endGroup();
  }
  // sync() comes first so that changes still held by ini_ reach the file. The result is a sorted
  // map of plain texts, so two states of the section can be compared as a whole, as
  // topLevelRoundTrip() does.
  Entries section() {
    ini_->sync();
    QSettings reread(ini_->fileName(), QSettings::IniFormat);
    reread.beginGroup("BrowsePNotas");
    Entries e;
    for (const QString& k : reread.childKeys()) e[k] = reread.value(k).toString();
    return e;
  }

 private slots:
  void init() {
    dir_ = std::make_unique<test::TempWorkdir>();
    ini_ = std::make_unique<QSettings>(dir_->file("Vellumstone.INI"), QSettings::IniFormat);
    area_ = std::make_unique<QMdiArea>();
    // Size and show() come before any window is added, so that the viewport has its real extent
    // when tests maximize windows or measure the room.
    area_->resize(1000, 800);
    area_->show();
  }
  void cleanup() {
    // Deleting the area also deletes the sub-windows and their widgets, while the settings still
    // exist.
    area_.reset();
    ini_.reset();
  }

  // The columns "present" and "absent" name the geometry keys expected after saving. A maximized
  // or minimized window keeps none of them, and a fixed-size one keeps only its position.
  void save_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("resizable");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("normal, resizable") << "normal" << true << QStringList{"XPos", "YPos", "Width", "Height"}
                                       << QStringList{};
    QTest::newRow("normal, fixed size") << "normal" << false << QStringList{"XPos", "YPos"}
                                        << QStringList{"Width", "Height"};
    QTest::newRow("maximized") << "maximized" << true << QStringList{}
                               << QStringList{"XPos", "YPos", "Width", "Height"};
    QTest::newRow("minimized") << "minimized" << true << QStringList{}
                               << QStringList{"XPos", "YPos", "Width", "Height"};
  }
  void save() {
    QFETCH(QString, state);
    QFETCH(bool, resizable);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // The section starts with old values for all four geometry keys, so a key listed as absent
    // passes only if save() removes it, not merely if it leaves it unwritten. "Other" shows that
    // keys save() does not own survive.
    fill({{"XPos", "1"}, {"YPos", "2"}, {"Width", "3"}, {"Height", "4"}, {"Other", "kept"}});
    QWidget* w = newWindow();
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    if (state == "maximized") sub->showMaximized();
    if (state == "minimized") sub->showMinimized();
    WindowState::save(*ini_, "BrowsePNotas", w, resizable);
    const Entries e = section();
    // Both flags must be written in every state: a missing key would read as an empty text and
    // fail against "No". restore() needs Maximize to be there before it applies a position.
    QCOMPARE(e.value("Maximize"), state == "maximized" ? "Yes" : "No");
    QCOMPARE(e.value("Minimize"), state == "minimized" ? "Yes" : "No");
    QCOMPARE(e.value("Other"), "kept");
    for (const QString& k : absent) QVERIFY2(!e.contains(k), qPrintable(k));
    const DialogUnits du(w->font());
    const auto down = DialogUnits::Round::Down;
    // Horizontal values go through toX() and vertical ones through toY(), sizes as well as
    // positions, because the two units have different lengths in pixels.
    const Entries want = {{"XPos", QString::number(du.toX(kDesigned.x(), down))},
                          {"YPos", QString::number(du.toY(kDesigned.y(), down))},
                          {"Width", QString::number(du.toX(kDesigned.width(), down))},
                          {"Height", QString::number(du.toY(kDesigned.height(), down))}};
    for (const QString& k : present) QCOMPARE(e.value(k), want.value(k));
  }

  void restore_data() {
    QTest::addColumn<Entries>("stored");
    QTest::addColumn<bool>("resizable");
    QTest::addColumn<QRect>("geometryDlu");  // x, y, w, h in dialog units; -1 keeps the designed value
    QTest::addColumn<QString>("state");
    // The QRect serves only as a carrier of four separate numbers, so a width or height of -1 is
    // fine here; restore() checks each one on its own.
    const QRect keep(-1, -1, -1, -1);
    QTest::newRow("no section") << Entries{} << true << keep << "normal";
    // A stored position counts only when Maximize is exactly "Yes" or "No". Here it is missing,
    // and in the next row it is "yes" in lower case, so 40 and 30 are ignored and the window stays
    // at 10,20.
    QTest::newRow("position without Maximize") << Entries{{"XPos", "40"}, {"YPos", "30"}} << true << keep << "normal";
    QTest::newRow("Maximize neither Yes nor No")
        << Entries{{"Maximize", "yes"}, {"XPos", "40"}, {"YPos", "30"}} << true << keep << "normal";
    QTest::newRow("all four") << Entries{{"Maximize", "No"}, {"Minimize", "No"}, {"XPos", "40"},
                                         {"YPos", "30"},     {"Width", "200"},   {"Height", "100"}}
                              << true << QRect(40, 30, 200, 100) << "normal";
    QTest::newRow("fixed size ignores Width and Height")
        << Entries{{"Maximize", "No"}, {"XPos", "40"}, {"YPos", "30"}, {"Width", "200"}, {"Height", "100"}} << false
        << QRect(40, 30, -1, -1) << "normal";
    // Each key is applied by itself. With XPos alone, x becomes 40 units in pixels, while y stays
    // 20 and the size 300 by 200; the next row does the same for Height.
    QTest::newRow("only XPos") << Entries{{"Maximize", "No"}, {"XPos", "40"}} << true << QRect(40, -1, -1, -1)
                               << "normal";
    QTest::newRow("only Height") << Entries{{"Maximize", "No"}, {"Height", "100"}} << true << QRect(-1, -1, -1, 100)
                                 << "normal";
    QTest::newRow("maximized") << Entries{{"Maximize", "Yes"}, {"Minimize", "No"}} << true << keep << "maximized";
    QTest::newRow("minimized") << Entries{{"Maximize", "No"}, {"Minimize", "Yes"}} << true << keep << "minimized";
  }
  void restore() {
    QFETCH(Entries, stored);
    QFETCH(bool, resizable);
    QFETCH(QRect, geometryDlu);
    QFETCH(QString, state);
    fill(stored);
    QWidget* w = newWindow();
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    WindowState::restore(*ini_, "BrowsePNotas", w, resizable);
    QCOMPARE(sub->isMaximized(), state == "maximized");
    QCOMPARE(sub->isMinimized(), state == "minimized");
    if (state != "normal") sub->showNormal();  // the normal geometry stays the designed one
    const DialogUnits du(w->font());
    const auto up = DialogUnits::Round::Up;
    // Entries below zero take the designed pixel value and the others are converted, rounding up.
    // Rounding them the other way here would not match what restore() applies.
    const QRect want(geometryDlu.x() < 0 ? kDesigned.x() : du.x(geometryDlu.x(), up),
                     geometryDlu.y() < 0 ? kDesigned.y() : du.y(geometryDlu.y(), up),
                     geometryDlu.width() < 0 ? kDesigned.width() : du.x(geometryDlu.width(), up),
                     geometryDlu.height() < 0 ? kDesigned.height() : du.y(geometryDlu.height(), up));
    QCOMPARE(sub->geometry(), want);
  }

  // Stored not maximized: a window that is maximized leaves that state first.
  void storedNormalTakesTheWindowOutOfMaximized() {
    // Width and Height are left out, so only the position is compared at the end.
    fill({{"Maximize", "No"}, {"Minimize", "No"}, {"XPos", "40"}, {"YPos", "30"}});
    QWidget* w = newWindow();
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    sub->showMaximized();
    WindowState::restore(*ini_, "BrowsePNotas", w, true);
    QVERIFY(!sub->isMaximized());
    const DialogUnits du(w->font());
    QCOMPARE(sub->pos(), QPoint(du.x(40, DialogUnits::Round::Up), du.y(30, DialogUnits::Round::Up)));
  }

  // Closed maximized, reopened maximized, and normal again at the designed place.
  void maximizedRoundTrip() {
    QWidget* w = newWindow();
    qobject_cast<QMdiSubWindow*>(w->parentWidget())->showMaximized();
    WindowState::save(*ini_, "BrowsePNotas", w, true);
    QWidget* again = newWindow();
    auto* sub = qobject_cast<QMdiSubWindow*>(again->parentWidget());
    WindowState::restore(*ini_, "BrowsePNotas", again, true);
    QVERIFY(sub->isMaximized());
    sub->showNormal();
    // Saving a maximized window stores no position or size, so the second window can only fall
    // back to the geometry newWindow() gave it.
    QCOMPARE(sub->geometry(), kDesigned);
  }

  // A window saved where it fitted in the area (against its right and bottom
  // edges) reopens within the same place, so the area grows no scroll bars;
  // and it stays there however often it is closed and opened again.
  void restoredWindowFitsWhereItWasSaved_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("resizable");
    // Five sizes, each with and without a stored size, leave different remainders when pixels are
    // turned into dialog units.
    for (const QSize s : {QSize(300, 200), QSize(301, 203), QSize(305, 197), QSize(411, 266), QSize(523, 389)}) {
      QTest::addRow("%dx%d, fixed size", s.width(), s.height()) << s << false;
      QTest::addRow("%dx%d, resizable", s.width(), s.height()) << s << true;
    }
  }
  // Round 0 places and saves the window; rounds 1 and 2 restore and save it again. Rounding down
  // on saving and up on restoring keeps the edges inside. If a unit were 1.75 pixels, 10 pixels
  // would be stored as 5 and come back as 9, never more than 10, and 9 is again stored as 5, so
  // the place stops moving.
  void restoredWindowFitsWhereItWasSaved() {
    QFETCH(QSize, size);
    QFETCH(bool, resizable);
    const QRect room = area_->viewport()->rect();
    QRect placed;
    for (int round = 0; round < 3; ++round) {
      QWidget* w = newWindow();
      auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
      // A fixed-size window gets no size from the INI file, so each round has to set it before the
      // position is restored.
      if (!resizable) sub->resize(size);
      if (round == 0) {
        // QRect::bottomRight() is the last pixel inside, hence the added 1,1. In a room of 1000 by
        // 800 it is 999,799; a window of 300 by 200 then starts at 700,600 and ends at 999,799.
        sub->setGeometry(QRect(QPoint(0, 0), size)
                             .translated(room.bottomRight() - QPoint(size.width(), size.height()) + QPoint(1, 1)));
        QCOMPARE(sub->geometry().bottomRight(), room.bottomRight());
      } else {
        WindowState::restore(*ini_, "BrowsePNotas", w, resizable);
        QVERIFY2(
            room.contains(sub->geometry()),
            qPrintable(QStringLiteral("%1,%2 %3x%4").arg(sub->x()).arg(sub->y()).arg(sub->width()).arg(sub->height())));
        // Compared with round 1 and not round 0, since the first conversion to units may shift or
        // shrink the window slightly.
        if (round == 2) QCOMPARE(sub->geometry(), placed);
        placed = sub->geometry();
      }
      WindowState::save(*ini_, "BrowsePNotas", w, resizable);
      sub->close();
      // Deleting at once, without waiting for the event loop, leaves the area empty for the next
      // round; the widget goes with its sub-window.
      delete sub;
    }
  }

  // A window opened in the area shows whole where it fits, and with its
  // caption and first controls in view where it does not: wider than the
  // area, or stored at a place outside it (left of it, or beyond the right
  // and lower edges of a smaller frame than the one it was closed in).
  void shownWindowStaysInsideTheArea_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Entries>("stored");
    const Entries normal{{"Maximize", "No"}, {"Minimize", "No"}};
    // Builds a section for a window closed in its normal state, with x and y in dialog units. It
    // works on a copy, so the rows do not affect each other.
    auto at = [&normal](int x, int y) {
      Entries e = normal;
      e["XPos"] = QString::number(x);
      e["YPos"] = QString::number(y);
      return e;
    };
    QTest::newRow("wider than the area, first open") << QSize(1400, 300) << Entries{};
    QTest::newRow("wider than the area, stored left of it") << QSize(1400, 300) << at(-30, 0);
    QTest::newRow("stored left of and above the area") << QSize(400, 300) << at(-40, -12);
    QTest::newRow("stored beyond the right and lower edges") << QSize(400, 300) << at(2000, 900);
  }
  void shownWindowStaysInsideTheArea() {
    QFETCH(QSize, size);
    QFETCH(Entries, stored);
    fill(stored);
    Environment env;
    // The environment only borrows the settings and the area; the test object still owns them.
    env.ini = ini_.get();
    env.area = area_.get();
    auto* w = new QWidget;
    w->setFont(QFont("DejaVu Sans", 9));
    WindowHost::show(env, w, "BrowsePNotas", size, true);
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    QVERIFY(sub);
    const QRect room = area_->viewport()->rect();
    const QString where =
        QStringLiteral("%1,%2 %3x%4").arg(sub->x()).arg(sub->y()).arg(sub->width()).arg(sub->height());
    QVERIFY2(sub->x() >= 0 && sub->y() >= 0, qPrintable(where));
    // Which check applies depends on the size the window really got. One of 1400 pixels cannot fit
    // an area 1000 wide, so it must start at the left edge, where its caption begins.
    if (sub->width() <= room.width() && sub->height() <= room.height())
      QVERIFY2(room.contains(sub->geometry()), qPrintable(where));
    else
      QVERIFY2(sub->x() == 0, qPrintable(where));
  }

  // A top-level window (no MDI area) keeps its own geometry the same way.
  void topLevelRoundTrip() {
    QWidget w;
    w.setFont(QFont("DejaVu Sans", 9));
    w.setGeometry(QRect(120, 90, 400, 260));
    w.show();
    WindowState::save(*ini_, "BrowsePNotas", &w, true);
    const Entries saved = section();
    QWidget again;
    again.setFont(w.font());
    // A place and size unlike the first window's, so that equal sections at the end can only come
    // from restore().
    again.setGeometry(QRect(0, 0, 100, 100));
    again.show();
    WindowState::restore(*ini_, "BrowsePNotas", &again, true);
    WindowState::save(*ini_, "BrowsePNotas", &again, true);
    QCOMPARE(section(), saved);
    const DialogUnits du(w.font());
    // Rounding down on saving can cost part of a unit, so the width may differ by up to one
    // horizontal unit.
    QVERIFY(qAbs(again.width() - 400) <= du.x(1));
  }
};

QTEST_MAIN(TestWindowState)
#include "test_window_state.moc"
