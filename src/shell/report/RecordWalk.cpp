/*
 * Reads a file's records in order, batch by batch, and measures the progress. start() counts the
 * records and, with a progress field, reads its values at both ends; each step() then goes on from
 * the bookmark left by the one before, held in bound_ and boundRecno_. percent() works only from
 * the numbers these two leave behind and does not touch the store.
 */
#include "shell/report/RecordWalk.h"

namespace vs::report {

Status progressFieldIndex(const QString& procedure, FileId file, const std::optional<FieldRef>& field,
                          std::optional<int>* index) {
  index->reset();
  if (!field) return Status::ok();
  if (field->file != file || !field->def().isNumber())
    return Status::error(Status::Invalid, QStringLiteral("%1: the progress is measured on %2, which is not a number "
                                                         "or date of %3")
                                              .arg(procedure, field->name(), QString::fromLatin1(fileDef(file).label)));
  *index = field->index;
  return Status::ok();
}

RecordWalk::RecordWalk(FileManager& file, SortOrder order, Condition filter, std::optional<int> progressField)
    : file_(file), order_(std::move(order)), filter_(std::move(filter)), progressField_(progressField) {
  // Holds 0, 1, 2 and so on, so that a value's place in a row read by step() equals its field
  // index; the lookups by sort term and progress field depend on it.
  for (size_t i = 0; i < file_.def().fields.size(); ++i) fields_.push_back(int(i));
}

Status RecordWalk::start() {
  started_ = false;
  done_ = 0;
  if (Status s = file_.count(&filter_, &total_); !s) return s;
  if (!progressField_ || total_ == 0) return Status::ok();
  // The progress field's values at the two ends of the walk.
  PageRequest req;
  req.order = order_;
  req.filter = &filter_;
  req.limit = 1;
  // Just this one field is asked for, so its value is at place 0 of the row.
  req.fields = {*progressField_};
  std::vector<Row> rows;
  for (const auto from : {PageRequest::From::Start, PageRequest::From::End}) {
    req.from = from;
    if (Status s = file_.readPage(req, &rows); !s) return s;
    const double value = rows.empty() ? 0 : rows.front().values[0].toDouble();
    (from == PageRequest::From::Start ? first_ : last_) = value;
  }
  reached_ = first_;
  return Status::ok();
}

// With a progress field running from 10 to 50, a record holding 20 gives 10 * 100 / 40 = 25. A
// descending walk from 50 to 10 works too, as both differences are negative. The bounds catch
// values outside the two ends, which occur when the order is not led by the field. An empty walk
// counts as 100.
int RecordWalk::percent() const {
  if (total_ <= 0) return 100;
  if (progressField_) {
    if (done_ == 0) return 0;
    if (last_ == first_) return 100;
    return qBound(0, int((reached_ - first_) * 100 / (last_ - first_)), 100);
  }
  // Records added during the walk can take done_ past the counted total, hence the cap.
  return int(qMin<qint64>(100, done_ * 100 / total_));
}

// A batch shorter than the limit marks the end: 250 records at a limit of 100 come as 100, 100 and
// 50. With exactly 200, a third, empty batch is needed to find it.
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
    if (progressField_) reached_ = row.values[size_t(*progressField_)].toDouble();
    each(buffer);
  }
  if (!rows.empty()) {
    started_ = true;
    // The bookmark is taken from the row as it was read, not from the buffer, which per-record
    // code may have changed. The record number tells apart records with equal sort values.
    const Row& last = rows.back();
    bound_.clear();
    for (const SortTerm& t : order_) bound_.push_back(last.values[size_t(t.field)]);
    boundRecno_ = last.recno;
  }
  *atEnd = int(rows.size()) < limit;
  return Status::ok();
}

}  // namespace vs::report
