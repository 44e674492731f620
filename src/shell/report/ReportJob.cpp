/*
 * Builds reports without windows, from the registered configs to finished pages. A job binds the
 * arguments, opens the file, then feeds either walked records or ready-made rows to the
 * pre-renderer. The caller must open the job first, set a page sink if it wants one, step until
 * the end is reported, then finish and close. The PDF routine below runs that whole sequence
 * itself, while a procedure call starts a ReportRun with the config found by name.
 */
#include <QDate>
#include <map>

#include "data/Dates.h"
#include "platform/Clock.h"
#include "shell/report/PdfOutput.h"
#include "shell/report/PreRenderer.h"
#include "shell/report/RecordWalk.h"
#include "shell/report/ReportProcedure.h"

namespace vs {

namespace {

// Keyed by the upper-cased procedure name. Map nodes don't move, so config pointers and the
// references held by jobs survive later registrations.
std::map<QString, ReportConfig>& registry() {
  static std::map<QString, ReportConfig> r;
  return r;
}

// The local is set only when the argument converts; a rejected one leaves the locals as they were.
bool bindArgument(const ReportParam& p, const QVariant& arg, Locals& locals) {
  qint64 value = 0;
  const bool ok = reportArgument(p, arg, &value);
  if (ok) locals.set(p.local, value);
  return ok;
}

}  // namespace

// A date parameter given neither a QDate nor a string falls through to the number branch, so a day
// number is accepted as it is. Blanks around a number are dropped: " 42 " gives 42, while "42x"
// returns false.
bool reportArgument(const ReportParam& p, const QVariant& arg, qint64* value) {
  bool ok = true;
  if (!arg.isValid()) {
    *value = 0;
  } else if (p.type == ReportParam::Type::Date && arg.userType() == QMetaType::QDate) {
    *value = dates::fromDate(arg.toDate());
  } else if (p.type == ReportParam::Type::Date && arg.userType() == QMetaType::QString) {
    ok = dates::parseEntry(arg.toString(), value);
  } else {
    *value = arg.toString().trimmed().toLongLong(&ok);
  }
  return ok;
}

// What one run holds between calls. The pre-renderer serves both sources, but a run has either a
// walk or rows, never both.
struct ReportJob::State {
  Locals locals;
  std::unique_ptr<report::RecordWalk> walk;
  std::unique_ptr<report::PreRenderer> pre;
  bool fromRows = false;  // config.rows made the rows
  std::vector<Locals> rows;
  size_t nextRow = 0;
  bool opened = false;
};

ReportJob::ReportJob(const ReportConfig& config, StoreContext& store)
    : config_(config), store_(store), state_(std::make_unique<State>()) {}

ReportJob::~ReportJob() { close(); }

Status ReportJob::open(const QVariantList& args) {
  // Arguments and the progress field are checked before the file is opened, so a failure here
  // leaves nothing to close. With two parameters and one argument, the second is bound as 0.
  for (size_t i = 0; i < config_.params.size(); ++i) {
    const QVariant arg = i < size_t(args.size()) ? args[qsizetype(i)] : QVariant();
    if (!bindArgument(config_.params[i], arg, state_->locals))
      return Status::error(Status::Invalid, QStringLiteral("%1: \"%2\" is not a valid %3 for %4")
                                                .arg(config_.procedure, arg.toString(),
                                                     config_.params[i].type == ReportParam::Type::Date
                                                         ? QStringLiteral("date (YYYY/MM/DD)")
                                                         : QStringLiteral("number"),
                                                     config_.params[i].local));
  }
  std::optional<int> progressField;
  if (Status s = report::progressFieldIndex(config_.procedure, config_.file, config_.progressField, &progressField); !s)
    return s;
  FileManager& file = store_.file(config_.file);
  file.open();
  // Set before ensureOpen() is checked, so that close() balances open() even when the file could
  // not be opened.
  state_->opened = true;
  if (Status s = file.ensureOpen(); !s) return s;
  if (Status s = readCallerRecord(); !s) return s;
  if (config_.onOpen) config_.onOpen(file.record(), state_->locals);
  // Prepared rows bypass the key, the filter and the walk; this branch returns before any of them
  // is used.
  if (config_.rows) {
    state_->fromRows = true;
    if (Status s = config_.rows(store_, args, &state_->rows); !s) return s;
    state_->pre = std::make_unique<report::PreRenderer>(config_.layout, report::Stamps::at(platform::now()));
    return Status::ok();
  }
  // Compiled after onOpen, so the locals handed over already hold the parameters and whatever
  // onOpen set.
  Condition condition;
  if (Status s = filter::compile(config_.filter, config_.file, state_->locals, &condition); !s)
    return Status::error(Status::Invalid, config_.procedure + QStringLiteral(": ") + s.text());
  state_->walk = std::make_unique<report::RecordWalk>(file, config_.key ? keyOrder(*config_.key) : SortOrder{},
                                                      std::move(condition), progressField);
  state_->pre = std::make_unique<report::PreRenderer>(config_.layout, report::Stamps::at(platform::now()));
  return state_->walk->start();
}

Status ReportJob::readCallerRecord() {
  if (config_.callerRecord.isEmpty()) return Status::ok();
  FileManager& file = store_.file(config_.file);
  const int numberField = file.def().recordNumberField();
  if (!state_->locals.has(config_.callerRecord) || numberField < 0)
    return Status::error(Status::Invalid, QStringLiteral("%1: the caller's record is numbered by %2, which is not a "
                                                         "parameter of a numbered file")
                                              .arg(config_.procedure, config_.callerRecord));
  const qint64 wanted = state_->locals.value(config_.callerRecord).toLongLong();
  // A buffer already on the wanted record is left untouched, with whatever the caller has in it.
  if (file.record().number(numberField) == wanted) return Status::ok();
  const Status s = file.fetchRecord(wanted);
  if (s.code() == Status::NotFound) {
    file.record().clear();
    return Status::ok();
  }
  return s;
}

// Needs the pre-renderer that open() creates. Set the sink before the first step so that it is
// there for every page.
void ReportJob::streamPages(std::function<void(const report::Page&)> sink) {
  state_->pre->setPageSink(std::move(sink));
}

// For rows, 1200 of them at a limit of 500 take three calls, and the third sets *atEnd. No rows at
// all sets it on the first call.
Status ReportJob::step(int limit, bool* atEnd) {
  if (state_->fromRows) {
    const RecordBuffer& record = store_.file(config_.file).record();
    for (int n = 0; n < limit && state_->nextRow < state_->rows.size(); ++n) {
      const Locals& row = state_->rows[state_->nextRow++];
      state_->pre->addDetail(record, row);
    }
    *atEnd = state_->nextRow >= state_->rows.size();
    return Status::ok();
  }
  return state_->walk->step(
      limit,
      [this](RecordBuffer& record) {
        // Runs first because the band prints the locals it fills. The same locals serve the whole
        // walk, so a value not set again carries over from the record before.
        if (config_.perRecord) config_.perRecord(record, state_->locals);
        state_->pre->addDetail(record, state_->locals);
      },
      atEnd);
}

// Rows round down: 299 of 300 gives 99, and 100 comes only with the last row. The empty case
// avoids dividing by zero.
int ReportJob::percent() const {
  if (state_->fromRows) return state_->rows.empty() ? 100 : int(state_->nextRow * 100 / state_->rows.size());
  return state_->walk ? state_->walk->percent() : 0;
}
int ReportJob::records() const { return state_->pre ? state_->pre->detailCount() : 0; }

std::shared_ptr<const report::PageSet> ReportJob::finish() {
  return std::make_shared<const report::PageSet>(state_->pre->finish());
}

// The flag makes a second call harmless, as when the destructor follows an explicit close.
void ReportJob::close() {
  if (!state_->opened) return;
  state_->opened = false;
  store_.file(config_.file).close();
}

const ReportConfig* findReport(const QString& procedure) {
  auto it = registry().find(procedure.toUpper());
  return it == registry().end() ? nullptr : &it->second;
}

// Names come in the order of their upper-cased keys but are spelled as configured.
QStringList reportNames() {
  QStringList out;
  for (const auto& [key, config] : registry()) out << config.procedure;
  return out;
}

int runReportToPdf(const ReportConfig& config, StoreContext& store, const QVariantList& args, const QString& pdfPath,
                   QString* error) {
  const QString previous = store.procedure();
  store.setProcedure(config.procedure);
  ReportJob job(config, store);
  // Every exit must put the previous procedure name back. On early returns the job's destructor
  // closes the file.
  auto fail = [&](const Status& s) {
    if (error) *error = s.text();
    store.setProcedure(previous);
    return 1;
  };
  if (Status s = job.open(args); !s) return fail(s);
  report::PdfPageWriter writer;
  if (Status s = writer.begin(); !s) return fail(s);
  job.streamPages([&writer](const report::Page& page) { writer.add(page); });
  for (bool atEnd = false; !atEnd;)
    if (Status s = job.step(500, &atEnd); !s) return fail(s);
  // Returns before the writer is given the path, so nothing is written there, and *error is left
  // alone.
  if (job.records() == 0) {
    store.setProcedure(previous);
    return 3;
  }
  // The returned set is dropped because pages go through the sink. This must precede
  // writer.finish(), so that a page completed here still reaches the PDF.
  job.finish();
  job.close();
  if (Status s = writer.finish(config.procedure, pdfPath); !s) return fail(s);
  store.setProcedure(previous);
  return 0;
}

}  // namespace vs

#include "shell/report/ReportRun.h"

namespace vs {

void defineReport(ReportConfig config) {
  // Copied before the config is moved away. The procedure looks its config up at each call, so
  // defining the same name again takes effect on the next run.
  const QString name = config.procedure;
  registry()[name.toUpper()] = std::move(config);
  Procedures::define(name,
                     [name](ProcedureCall call) { report::ReportRun::start(*findReport(name), std::move(call)); });
}

}  // namespace vs
