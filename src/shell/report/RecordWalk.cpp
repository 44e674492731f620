#include "shell/report/RecordWalk.h"

namespace vs::report {

RecordWalk::RecordWalk(FileManager& file, SortOrder order, Condition filter)
    : file_(file), order_(std::move(order)), filter_(std::move(filter)) {
  for (size_t i = 0; i < file_.def().fields.size(); ++i) fields_.push_back(int(i));
}

Status RecordWalk::start() {
  started_ = false;
  done_ = 0;
  return file_.count(&filter_, &total_);
}

int RecordWalk::percent() const {
  if (total_ <= 0) return 100;
  return int(qMin<qint64>(100, done_ * 100 / total_));
}

Status RecordWalk::step(int limit, const std::function<void(RecordBuffer&)>& each, bool* atEnd) {
  PageRequest req;
  req.order = order_;
  req.filter = &filter_;
  req.from = started_ ? PageRequest::From::After : PageRequest::From::Start;
  req.bound = bound_;
  req.boundRecno = boundRecno_;
  req.limit = limit;
  req.fields = fields_;
  std::vector<Row> rows;
  if (Status s = file_.readPage(req, &rows); !s) return s;
  const FileDef& def = file_.def();
  RecordBuffer& buffer = file_.record();
  for (const Row& row : rows) {
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (def.fields[i].isMemo())
        buffer.setRaw(int(i), row.values[i].toString());
      else
        buffer.set(int(i), row.values[i]);
    }
    // The store must know which record the buffer now holds: per-record
    // code may change it and write it back.
    file_.adopt(row.recno);
    ++done_;
    each(buffer);
  }
  if (!rows.empty()) {
    started_ = true;
    const Row& last = rows.back();
    bound_.clear();
    for (const SortTerm& t : order_) bound_.push_back(last.values[size_t(t.field)]);
    boundRecno_ = last.recno;
  }
  *atEnd = int(rows.size()) < limit;
  return Status::ok();
}

}  // namespace vs::report
