// The frame's status bar: four zones, 1 banner (or the status text of the
// highlighted menu entry), 2 version, 3 weekday and long date, 4 twelve-hour
// time. Zones 3 and 4 are filled from platform::now() at once and then every
// second by a timer; tests set the clock and call refresh().
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>

class QLabel;
class QStatusBar;

namespace vs {

class FrameStatus : public QObject {
  Q_OBJECT
 public:
  static constexpr int kPeriodMs = 1000;
  static QString banner();
  static QString version();  // "Version 01" after eleven spaces

  explicit FrameStatus(QStatusBar* bar);

  // Zone 1 shows `text`, or the banner when it is empty (once the banner is up).
  void showStatusText(const QString& text);
  // Puts the banner in zone 1 and the version in zone 2.
  void showBanner();
  // Fills zones 3 and 4 from the clock now.
  void refresh();

  QString zone(int number) const;  // 1..4
  const QTimer& timer() const { return timer_; }

 private:
  std::array<QLabel*, 4> zones_{};
  QTimer timer_;
  bool bannerShown_ = false;
};

}  // namespace vs
