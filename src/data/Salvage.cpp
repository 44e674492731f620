#include "data/Salvage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace vs {

namespace {

using Bytes = const unsigned char*;

constexpr char kMagic[16] = "SQLite format 3";  // with its NUL: the first 16 bytes of every file
constexpr qint64 kMaxRowid = std::numeric_limits<qint64>::max();

quint32 get16(Bytes p) { return quint32(p[0]) << 8 | p[1]; }
quint32 get32(Bytes p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }
void put16(unsigned char* p, quint32 v) {
  p[0] = (v >> 8) & 0xFF;
  p[1] = v & 0xFF;
}
void put32(unsigned char* p, quint32 v) {
  put16(p, v >> 16);
  put16(p + 2, v & 0xFFFF);
}
Bytes bytes(const QByteArray& a) { return reinterpret_cast<Bytes>(a.constData()); }
unsigned char* bytes(QByteArray& a) { return reinterpret_cast<unsigned char*>(a.data()); }

// A varint at p that ends before end; the bytes it takes, 0 when it runs to end.
int getVarint(Bytes p, Bytes end, quint64* v) {
  quint64 x = 0;
  for (int i = 0; i < 9; ++i) {
    if (p + i >= end) return 0;
    if (i == 8) {
      *v = (x << 8) | p[i];
      return 9;
    }
    x = (x << 7) | (p[i] & 0x7F);
    if (!(p[i] & 0x80)) {
      *v = x;
      return i + 1;
    }
  }
  return 0;
}

// Writes v (below 2^56) as a varint; the bytes it took.
int putVarint(unsigned char* p, quint64 v) {
  unsigned char groups[8];
  int n = 0;
  do {
    groups[n++] = (v & 0x7F) | 0x80;
    v >>= 7;
  } while (v && n < 8);
  groups[0] &= 0x7F;
  for (int i = 0; i < n; ++i) p[i] = groups[n - 1 - i];
  return n;
}

bool isPageSize(quint32 n) { return n >= 512 && n <= 65536 && (n & (n - 1)) == 0; }

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }
QString quoted(const char* name) { return quoted(QString::fromLatin1(name)); }

// The table as the store declares it, under another name when asked.
QString tableSql(const FileDef& d, const QString& name) {
  const int recField = d.recordNumberField();
  QString sql = QStringLiteral("CREATE TABLE ") + quoted(name) + QStringLiteral(" (");
  for (size_t i = 0; i < d.fields.size(); ++i) {
    if (i) sql += QStringLiteral(", ");
    sql += quoted(d.fields[i].name);
    if (int(i) == recField) {
      sql += QStringLiteral(" INTEGER PRIMARY KEY");
      continue;
    }
    switch (d.fields[i].type) {
      case FieldType::String:
      case FieldType::PString:
        sql += QStringLiteral(" TEXT NOT NULL DEFAULT '' COLLATE VSCASE");
        break;
      case FieldType::Memo:
        sql += QStringLiteral(" TEXT NOT NULL DEFAULT ''");
        break;
      case FieldType::Real:
        sql += QStringLiteral(" REAL NOT NULL DEFAULT 0");
        break;
      default:
        sql += QStringLiteral(" INTEGER NOT NULL DEFAULT 0");
        break;
    }
  }
  return sql + QLatin1Char(')');
}

// ---- the file's bytes ----

// The page size a file header states, 0 when the header is not one.
quint32 headerPageSize(const QByteArray& header) {
  if (header.size() < 100 || std::memcmp(header.constData(), kMagic, 16) != 0) return 0;
  quint32 n = get16(bytes(header) + 16);
  if (n == 1) n = 65536;
  return isPageSize(n) ? n : 0;
}

// SQLite refuses a header whose fixed values are not these.
bool headerUsable(const QByteArray& header) {
  if (!headerPageSize(header)) return false;
  Bytes h = bytes(header);
  return h[18] >= 1 && h[18] <= 2 && h[19] >= 1 && h[19] <= 2 && h[20] == 0 && h[21] == 64 && h[22] == 32 &&
         h[23] == 32 && get32(h + 44) >= 1 && get32(h + 44) <= 4 && get32(h + 56) == 1;
}

// A new header: the values of a fresh UTF-8 file of this program.
QByteArray freshHeader(quint32 pageSize, quint32 pages, bool wal) {
  QByteArray header(100, '\0');
  unsigned char* h = bytes(header);
  std::memcpy(h, kMagic, 16);
  put16(h + 16, pageSize == 65536 ? 1 : pageSize);
  h[18] = h[19] = wal ? 2 : 1;
  h[21] = 64;
  h[22] = 32;
  h[23] = 32;
  put32(h + 24, 1);  // change counter, equal to the version-valid-for below: the page count counts
  put32(h + 28, pages);
  put32(h + 40, 1);  // schema cookie
  put32(h + 44, 4);  // schema format
  put32(h + 56, 1);  // UTF-8
  put32(h + 92, 1);
  put32(h + 96, SQLITE_VERSION_NUMBER);
  return header;
}

// Whether the bytes at page + hdr look like a b-tree page header with its
// cell pointers, for a page of size bytes; *type and *cells get its kind and
// its number of cells.
bool plausibleBtree(Bytes page, quint32 size, quint32 hdr, int* type = nullptr, quint32* cells = nullptr) {
  const int t = page[hdr];
  if (t != 2 && t != 5 && t != 10 && t != 13) return false;
  const bool leaf = t == 10 || t == 13;
  const quint32 n = get16(page + hdr + 3);
  quint32 content = get16(page + hdr + 5);
  if (content == 0) content = 65536;
  const quint32 freeblock = get16(page + hdr + 1);
  const quint32 pointers = hdr + (leaf ? 8 : 12);
  const quint32 pointersEnd = pointers + 2 * n;
  if (pointersEnd > size || content > size || content < pointersEnd || page[hdr + 7] > 60) return false;
  if (freeblock != 0 && (freeblock < pointersEnd || freeblock + 4 > size)) return false;
  for (quint32 i = 0; i < n; ++i) {
    const quint32 at = get16(page + pointers + 2 * i);
    if (at < content || at + 4 > size) return false;
  }
  if (type) *type = t;
  if (cells) *cells = n;
  return true;
}

// The page size of a file whose header is lost: the smallest size at whose
// page starts b-tree pages are about as common as at any other size (at twice
// the true size every other real page is still seen, at half of it every
// other start is in the middle of a page). The schema page's b-tree header,
// which begins at byte 100, rules out sizes smaller than its cells need.
quint32 detectPageSize(QFile& file) {
  file.seek(0);
  const QByteArray sample = file.read(qint64(8) << 20);
  double scores[8] = {};
  bool firstFits[8] = {};
  bool anyFirstFits = false;
  double best = 0;
  for (int i = 0; i < 8; ++i) {
    const quint32 size = 512u << i;
    if (quint32(sample.size()) >= size) firstFits[i] = plausibleBtree(bytes(sample), size, 100);
    anyFirstFits = anyFirstFits || firstFits[i];
    const qint64 pages = sample.size() / size;
    int good = 0;
    for (qint64 k = 1; k < pages; ++k) good += plausibleBtree(bytes(sample) + k * size, size, 0);
    scores[i] = pages > 1 ? double(good) / double(pages - 1) : 0;
  }
  for (int i = 0; i < 8; ++i)
    if (!anyFirstFits || firstFits[i]) best = std::max(best, scores[i]);
  if (best > 0) {
    for (int i = 0; i < 8; ++i)
      if ((!anyFirstFits || firstFits[i]) && scores[i] >= 0.75 * best) return 512u << i;
  }
  for (int i = 0; i < 8; ++i)
    if (firstFits[i] && (512u << i) >= 4096) return 512u << i;
  return 4096;
}

// ---- the page scan ----

// What the pages of a file are, as far as the table's b-tree goes: which
// are pages of a table b-tree holding records of the file (or inner pages of
// any table b-tree), which are named as a child by an inner page, and which
// are free. Everything read is checked against the page and the page count.
class PageMap {
 public:
  enum Kind : unsigned char { Other, Inner, Leaf, ForeignLeaf };

  bool scan(const QString& path, const FileDef& def) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray header = file.read(100);
    size_ = headerPageSize(header);
    if (!size_) return false;
    pages_ = quint32(std::min<qint64>((file.size() + size_ - 1) / size_, std::numeric_limits<quint32>::max() / 2));
    kind_.assign(pages_ + 1, Other);
    child_.assign(pages_ + 1, 0);
    free_.assign(pages_ + 1, 0);
    QByteArray page(qsizetype(size_), '\0');
    file.seek(size_);
    for (quint32 pg = 2; pg <= pages_; ++pg) {
      const qint64 got = file.read(page.data(), size_);
      if (got < qint64(size_)) std::memset(page.data() + std::max<qint64>(got, 0), 0, size_ - std::max<qint64>(got, 0));
      look(pg, bytes(page), def);
    }
    for (auto& [pg, children] : children_) {
      if (free_[pg]) continue;
      for (quint32 c : children) child_[c] = 1;
    }
    return true;
  }

  quint32 pageSize() const { return size_; }
  quint32 pages() const { return pages_; }

  // The tops of the pieces of the file's table that hang from no page that
  // can be read, the piece with the most record pages first; pages under
  // root (0: none) are left out.
  std::vector<quint32> loosePieces(quint32 root) const {
    std::vector<unsigned char> seen(pages_ + 1, 0);
    if (root && root <= pages_) count(root, &seen);
    std::vector<std::pair<qint64, quint32>> pieces;
    for (quint32 pg = 2; pg <= pages_; ++pg) {
      if (seen[pg] || child_[pg] || free_[pg] || (kind_[pg] != Inner && kind_[pg] != Leaf)) continue;
      const qint64 leaves = count(pg, &seen);
      if (leaves > 0) pieces.emplace_back(leaves, pg);
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<quint32> out;
    for (const auto& p : pieces) out.push_back(p.second);
    return out;
  }

 private:
  void look(quint32 pg, Bytes p, const FileDef& def) {
    int type = 0;
    quint32 cells = 0;
    if (plausibleBtree(p, size_, 0, &type, &cells)) {
      if (type == 5) {
        kind_[pg] = Inner;
        std::vector<quint32>& children = children_[pg];
        for (quint32 i = 0; i < cells; ++i) addChild(&children, get32(p + get16(p + 12 + 2 * i)));
        addChild(&children, get32(p + 8));
      } else if (type == 13) {
        kind_[pg] = cells > 0 && holdsRecord(p, get16(p + 8), def) ? Leaf : ForeignLeaf;
      }
      return;
    }
    // A freelist trunk page: the next trunk, a count, then that many free pages.
    const quint32 next = get32(p), n = get32(p + 4);
    if (next > pages_ || n == 0 || n > size_ / 4 - 2) return;
    for (quint32 i = 0; i < n; ++i) {
      const quint32 leaf = get32(p + 8 + 4 * i);
      if (leaf < 2 || leaf > pages_) return;
    }
    for (quint32 i = 0; i < n; ++i) free_[get32(p + 8 + 4 * i)] = 1;
  }

  void addChild(std::vector<quint32>* children, quint32 c) {
    if (c >= 2 && c <= pages_) children->push_back(c);
  }

  // Whether the table cell at offset at holds a record of the file: one
  // value per field, each of a kind the field's column stores.
  bool holdsRecord(Bytes p, quint32 at, const FileDef& def) const {
    Bytes end = p + size_, q = p + at;
    quint64 payload = 0, rowid = 0, headerSize = 0;
    int n = getVarint(q, end, &payload);
    if (!n) return false;
    q += n;
    if (!(n = getVarint(q, end, &rowid))) return false;
    q += n;
    if (!(n = getVarint(q, end, &headerSize)) || headerSize > payload || headerSize < quint64(n) ||
        headerSize > quint64(end - q))
      return false;
    Bytes t = q + n, headerEnd = q + headerSize;
    const int recField = def.recordNumberField();
    size_t field = 0;
    while (t < headerEnd) {
      quint64 serial = 0;
      if (!(n = getVarint(t, headerEnd, &serial)) || field >= def.fields.size()) return false;
      t += n;
      const FieldDef& f = def.fields[field];
      const bool isInt = (serial >= 1 && serial <= 6) || serial == 8 || serial == 9;
      bool fits = false;
      if (int(field) == recField)
        fits = serial == 0;
      else if (f.isText())
        fits = serial >= 13 && serial % 2 == 1;
      else if (f.type == FieldType::Real)
        fits = isInt || serial == 7;
      else
        fits = isInt;
      if (!fits) return false;
      ++field;
    }
    return field == def.fields.size();
  }

  // Record pages of the piece under top that were not seen before; marks
  // its pages seen.
  qint64 count(quint32 top, std::vector<unsigned char>* seen) const {
    qint64 leaves = 0;
    std::vector<quint32> stack{top};
    while (!stack.empty()) {
      const quint32 pg = stack.back();
      stack.pop_back();
      if ((*seen)[pg]) continue;
      (*seen)[pg] = 1;
      if (kind_[pg] == Leaf) ++leaves;
      if (kind_[pg] != Inner) continue;
      const auto it = children_.find(pg);
      if (it == children_.end()) continue;
      for (quint32 c : it->second)
        if (!(*seen)[c]) stack.push_back(c);
    }
    return leaves;
  }

  quint32 size_ = 0, pages_ = 0;
  std::vector<unsigned char> kind_, child_, free_;
  std::unordered_map<quint32, std::vector<quint32>> children_;
};

// A first page for a file of pages pages: a header and a schema of tables
// declared as the file's table, each under its name and with its root. As
// many as fit go in; *fitted says how many.
QByteArray schemaPage(quint32 pageSize, quint32 pages, const FileDef& def,
                      const std::vector<std::pair<QString, quint32>>& tables, size_t* fitted) {
  QByteArray page(qsizetype(pageSize), '\0');
  page.replace(0, 100, freshHeader(pageSize, pages, false));
  unsigned char* p = bytes(page);
  const quint32 maxLocal = pageSize - 35;  // larger payloads would need overflow pages
  quint32 content = pageSize;
  size_t n = 0;
  for (; n < tables.size(); ++n) {
    const QByteArray name = tables[n].first.toUtf8();
    const QByteArray sql = tableSql(def, tables[n].first).toUtf8();
    const QByteArray kind("table");
    // Record header: its size, then the serial types of type, name, tbl_name, rootpage, sql.
    unsigned char head[40];
    int h = 1;
    h += putVarint(head + h, 2 * quint64(kind.size()) + 13);
    h += putVarint(head + h, 2 * quint64(name.size()) + 13);
    h += putVarint(head + h, 2 * quint64(name.size()) + 13);
    h += putVarint(head + h, 4);  // a 32-bit integer
    h += putVarint(head + h, 2 * quint64(sql.size()) + 13);
    head[0] = (unsigned char)h;
    const quint32 payload = quint32(h + kind.size() + 2 * name.size() + 4 + sql.size());
    if (payload > maxLocal) break;
    unsigned char prefix[20];
    int pre = putVarint(prefix, payload);
    pre += putVarint(prefix + pre, n + 1);  // rowid
    const quint32 cell = quint32(pre) + payload;
    if (100 + 8 + 2 * (n + 1) + cell > content) break;
    content -= cell;
    unsigned char* c = p + content;
    std::memcpy(c, prefix, size_t(pre));
    c += pre;
    std::memcpy(c, head, size_t(h));
    c += h;
    for (const QByteArray* text : {&kind, &name, &name}) {
      std::memcpy(c, text->constData(), size_t(text->size()));
      c += text->size();
    }
    put32(c, tables[n].second);
    c += 4;
    std::memcpy(c, sql.constData(), size_t(sql.size()));
    put16(p + 108 + 2 * n, content);
  }
  p[100] = 13;  // a table leaf
  put16(p + 103, quint32(n));
  put16(p + 105, content == 65536 ? 0 : content);
  *fitted = n;
  return page;
}

// ---- the private copy ----

// A copy of the damaged file (with its log folded in) in a folder of its
// own, removed with this object. Its header is one SQLite accepts.
class Scratch {
 public:
  bool made() const { return bool(dir_); }
  QString path() const { return dir_ ? dir_->filePath(QStringLiteral("copy.db")) : QString(); }

  Status make(const QString& damaged) {
    if (dir_) return Status::ok();
    auto dir = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("vs-salvage-XXXXXX")));
    if (!dir->isValid()) dir = std::make_unique<QTemporaryDir>(damaged + QStringLiteral(".salvage-XXXXXX"));
    if (!dir->isValid()) return Status::error(Status::IO, QStringLiteral("no folder for a copy of the file"));
    const QString copy = dir->filePath(QStringLiteral("copy.db"));
    const QString log = damaged + QStringLiteral("-wal");
    const bool wal = QFileInfo(log).size() > 0;
    const auto rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFile::copy(damaged, copy) || !QFile::setPermissions(copy, rw) ||
        (wal && (!QFile::copy(log, copy + QStringLiteral("-wal")) ||
                 !QFile::setPermissions(copy + QStringLiteral("-wal"), rw))))
      return Status::error(Status::IO, QStringLiteral("the file could not be copied to %1").arg(dir->path()));
    const Status unwritable = Status::error(Status::IO, QStringLiteral("the copy of the file could not be written"));
    if (!fixHeader(copy, wal)) return unwritable;
    if (wal) {
      // Fold the log into the copy, so the copy's pages are the file's
      // pages as they stand now; a log that cannot be folded is left out.
      {
        sql::Connection c;
        if (c.open(copy, SQLITE_OPEN_READWRITE) == SQLITE_OK) {
          c.exec(QStringLiteral("PRAGMA writable_schema=ON"));
          c.exec(QStringLiteral("PRAGMA schema_version"));  // a first read opens the log
          sqlite3_wal_checkpoint_v2(c.db(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        }
      }
      for (const char* side : {"-wal", "-shm"}) QFile::remove(copy + QLatin1String(side));
      if (!fixHeader(copy, false)) return unwritable;
    }
    dir_ = std::move(dir);
    return Status::ok();
  }

  // Puts a new first page into the copy.
  bool writeFirstPage(const QByteArray& page) {
    QFile f(path());
    return f.open(QIODevice::ReadWrite) && f.write(page) == page.size();
  }

 private:
  // A header SQLite refuses is rebuilt; in any header the page count is
  // made the copy's own and the journal mode the one asked for.
  static bool fixHeader(const QString& path, bool wal) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return false;
    QByteArray header = f.read(100);
    header.resize(100, '\0');
    quint32 size = headerUsable(header) ? headerPageSize(header) : detectPageSize(f);
    // A page cut short is no page: SQLite would read its missing end as zeros.
    if (f.size() % size && !f.resize(f.size() - f.size() % size)) return false;
    const quint32 pages = quint32(std::min<qint64>((f.size() + size - 1) / size, std::numeric_limits<quint32>::max()));
    if (!headerUsable(header)) {
      header = freshHeader(size, pages, wal);
    } else {
      unsigned char* h = bytes(header);
      h[18] = h[19] = wal ? 2 : 1;
      put32(h + 28, pages);
      std::memcpy(h + 92, h + 24, 4);
    }
    return f.seek(0) && f.write(header) == 100;
  }

  std::unique_ptr<QTemporaryDir> dir_;
};

// ---- reading ----

// Opens a file that has no log beside it for reading only, as it stands:
// no lock is taken and no file is made beside it. The connection reads past
// a wrong page count in the header and past schema entries that do not parse.
bool openReading(sql::Connection* db, const QString& path) {
  const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro&immutable=1");
  if (db->open(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI) != SQLITE_OK) return false;
  db->exec(QStringLiteral("PRAGMA writable_schema=ON"));
  return true;
}

struct Range {
  qint64 from, to;  // record numbers from, up to (not including) to
};

class Salvager {
 public:
  Salvager(const FileDef& def, const QString& damaged, sql::Connection& fresh)
      : def_(def), damaged_(damaged), fresh_(fresh) {
    budget_ = QFileInfo(damaged).size() / 4 + 1024;
    QString columns, marks;
    for (size_t i = 0; i < def.fields.size(); ++i) {
      columns += (i ? QStringLiteral(", ") : QString()) + quoted(def.fields[i].name);
      marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
    }
    columns_ = columns;
    // Without a record-number field the rowid is no column: name it.
    insert_ = QStringLiteral("INSERT INTO ") + quoted(def.label) +
              (def.recordNumberField() >= 0
                   ? QStringLiteral(" (") + columns + QStringLiteral(") VALUES (") + marks
                   : QStringLiteral(" (rowid, ") + columns + QStringLiteral(") VALUES (?, ") + marks) +
              QLatin1Char(')');
  }

  Status run(SalvageResult* result) {
    Status s = openSource();
    if (!s) return s;
    if (const int rc = fresh_.exec(QStringLiteral("SAVEPOINT vs_salvage")); rc != SQLITE_OK)
      return Status::error(Status::IO, fresh_.errorText());
    s = readAll();
    const qint64 lost = unreadable();
    if (s && saved_.empty() && (damage_ || rebuiltSchema_ || lost > 0))
      s = Status::error(Status::Corrupt, QStringLiteral("not one record of %1 could be read").arg(def_.label));
    if (s && fresh_.exec(QStringLiteral("RELEASE vs_salvage")) != SQLITE_OK)
      s = Status::error(Status::IO, fresh_.errorText());
    if (!s) {
      fresh_.exec(QStringLiteral("ROLLBACK TO vs_salvage"));
      fresh_.exec(QStringLiteral("RELEASE vs_salvage"));
    }
    result->saved = s ? qint64(saved_.size()) : 0;
    result->unreadable = lost;
    result->countExact = exact_;
    return s;
  }

 private:
  // The file as it is, else a copy with its header rebuilt, else a copy
  // whose schema is rebuilt from the dictionary around the largest piece of
  // the file's table found among its pages.
  Status openSource() {
    if (readableAsItStands(damaged_) && openAt(damaged_)) return Status::ok();
    const QString why = src_.isOpen() ? src_.errorText() : QStringLiteral("the file cannot be read as it is");
    if (const Status s = scratch_.make(damaged_); !s) return s;
    if (openAt(scratch_.path())) return Status::ok();
    src_.close();
    PageMap map;
    if (!map.scan(scratch_.path(), def_))
      return Status::error(Status::Corrupt, QStringLiteral("%1 (no pages could be read)").arg(why));
    std::vector<quint32> pieces = map.loosePieces(0);
    if (pieces.empty())
      return Status::error(Status::Corrupt, QStringLiteral("%1 (no records found among the pages)").arg(why));
    size_t fitted = 0;
    const QByteArray first =
        schemaPage(map.pageSize(), map.pages(), def_, {{QString::fromLatin1(def_.label), pieces.front()}}, &fitted);
    if (fitted != 1 || !scratch_.writeFirstPage(first) || !openAt(scratch_.path()))
      return Status::error(Status::Corrupt, why);
    rebuiltSchema_ = true;
    return Status::ok();
  }

  // Whether the file can be read as it stands: no log beside it holds newer
  // pages, and it is a whole number of the pages its header states.
  static bool readableAsItStands(const QString& path) {
    if (QFileInfo(path + QStringLiteral("-wal")).size() > 0) return false;
    QFile f(path);
    const quint32 size = f.open(QIODevice::ReadOnly) ? headerPageSize(f.read(100)) : 0;
    return size && f.size() % size == 0;
  }

  bool openAt(const QString& path) {
    src_.close();
    if (!openReading(&src_, path)) return false;
    sql::Statement st =
        src_.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?"));
    if (!st) return false;
    st.bind(1, QString::fromLatin1(def_.label));
    if (st.step() != SQLITE_ROW || st.columnInt(0) <= 0) return false;
    root_ = quint32(st.columnInt(0));
    st = sql::Statement();
    return bool(src_.prepare(select(QString::fromLatin1(def_.label)) + QStringLiteral(" LIMIT 0")));
  }

  QString select(const QString& table) const {
    return QStringLiteral("SELECT rowid, ") + columns_ + QStringLiteral(" FROM ") + quoted(table);
  }

  Status readAll() {
    if (!rebuiltSchema_) readKeys();
    Status s = walk(src_, QString::fromLatin1(def_.label), true);
    if (s) s = lookUp();
    src_.close();
    if (s && (damage_ || rebuiltSchema_)) s = readLoosePieces();
    return s;
  }

  // Every key lists every record: a key read to its end gives the record
  // numbers exactly. A key that breaks off still names records, which are
  // looked for where the table cannot be walked; it is read from both ends.
  void readKeys() {
    const QString table = quoted(def_.label);
    const qint64 cap = budget_;
    for (const KeyDef& k : def_.keys) {
      if (k.autoNumber) continue;
      QString forward, backward;
      for (const KeyComponent& c : k.components) {
        const QString col = quoted(def_.fields[size_t(c.field)].name);
        forward += (forward.isEmpty() ? QString() : QStringLiteral(", ")) + col +
                   (c.descending ? QStringLiteral(" DESC") : QString());
        backward += (backward.isEmpty() ? QString() : QStringLiteral(", ")) + col +
                    (c.descending ? QString() : QStringLiteral(" DESC"));
      }
      const QString base =
          QStringLiteral("SELECT rowid FROM ") + table + QStringLiteral(" INDEXED BY ") + quoted(k.name);
      std::vector<qint64> ids;
      int rc = SQLITE_ERROR;
      {
        sql::Statement st = src_.prepare(base + QStringLiteral(" ORDER BY ") + forward);
        if (!st) continue;
        while ((rc = st.step()) == SQLITE_ROW && qint64(ids.size()) < cap) ids.push_back(st.columnInt(0));
      }
      if (rc == SQLITE_DONE) {
        known_.insert(ids.begin(), ids.end());
        exact_ = true;
        continue;
      }
      hints_.insert(ids.begin(), ids.end());
      ids.clear();
      sql::Statement st = src_.prepare(base + QStringLiteral(" ORDER BY ") + backward);
      while (st && st.step() == SQLITE_ROW && qint64(ids.size()) < cap) ids.push_back(st.columnInt(0));
      hints_.insert(ids.begin(), ids.end());
    }
    sql::Statement st = src_.prepare(QStringLiteral("SELECT max(rowid) FROM ") + table);
    if (st && st.step() == SQLITE_ROW && !st.column(0).isNull()) hints_.insert(st.columnInt(0));
  }

  // Reads the table in record-number order. Where a read fails, the first
  // number from which reading works again is found by probing forward,
  // doubling the step, then halving the gap; the numbers stepped over are
  // remembered when main (the file's own table, not a loose piece).
  Status walk(sql::Connection& db, const QString& table, bool main) {
    const QString stream = select(table) + QStringLiteral(" WHERE rowid >= ? ORDER BY rowid");
    const QString probe = stream + QStringLiteral(" LIMIT 1");
    qint64 next = 1;
    for (;;) {
      int rc = SQLITE_ERROR;
      {
        sql::Statement st = db.prepare(stream);
        if (!st) return main ? Status::error(Status::Corrupt, db.errorText()) : Status::ok();
        st.bind(1, next);
        while ((rc = st.step()) == SQLITE_ROW) {
          const qint64 id = st.columnInt(0);
          if (id < next) {
            rc = SQLITE_CORRUPT;
            break;
          }
          if (const Status s = take(st); !s) return s;
          if (id == kMaxRowid || --budget_ <= 0) return Status::ok();
          next = id + 1;
        }
      }
      if (rc == SQLITE_DONE) return Status::ok();
      if (main) damage_ = true;
      // Every probe before good failed; probing at good read a record or
      // found the end.
      qint64 bad = next, good = 0;
      int found = SQLITE_ERROR;
      for (int k = 0; k < 63 && next <= kMaxRowid - (qint64(1) << k) && --budget_ > 0; ++k) {
        const qint64 at = next + (qint64(1) << k);
        if (const int prc = probeAt(db, probe, at); prc == SQLITE_ROW || prc == SQLITE_DONE) {
          good = at;
          found = prc;
          break;
        }
        bad = at;
      }
      if (!good) {
        if (main) tail_ = next;
        return Status::ok();
      }
      while (good - bad > 1 && --budget_ > 0) {
        const qint64 mid = bad + (good - bad) / 2;
        if (const int prc = probeAt(db, probe, mid); prc == SQLITE_ROW || prc == SQLITE_DONE) {
          good = mid;
          found = prc;
        } else {
          bad = mid;
        }
      }
      if (main) skipped_.push_back({next, good});
      if (found == SQLITE_DONE || budget_ <= 0) return Status::ok();
      next = good;
    }
  }

  // SQLITE_ROW when the first record from number at reads whole, SQLITE_DONE
  // when there is none, else the error.
  int probeAt(sql::Connection& db, const QString& probe, qint64 at) {
    sql::Statement st = db.prepare(probe);
    if (!st) return SQLITE_ERROR;
    st.bind(1, at);
    const int rc = st.step();
    return rc == SQLITE_ROW && st.columnInt(0) < at ? SQLITE_CORRUPT : rc;
  }

  // Each record a key names that was not read yet, by its number: all of
  // them with an intact key, else those in the ranges the walk stepped over.
  Status lookUp() {
    std::vector<qint64> wanted;
    for (qint64 id : exact_ ? known_ : hints_)
      if (!saved_.count(id) && (exact_ || inSkipped(id))) wanted.push_back(id);
    const QString one = select(QString::fromLatin1(def_.label)) + QStringLiteral(" WHERE rowid = ?");
    for (qint64 id : wanted) {
      sql::Statement st = src_.prepare(one);
      if (!st) return Status::ok();
      st.bind(1, id);
      const int rc = st.step();
      // A record an intact key names that the table does not find is lost
      // too: the page that should hold it holds other records.
      if (rc == SQLITE_ROW && st.columnInt(0) == id) {
        if (const Status s = take(st); !s) return s;
      } else {
        damage_ = true;
      }
    }
    return Status::ok();
  }

  // The pieces of the table that hang from no readable page (below a
  // damaged inner page, or the whole table when its schema was rebuilt):
  // read through a schema that makes each a table of its own, as many at a
  // time as the first page holds.
  Status readLoosePieces() {
    if (const Status s = scratch_.make(damaged_); !s) return Status::ok();
    PageMap map;
    if (!map.scan(scratch_.path(), def_)) return Status::ok();
    const std::vector<quint32> pieces = map.loosePieces(root_);
    for (size_t done = 0; done < pieces.size();) {
      std::vector<std::pair<QString, quint32>> tables;
      // A table's entry takes well over 64 bytes of the page.
      for (size_t i = done; i < pieces.size() && i < done + map.pageSize() / 64; ++i)
        tables.emplace_back(QStringLiteral("p%1").arg(pieces[i]), pieces[i]);
      size_t fitted = 0;
      const QByteArray first = schemaPage(map.pageSize(), map.pages(), def_, tables, &fitted);
      if (!fitted || !scratch_.writeFirstPage(first)) break;
      sql::Connection db;
      if (openReading(&db, scratch_.path())) {
        for (size_t i = 0; i < fitted; ++i)
          if (const Status s = walk(db, tables[i].first, false); !s) return s;
      }
      done += fitted;
    }
    return Status::ok();
  }

  // The record at st's row into the fresh file, unless it is there already.
  Status take(sql::Statement& st) {
    const qint64 id = st.columnInt(0);
    if (saved_.count(id) || refused_.count(id)) return Status::ok();
    sql::Statement ins = fresh_.prepare(insert_);
    if (!ins) return Status::error(Status::IO, fresh_.errorText());
    const int recField = def_.recordNumberField();
    int at = 1;
    if (recField < 0) ins.bind(at++, id);
    for (size_t i = 0; i < def_.fields.size(); ++i)
      ins.bind(at++, int(i) == recField ? QVariant(id) : st.column(int(i) + 1));
    const int rc = ins.step();
    if (rc == SQLITE_DONE) {
      saved_.insert(id);
      return Status::ok();
    }
    if ((rc & 0xFF) == SQLITE_CONSTRAINT) {
      refused_.insert(id);  // the fresh file's keys refuse what was read: it counts as lost
      return Status::ok();
    }
    return Status::error(Status::IO, fresh_.errorText());
  }

  bool inSkipped(qint64 id) const {
    if (tail_ && id >= tail_) return true;
    return std::any_of(skipped_.begin(), skipped_.end(), [&](const Range& r) { return id >= r.from && id < r.to; });
  }

  qint64 savedIn(qint64 from, qint64 to) const {
    return qint64(std::distance(saved_.lower_bound(from), saved_.lower_bound(to)));
  }

  // With an intact key: the records it names that were not saved. Otherwise the numbers stepped over that no record
  // read later took (up to the highest number known, for a table that could not be read to its end).
  qint64 unreadable() const {
    qint64 n = 0;
    if (exact_) {
      for (qint64 id : known_) n += !saved_.count(id);
      for (qint64 id : refused_) n += !known_.count(id);
      return n;
    }
    for (const Range& r : skipped_) {
      const qint64 from = std::max<qint64>(r.from, 1);
      if (r.to > from) n += r.to - from - savedIn(from, r.to);
    }
    if (tail_) {
      qint64 highest = 0;
      if (!saved_.empty()) highest = *saved_.rbegin();
      if (!hints_.empty()) highest = std::max(highest, *hints_.rbegin());
      if (!refused_.empty()) highest = std::max(highest, *refused_.rbegin());
      if (highest >= tail_) n += highest - tail_ + 1 - savedIn(tail_, highest + 1);
    }
    for (qint64 id : refused_) n += !inSkipped(id);
    return n;
  }

  const FileDef& def_;
  QString damaged_;
  sql::Connection& fresh_;
  Scratch scratch_;  // before src_, which may read it
  sql::Connection src_;
  QString columns_, insert_;
  quint32 root_ = 0;
  bool rebuiltSchema_ = false;
  bool damage_ = false;  // a read of the table failed
  bool exact_ = false;
  qint64 budget_ = 0;  // rows and probes left: a bound however the pages are damaged
  std::set<qint64> known_, hints_, saved_, refused_;
  std::vector<Range> skipped_;
  qint64 tail_ = 0;  // the walk could not go on from this number (0: it reached the end)
};

}  // namespace

Status salvageRecords(const FileDef& def, const QString& damagedPath, sql::Connection& fresh, SalvageResult* result) {
  SalvageResult none;
  if (!result) result = &none;
  *result = SalvageResult();
  if (!fresh.isOpen()) return Status::error(Status::Invalid, QStringLiteral("the fresh file is not open"));
  QFile probe(damagedPath);
  if (!QFileInfo(damagedPath).isFile() || !probe.open(QIODevice::ReadOnly))
    return Status::error(Status::IO, QStringLiteral("%1 cannot be read").arg(damagedPath));
  probe.close();
  Salvager salvager(def, damagedPath, fresh);
  return salvager.run(result);
}

}  // namespace vs
