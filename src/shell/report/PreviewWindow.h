// The report preview "Report Preview": the built pages shown on demand (a
// page is rebuilt from the page store and painted when it is in view, only
// the part of it in view, never kept as an image), with the
// File, View and Zoom menus, the toolbar and the "&Page:", "&Across:",
// "&Down:" and "Z&oom:" controls. It opens at 100%, page 1, one page across
// and one down. It does no output itself: "&Print" emits printRequested(),
// the save item ("Save As PDF") saveRequested(), and "E&xit" or closing the
// window exitRequested(); the report procedure answers them. The pages
// chosen with "Pa&ges to Print..." are given by pagesToPrint(). It takes the
// keyboard when it opens.
#pragma once

#include <QMainWindow>
#include <memory>

#include "shell/report/PageStore.h"

class QAction;
class QComboBox;
class QScrollArea;
class QSpinBox;

namespace vs::report {

class PageView;

class PreviewWindow : public QMainWindow {
  Q_OBJECT
 public:
  // saveLabel: the save item's text ("Save As PDF"); empty disables it.
  PreviewWindow(std::shared_ptr<const PageStore> pages, const QString& saveLabel, QWidget* parent = nullptr);

  int page() const;
  int across() const;
  int down() const;
  double zoom() const;  // percent
  void setPage(int page);
  void setGrid(int across, int down);
  // A zoom item's value or a typed percentage ("150", "150%").
  void setZoomText(const QString& text);
  // 1-based page numbers; every page when nothing was chosen.
  QList<int> pagesToPrint() const;
  // "1-3,5"; empty chooses every page. False, the choice unchanged, when
  // the ranges name none of the report's pages.
  bool setPagesToPrint(const QString& ranges);
  int paintedPages() const;  // pages painted so far (for measuring)

  QAction* action(const QString& text) const;

 signals:
  void printRequested();
  void saveRequested();
  void exitRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildMenus(const QString& saveLabel);
  void buildControls();
  void applyZoom(const QString& item);
  void refresh();
  void choosePages();
  void tellUnreadable();

  std::shared_ptr<const PageStore> pages_;
  PageView* view_;
  QScrollArea* scroll_;
  QSpinBox* page_;
  QSpinBox* across_;
  QSpinBox* down_;
  QComboBox* zoomBox_;
  QString zoomMode_;  // "" (percent), "tile", "width"
  double zoom_ = 100;
  QString zoomShown_ = QStringLiteral("100% Zoom");  // the list's text for the zoom in use
  QList<int> chosen_;
  bool exiting_ = false;
};

}  // namespace vs::report
