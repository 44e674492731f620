// BrowseModel: the rows a list shows, read one page at a time by key.
//
// The model holds only the page on screen (pageSize rows) and the highlighted
// row of it. Every movement reads from a known row: scrolling and paging read
// the rows After/Before the page's edge rows (keyset), Home and End read from
// the Start/End of the order, a locator jump reads AtOrAfter a key prefix, a
// re-read after a change reads AtOrAfter the first row of the page, and only
// a thumb drag reads by position (FileManager::rowAt). Nothing counts rows on
// a movement: the scroll position is an estimate (the record-number span, or
// one count per reset for filtered lists; positions after a locator jump are
// interpolated from the key). Memo hot fields are read for the highlighted
// row only, when putRow() puts it into the record buffer. Before each
// movement the list asks rereadIfStale(): when another context changed the
// file (dataVersion) the page is read again around the same records.
// Read failures leave an empty page (the store has shown its message).
// Cells give their column's colours: text and background as the usual roles,
// the highlighted row's pair as kSelectedTextRole and kSelectedBackgroundRole
// (BrowseView paints them).
#pragma once

#include <QAbstractTableModel>
#include <optional>
#include <vector>

#include "data/Store.h"
#include "shell/windows/WindowConfig.h"

namespace vs {

struct BrowseColumn {
  FieldRef field;
  QString picture;
  QString header;
  Align align = Align::Left;
  int indent = 0;  // pixels
  Align headerAlign = Align::Left;
  ColorConfig colors = {};
};

inline constexpr int kIndentRole = Qt::UserRole;  // the cell indent, pixels
inline constexpr int kSelectedTextRole = Qt::UserRole + 1;
inline constexpr int kSelectedBackgroundRole = Qt::UserRole + 2;

class BrowseModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit BrowseModel(FileManager& file, QObject* parent = nullptr);

  void setColumns(std::vector<BrowseColumn> columns);
  const std::vector<BrowseColumn>& columns() const { return columns_; }
  void setHotFields(const std::vector<FieldRef>& hot);
  // A new order and filter; the page is not read until a positioning call.
  void setOrder(SortOrder order, std::optional<Condition> filter);
  const SortOrder& order() const { return order_; }
  // Rows the view shows; a larger page is filled at once.
  void setPageSize(int rows);
  int pageSize() const { return pageSize_; }

  // Positioning. Each reads about one page and ends with positioned().
  void toStart();
  void toEnd();
  // The first row at or after the values of a prefix of the order.
  void locate(const std::vector<QVariant>& prefix);
  // The row of `record` (its sort values and record number, or the next one)
  // highlighted on screen row `screenRow` where the rows above allow it.
  void locateRecord(const RecordBuffer& record, int screenRow);
  void toPosition(qint64 offset);  // the thumb: by position in the order
  // Moves the highlight by delta rows, scrolling the page at its edges.
  void move(int delta);
  int scroll(int rows);  // the page without the highlight's record; rows moved
  void reread();         // around the page's first row, same highlight
  bool rereadIfStale();  // reread() when another context changed the file

  int rows() const { return int(rows_.size()); }
  bool isEmpty() const { return rows_.empty(); }
  const Row& row(int r) const { return rows_[size_t(r)]; }
  qint64 recnoAt(int r) const { return rows_[size_t(r)].recno; }
  int rowOfRecno(qint64 recno) const;
  QVariant value(int r, FieldRef field) const;  // a field read with the page
  int current() const { return current_; }      // -1 when empty
  void setCurrent(int r);
  // Puts row r's page fields and its memo hot fields (read now) into buffer.
  Status putRow(int r, RecordBuffer& buffer);

  qint64 estimatedTotal() const { return total_; }
  qint64 estimatedPosition() const { return position_; }  // of the first row

  // QAbstractTableModel
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 signals:
  void positioned();  // a new page or highlight; the view shows it
  void currentChanged(int row);

 private:
  enum class Land { Same, First, Last };
  int scrollBy(int rows, Land land);
  PageRequest request(PageRequest::From from, int limit) const;
  std::vector<QVariant> keyOf(const Row& row) const;
  Status read(const PageRequest& req, std::vector<Row>* out);
  void setPage(std::vector<Row> rows, int current);
  void fillAround(std::vector<Row> after, int above, qint64 wantRecno);
  void estimateTotal();
  qint64 estimatePosition(const Row& row) const;

  FileManager& file_;
  std::vector<BrowseColumn> columns_;
  std::vector<int> fields_;      // read with every page
  std::vector<int> memoFields_;  // read for the highlighted row only
  std::vector<int> hotFixed_;
  SortOrder order_;
  std::optional<Condition> filter_;
  std::vector<Row> rows_;
  int current_ = -1;
  int pageSize_ = 20;
  qint64 version_ = -1;
  qint64 total_ = 0;
  qint64 position_ = 0;
  bool haveEnds_ = false;
  QVariant firstKey_, lastKey_;  // first term's value at both ends of the order
};

}  // namespace vs
