// Report procedures: a generic report configured by a plain struct.
//
// A report screen fills a ReportConfig and calls defineReport() from its
// subsystem's registerProcedures(). That defines the procedure in the
// starter's table (Procedures::call(ctx, "PrintX", caller, args, onDone))
// and in the report registry, where the command line finds it by name.
//
// A run, in order: the procedure name is pushed on the context; the
// parameters are bound to their locals (args[i] -> params[i]); the file is
// opened (a file that cannot be opened ends the run; the store has shown
// its message); onOpen computes what the report needs before the walk from
// the parameters and the caller's record; the filter is compiled (a malformed filter ends the run with a notice naming
// the filter and the fault: a programming error, never a crash); the date
// and time stamps are taken from platform::now(). Then the progress window
// (caption, user text, "% Complete", Cancel; position in the procedure's INI
// section) and the output choice appear. The walk is timer-driven (100 ms,
// a batch of records per tick); for each record perRecord fills the computed
// locals and the detail band is printed. With no record: "No Records", no
// preview, no file. Otherwise the preview opens; "&Print" sends the pages
// chosen with "Pages to Print" (every page unless some were chosen) to the
// printer or, for "PDF", to a PDF file; "Save As PDF" writes every page to a
// PDF file whatever the output; after a successful output the preview
// closes. Cancelling the choice, the
// progress, the printer dialog or the "Save PDF File" dialog, or leaving
// the preview, produces nothing; a dialog cancelled from the preview (or a
// file that cannot be written) leaves the preview open, so another name or
// the printer can be tried without a new walk, and the report ends when
// the preview is left. At the end the file is closed, the
// procedure name popped and done() called exactly once. No nested event
// loops: every step continues from a signal or the timer.
#pragma once

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/FilterExpression.h"
#include "data/Store.h"
#include "shell/report/ReportLayout.h"
#include "shell/report/ReportPages.h"

namespace vs {

struct ReportParam {
  enum class Type { Long, Date };
  QString local;  // "Loc:RRecNumber": the local the argument is bound to
  Type type = Type::Long;
};

struct ReportConfig {
  QString procedure;                // "PrintPersonalBibleNotes"
  std::vector<ReportParam> params;  // in call order
  FileId file = FileId::PNotas;
  std::optional<KeyRef> key;  // the walk's order; none: record order
  QString filter;             // "PNO:RecNumber = Loc:RRecNumber"; empty: every record
  QString progressCaption;    // "Report PNotas"
  QString progressText = QStringLiteral("Generating Report ......");
  // The field the progress is measured on (a number or date of the file,
  // "TER:RecNumber"); none: the share of the records read.
  std::optional<FieldRef> progressField;
  report::PageLayout layout;
  // Before the walk, after the parameters are bound and the file is opened:
  // computed texts from the parameters or from the caller's record, which is
  // the context's buffer of the file as the caller left it (a list's
  // highlighted record).
  std::function<void(const RecordBuffer& caller, Locals&)> onOpen;
  // The parameter that numbers the caller's record ("Loc:RRecNumber"): when
  // the buffer holds another record, or none (the command line has no
  // calling window), that record is read into it before onOpen (a number no
  // record has leaves it blank), so the report is the same whoever runs it.
  QString callerRecord;
  // For each record that passes, before its detail band is printed; the
  // record is in the buffer.
  std::function<void(const RecordBuffer&, Locals&)> perRecord;
  // Instead of walking `file` (which is opened all the same): the rows to
  // print, made when the report opens from the call's arguments as given
  // (text too; `params` then stays empty). Each row's locals are set before
  // its detail band prints. A failure ends the run with its text.
  std::function<Status(StoreContext&, const QVariantList& args, std::vector<Locals>* rows)> rows = nullptr;
};

// An argument as the value of its parameter's local: a number, or for a
// date a QDate or a typed date ("YYYY/MM/DD", "YYYYMMDD"); no argument is
// 0. False when it is not one.
bool reportArgument(const ReportParam& param, const QVariant& arg, qint64* value);

// Defines config.procedure as a procedure and registers the config.
void defineReport(ReportConfig config);
const ReportConfig* findReport(const QString& procedure);  // any case; nullptr if none
QStringList reportNames();

// The report built without windows: parameters bound, file walked, pages
// built. Used by the report window flow and by the command line.
class ReportJob {
 public:
  ReportJob(const ReportConfig& config, StoreContext& store);
  ~ReportJob();
  ReportJob(const ReportJob&) = delete;
  ReportJob& operator=(const ReportJob&) = delete;

  // Binds args, opens the file, runs onOpen, compiles the filter, takes the
  // stamps and counts the records. Invalid: a programming error (bad filter,
  // argument that is not a number or date); other codes: the store's.
  Status open(const QVariantList& args);
  // After open(): hand each page over when complete instead of keeping it
  // (the window flow gives them to its page store, the command line to the
  // PDF writer).
  void streamPages(std::function<void(const report::Page&)> sink);
  Status step(int limit, bool* atEnd);
  int percent() const;
  int records() const;  // records printed so far
  std::shared_ptr<const report::PageSet> finish();
  void close();  // closes the file (also done by the destructor)

 private:
  struct State;
  // The caller's record into the buffer when it holds another (callerRecord).
  Status readCallerRecord();
  const ReportConfig& config_;
  StoreContext& store_;
  std::unique_ptr<State> state_;
};

// The report written to a PDF file without windows, each page painted as
// soon as it is built (memory stays flat however many pages). 0: written;
// 3: no records (no file); 1: failed (*error says why; no file).
int runReportToPdf(const ReportConfig& config, StoreContext& store, const QVariantList& args, const QString& pdfPath,
                   QString* error);

}  // namespace vs
