// One run of a report procedure in a window context: the flow of windows
// around a ReportJob (see ReportProcedure.h for the order of steps). The
// run owns itself: it is deleted after it has called done.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "shell/report/OutputChoice.h"
#include "shell/report/ReportProcedure.h"
#include "shell/windows/Procedures.h"

namespace vs::report {

class PageStore;
class PreviewWindow;
class ProgressWindow;

// The owner of a run's windows: the frame. Never the calling window, which
// is disabled while the run lasts and would disable its child windows too.
inline QWidget* windowOwner(Context& ctx) { return ctx.env().frame.data(); }

// The PDF output steps the preview shares: "Save PDF File", the ".PDF"
// rule, writing, and a notice when writing fails. True when written. The
// pages are those numbered (1-based), or every page.
bool savePdfAs(QWidget* parent, const PageStore& pages, const QString& procedure, const QList<int>& numbers = {});
// The printer dialog, then the pages (1-based numbers) to the printer.
bool printPages(QWidget* parent, const PageStore& pages, const QList<int>& numbers);

class ReportRun : public QObject {
  Q_OBJECT
 public:
  static void start(const ReportConfig& config, ProcedureCall call);
  ~ReportRun() override;

  static constexpr int kTickMs = 100;
  static constexpr int kBatch = 100;    // records read at a time
  static constexpr int kBudgetMs = 60;  // reading per tick before the window gets its turn

 private:
  ReportRun(const ReportConfig& config, ProcedureCall call);
  void begin();
  void walk(Output output);
  void tick();
  void walkEnded();
  void print();
  void save();
  void end();

  const ReportConfig& config_;
  ProcedureCall call_;
  ReportJob job_;
  Output output_ = Output::Printer;
  QTimer timer_;
  QPointer<ProgressWindow> progress_;
  QPointer<OutputChoice> choice_;
  QPointer<PreviewWindow> preview_;
  std::shared_ptr<PageStore> pages_;  // the built pages, out of memory but for their index
  bool ended_ = false;
};

}  // namespace vs::report
