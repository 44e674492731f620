/*
 * Shows a month calendar around one piece of state, the selected date. Navigation buttons,
 * "&Today" and the arrow keys all go through select(), which checks the new date and has
 * showMonth() refill the same 42 day buttons. A click on a day or Enter goes through pick()
 * instead, which reports the day number and closes. The selected date must be valid whenever
 * showMonth() runs, because the month indexes a name table.
 */
#include "shell/windows/DatePicker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/Dates.h"
#include "platform/Clock.h"

namespace vs {

namespace {

const char* const kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

}  // namespace

// The dialog deletes itself on closing, whether a day was picked or not, so a caller must not keep
// a plain pointer to it past that point.
DatePicker::DatePicker(qint64 day, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Select a Date"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* top = new QVBoxLayout(this);

  auto* nav = new QHBoxLayout;
  struct Nav {
    const char* text;
    const char* tip;
    const char* name;
    std::function<QDate(QDate)> step;
  };
  // Qt shortens a day that the target month lacks: 31 March plus one month is 30 April, and
  // stepping back from there gives 30 March, not the 31st.
  const Nav before[] = {
      {"<<", "Previous Year", "previousYear", [](QDate d) { return d.addYears(-1); }},
      {"<", "Previous Month", "previousMonth", [](QDate d) { return d.addMonths(-1); }},
      {"-7", "Previous Week", "previousWeek", [](QDate d) { return d.addDays(-7); }},
  };
  const Nav after[] = {
      {"+7", "Next Week", "nextWeek", [](QDate d) { return d.addDays(7); }},
      {">", "Next Month", "nextMonth", [](QDate d) { return d.addMonths(1); }},
      {">>", "Next Year", "nextYear", [](QDate d) { return d.addYears(1); }},
  };
  auto addNav = [&](const Nav& n) {
    auto* b = new QToolButton(this);
    b->setText(QString::fromLatin1(n.text));
    b->setToolTip(QString::fromLatin1(n.tip));
    b->setObjectName(QString::fromLatin1(n.name));
    // Without a focus policy a click leaves the focus on the calendar, so the arrow keys go on
    // moving the day.
    b->setFocusPolicy(Qt::NoFocus);
    auto step = n.step;
    connect(b, &QToolButton::clicked, this, [this, step] { select(step(selected_)); });
    nav->addWidget(b);
  };
  for (const Nav& n : before) addNav(n);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("monthYear"));
  title_->setAlignment(Qt::AlignCenter);
  nav->addWidget(title_, 1);
  for (const Nav& n : after) addNav(n);
  top->addLayout(nav);

  auto* grid = new QGridLayout;
  for (int c = 0; c < 7; ++c) {
    auto* l = new QLabel(QString::fromLatin1(kWeekdays[c]), this);
    l->setAlignment(Qt::AlignCenter);
    grid->addWidget(l, 0, c);
  }
  // Six rows are needed at worst: a month of 31 days that starts on a Saturday has 6 cells before
  // it and fills 37, more than five rows of 7.
  for (int i = 0; i < 42; ++i) {
    auto* b = new QToolButton(this);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumWidth(28);
    // The date is read from the button at the time of the click, since showMonth() gives the same
    // button another date whenever the month changes.
    connect(b, &QToolButton::clicked, this, [this, b] { pick(b->property("vsDate").toDate()); });
    days_[i] = b;
    grid->addWidget(b, 1 + i / 7, i % 7);
  }
  top->addLayout(grid);

  auto* bottom = new QHBoxLayout;
  auto* today = new QPushButton(QStringLiteral("&Today"), this);
  today->setObjectName(QStringLiteral("today"));
  // Keeps Enter from pressing this button by way of QDialog's auto-default handling; Enter is
  // meant to pick the selected day.
  today->setAutoDefault(false);
  connect(today, &QPushButton::clicked, this, [this] { select(platform::now().date()); });
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("close"));
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  bottom->addStretch();
  bottom->addWidget(today);
  bottom->addWidget(close);
  top->addLayout(bottom);

  const QDate start = dates::toDate(day);
  // A day number that gives no valid date falls back to today, so showMonth() starts from a valid
  // month.
  selected_ = start.isValid() ? start : platform::now().date();
  showMonth();
  setFocusPolicy(Qt::StrongFocus);
}

// A date that is invalid or has no day number (fromDate() gives 0) is ignored and the selection
// stays where it was.
void DatePicker::select(QDate date) {
  if (!date.isValid() || dates::fromDate(date) == 0) return;
  selected_ = date;
  showMonth();
}

// Days of the neighbouring months that fill the grid are found as well.
QToolButton* DatePicker::dayButton(QDate date) const {
  for (QToolButton* b : days_)
    if (b->property("vsDate").toDate() == date) return b;
  return nullptr;
}

void DatePicker::showMonth() {
  title_->setText(
      QStringLiteral("%1 %2").arg(QString::fromLatin1(kMonths[selected_.month() - 1])).arg(selected_.year()));
  const QDate first(selected_.year(), selected_.month(), 1);
  // Qt numbers Monday 1 to Sunday 7, so the remainder is the count of cells before the 1st: a
  // Wednesday gives 3 and puts the 1st in the fourth column, a Sunday gives 0.
  const QDate gridStart = first.addDays(-(first.dayOfWeek() % 7));  // back to Sunday
  for (int i = 0; i < 42; ++i) {
    const QDate d = gridStart.addDays(i);
    QToolButton* b = days_[i];
    b->setText(QString::number(d.day()));
    b->setProperty("vsDate", d);
    b->setChecked(d == selected_);
    QFont f = b->font();
    f.setBold(d == selected_);
    b->setFont(f);
    b->setEnabled(dates::fromDate(d) != 0);
    QPalette p = b->palette();
    // Days outside the selected month are dimmed but can still be picked, as long as they have a
    // day number.
    p.setColor(QPalette::ButtonText, d.month() == selected_.month() ? palette().color(QPalette::ButtonText)
                                                                    : palette().color(QPalette::PlaceholderText));
    b->setPalette(p);
  }
}

void DatePicker::pick(QDate date) {
  const qint64 day = dates::fromDate(date);
  if (day == 0) return;
  selected_ = date;
  // The signal goes out before accept(), so receivers have the day before the picker closes and is
  // deleted.
  emit picked(day);
  accept();
}

// The calendar takes the focus, not its first button ("&Today"): on a
// button the arrow keys would move the focus instead of the day. It is a
// window of its own without an owner (its form is disabled while it is
// open), so it asks for the keyboard itself: no desktop gives it to a window
// that nothing marks as the form's.
void DatePicker::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  activateWindow();
  setFocus(Qt::OtherFocusReason);
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      select(selected_.addDays(-1));
      return;
    case Qt::Key_Right:
      select(selected_.addDays(1));
      return;
    case Qt::Key_Up:
      select(selected_.addDays(-7));
      return;
    case Qt::Key_Down:
      select(selected_.addDays(7));
      return;
    // Handled here so that QDialog does not look for a default button; keys not listed, such as
    // Esc, still reach it.
    case Qt::Key_Return:
    case Qt::Key_Enter:
      pick(selected_);
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

}  // namespace vs
