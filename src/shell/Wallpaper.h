// The frame's look: the MDI area with its wallpaper painted behind the
// windows it holds, and the program icon.
#pragma once

#include <QIcon>
#include <QMdiArea>
#include <QPixmap>

namespace vs {

// A QMdiArea whose background is a parchment-toned gradient with a faint
// open book and cross in its middle, painted at any size.
class WallpaperArea : public QMdiArea {
 public:
  explicit WallpaperArea(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap cache_;
};

// The program icon (the system's "BIBLE1[1].ico"): a closed book with a
// cross, from resources/icons/vellumstone.svg, the same picture the desktop
// shows for the installed program.
QIcon programIcon();

}  // namespace vs
