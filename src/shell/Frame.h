// Frame: the procedure `Main`, the program's multiple-document window.
//
// The frame carries the caption "Vellumstone", the menu bar of FrameMenu,
// the wallpapered MDI area into which every procedure puts its windows
// (env.area), and the four-zone status bar (FrameStatus). Opening registers
// "Main" with the first context's error reporting and restores the frame's
// window state from section "Main"; once shown it puts up the banner and the
// version and sets the program-wide scans folder. A menu choice starts its
// procedure through Procedures::start in a new context, a new window on
// every choice. Closing closes every window inside, saves section "Main",
// writes the automatic backup where the environment asks for it
// (BackupMenu.h), clears the procedure name and asks nothing.
#pragma once

#include <QMainWindow>

#include "shell/FrameMenu.h"
#include "shell/FrameStatus.h"

class QMdiArea;
class QMenu;

namespace vs {

class Context;
struct Environment;
class StoreContext;

class Frame : public QMainWindow {
  Q_OBJECT
 public:
  // `first` is the first context's store (for the error manager's procedure
  // name); may be null.
  Frame(Environment& env, StoreContext* first, QWidget* parent = nullptr);
  ~Frame() override;

  QMdiArea* area() const { return area_; }
  FrameStatus& status() { return *status_; }
  // The bar's action with this text (a menu's menuAction, or a bar item),
  // and an item of a menu; null when absent.
  QAction* barAction(const QString& text) const;
  QAction* item(const QString& menu, const QString& text) const;

  void run(const MenuEntry& entry);
  void arrangeIcons();

 signals:
  // A menu choice started a procedure in this new context.
  void procedureStarted(vs::Context* context);

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMenu();
  void fillWindowList(QMenu* menu);
  void editAction(const char* slot);

  Environment& env_;
  StoreContext* first_;
  QMdiArea* area_;
  FrameStatus* status_;
  QMenu* windowMenu_ = nullptr;
  QList<QAction*> windowList_;
  bool opened_ = false;
};

}  // namespace vs
