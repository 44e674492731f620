// RecordWalk: the cursor a report or process reads its records through.
//
// The file is read in the given order under the filter, a batch at a time
// (keyset paging: each batch starts after the last row of the one before),
// every field memos included; each record read is put into the file's
// record buffer before `each` is called, so per-record code reads the
// buffer as the screens do, and may change it and write it back (update).
// start() counts the records that pass, for the percentage: the share of
// the records read, or, with a progress field (a number or a date), the
// share of the way from the field's value in the first record of the walk to
// its value in the last one that the record read last has come (which
// follows the walk when its order is led by that field). Failures of the
// store come back as a Status; the walk then stops.
#pragma once

#include <functional>
#include <optional>

#include "data/Store.h"

namespace vs::report {

// The index a walk measures its progress on: none when no field is given;
// Invalid (naming the procedure) when the field is not a number or a date of
// the walk's file.
Status progressFieldIndex(const QString& procedure, FileId file, const std::optional<FieldRef>& field,
                          std::optional<int>* index);

class RecordWalk {
 public:
  RecordWalk(FileManager& file, SortOrder order, Condition filter, std::optional<int> progressField = std::nullopt);

  Status start();
  // Reads up to `limit` records, calling each(buffer) for every one; *atEnd
  // turns true when the last record has been read.
  Status step(int limit, const std::function<void(RecordBuffer&)>& each, bool* atEnd);

  qint64 total() const { return total_; }
  qint64 done() const { return done_; }
  int percent() const;

 private:
  FileManager& file_;
  SortOrder order_;
  Condition filter_;
  std::vector<int> fields_;
  std::vector<QVariant> bound_;
  qint64 boundRecno_ = 0;
  bool started_ = false;
  qint64 total_ = 0;
  qint64 done_ = 0;
  std::optional<int> progressField_;
  double first_ = 0, last_ = 0;  // the progress field's values in the walk's first and last record
  double reached_ = 0;           // its value in the record read last
};

}  // namespace vs::report
