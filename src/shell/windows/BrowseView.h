// BrowseView: the table a list window shows its BrowseModel in.
//
// The view shows exactly the model's page; its own scroll bar is replaced by
// one that reflects the model's estimated position and sends thumb drags and
// clicks back as model movements. Keys and mouse are turned into movements
// (Up/Down, Page Up/Down, Home/End, the wheel) or into signals the list window
// acts on (the keys-and-mouse table: Enter with its modifiers, Insert,
// Delete, the context-menu key, right-click, double-click, printable
// characters for the locator). The page size follows the view's height.
// While it has the focus its status tip is the frame's status-bar text.
// Rows are as tall as the view's font needs, also after a change of font;
// a column's own colours for the highlighted row are painted over the
// view's.
#pragma once

#include <QTableView>

class QScrollBar;

namespace vs {

class BrowseModel;

class BrowseView : public QTableView {
  Q_OBJECT
 public:
  explicit BrowseView(QWidget* parent = nullptr);
  void setBrowseModel(BrowseModel* model);
  BrowseModel* browseModel() const { return model_; }
  QScrollBar* positionBar() const { return bar_; }
  int visibleRows() const;

  enum class Key { Enter, CtrlEnter, ShiftEnter, Insert, Delete, Menu };

 signals:
  void keyAction(vs::BrowseView::Key key);
  void locatorTyped(QChar ch);
  void rowDoubleClicked(int row);
  void menuRequested(const QPoint& globalPos);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void updateGeometries() override;

 private:
  void showPage();
  void barAction(int action);
  void updatePageSize();
  void fitRowsToFont();

  BrowseModel* model_ = nullptr;
  QScrollBar* bar_;
};

}  // namespace vs
