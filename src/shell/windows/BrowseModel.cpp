/*
 * Holds one screen page of a file's records for a table view, so the model's row count is that of
 * the page, not of the file. setOrder() fixes the order, the filter and the fields to read, and
 * leaves the page empty until a positioning call such as toStart(), locate() or toPosition() fills
 * it. Movement sends a PageRequest anchored on the key and record number of a row, and the new
 * page goes in through setPage(), which tells the view. position_ and total_ place the page in the
 * whole order; they are partly estimates, corrected when a scroll runs into an end.
 */
#include "shell/windows/BrowseModel.h"

#include <algorithm>
#include <cmath>

#include "data/Pictures.h"
#include "shell/windows/ControlLooks.h"

namespace vs {

namespace {

Qt::Alignment qtAlign(Align a) {
  switch (a) {
    case Align::Left:
      return Qt::AlignLeft | Qt::AlignVCenter;
    case Align::Center:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// An invalid colour becomes an empty QVariant, so the view falls back to its own default.
QVariant colorOrNothing(const QColor& c) { return c.isValid() ? QVariant(c) : QVariant(); }

void addUnique(std::vector<int>* v, int f) {
  if (std::find(v->begin(), v->end(), f) == v->end()) v->push_back(f);
}

// A key value as a number for interpolating positions: numbers as they are,
// text by its first characters in capitals.
double keyNumber(const QVariant& v) {
  // The first four UTF-16 units are digits of a fraction in base 65536, so the result lies between
  // 0 and 1: "a" and "A" both give 65/65536. Missing units count as 0, which puts "A" below "AB".
  if (v.userType() == QMetaType::QString) {
    const QString s = v.toString().toUpper();
    double x = 0, scale = 1;
    for (int i = 0; i < 4; ++i) {
      scale /= 65536.0;
      x += (i < s.size() ? s.at(i).unicode() : 0) * scale;
    }
    return x;
  }
  return v.toDouble();
}

}  // namespace

BrowseModel::BrowseModel(FileManager& file, QObject* parent) : QAbstractTableModel(parent), file_(file) {}

void BrowseModel::setColumns(std::vector<BrowseColumn> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  // The old rows go within the same reset, since their values were read for the old field list.
  // setOrder() then rebuilds fields_ from the new columns.
  rows_.clear();
  current_ = -1;
  endResetModel();
  setOrder(order_, filter_);
}

void BrowseModel::setHotFields(const std::vector<FieldRef>& hot) {
  hotFixed_.clear();
  memoFields_.clear();
  for (FieldRef f : hot) {
    // Memo fields stay out of the page's field list and are read by putRow() for one record at a
    // time; the other hot fields are read with the page.
    if (f.def().isMemo())
      addUnique(&memoFields_, f.index);
    else
      addUnique(&hotFixed_, f.index);
  }
  setOrder(order_, filter_);
}

void BrowseModel::setOrder(SortOrder order, std::optional<Condition> filter) {
  beginResetModel();
  order_ = std::move(order);
  filter_ = std::move(filter);
  // Positions in fields_ are also positions in Row::values, so the list may change only together
  // with clearing rows_. The sort fields must be in it because keyOf() looks them up without
  // checking that they are found.
  fields_.clear();
  for (const BrowseColumn& c : columns_) addUnique(&fields_, c.field.index);
  for (const SortTerm& t : order_) addUnique(&fields_, t.field);
  for (int f : hotFixed_) addUnique(&fields_, f);
  const int rec = file_.def().recordNumberField();
  if (rec >= 0) addUnique(&fields_, rec);
  rows_.clear();
  current_ = -1;
  // The end keys and the total belong to the old order and filter; the next positioning call works
  // them out again.
  haveEnds_ = false;
  endResetModel();
}

void BrowseModel::setPageSize(int rows) {
  rows = std::max(1, rows);
  if (rows == pageSize_) return;
  const bool grow = rows > pageSize_;
  pageSize_ = rows;
  if (rows_.empty()) return;
  if (grow) {
    // A larger page is read again from its present first row.
    reread();
  } else if (int(rows_.size()) > pageSize_) {
    // The highlighted row stays on the smaller page: rows go from the top
    // as far as needed, then from the bottom.
    const int drop = std::clamp(current_ - (pageSize_ - 1), 0, int(rows_.size()) - pageSize_);
    // With 20 rows, row 15 highlighted and a new size of 10, drop is 6: rows 6 to 15 stay and the
    // highlight becomes row 9.
    std::vector<Row> keep(rows_.begin() + drop, rows_.begin() + drop + pageSize_);
    position_ += drop;
    setPage(std::move(keep), current_ - drop);
  }
}

PageRequest BrowseModel::request(PageRequest::From from, int limit) const {
  PageRequest r;
  r.order = order_;
  // The request points into filter_ and holds no copy, so it must be used before filter_ changes.
  r.filter = filter_ ? &*filter_ : nullptr;
  r.from = from;
  r.limit = limit;
  r.fields = fields_;
  return r;
}

// The row's values for the sort terms, in the order of the terms, as a request's bound needs them.
// With no sort order the key is empty and the record number alone anchors the request.
std::vector<QVariant> BrowseModel::keyOf(const Row& row) const {
  std::vector<QVariant> key;
  for (const SortTerm& t : order_) {
    const auto it = std::find(fields_.begin(), fields_.end(), t.field);
    key.push_back(row.values[size_t(it - fields_.begin())]);
  }
  return key;
}

Status BrowseModel::read(const PageRequest& req, std::vector<Row>* out) {
  const Status s = file_.readPage(req, out);
  // A failed read leaves no partial rows, so callers that ignore the status see an empty result.
  if (!s) out->clear();
  return s;
}

// Replaces the page, telling the view only what changed in shape (rows
// added or removed at the end) and that the rest has new data: a model reset
// would make the view lay itself out again on every movement.
void BrowseModel::setPage(std::vector<Row> rows, int current) {
  // The row count is changed between the begin and end calls as Qt requires: surplus rows are cut
  // before the new ones replace the rest, and extra rows are held in tail until the rows both
  // pages share are in place.
  const int old = int(rows_.size()), n = int(rows.size());
  if (n < old) {
    beginRemoveRows({}, n, old - 1);
    rows_.resize(size_t(n));
    endRemoveRows();
    rows_ = std::move(rows);
  } else if (n > old) {
    std::vector<Row> tail(std::make_move_iterator(rows.begin() + old), std::make_move_iterator(rows.end()));
    rows.resize(size_t(old));
    rows_ = std::move(rows);
    beginInsertRows({}, old, n - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
    endInsertRows();
  } else {
    rows_ = std::move(rows);
  }
  const int same = std::min(old, n);
  // Only rows that existed before and still exist need this signal; inserted ones are announced
  // already. Without columns there is no valid last index to give.
  if (same > 0 && !columns_.empty()) emit dataChanged(index(0, 0), index(same - 1, int(columns_.size()) - 1));
  current_ = rows_.empty() ? -1 : std::clamp(current, 0, int(rows_.size()) - 1);
  version_ = file_.dataVersion();
  // Both signals go out even when the highlighted row number is the same, as another record may
  // now stand in that row.
  emit positioned();
  emit currentChanged(current_);
}

// Reads the first and last keys and the total once per order and filter. haveEnds_ keeps later
// calls from reading again until setOrder() or rereadIfStale() clears it.
void BrowseModel::estimateTotal() {
  if (haveEnds_) return;
  haveEnds_ = true;
  std::vector<Row> first, last;
  read(request(PageRequest::From::Start, 1), &first);
  read(request(PageRequest::From::End, 1), &last);
  auto firstTerm = [&](const std::vector<Row>& r) -> QVariant {
    if (r.empty()) return {};
    if (order_.empty()) return r.front().recno;
    return keyOf(r.front()).front();
  };
  firstKey_ = firstTerm(first);
  lastKey_ = firstTerm(last);
  total_ = 0;
  if (first.empty()) return;
  if (!filter_ && file_.def().recordNumberField() >= 0) {
    // The record-number span: exact unless records were deleted.
    PageRequest r;
    // This request has neither order nor filter, so its ends are the lowest and highest record
    // numbers: 5 and 104 give a total of 100.
    r.limit = 1;
    r.fields = {file_.def().recordNumberField()};
    std::vector<Row> lo, hi;
    r.from = PageRequest::From::Start;
    file_.readPage(r, &lo);
    r.from = PageRequest::From::End;
    file_.readPage(r, &hi);
    if (!lo.empty() && !hi.empty()) total_ = hi.front().recno - lo.front().recno + 1;
  } else {
    file_.count(filter_ ? &*filter_ : nullptr, &total_);
  }
}

// Interpolates the row's first sort term between the end keys. With keys 100 to 200 and a total of
// 51, key 150 gives 0.5 * 50 = 25. Descending orders work too, as both differences turn negative.
qint64 BrowseModel::estimatePosition(const Row& row) const {
  if (total_ <= 1) return 0;
  const QVariant v = order_.empty() ? QVariant(row.recno) : keyOf(row).front();
  const double a = keyNumber(firstKey_), b = keyNumber(lastKey_), x = keyNumber(v);
  // Equal end keys, such as texts with the same first four characters, would divide by zero; the
  // negated test also catches NaN.
  if (!(std::fabs(b - a) > 0)) return 0;
  const double f = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return qint64(std::llround(f * double(total_ - 1)));
}

void BrowseModel::toStart() {
  estimateTotal();
  std::vector<Row> rows;
  read(request(PageRequest::From::Start, pageSize_), &rows);
  position_ = 0;
  setPage(std::move(rows), 0);
}

void BrowseModel::toEnd() {
  estimateTotal();
  std::vector<Row> rows;
  read(request(PageRequest::From::End, pageSize_), &rows);
  // More rows may come back than the total says; raising it keeps position_ from going negative.
  total_ = std::max<qint64>(total_, qint64(rows.size()));
  position_ = total_ - qint64(rows.size());
  const int last = int(rows.size()) - 1;
  setPage(std::move(rows), last);
}

// Completes a page from rows at or after an anchor: up to `above` rows before
// it (more when the end of the order is near), highlighting the anchor row.
void BrowseModel::fillAround(std::vector<Row> after, int above, qint64 /*wantRecno*/) {
  // No row at or after the anchor means that it lies past the end of the order.
  if (after.empty()) {
    toEnd();
    return;
  }
  above = std::clamp(above, 0, pageSize_ - 1);
  // Rows missing below the anchor are made up from above. With a page of 10, above 3 and 4 rows in
  // after, need is 3 + 3 = 6, which fills the page.
  const int need = above + std::max(0, pageSize_ - above - int(after.size()));
  std::vector<Row> before;
  if (need > 0) {
    PageRequest r = request(PageRequest::From::Before, need);
    r.bound = keyOf(after.front());
    r.boundRecno = after.front().recno;
    read(r, &before);
  }
  // Fewer rows than asked for may come before the anchor, so the space left for after is worked
  // out from what was really read.
  const int room = pageSize_ - int(before.size());
  if (int(after.size()) > room) after.resize(size_t(room));
  const int current = int(before.size());
  position_ = std::max<qint64>(0, estimatePosition(after.front()) - current);
  std::vector<Row> page = std::move(before);
  page.insert(page.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
  setPage(std::move(page), current);
}

void BrowseModel::locate(const std::vector<QVariant>& prefix) {
  estimateTotal();
  PageRequest r = request(PageRequest::From::AtOrAfter, pageSize_);
  r.bound = prefix;
  std::vector<Row> after;
  read(r, &after);
  fillAround(std::move(after), 0, 0);
}

// Finds the place by the record's key values, so a record that is not in the order itself leads to
// the next one after it. screenRow is how many rows are wanted above the highlight.
void BrowseModel::locateRecord(const RecordBuffer& record, int screenRow) {
  estimateTotal();
  const int rec = file_.def().recordNumberField();
  PageRequest r = request(PageRequest::From::AtOrAfter, pageSize_);
  for (const SortTerm& t : order_) r.bound.push_back(record.value(t.field));
  r.boundRecno = rec >= 0 ? std::max<qint64>(1, record.number(rec)) : 1;
  std::vector<Row> after;
  read(r, &after);
  fillAround(std::move(after), screenRow, r.boundRecno);
}

void BrowseModel::toPosition(qint64 offset) {
  estimateTotal();
  if (offset <= 0) return toStart();
  // With a total of 100 and a page of 10, offsets from 90 on show the last page.
  if (offset >= total_ - pageSize_) return toEnd();
  Row row;
  if (!file_.rowAt(order_, filter_ ? &*filter_ : nullptr, offset, fields_, &row)) return toEnd();
  PageRequest r = request(PageRequest::From::AtOrAfter, pageSize_);
  r.bound = keyOf(row);
  r.boundRecno = row.recno;
  std::vector<Row> after;
  read(r, &after);
  const int keep = current_;
  fillAround(std::move(after), 0, row.recno);
  // fillAround() has set an interpolated position; the offset asked for replaces it, so that a
  // scroll bar stays where it was put. The highlight then returns to its former screen row.
  position_ = offset;
  if (keep >= 0 && keep < rows()) setCurrent(keep);
}

int BrowseModel::scroll(int n) { return scrollBy(n, Land::Same); }

// Scrolls the page by n rows; the highlight lands on the same record, or on
// the first or last row of the new page (one positioned() either way).
int BrowseModel::scrollBy(int n, Land land) {
  if (rows_.empty() || n == 0) return 0;
  std::vector<Row> got;
  PageRequest r = request(n > 0 ? PageRequest::From::After : PageRequest::From::Before, std::abs(n));
  const Row& edge = n > 0 ? rows_.back() : rows_.front();
  r.bound = keyOf(edge);
  r.boundRecno = edge.recno;
  read(r, &got);
  const int k = int(got.size());
  // Nothing lies beyond this edge, so the page itself shows where the order ends or starts, and
  // the estimate is corrected from it.
  if (k == 0) {
    if (n > 0)
      total_ = position_ + qint64(rows_.size());
    else
      position_ = 0;
    if (land != Land::Same) setCurrent(land == Land::First ? 0 : rows() - 1);
    return 0;
  }
  std::vector<Row> page;
  int current = current_;
  if (n > 0) {
    // On a full page of 10, three new rows push three off the top: drop is 3, and the highlight
    // moves up by 3 to stay on its record.
    const int drop = std::max(0, int(rows_.size()) + k - pageSize_);
    page.assign(std::make_move_iterator(rows_.begin() + drop), std::make_move_iterator(rows_.end()));
    page.insert(page.end(), std::make_move_iterator(got.begin()), std::make_move_iterator(got.end()));
    current -= drop;
    position_ += drop;
    // Fewer rows than asked for means the end was reached, so the total is now known from the
    // position.
    if (k < n) total_ = position_ + qint64(page.size());
  } else {
    page = std::move(got);
    // Going back, the new rows come first and as many old ones follow as still fit; k moves the
    // highlight down with its record.
    const int keep = std::min(int(rows_.size()), pageSize_ - k);
    page.insert(page.end(), std::make_move_iterator(rows_.begin()), std::make_move_iterator(rows_.begin() + keep));
    current += k;
    position_ = k < -n ? 0 : std::max<qint64>(0, position_ - k);
  }
  if (land == Land::First) current = 0;
  if (land == Land::Last) current = int(page.size()) - 1;
  setPage(std::move(page), current);
  return k;
}

void BrowseModel::move(int delta) {
  rereadIfStale();
  if (rows_.empty()) return toStart();
  // Within the page only the highlight moves. Beyond it the page scrolls by the overshoot: from
  // row 2 with delta -5, target is -3 and three rows are scrolled in from above.
  const int target = current_ + delta;
  if (target >= 0 && target < rows()) return setCurrent(target);
  if (target >= rows())
    scrollBy(target - (rows() - 1), Land::Last);
  else
    scrollBy(target, Land::First);
}

void BrowseModel::reread() {
  if (rows_.empty()) return toStart();
  // The record number and screen row are noted first, because fillAround() replaces rows_ and
  // current_.
  const qint64 keepRecno = rows_[size_t(std::max(0, current_))].recno;
  const int keepRow = current_;
  PageRequest r = request(PageRequest::From::AtOrAfter, pageSize_);
  r.bound = keyOf(rows_.front());
  r.boundRecno = rows_.front().recno;
  std::vector<Row> after;
  // Rows that cannot be read again (a server gone away) are not shown as an
  // empty file: the page stays as it was read last.
  if (!read(r, &after)) return;
  const qint64 pos = position_;
  fillAround(std::move(after), 0, 0);
  // The position from before is kept rather than a new estimate, so rereading does not make it
  // jump; it is only held within the present total.
  if (!after.empty() || !rows_.empty()) position_ = std::min(pos, std::max<qint64>(0, total_ - rows()));
  // If the highlighted record is no longer on the page, the highlight stays at the same screen
  // row, clamped by setCurrent().
  const int found = rowOfRecno(keepRecno);
  setCurrent(found >= 0 ? found : keepRow);
}

bool BrowseModel::rereadIfStale() {
  const qint64 now = file_.dataVersion();
  if (now == version_) return false;
  // Changed data may have moved the ends, and reread() uses the total and end keys, so they are
  // renewed before it.
  haveEnds_ = false;
  estimateTotal();
  reread();
  // The version from before the read: a change committed while it read is
  // read at the next call, not taken as seen.
  version_ = now;
  return true;
}

int BrowseModel::rowOfRecno(qint64 recno) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].recno == recno) return int(i);
  return -1;
}

QVariant BrowseModel::value(int r, FieldRef field) const {
  // Gives an empty value for a field that is not read with the page, such as a hot memo field.
  const auto it = std::find(fields_.begin(), fields_.end(), field.index);
  if (it == fields_.end() || r < 0 || r >= rows()) return {};
  return rows_[size_t(r)].values[size_t(it - fields_.begin())];
}

void BrowseModel::setCurrent(int r) {
  if (rows_.empty())
    r = -1;
  else
    r = std::clamp(r, 0, rows() - 1);
  if (r == current_) return;
  current_ = r;
  emit positioned();
  emit currentChanged(current_);
}

// Fills the buffer from the page without reading the record again, except for hot memo fields,
// which come from the file. If that read fails, the buffer already holds the other fields.
Status BrowseModel::putRow(int r, RecordBuffer& buffer) {
  buffer.clear();
  if (r < 0 || r >= rows()) return Status::error(Status::NotFound, QStringLiteral("no row"));
  const Row& row = rows_[size_t(r)];
  for (size_t i = 0; i < fields_.size(); ++i) buffer.set(fields_[i], row.values[i]);
  if (memoFields_.empty()) return Status::ok();
  std::vector<QVariant> memos;
  const Status s = file_.readFields(row.recno, memoFields_, &memos);
  if (!s) return s;
  for (size_t i = 0; i < memoFields_.size(); ++i) buffer.setRaw(memoFields_[i], memos[i].toString());
  return s;
}

int BrowseModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows(); }

int BrowseModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant BrowseModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows() || index.column() >= int(columns_.size())) return {};
  const BrowseColumn& c = columns_[size_t(index.column())];
  switch (role) {
    case Qt::DisplayRole:
      return pictures::format(c.picture, value(index.row(), c.field));
    case Qt::TextAlignmentRole:
      return int(qtAlign(c.align));
    case kIndentRole:
      return c.indent;
    case Qt::ForegroundRole:
      // A column with a background but no text colour gets a text colour readable on that
      // background; with neither, the view's default stands. The selected colours below follow the
      // same rule.
      return colorOrNothing(
          c.colors.text.isValid() || !c.colors.background.isValid() ? c.colors.text : readableOn(c.colors.background));
    case Qt::BackgroundRole:
      return colorOrNothing(c.colors.background);
    case kSelectedTextRole:
      return colorOrNothing(c.colors.selectedText.isValid() || !c.colors.selectedBackground.isValid()
                                ? c.colors.selectedText
                                : readableOn(c.colors.selectedBackground));
    case kSelectedBackgroundRole:
      return colorOrNothing(c.colors.selectedBackground);
    default:
      return {};
  }
}

QVariant BrowseModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size())) return {};
  const BrowseColumn& c = columns_[size_t(section)];
  if (role == Qt::DisplayRole) return c.header;
  if (role == Qt::TextAlignmentRole) return int(qtAlign(c.headerAlign));
  return {};
}

}  // namespace vs
