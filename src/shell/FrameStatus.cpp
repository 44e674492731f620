/*
 * Fills the status bar with four labels: a message, the version, the date and the time. A timer
 * renews the last two, while the first shows the current status text and falls back to the banner
 * once showBanner() has run.
 */
#include "shell/FrameStatus.h"

#include <QLabel>
#include <QStatusBar>

#include "data/Dates.h"
#include "platform/Clock.h"

namespace vs {

QString FrameStatus::banner() { return QStringLiteral("Vellumstone \u2014 Bible study and church records"); }

QString FrameStatus::version() { return QString(11, QLatin1Char(' ')) + QStringLiteral("Version 01"); }

FrameStatus::FrameStatus(QStatusBar* bar) : QObject(bar) {
  // Shares of the width, 8 in all, so the first zone gets about half.
  const int stretch[] = {4, 1, 2, 1};
  for (int i = 0; i < 4; ++i) {
    zones_[i] = new QLabel(bar);
    zones_[i]->setObjectName(QStringLiteral("zone%1").arg(i + 1));
    zones_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->addWidget(zones_[i], stretch[i]);
  }
  // Measured from a long sample date, so the zone need not change width from day to day.
  zones_[2]->setMinimumWidth(
      zones_[2]->fontMetrics().horizontalAdvance(QStringLiteral("Wednesday, September 30, 2099")) + 8);
  zones_[3]->setMinimumWidth(zones_[3]->fontMetrics().horizontalAdvance(QStringLiteral("12:00:00PM")) + 8);
  timer_.setInterval(kPeriodMs);
  connect(&timer_, &QTimer::timeout, this, &FrameStatus::refresh);
  // Called directly because the timer first fires only after a full period.
  refresh();
  timer_.start();
}

void FrameStatus::showStatusText(const QString& text) {
  // Qt sends an empty tip when the pointer leaves an item, which brings the banner back.
  if (!text.isEmpty())
    zones_[0]->setText(text);
  else if (bannerShown_)
    zones_[0]->setText(banner());
  else
    zones_[0]->clear();
}

void FrameStatus::showBanner() {
  bannerShown_ = true;
  zones_[0]->setText(banner());
  zones_[1]->setText(version());
}

void FrameStatus::refresh() {
  // Read once, so date and time belong to the same moment even at midnight.
  const QDateTime now = platform::now();
  zones_[2]->setText(dates::formatLong(now.date()));
  zones_[3]->setText(dates::formatTime12(now.time()));
}

// Zones count from 1 to 4, as in their object names; the caller must stay in that range.
QString FrameStatus::zone(int number) const { return zones_[size_t(number - 1)]->text(); }

}  // namespace vs
