// CardWindow: the pop-up card kind, configured by a CardConfig (the help
// windows, About, the study-notes display).
//
// open() is the body of a card procedure, started on a context of its own or
// called on the caller's (then the caller waits until the card closes). It
// registers the procedure, opens the config's file, builds the card from the
// config (texts computed from the context as it opens, the memo from the
// context's record buffer) and shows it as a window of its own over the
// frame (top-level when there is none), where its window state puts it.
//
// The card closes on a left press, left double-click or right press on any
// of its parts (unless the config turns that off), on its close button, and
// when it stops being the active
// window: another window of the frame or of the desktop took the focus. It
// never takes the mouse from other windows, so the click that took the focus
// acts where it was made. Closing saves its position, closes the file,
// clears the procedure name and answers cancelled; it writes nothing.
#pragma once

#include <QDialog>

#include "shell/windows/Context.h"
#include "shell/windows/DialogConfig.h"
#include "shell/windows/DialogUnits.h"
#include "shell/windows/Procedures.h"

namespace vs {

class Resizer;

class CardWindow : public QDialog {
  Q_OBJECT
 public:
  static CardWindow* open(const CardConfig& config, ProcedureCall call);
  ~CardWindow() override;

  const CardConfig& config() const { return config_; }
  const DialogUnits& units() const { return units_; }
  QWidget* memo() const { return memo_; }  // nullptr without one

  void reject() override { close(); }  // Esc closes it as a click does

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  CardWindow(const CardConfig& config, ProcedureCall call, QWidget* parent);
  void build();
  bool closingClick(QEvent* event);

  CardConfig config_;
  Context& ctx_;
  ProcedureCall call_;
  DialogUnits units_;
  Resizer* resizer_ = nullptr;
  QWidget* memo_ = nullptr;
  bool wasActive_ = false;
  bool tornDown_ = false;
};

}  // namespace vs
