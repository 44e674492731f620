// FindWindow: "Find in All Records", the search over every record file and
// the verse dossier, in one window of the frame with two tabs.
//
// "&Words": results appear as the user types (no button), grouped by kind
// in kinds() order, each hit with the record's identity and a snippet with
// the words in bold; a query the engine cannot read shows its reason under
// the box and leaves the results empty. "&Verse Dossier": a reference
// ("Romans 8", "Rom 8:28-30") lists every note, study, text reference and
// sermon about it, as it is typed; "&Print..." runs the "Verse Dossier"
// report (PrintVerseDossier) on the window's context. Enter or a
// double-click on a hit (or on a dossier row) starts the kind's list on a
// context of its own, positioned on the record (ListWindow::openOnRecord).
// Enter in either box opens the first row. Closing saves the window state
// and ends the procedure.
#pragma once

#include <QDialog>

#include "shell/windows/Procedures.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vs::search {

inline constexpr char kFindProcedure[] = "FindInAllRecords";
inline constexpr char kDossierReport[] = "PrintVerseDossier";

// Defines FindInAllRecords and PrintVerseDossier.
void registerProcedures();

class FindWindow : public QDialog {
  Q_OBJECT
 public:
  static FindWindow* open(ProcedureCall call);

  QTabWidget* tabs() const { return tabs_; }
  QLineEdit* wordsBox() const { return words_; }
  QLabel* wordsMessage() const { return wordsError_; }
  QTreeWidget* hits() const { return hits_; }
  QLineEdit* referenceBox() const { return reference_; }
  QLabel* referenceMessage() const { return referenceError_; }
  QTreeWidget* dossierRows() const { return dossier_; }
  QPushButton* printButton() const { return print_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit FindWindow(ProcedureCall call);
  void build();
  void runSearch();
  void runDossier();
  void openItem(QTreeWidgetItem* item);
  void openFirst(QTreeWidget* tree);

  Context& ctx_;
  ProcedureCall call_;
  QTabWidget* tabs_ = nullptr;
  QLineEdit* words_ = nullptr;
  QLabel* wordsError_ = nullptr;
  QTreeWidget* hits_ = nullptr;
  QLineEdit* reference_ = nullptr;
  QLabel* referenceError_ = nullptr;
  QTreeWidget* dossier_ = nullptr;
  QPushButton* print_ = nullptr;
  bool tornDown_ = false;
  bool shown_ = false;
};

}  // namespace vs::search
