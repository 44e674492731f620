// The pieces every window uses: the focus highlight, the date picker
// (alone and from a form's date button) and the list's position bar.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include "WindowFixture.h"
#include "data/Dates.h"
#include "platform/Clock.h"
#include "shell/windows/BrowseView.h"
#include "shell/windows/DatePicker.h"
#include "shell/windows/DialogUnits.h"
#include "shell/windows/FocusHighlight.h"
#include "shell/windows/Procedures.h"

using namespace vs;
using vs::test::WindowFixture;

// Tests each piece through what a user would see: pixels, colours, focus, texts and dates. The
// tests build their own widgets and share just the fixed clock, so their order does not matter.
class TestWindowParts : public QObject {
  Q_OBJECT

 private slots:
  // Today is pinned to Wednesday, 14 February 2024. The expected picker dates, the month title and
  // the weekday in formDateButton() are all worked out from it.
  void initTestCase() { platform::setFixedNow(QDateTime(QDate(2024, 2, 14), QTime(10, 0))); }
  void cleanupTestCase() { platform::setFixedNow(QDateTime()); }

  // The list's position bar draws its groove from a cached image; what it
  // shows must be exactly what a plain scroll bar shows, wherever the thumb
  // is and however the bar was painted before.
  void positionBarLooksLikeAScrollBar_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("otherPalette");
    QTest::newRow("start") << 400 << 1000 << 0 << true << false;
    QTest::newRow("middle") << 400 << 1000 << 500 << true << false;
    QTest::newRow("end") << 400 << 1000 << 1000 << true << false;
    // A page step of 31 in a range of almost a million would give a thumb far below one pixel on a
    // 534 pixel bar, so the style's minimum thumb length decides what is drawn.
    QTest::newRow("huge range") << 534 << 999970 << 499985 << true << false;
    QTest::newRow("short bar") << 60 << 100 << 40 << true << false;
    // With a maximum of 0 both the first and the final value are 0, so this row covers a bar that
    // has no room to move.
    QTest::newRow("nothing to scroll") << 400 << 0 << 0 << true << false;
    QTest::newRow("disabled") << 400 << 1000 << 300 << false << false;
    QTest::newRow("other palette") << 400 << 1000 << 700 << true << true;
  }
  void positionBarLooksLikeAScrollBar() {
    QFETCH(int, height);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(bool, enabled);
    QFETCH(bool, otherPalette);
    BrowseView view;
    view.resize(300, height);
    (void)view.grab();  // the view places its bar
    QScrollBar* ours = view.positionBar();
    // Makes sure the view really laid out its bar; its size is about to be copied, and comparing
    // two tiny bars would prove little.
    QVERIFY(ours->height() > height / 2);
    QScrollBar plain(Qt::Vertical);
    plain.resize(ours->size());
    // Without another palette the plain bar takes over ours, since a bar inside a view may have
    // inherited different colours from a free-standing one.
    const QPalette palette = otherPalette ? QPalette(QColor(40, 90, 160)) : ours->palette();
    for (QScrollBar* bar : {ours, &plain}) {
      // Both bars go through the same steps. The range comes first because setValue() clamps to
      // it: with a maximum of 1000 the first painting is at 333, and the "start" row then moves
      // back to 0. The palette and enabled state change after that painting, so a groove kept from
      // it would show up as a difference.
      bar->setRange(0, maximum);
      bar->setPageStep(31);
      // Painted once as it was first, so a cached groove has to follow.
      bar->setValue(maximum / 3);
      (void)bar->grab();
      bar->setPalette(palette);
      bar->setValue(value);
      bar->setEnabled(enabled);
    }
    QCOMPARE(ours->style()->name(), QStringLiteral("fusion"));
    // Both images are brought to one format because QImage's comparison also looks at the format,
    // and equal pixels in different formats would not count as equal.
    const QImage a = ours->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage b = plain.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Checked on its own so that a size mismatch is reported with its numbers; the pixel
    // comparison below can merely say false.
    QCOMPARE(a.size(), b.size());
    QVERIFY(a == b);
  }

  void focusHighlight_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QColor>("background");  // invalid: not coloured
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("frame");
    QTest::newRow("entry") << "entry" << kHighlightYellow << true << true;
    // The widget is the same line edit as in the row above; the vsRequired property alone turns
    // the highlight from yellow to rose.
    QTest::newRow("required entry") << "required" << kHighlightRose << true << true;
    QTest::newRow("spin box") << "spin" << kHighlightYellow << true << true;
    QTest::newRow("text box") << "text" << kHighlightYellow << true << true;
    QTest::newRow("check box") << "check" << kHighlightYellow << true << true;
    QTest::newRow("drop list") << "combo" << kHighlightYellow << true << true;
    QTest::newRow("list") << "list" << QColor() << false << true;
    QTest::newRow("button") << "button" << QColor() << false << false;
  }
  void focusHighlight() {
    QFETCH(QString, kind);
    QFETCH(QColor, background);
    QFETCH(bool, bold);
    QFETCH(bool, frame);
    QWidget window;
    window.resize(400, 300);
    // A second control that can take the focus away, so the test can see the first one restored
    // and the highlight passed on.
    auto* other = new QLineEdit(&window);
    other->setGeometry(10, 250, 100, 20);
    QWidget* w = nullptr;
    if (kind == QLatin1String("entry") || kind == QLatin1String("required"))
      w = new QLineEdit(&window);
    else if (kind == QLatin1String("spin"))
      w = new QSpinBox(&window);
    else if (kind == QLatin1String("text"))
      w = new QPlainTextEdit(&window);
    else if (kind == QLatin1String("check"))
      w = new QCheckBox(QStringLiteral("x"), &window);
    else if (kind == QLatin1String("combo"))
      w = new QComboBox(&window);
    else if (kind == QLatin1String("list"))
      w = new QTableView(&window);
    else
      w = new QPushButton(QStringLiteral("b"), &window);
    w->setProperty("vsRequired", kind == QLatin1String("required"));
    w->setFocusPolicy(Qt::StrongFocus);
    w->setGeometry(50, 50, 120, 60);
    // Read before the highlighter exists, so this is the untouched colour that has to come back
    // when the focus leaves.
    const QColor own = w->palette().color(QPalette::Base);
    FocusHighlighter highlighter(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    w->setFocus();
    // Focus may arrive through the event loop, so this polls rather than comparing once.
    QTRY_COMPARE(QApplication::focusWidget(), w);
    if (background.isValid())
      QCOMPARE(w->palette().color(QPalette::Base), background);
    else
      QCOMPARE(w->palette().color(QPalette::Base), own);
    QCOMPARE(w->font().bold(), bold);
    // A control without a rectangle, here the push button, must give a null frame, so frame() has
    // to be tested before use.
    QCOMPARE(highlighter.frame() != nullptr, frame);
    if (frame) {
      const DialogUnits du(window.font());
      // The rectangle is the control's geometry widened by 2 dialog units on each side, converted
      // to pixels with the window's font.
      QCOMPARE(highlighter.frame()->geometry(), w->geometry().adjusted(-du.x(2), -du.y(2), du.x(2), du.y(2)));
      QVERIFY(highlighter.frame()->isVisible());
      w->move(60, 70);  // the rectangle follows
      // Compared without waiting for events, so the rectangle has to move together with the
      // control. The size is unchanged, which makes the corner enough to check.
      QCOMPARE(highlighter.frame()->geometry().topLeft(), QPoint(60 - du.x(2), 70 - du.y(2)));
    }
    other->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), other);
    QCOMPARE(w->palette().color(QPalette::Base), own);  // its own colour back
    QVERIFY(!w->font().bold());
    QCOMPARE(other->palette().color(QPalette::Base), kHighlightYellow);
    other->setEnabled(false);  // never on a disabled control
    // Qt takes the focus from a control that gets disabled, and the highlighter must let go of it
    // as well.
    QVERIFY(highlighter.highlighted() != other);
  }

  // The focus rectangle lies behind a list and shows only around it: not in
  // the piece of the header row above the position bar.
  void focusRectangleOnlyAroundTheList() {
    QWidget window;
    window.resize(400, 300);
    auto* view = new BrowseView(&window);
    // setModel() does not take ownership, so the view is made the model's parent to have it
    // deleted along with the view.
    view->setModel(new QStandardItemModel(3, 2, view));
    view->setGeometry(40, 40, 300, 200);
    view->setFocusPolicy(Qt::StrongFocus);
    FocusHighlighter highlighter(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    view->setFocus();
    QTRY_COMPARE(highlighter.highlighted(), view);
    const QImage shot = window.grab().toImage();
    // Both geometries are relative to the view and are shifted by its position to match pixels in
    // the picture of the whole window.
    const QRect header = view->horizontalHeader()->geometry().translated(view->pos());
    const QRect bar = view->positionBar()->geometry().translated(view->pos());
    // The header must have height and the bar must start below it. Otherwise there would be no
    // corner piece, and the count below could be 0 without having tested anything.
    QVERIFY(header.height() > 0 && bar.top() > header.bottom());
    // The pixel diagonally outside the view's top left corner, at 39, 39, must be yellow. This
    // proves the rectangle is painted at all, which gives the zero below its meaning.
    QCOMPARE(shot.pixelColor(view->x() - 1, view->y() - 1), kHighlightYellow);  // around it
    int yellow = 0;
    // Scans the columns of the bar across the rows of the header. QRect's right() and bottom() are
    // the last pixels inside, hence <=.
    for (int x = bar.left(); x <= bar.right(); ++x)
      for (int y = header.top(); y <= header.bottom(); ++y) yellow += shot.pixelColor(x, y) == kHighlightYellow;
    QCOMPARE(yellow, 0);
  }

  void datePickerTexts() {
    // This picker can live on the stack because nothing is picked in it; a pick closes and deletes
    // the picker, so the tests that pick use new.
    DatePicker picker(0);
    QCOMPARE(picker.windowTitle(), QStringLiteral("Select a Date"));
    QCOMPARE(picker.selected(), QDate(2024, 2, 14));  // today for 0
    QStringList labels;
    for (QLabel* l : picker.findChildren<QLabel*>()) labels << l->text();
    for (const char* d : {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "February 2024"})
      QVERIFY2(labels.contains(QLatin1String(d)), d);
    QStringList tips;
    for (QToolButton* b : picker.findChildren<QToolButton*>())
      if (!b->toolTip().isEmpty()) tips << b->toolTip();
    // Compared as a whole list, so the order of the buttons counts too. Buttons without a tip were
    // left out above.
    QCOMPARE(tips,
             (QStringList{"Previous Year", "Previous Month", "Previous Week", "Next Week", "Next Month", "Next Year"}));
    QCOMPARE(picker.findChild<QPushButton*>(QStringLiteral("today"))->text(), QStringLiteral("&Today"));
    QCOMPARE(picker.findChild<QPushButton*>(QStringLiteral("close"))->text(), QStringLiteral("&Close"));
    // The grid starts on a Sunday.
    QVERIFY(picker.dayButton(QDate(2024, 1, 28)) && !picker.dayButton(QDate(2024, 1, 27)));
  }

  void datePickerMoves_data() {
    // The text serves two purposes: names such as "previousYear" are object names of buttons,
    // while "Left" or "Up" match no button and are sent as keys. Starting from 14 February, up and
    // down move 7 days, and the month and year buttons keep the day.
    QTest::addColumn<QString>("control");  // a key or a navigation button
    QTest::addColumn<QDate>("selected");
    QTest::newRow("left") << "Left" << QDate(2024, 2, 13);
    QTest::newRow("right") << "Right" << QDate(2024, 2, 15);
    QTest::newRow("up") << "Up" << QDate(2024, 2, 7);
    QTest::newRow("down") << "Down" << QDate(2024, 2, 21);
    QTest::newRow("previous year") << "previousYear" << QDate(2023, 2, 14);
    QTest::newRow("previous month") << "previousMonth" << QDate(2024, 1, 14);
    QTest::newRow("previous week") << "previousWeek" << QDate(2024, 2, 7);
    QTest::newRow("next week") << "nextWeek" << QDate(2024, 2, 21);
    QTest::newRow("next month") << "nextMonth" << QDate(2024, 3, 14);
    QTest::newRow("next year") << "nextYear" << QDate(2025, 2, 14);
  }
  void datePickerMoves() {
    QFETCH(QString, control);
    auto* picker = new DatePicker(dates::fromYmd(2024, 2, 14));
    // Picking closes the picker, which may delete it. The guard turns null in that case, so the
    // delete at the end either frees a picker that is still there or does nothing.
    QPointer<DatePicker> guard(picker);
    picker->show();
    QVERIFY(QTest::qWaitForWindowActive(picker));
    QSignalSpy picked(picker, &DatePicker::picked);
    if (auto* b = picker->findChild<QToolButton*>(control)) {
      QTest::mouseClick(b, Qt::LeftButton);
    } else {
      const Qt::Key key = control == QLatin1String("Left")    ? Qt::Key_Left
                          : control == QLatin1String("Right") ? Qt::Key_Right
                          : control == QLatin1String("Up")    ? Qt::Key_Up
                                                              : Qt::Key_Down;
      QTest::keyClick(QApplication::focusWidget(), key);  // where the user's key goes
    }
    QTEST(picker->selected(), "selected");
    // Moving the selection must not report a date; the signal is for the final pick.
    QCOMPARE(picked.count(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Enter picks the selected day
    QCOMPARE(picked.count(), 1);
    // The picker can still be asked here because its deletion is deferred and not carried out
    // inside the key press.
    QCOMPARE(picked.first().first().toLongLong(), dates::fromDate(picker->selected()));
    delete guard.data();
  }

  void datePickerClickPicksAndCloses() {
    auto* picker = new DatePicker(dates::fromYmd(2024, 2, 14));
    QPointer<DatePicker> guard(picker);
    picker->show();
    QSignalSpy picked(picker, &DatePicker::picked);
    // Clicks a day other than the selected 14th, so the reported date must come from the click and
    // not from the old selection.
    QTest::mouseClick(picker->dayButton(QDate(2024, 2, 3)), Qt::LeftButton);
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.first().first().toLongLong(), dates::fromYmd(2024, 2, 3));
    // Closing posts a deferred delete, and no event loop runs here to carry it out. Sending those
    // events by hand lets the guard show that the picker is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);  // closed
  }

  void formDateButton() {
    WindowFixture f;
    FormConfig c;
    c.procedure = QStringLiteral("TestDateForm");
    c.file = FileId::BStudy;
    c.size = {150, 60};
    ControlConfig date;
    date.field = BST::Date;
    date.picture = QStringLiteral("@D10");
    date.rect = {10, 10, 60, 12};
    date.dateButton = button(QStringLiteral("..."), QStringLiteral("Select a Date"), {}, {75, 10, 14, 12});
    c.controls = {date};
    int changed = 0;
    // Stands in for a form that derives one field from another: an accepted date fills in the
    // weekday. The counter is a local caught by reference, so the form has to be closed before
    // this function ends.
    c.fieldEvent = [&](FormWindow& w, FieldRef field, FieldEvent e) {
      if (field == BST::Date && e == FieldEvent::Accepted)
        ++changed, w.record().set(BST::Weekday, dates::weekdayName(w.record().number(field)));
    };
    // The configuration is captured by value, so it must be complete here; later changes to `c`
    // would not reach the form.
    Procedures::define(c.procedure, [c](ProcedureCall call) { FormWindow::open(c, call); });
    Context ctx(f.env, QStringLiteral("study"), 25000);
    ctx.file(FileId::BStudy).open();
    ctx.file(FileId::BStudy).prime();
    ctx.callRequest = Request::Insert;
    Procedures::call(ctx, c.procedure, nullptr, {}, [] {});
    FormWindow* w = WindowFixture::window<FormWindow>(c.procedure);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BST:Date:date")), Qt::LeftButton);
    DatePicker* picker = nullptr;
    // The picker is a top-level window without a procedure name, so it is found by type. Asking
    // for a visible one skips a closed picker that still awaits deletion.
    for (QWidget* t : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<DatePicker*>(t); p && p->isVisible()) picker = p;
    QVERIFY(picker);
    QCOMPARE(picker->selected(), QDate(2024, 2, 14));  // the field was 0: today
    QVERIFY(!w->isEnabled());
    // Right moves from the 14th to the 15th and Return picks it, which should hand the date to the
    // form and close the picker.
    QTest::keyClick(picker, Qt::Key_Right);
    QTest::keyClick(picker, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w->isEnabled());
    QCOMPARE(qobject_cast<QLineEdit*>(w->control(BST::Date))->text(), QStringLiteral("2024/02/15"));
    // The picked date must reach the record as a number as well as the entry as text. One Accepted
    // event is expected, so picking counts as a single change, and its handler turns the 15th into
    // Thursday.
    QCOMPARE(w->record().number(BST::Date), dates::fromYmd(2024, 2, 15));
    QCOMPARE(changed, 1);
    QCOMPARE(w->record().text(BST::Weekday), QStringLiteral("Thursday"));
    // The form goes first, then the file whose record it was editing.
    w->close();
    ctx.file(FileId::BStudy).close();
  }
};

QTEST_MAIN(TestWindowParts)
#include "test_windowparts.moc"
