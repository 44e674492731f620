/*
 * Keeps a full-text index of the record files in one SQLite file per store folder, and answers
 * searches from it. Changes reach it two ways: the store's change hook queues them through apply
 * for flush, and catchUp, run before each search, compares files whose change count differs from
 * the stamp saved in the index. Both routes build entries with entryOf and write them with
 * putEntry, which skips records whose hash is unchanged. The stamp moves in the same transaction
 * as the entries it vouches for. The registry at the end owns the indexes, and the pointers it
 * hands out last until closeIndexes.
 */
#include "search/SearchIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimer>
#include <array>
#include <map>
#include <unordered_map>

#include "data/Dates.h"
#include "data/Fields.h"
#include "data/Sqlite.h"

namespace vs::search {

namespace {

// Entries are keyed by file and record number in one rowid, so that a
// kind's hits are one rowid range of the full-text table.
constexpr int kRecnoBits = 40;
// The file number is raised by one and shifted above the 40 record bits: file 0, record 5 gives
// 1099511627776 + 5 = 1099511627781. A record number must be non-negative and fit in 40 bits, or
// it would run into the file part and land in another kind's range.
qint64 entryId(FileId file, qint64 recno) { return (qint64(file) + 1) << kRecnoBits | recno; }
qint64 firstId(FileId file) { return entryId(file, 0); }
// The upper bound is inclusive, as the BETWEEN clauses that use it expect.
qint64 lastId(FileId file) { return entryId(file, (qint64(1) << kRecnoBits) - 1); }
FileId fileOfId(qint64 id) { return FileId(int(id >> kRecnoBits) - 1); }
qint64 recnoOfId(qint64 id) { return id & ((qint64(1) << kRecnoBits) - 1); }

// openOnce drops and recreates the tables when the stored number differs from this one. Raise it
// also when foldScripts, isIndexed or identityOf changes: the saved hash covers raw field values
// only, so existing entries would otherwise pass as unchanged.
constexpr int kSchemaVersion = 4;
constexpr int kBusyMs = 2000;

QString trimmed(const RecordBuffer& r, FieldRef f) { return r.text(f).trimmed(); }

// A day that formats to nothing leaves the rest alone, without a leading blank.
QString dated(qint64 day, const QString& rest) {
  const QString d = dates::formatSlashes(day);
  if (d.isEmpty()) return rest;
  return rest.isEmpty() ? d : d + QLatin1Char(' ') + rest;
}

// Chapter "0" counts as no chapter, because callers with a numeric chapter field pass it through
// QString::number. So Romans, 8, 28 gives "Romans 8:28", while Jude, 0, 3 gives "Jude 3".
QString passage(const QString& book, const QString& chapter, const QString& verses) {
  QString s = book;
  if (!chapter.isEmpty() && chapter != QLatin1String("0")) {
    s += QLatin1Char(' ') + chapter;
    if (!verses.isEmpty()) s += QLatin1Char(':') + verses;
  } else if (!verses.isEmpty()) {
    s += QLatin1Char(' ') + verses;
  }
  return s.trimmed();
}

QString person(const QString& surname, const QString& name) {
  if (surname.isEmpty()) return name;
  return name.isEmpty() ? surname : surname + QStringLiteral(", ") + name;
}

// The tokenizer folds case everywhere and accents of the Latin script; the
// marks of Greek (accents, breathings) and Hebrew (points, cantillation)
// are taken out here, on the way in and in queries, and a final sigma is a
// sigma. Latin text is left as it is, so its snippets show it as written.
bool isGreek(char16_t c) { return (c >= 0x0370 && c <= 0x03FF) || (c >= 0x1F00 && c <= 0x1FFF); }
// Runs over text on both sides, entry bodies in entryOf and queries in search. The two must fold
// alike, or a word would no longer match itself. Text without Greek or Hebrew is returned after
// the first scan.
QString foldScripts(const QString& text) {
  bool any = false;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (isGreek(u) || (u >= 0x0591 && u <= 0x05C7)) {
      any = true;
      break;
    }
  }
  if (!any) return text;
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // The range also holds Hebrew punctuation such as the maqaf, which is not a mark and stays, so
    // it still separates words.
    if (u >= 0x0591 && u <= 0x05C7 && c.isMark()) continue;
    // This test has to come before the general Greek one: the final sigma lies in that range and
    // has no decomposition, so it would pass through unchanged.
    if (u == 0x03C2) {
      out += QChar(0x03C3);
      continue;
    }
    if (isGreek(u)) {
      // Decomposing splits a letter from its marks: U+03AC becomes alpha plus a combining acute,
      // and only the alpha is kept.
      for (QChar d : QString(c).normalized(QString::NormalizationForm_D))
        if (!d.isMark()) out += d;
      continue;
    }
    out += c;
  }
  return out;
}

// The indexed text of a record and a hash of what it was made from.
struct Entry {
  QString identity, body;
  qint64 hash = 0;
  // Only the body counts. A record with an identity but no indexed text is treated as empty, and
  // putEntry then removes its entry.
  bool empty() const { return body.trimmed().isEmpty(); }
};

// Covers every field, also those isIndexed leaves out, because the identity is built from dates
// and numbers too. The starting value is fixed, since the result is stored in docs and compared in
// later runs.
qint64 rawHash(const RecordBuffer& r) {
  size_t h = 1469598103u;
  const FileDef& d = r.def();
  for (int i = 0; i < int(d.fields.size()); ++i) {
    // Mixing in the position makes a value that moves from one field to another change the hash.
    h = qHash(i, h);
    if (d.fields[size_t(i)].isText())
      h = qHash(QStringView(r.text(i)), h);
    else
      h = qHash(r.value(i).toString(), h);
  }
  // 0 is kept for "not known".
  return qint64(h) == 0 ? 1 : qint64(h);
}

Entry entryOf(const RecordBuffer& r) {
  Entry e;
  e.identity = identityOf(r);
  const FileDef& d = r.def();
  QStringList parts;
  for (int i = 0; i < int(d.fields.size()); ++i) {
    const FieldRef f{d.id, i};
    if (!d.fields[size_t(i)].isText() || !isIndexed(f)) continue;
    QString t = d.fields[size_t(i)].isMemo() ? memoText(r.text(i)) : r.text(i);
    if (!t.trimmed().isEmpty()) parts << t;
  }
  // The fold comes after the join; the line breaks keep the last word of one field apart from the
  // first of the next.
  e.body = foldScripts(parts.join(QLatin1Char('\n')));
  e.hash = rawHash(r);
  return e;
}

// Words with characters the engine would read as syntax become phrases of
// their parts.
bool plainWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark(); }

class Fts5Index;

}  // namespace

// The order here is the order in which search returns its hits, and with a shared limit the
// earlier kinds use up the room first.
const std::vector<Kind>& kinds() {
  static const std::vector<Kind> k = {
      {FileId::PNotas, QStringLiteral("Bible notes"), QStringLiteral("BrowsePNotas")},
      {FileId::PersExp, QStringLiteral("Experiences"), QStringLiteral("PersonalExperienceNotes")},
      {FileId::BStudy, QStringLiteral("Studies"), QStringLiteral("BibleStudy")},
      {FileId::RProgram, QStringLiteral("Events"), QStringLiteral("ReligiousProgram")},
      {FileId::TextRef, QStringLiteral("Text references"), QStringLiteral("TextReferences")},
      {FileId::Sermons, QStringLiteral("Sermons"), QStringLiteral("Sermons")},
      {FileId::Contacts, QStringLiteral("Contacts"), QStringLiteral("Contacts")},
      {FileId::OTBooks, QStringLiteral("Old Testament books"), QStringLiteral("OTBooks")},
      {FileId::NTBooks, QStringLiteral("New Testament books"), QStringLiteral("NTBooks")},
      {FileId::Setup, QStringLiteral("System settings"), QStringLiteral("Setup")},
  };
  return k;
}

// A file that is not listed gets the first kind instead of an error.
const Kind& kindOf(FileId file) {
  for (const Kind& k : kinds())
    if (k.file == file) return k;
  return kinds().front();
}

// Decides what goes into the searchable body only; a change in an excluded text field still alters
// rawHash and so remakes the entry.
bool isIndexed(FieldRef field) {
  if (!field.def().isText()) return false;
  return !(field == PER::FileName || field == COT::Tag);
}

// The result is stored in the index with the entry, so search can name a hit without opening its
// record file.
QString identityOf(const RecordBuffer& r) {
  switch (r.file()) {
    case FileId::PNotas:
      return passage(trimmed(r, PNO::Book), QString::number(r.number(PNO::Chap)), trimmed(r, PNO::Verse));
    case FileId::NTBooks:
      return trimmed(r, BOO2::Book);
    case FileId::OTBooks:
      return trimmed(r, BOO1::Book);
    case FileId::PersExp:
      return dated(r.number(PER::Date), trimmed(r, PER::Particulars));
    case FileId::BStudy:
      return dated(r.number(BST::Date),
                   passage(trimmed(r, BST::Book), trimmed(r, BST::Chapt), trimmed(r, BST::Verses)));
    case FileId::RProgram:
      return dated(r.number(CPR::Date), trimmed(r, CPR::Occasion));
    case FileId::Contacts:
      return person(trimmed(r, COT::Surname), trimmed(r, COT::Name));
    case FileId::Setup:
      return person(trimmed(r, SET::Surname), trimmed(r, SET::Name));
    case FileId::TextRef: {
      const QString p = passage(trimmed(r, TER::Book), QString::number(r.number(TER::Chapt)), trimmed(r, TER::Verse));
      const QString k = trimmed(r, TER::Keywords);
      return k.isEmpty() ? p : p + QStringLiteral(" \u2014 ") + k;
    }
    case FileId::Sermons:
      return dated(r.number(SER::Date), trimmed(r, SER::Theme));
  }
  return QString();
}

// Turns typed text into FTS5 syntax in one pass over quoted phrases, parentheses and words. Plain
// words go through untouched, so AND, OR and NOT in capitals still work as operators. The text may
// still be invalid for the engine; search reports that.
QString engineQuery(const QString& typed) {
  QString out;
  int i = 0;
  const int n = int(typed.size());
  while (i < n) {
    const QChar c = typed[i];
    if (c.isSpace()) {
      out += c;
      ++i;
      continue;
    }
    if (c == QLatin1Char('"')) {  // a phrase as typed, to its closing quote
      int j = int(typed.indexOf(QLatin1Char('"'), i + 1));
      // Without a closing quote the rest of the text is taken as typed. The engine then refuses
      // it, which is what the user sees until the phrase is closed.
      if (j < 0) j = n - 1;
      out += typed.mid(i, j - i + 1);
      i = j + 1;
      continue;
    }
    // One word: up to a blank, a quote or a parenthesis.
    int j = i;
    while (j < n && !typed[j].isSpace() && typed[j] != QLatin1Char('"') && typed[j] != QLatin1Char('(') &&
           typed[j] != QLatin1Char(')'))
      ++j;
    if (j == i) {  // a parenthesis
      out += c;
      ++i;
      continue;
    }
    QString word = typed.mid(i, j - i);
    i = j;
    // The engine's own forms: prefix* and ^initial.
    QString core = word;
    QString before, after;
    // The marks are set aside so that only the core is tested and quoted: 8:28* has the core 8:28
    // and becomes "8:28"*, where the star outside the quotes applies to the last part, 28.
    if (core.startsWith(QLatin1Char('^'))) before = core.left(1), core = core.mid(1);
    if (core.endsWith(QLatin1Char('*'))) after = QStringLiteral("*"), core.chop(1);
    bool plain = !core.isEmpty();
    for (QChar ch : core)
      if (!plainWordChar(ch)) plain = false;
    // An empty core means the word was nothing but marks, such as a lone star; it is passed on as
    // typed for the engine to judge.
    if (plain || core.isEmpty()) {
      out += word;
    } else {
      // "8:28" -> "8 28" as a phrase; the prefix mark stays after it.
      out += before + QLatin1Char('"') + QString(core).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
             QLatin1Char('"') + after;
    }
  }
  return out.trimmed();
}

QString indexPath(const QString& folder) { return QDir(folder).filePath(QStringLiteral("Vellumstone.search")); }

namespace {

// A sink that drops what it is shown (used only when no sink was given).
class QuietSink : public MessageSink {
 public:
  Answer show(const Message&) override { return Answer::No; }
};

class Fts5Index : public SearchIndex {
 public:
  Fts5Index(const StoreConfig& config, MessageSink& sink) : config_(config), records_(config, sink) {}

  // Tries twice. When openOnce fails, the database is closed and its files are deleted, so the
  // second attempt starts from nothing and the next catch-up fills the index from the records.
  Status open() {
    const QString path = indexPath(config_.folder);
    for (int attempt = 0; attempt < 2; ++attempt) {
      db_.close();
      Status s = openOnce(path);
      if (s) return s;
      // Derived data: an index that cannot be read is made anew.
      db_.close();
      // The -wal and -shm files belong to the database beside them and must go with it, or SQLite
      // could meet a leftover log next to a new file.
      for (const char* side : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(side));
    }
    return Status::error(Status::IO, QStringLiteral("the search index %1 cannot be made").arg(path));
  }

  // Changes still waiting for their timer are written here, while the connection is open.
  ~Fts5Index() override { flush(); }

  Status catchUp() override {
    // Flushing first lets the stamps move past changes already told. Otherwise catchUpFile would
    // see a differing count and read a whole file for a single write.
    flush();
    Status result = Status::ok();
    for (const FileDef& d : dictionary()) {
      // One failing file does not keep the others from being brought up to date; the last failure
      // is returned.
      if (Status s = catchUpFile(d.id); !s) result = s;
    }
    return result;
  }

  Status rebuild(const RebuildProgress& progress) override {
    // Without this catchUpFile could return early on an unchanged data version and leave the
    // emptied tables empty.
    inStep_.fill(false);
    if (Status s = exec(QStringLiteral("BEGIN IMMEDIATE; DELETE FROM fts; DELETE FROM docs; DELETE FROM stamp; "
                                       "DELETE FROM seen; COMMIT;"));
        !s) {
      // When a statement in the batch fails, the rest is not run and the transaction stays open,
      // so it has to be ended here.
      db_.exec(QStringLiteral("ROLLBACK"));
      return s;
    }
    // The stamps are gone, so these entries go in without moving one. compareFile later finds them
    // by hash and keeps those that still agree.
    flush();
    Status result = Status::ok();
    int done = 0;
    for (const FileDef& d : dictionary()) {
      if (progress) progress(d.id, done++, int(dictionary().size()));
      if (Status s = catchUpFile(d.id); !s) result = s;
    }
    return result;
  }

  // With perKind the limit holds for each kind, otherwise for all together: at a limit of 50, 30
  // hits in the first kind leave room for 20 in the rest. On failure the hits are left empty.
  Status search(const QString& typed, int limit, std::vector<Hit>* hits, std::optional<FileId> only,
                bool perKind) override {
    hits->clear();
    const QString q = foldScripts(engineQuery(typed));
    if (q.isEmpty()) return Status::ok();
    // The result is not looked at: if a record file cannot be read now, the search still runs on
    // the entries already there.
    catchUp();
    // The snippet comes from column 1, the body, at most 12 tokens long, with characters 2 and 3
    // around the matched words for the caller to turn into its own markup. The rowid range
    // confines the match to one kind.
    const QString sql = QStringLiteral(
        "SELECT rowid, identity, snippet(fts, 1, char(2), char(3), '\u2026', 12) FROM fts "
        "WHERE fts MATCH ? AND rowid BETWEEN ? AND ? LIMIT ?");
    for (const Kind& k : kinds()) {
      if (only && *only != k.file) continue;
      if (!perKind && int(hits->size()) >= limit) break;
      if (!hasEntries(k.file)) continue;
      const int room = perKind ? limit : limit - int(hits->size());
      sql::Statement st = db_.prepare(sql);
      if (!st) return Status::error(Status::IO, db_.errorText());
      st.bind(1, q);
      st.bind(2, firstId(k.file));
      st.bind(3, lastId(k.file));
      st.bind(4, qint64(room));
      int rc;
      while ((rc = st.step()) == SQLITE_ROW) {
        Hit h;
        const qint64 id = st.columnInt(0);
        h.file = fileOfId(id);
        h.recno = recnoOfId(id);
        h.identity = st.column(1).toString();
        h.snippet = st.column(2).toString();
        hits->push_back(std::move(h));
      }
      if (rc != SQLITE_DONE) {
        // The query is a bound value, so a syntax error shows up when the statement is stepped,
        // not when it is prepared. Hits of earlier kinds are dropped along with it.
        hits->clear();
        QString why = db_.errorText();
        // Cuts the engine's six-character prefix, since the reason is meant to be shown to the
        // user.
        if (why.startsWith(QLatin1String("fts5: "))) why = why.mid(6);
        return Status::error(Status::Invalid, why);
      }
    }
    return Status::ok();
  }

  void apply(const StoreChange& c) override {
    if (c.kind == ChangeKind::Replaced) {
      // Read the whole file again at the next catch-up.
      inStep_[size_t(c.file)] = false;
      // With no stamp, catchUpFile has nothing to match and compares the whole file. The entries
      // stay, so only records that differ are written again.
      sql::Statement st = db_.prepare(QStringLiteral("DELETE FROM stamp WHERE file = ?"));
      if (st) {
        st.bind(1, int(c.file));
        st.step();
      }
      return;
    }
    // The entry is made after the write has returned (the window that
    // wrote goes on at once), at the next turn of the event loop or before
    // the next search, whichever comes first; changes made meanwhile go
    // into the index together.
    Pending p{c.file, c.kind, c.recno, std::nullopt, c.identity, c.generation};
    // Takes a copy, because the change is used only after this call has returned.
    if (c.record) p.record = *c.record;
    pending_.push_back(std::move(p));
    // The first change in the queue has already set the timer; later ones ride along with it.
    if (pending_.size() > 1) return;
    // Without an application object there is no event loop to run the timer, so the change is
    // written at once.
    if (QCoreApplication::instance())
      QTimer::singleShot(0, &guard_, [this] { flush(); });
    else
      flush();
  }

  // Puts the changes told so far into the index, in one transaction. When
  // the index is busy beyond its wait they are dropped: the change counts
  // they leave behind make the next catch-up read those files again.
  void flush() {
    if (pending_.empty()) return;
    std::vector<Pending> todo;
    // The queue is emptied before anything can fail, so a later flush does not repeat these
    // changes.
    todo.swap(pending_);
    if (exec(QStringLiteral("BEGIN IMMEDIATE")).code() != Status::Ok) return;
    bool ok = true;
    for (const Pending& c : todo) {
      if (!ok) break;
      if (c.kind == ChangeKind::Removed) {
        ok = removeEntry(entryId(c.file, c.recno));
      } else if (c.record) {
        ok = putEntry(entryId(c.file, c.recno), entryOf(*c.record));
      } else {
        // The change came without its record, so the current one is read from the store. If it is
        // no longer there, its entry goes too.
        FileManager& fm = records_.file(c.file);
        if (fm.openCount() == 0) fm.open();
        if (fm.fetchRecord(c.recno))
          ok = putEntry(entryId(c.file, c.recno), entryOf(fm.record()));
        else
          ok = removeEntry(entryId(c.file, c.recno));
      }
      // Entry and stamp share the transaction, so the stamp cannot claim a change whose entry was
      // rolled back.
      if (ok) ok = advanceStamp(c.file, c.identity, c.generation);
    }
    if (!ok || !exec(QStringLiteral("COMMIT"))) db_.exec(QStringLiteral("ROLLBACK"));
  }

  bool hasEntries(FileId file) {
    sql::Statement st = db_.prepare(QStringLiteral("SELECT 1 FROM docs WHERE id BETWEEN ? AND ? LIMIT 1"));
    // Answers yes when it cannot tell, so that search goes on and reports the database error
    // itself.
    if (!st) return true;
    st.bind(1, firstId(file));
    st.bind(2, lastId(file));
    return st.step() == SQLITE_ROW;
  }

  // Counts what is in the index after flushing, without a catch-up; -1 means the count could not
  // be read.
  qint64 entryCount() override {
    flush();
    sql::Statement st = db_.prepare(QStringLiteral("SELECT count(*) FROM docs"));
    return st && st.step() == SQLITE_ROW ? st.columnInt(0) : -1;
  }

 private:
  Status exec(const QString& sql) {
    const int rc = db_.exec(sql);
    return rc == SQLITE_OK ? Status::ok()
                           : Status::error(rc == SQLITE_BUSY ? Status::Busy : Status::IO, db_.errorText());
  }

  Status openOnce(const QString& path) {
    if (db_.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK)
      return Status::error(Status::IO, db_.errorText());
    db_.setBusyTimeout(kBusyMs);
    // Derived data: a crash may lose the last entries, never the records;
    // the change counts tell what is missing.
    if (Status s = exec(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF")); !s) return s;
    sql::Statement v = db_.prepare(QStringLiteral("PRAGMA user_version"));
    if (!v || v.step() != SQLITE_ROW) return Status::error(Status::IO, db_.errorText());
    const qint64 version = v.columnInt(0);
    // Releases the unfinished statement, because a pending read on the same connection can make
    // the DROP TABLE below fail as locked.
    v = sql::Statement();
    if (version == kSchemaVersion) {
      // The version number alone does not show that the tables can be read; a failure here makes
      // open start over with a new file.
      sql::Statement probe = db_.prepare(QStringLiteral("SELECT count(*) FROM stamp"));
      if (!probe || probe.step() != SQLITE_ROW) return Status::error(Status::IO, db_.errorText());
      return Status::ok();
    }
    // The version is set in the same transaction as the tables, so it is not found without them.
    // The prefix option keeps extra indexes for two- and three-character prefixes, which speeds up
    // prefix queries while typing.
    return exec(QStringLiteral("BEGIN IMMEDIATE;"
                               "DROP TABLE IF EXISTS fts; DROP TABLE IF EXISTS docs; DROP TABLE IF EXISTS stamp; "
                               "DROP TABLE IF EXISTS seen;"
                               "CREATE VIRTUAL TABLE fts USING fts5(identity, body, "
                               "tokenize = 'unicode61 remove_diacritics 2', prefix = '2 3');"
                               "CREATE TABLE docs (id INTEGER PRIMARY KEY, hash INTEGER NOT NULL);"
                               "CREATE TABLE stamp (file INTEGER PRIMARY KEY, identity INTEGER NOT NULL, "
                               "generation INTEGER NOT NULL);"
                               "CREATE TABLE seen (file INTEGER NOT NULL, generation INTEGER NOT NULL, "
                               "PRIMARY KEY (file, generation)) WITHOUT ROWID;"
                               "PRAGMA user_version = %1; COMMIT;")
                    .arg(kSchemaVersion));
  }

  // Deletes from both tables, since fts and docs must hold the same ids. Removing an id that is
  // not there succeeds. Callers run it inside a transaction, so a failure halfway is rolled back.
  bool removeEntry(qint64 id) {
    for (const char* sql : {"DELETE FROM fts WHERE rowid = ?", "DELETE FROM docs WHERE id = ?"}) {
      sql::Statement st = db_.prepare(QString::fromLatin1(sql));
      if (!st) return false;
      st.bind(1, id);
      if (st.step() != SQLITE_DONE) return false;
    }
    return true;
  }

  bool putEntry(qint64 id, const Entry& e) {
    // A record whose text was cleared loses its old entry here.
    if (e.empty()) return removeEntry(id);
    {
      sql::Statement st = db_.prepare(QStringLiteral("SELECT hash FROM docs WHERE id = ?"));
      if (!st) return false;
      st.bind(1, id);
      // An unchanged record costs one lookup and no write, so the same change may arrive twice, by
      // hook and by catch-up.
      if (st.step() == SQLITE_ROW && st.columnInt(0) == e.hash) return true;
    }
    // The old row has to go first, as an insert with an existing rowid would fail.
    if (!removeEntry(id)) return false;
    sql::Statement st = db_.prepare(QStringLiteral("INSERT INTO fts (rowid, identity, body) VALUES (?, ?, ?)"));
    if (!st) return false;
    st.bind(1, id);
    st.bind(2, e.identity);
    st.bind(3, e.body);
    if (st.step() != SQLITE_DONE) return false;
    st = db_.prepare(QStringLiteral("INSERT INTO docs (id, hash) VALUES (?, ?)"));
    if (!st) return false;
    st.bind(1, id);
    st.bind(2, e.hash);
    return st.step() == SQLITE_DONE;
  }

  // False means either no stamp or a failed read. Callers treat both as an unknown state, which
  // leads to a full comparison.
  bool readStamp(FileId file, quint64* identity, qint64* generation) {
    sql::Statement st = db_.prepare(QStringLiteral("SELECT identity, generation FROM stamp WHERE file = ?"));
    if (!st) return false;
    st.bind(1, int(file));
    if (st.step() != SQLITE_ROW) return false;
    *identity = quint64(st.columnInt(0));
    *generation = st.columnInt(1);
    return true;
  }

  bool writeStamp(FileId file, quint64 identity, qint64 generation) {
    sql::Statement st =
        db_.prepare(QStringLiteral("INSERT OR REPLACE INTO stamp (file, identity, generation) VALUES (?, ?, ?)"));
    if (!st) return false;
    st.bind(1, int(file));
    // The unsigned identity is stored as a signed integer of the same width, and readStamp casts
    // it back to the same value.
    st.bind(2, qint64(identity));
    st.bind(3, generation);
    return st.step() == SQLITE_DONE;
  }

  // The stamp says: every change up to this count is in the index. A change
  // seen out of turn (another process's came first) waits in `seen` until
  // the ones before it are in.
  bool advanceStamp(FileId file, quint64 identity, qint64 generation) {
    quint64 known = 0;
    qint64 upTo = 0;
    // With no stamp, or one for another identity, there is nothing to advance; the next catch-up
    // compares the file and writes a new stamp.
    if (!readStamp(file, &known, &upTo) || known != identity) return true;
    const qint64 count = changeCountOf(generation);
    if (count <= changeCountOf(upTo)) return true;
    // With the stamp at 10, change 12 is only noted in seen. When 11 arrives, the loop below takes
    // the stamp to 11, finds 12 waiting and goes on to 12. If 11 never arrives, the stamp stays
    // behind the file's count and catchUpFile reads the file again.
    if (count > changeCountOf(upTo) + 1) {
      sql::Statement st = db_.prepare(QStringLiteral("INSERT OR IGNORE INTO seen (file, generation) VALUES (?, ?)"));
      if (!st) return false;
      st.bind(1, int(file));
      st.bind(2, generation);
      return st.step() == SQLITE_DONE;
    }
    upTo = generation;
    for (;;) {
      qint64 next = 0;
      {
        // The shift in the SQL must yield the same count as changeCountOf, because the two are
        // compared.
        sql::Statement st =
            db_.prepare(QStringLiteral("SELECT generation FROM seen WHERE file = ? AND generation >> %1 = ? LIMIT 1")
                            .arg(kChangeCountShift));
        if (!st) return false;
        st.bind(1, int(file));
        st.bind(2, changeCountOf(upTo) + 1);
        const int rc = st.step();
        // No row for the next count ends the run; upTo is then the last change without a gap
        // before it.
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) return false;
        next = st.columnInt(0);
      }
      sql::Statement del = db_.prepare(QStringLiteral("DELETE FROM seen WHERE file = ? AND generation = ?"));
      if (!del) return false;
      del.bind(1, int(file));
      del.bind(2, next);
      if (del.step() != SQLITE_DONE) return false;
      upTo = next;
    }
    return writeStamp(file, identity, upTo);
  }

  QString recordPath(FileId file) const {
    return QDir(config_.folder).filePath(QString::fromLatin1(fileDef(file).physical) + QStringLiteral(".db"));
  }

  Status catchUpFile(FileId file) {
    // Checks go from cheap to dear: data version, then change count against the stamp, then a
    // comparison of the whole file. A file that does not exist keeps identity and generation 0, so
    // once its entries are dropped, the stamp 0/0 matches and the next call has nothing to do.
    quint64 identity = 0;
    qint64 generation = 0;
    // On a server every file is there (a missing table is made as it opens).
    const bool exists = usesServer(records_.config()) || QFileInfo::exists(recordPath(file));
    FileManager& fm = records_.file(file);
    qint64 version = -1;
    if (exists) {
      // Kept open from the first look on: every search looks again, first
      // at the connection's data version, which moves with every change
      // committed by another connection (SQLite keeps it in shared memory).
      if (fm.openCount() == 0) fm.open();
      if (Status s = fm.ensureOpen(); !s) return s;
      // Read before the count and the records: a change committed meanwhile by another connection
      // moves the version past the one remembered, and the next call looks again.
      version = fm.dataVersion();
      if (inStep_[size_t(file)] && version == seenVersion_[size_t(file)]) return Status::ok();
      // Also taken before the records are read. A change that lands during the comparison leaves
      // the stamp too low, which costs another comparison but misses nothing.
      if (Status s = fm.changeCount(&identity, &generation); !s) return s;
    }
    inStep_[size_t(file)] = false;
    quint64 known = 0;
    qint64 upTo = -1;
    if (readStamp(file, &known, &upTo) && known == identity && upTo == generation) {
      inStep_[size_t(file)] = exists;
      seenVersion_[size_t(file)] = version;
      return Status::ok();
    }
    Status s = exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (s) s = exists ? compareFile(fm) : dropFile(file);
    if (s && !writeStamp(file, identity, generation)) s = Status::error(Status::IO, db_.errorText());
    if (s) {
      // The comparison has covered the file as a whole, so counts waiting for a gap to close are
      // no longer needed.
      sql::Statement st = db_.prepare(QStringLiteral("DELETE FROM seen WHERE file = ?"));
      st.bind(1, int(file));
      st.step();
    }
    if (s) s = exec(QStringLiteral("COMMIT"));
    if (!s) db_.exec(QStringLiteral("ROLLBACK"));
    // Remembered only after the COMMIT has succeeded; after a rollback the file must be looked at
    // again.
    if (s && exists) {
      inStep_[size_t(file)] = true;
      seenVersion_[size_t(file)] = version;
    }
    return s;
  }

  // Clears the file's id range in both tables; the caller holds the transaction.
  Status dropFile(FileId file) {
    for (const char* sql :
         {"DELETE FROM fts WHERE rowid BETWEEN ? AND ?", "DELETE FROM docs WHERE id BETWEEN ? AND ?"}) {
      sql::Statement st = db_.prepare(QString::fromLatin1(sql));
      if (!st) return Status::error(Status::IO, db_.errorText());
      st.bind(1, firstId(file));
      st.bind(2, lastId(file));
      if (st.step() != SQLITE_DONE) return Status::error(Status::IO, db_.errorText());
    }
    return Status::ok();
  }

  // Every record of the file against its entry: changed ones made again,
  // entries of records no longer there removed.
  Status compareFile(FileManager& fm) {
    const FileId file = fm.id();
    std::unordered_map<qint64, qint64> known;  // id -> hash
    {
      sql::Statement st = db_.prepare(QStringLiteral("SELECT id, hash FROM docs WHERE id BETWEEN ? AND ?"));
      if (!st) return Status::error(Status::IO, db_.errorText());
      st.bind(1, firstId(file));
      st.bind(2, lastId(file));
      while (st.step() == SQLITE_ROW) known.emplace(st.columnInt(0), st.columnInt(1));
    }
    const FileDef& d = fm.def();
    PageRequest req;
    req.limit = 256;
    // All fields are asked for, since rawHash covers all of them and must give the same value here
    // as for a record that came through apply.
    for (int i = 0; i < int(d.fields.size()); ++i) req.fields.push_back(i);
    RecordBuffer r(file);
    for (;;) {
      std::vector<Row> rows;
      if (Status s = fm.readPage(req, &rows); !s) return s;
      if (rows.empty()) break;
      for (const Row& row : rows) {
        // The buffer is reused from row to row, so each field is set anew; one left out would keep
        // the previous record's value.
        for (int i = 0; i < int(d.fields.size()); ++i) {
          if (d.fields[size_t(i)].isMemo())
            r.setRaw(i, row.values[size_t(i)].toString());
          else
            r.set(i, row.values[size_t(i)]);
        }
        const qint64 id = entryId(file, row.recno);
        const qint64 hash = rawHash(r);
        auto it = known.find(id);
        if (it != known.end()) {
          const bool same = it->second == hash;
          // Whatever is found is struck off, so that known ends up holding only ids without a
          // record. With entries 1, 2, 3 and records 1, 3, 4, id 2 is left over and removed below,
          // and 4 is added.
          known.erase(it);
          if (same) continue;
        }
        if (!putEntry(id, entryOf(r))) return Status::error(Status::IO, db_.errorText());
      }
      // The next page starts after the last record number read; an empty page ends the loop.
      req.from = PageRequest::From::After;
      req.bound.clear();
      req.boundRecno = rows.back().recno;
    }
    for (const auto& [id, hash] : known)
      if (!removeEntry(id)) return Status::error(Status::IO, db_.errorText());
    return Status::ok();
  }

  struct Pending {
    FileId file;
    ChangeKind kind;
    qint64 recno;
    // Empty when the store gave no record with the change; flush then reads it through records_.
    std::optional<RecordBuffer> record;
    quint64 identity;
    qint64 generation;
  };
  StoreConfig config_;
  StoreContext records_;
  sql::Connection db_;
  std::vector<Pending> pending_;
  QObject guard_;  // the deferred flush dies with the index
  // Per file: in step at the data version seen then (no look at the change
  // count needed while it stays).
  std::array<bool, kFileCount> inStep_{};
  // Has a meaning only where inStep_ is true for the same file.
  std::array<qint64, kFileCount> seenVersion_{};
};

struct Registry {
  MessageSink* sink = nullptr;
  // Declared before the indexes and therefore destroyed after them, so a sink they refer to is
  // still there while they close.
  QuietSink quiet;
  std::map<QString, std::unique_ptr<Fts5Index>> indexes;
  static Registry& instance() {
    static Registry r;
    return r;
  }
};

}  // namespace

// One index per absolute folder path, owned by the registry. The config and sink count only for
// the call that creates it; later calls get the existing one. Null means it could not be opened,
// and as nothing is registered then, the next call tries again.
SearchIndex* indexFor(const StoreConfig& config, MessageSink* sink) {
  Registry& reg = Registry::instance();
  const QString key = QDir(config.folder).absolutePath();
  auto it = reg.indexes.find(key);
  if (it != reg.indexes.end()) return it->second.get();
  MessageSink& s = sink ? *sink : reg.sink ? *reg.sink : reg.quiet;
  StoreConfig c = config;
  // Set on a copy, so the caller's configuration keeps its own setting.
  c.backgroundCheck = false;
  auto index = std::make_unique<Fts5Index>(c, s);
  if (!index->open()) return nullptr;
  return reg.indexes.emplace(key, std::move(index)).first->second.get();
}

// Each index flushes its waiting changes as it is destroyed. Pointers from indexFor are invalid
// afterwards, and a later call opens the index again.
void closeIndexes() { Registry::instance().indexes.clear(); }

// The sink is kept by address and must outlive its use here. It serves indexes created without a
// sink of their own, among them those the hook opens on a folder's first change.
void followStore(MessageSink& sink) {
  Registry::instance().sink = &sink;
  setChangeHook([](const StoreChange& change) {
    // If the index cannot be opened the change is skipped; the stamp then lags behind the file's
    // count, and a later catch-up picks it up.
    if (SearchIndex* index = indexFor(change.config)) index->apply(change);
  });
}

}  // namespace vs::search
