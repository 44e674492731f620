// ListWindow: the list window kind, configured by a ListConfig.
//
// open() is the body of a list procedure. It registers the procedure name,
// copies and clears the call request, opens the file, builds the window from
// the config (tabs, columns, buttons, the screen's `extend` hook), places it
// in the frame's MDI area (or top-level), restores its window state, starts
// the focus highlight and fills the list from the start of the first tab's
// order with the focus on the list. Request Select makes it a lookup list
// (Select is the default button, enabled while there are rows; Close answers
// cancelled); request View leaves Insert, Change and Delete unwired.
//
// Insert, Change, Delete and View re-read the highlighted record (watching
// it for the form's change check; "Record Retrieval Error" and a re-read of
// the list when another context deleted it), prime a new record for Insert,
// call the form procedure with the request on the same context and, when it
// answers, re-read the list: positioned on the inserted or changed record
// when completed, from the current position otherwise. The list takes no
// input while its form runs. Closing writes the window state, closes the
// file, answers the caller and ends the procedure.
//
// Whatever the list calls on its own context (callProcedure: a report, a
// process, a display) may leave another record in the buffer; when it has
// ended, the list is read again if the file changed, the buffer holds the
// highlighted row again and the panes and row-driven buttons follow it. The
// same happens before an extra button or a window-wide key acts, so none of
// them acts on a record the list no longer shows (a key with rereadFirst
// false gets the row as shown and reads it itself); row-driven ones do
// nothing while the list is empty.
#pragma once

#include <QDialog>
#include <vector>

#include "shell/windows/Context.h"
#include "shell/windows/DialogUnits.h"
#include "shell/windows/ListConfig.h"
#include "shell/windows/Procedures.h"

class QMenu;
class QPushButton;
class QTabBar;

namespace vs {

class BrowseModel;
class BrowseView;
class FocusHighlighter;
class Resizer;

class ListWindow : public QDialog {
  Q_OBJECT
 public:
  // The procedure body: opens the window (steps above); `call.done` runs
  // when it closes.
  static ListWindow* open(const ListConfig& config, ProcedureCall call);
  // The arguments that start a list procedure positioned on one record
  // (highlighted in the first tab's order) instead of at its start; a
  // record no longer there leaves the list at its start.
  static QVariantList openOnRecord(qint64 recno);
  ~ListWindow() override;

  const ListConfig& config() const { return config_; }
  Context& context() { return ctx_; }
  FileManager& file() { return ctx_.file(config_.file); }
  Request request() const { return request_; }
  bool selectMode() const { return request_ == Request::Select; }
  BrowseModel& model() { return *model_; }
  BrowseView* view() const { return view_; }
  QTabBar* tabBar() const { return tabs_; }
  QMenu* popupMenu() const { return menu_; }
  const DialogUnits& units() const { return units_; }

  enum class Action { Insert, Change, Delete, View, Select };
  QPushButton* button(Action action) const;  // nullptr when it does not exist
  bool actionEnabled(Action action) const;
  // Runs an action as its button does (nothing when it is not enabled).
  void trigger(Action action);

  int currentTab() const { return tab_; }
  void setCurrentTab(int tab);
  // The order in force: the header sort, else the current tab's.
  SortOrder currentOrder() const;
  const SortOrder& headerSort() const { return headerSort_; }
  // A header click on column `column` with the keyboard modifiers.
  void headerClicked(int column, Qt::KeyboardModifiers modifiers);
  // The locator: a printable character typed in the list.
  void typed(QChar ch);
  // Re-reads the list around the current position (after an outside change).
  void reread();

  // Calls `name` on the list's context with the list as caller (it takes no
  // input until the procedure has ended); then the buffer holds the
  // highlighted row again, the focus is back on the list and `after` runs.
  void callProcedure(const QString& name, const QVariantList& args, std::function<void()> after = {});

  // For `extend` hooks: put a widget of the screen on the window.
  void place(QWidget* widget, DluRect rect, Resize how);
  // The pane of config().panes[i].
  QWidget* pane(size_t i) const { return panes_[i].widget; }

 signals:
  // The record buffer holds the highlighted row, its hot fields included
  // (or was cleared: the list is empty).
  void highlightChanged();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void reject() override;

 private:
  ListWindow(const ListConfig& config, ProcedureCall call);
  void build();
  void buildButtons();
  void buildPanes();
  void buildKeys();
  QPushButton* makeButton(const ButtonConfig& b, const QString& name);
  void runExtra(const ListExtraButton& e, QPushButton* p);
  void runKey(const ListKey& k);
  void rowAgain();
  void showPanes();
  void fillFromStart();
  void applyOrder(bool keepRecord);
  void updateButtons();
  void highlightMoved();
  void keyAction(int key);
  void showMenu(const QPoint& globalPos);
  void runForm(Request req);
  void formDone(Request req, qint64 recno);
  bool refetchHighlighted();
  void selectHighlighted();
  void help();
  void finish(Response response);

  ListConfig config_;
  Context& ctx_;
  ProcedureCall call_;
  Request request_ = Request::None;
  DialogUnits units_;
  BrowseModel* model_ = nullptr;
  BrowseView* view_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QMenu* menu_ = nullptr;
  std::vector<std::pair<Action, QPushButton*>> buttons_;
  std::vector<std::pair<const ListExtraButton*, QPushButton*>> extra_;
  struct Pane {
    const ListPane* config;
    QWidget* widget;
    QString shown;
  };
  std::vector<Pane> panes_;
  Resizer* resizer_ = nullptr;
  FocusHighlighter* highlighter_ = nullptr;
  int tab_ = 0;
  SortOrder headerSort_;
  Response answer_ = Response::Cancelled;
  bool finished_ = false;
  bool shown_ = false;
  bool tornDown_ = false;
};

}  // namespace vs
