/*
 * Copies records page by page through FileManager and checks each copy by count and SHA-256 digest
 * before it is committed. walk() reads the rows for both sides: copyFile() hashes each source row
 * as it inserts it, and digestFile() hashes the target's rows through the same addRow(), which
 * makes the two digests comparable. giveUp() drops the target's held transaction by closing the
 * file, so that an attempt can be undone and repeated. copyStore() looks at every target file
 * before it copies the first; copyToRecordFile() runs copyFile() into a temporary SQLite store and
 * renames the result into place.
 */
#include "data/Migrate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "data/Snapshot.h"
#include "data/Sqlite.h"

namespace vs::migrate {

namespace {

constexpr int kPageRows = 200;
// Copies made of a file whose source changes meanwhile before giving up.
constexpr int kAttempts = 5;

std::vector<int> everyField(const FileDef& d) {
  std::vector<int> f(d.fields.size());
  for (size_t i = 0; i < f.size(); ++i) f[i] = int(i);
  return f;
}

// One value into the digest, in its field's stored form.
void addValue(QCryptographicHash& hash, const FieldDef& f, const QVariant& stored) {
  // A memo is hashed as read, without normalized(). The letter and byte length in front keep
  // neighbouring values apart: "ab" then "c" gives M2:abM1:c, while "a" then "bc" gives M1:aM2:bc.
  if (f.isMemo()) {
    const QByteArray b = stored.toString().toUtf8();
    hash.addData(QByteArray("M") + QByteArray::number(b.size()) + ':');
    hash.addData(b);
    return;
  }
  // Normalizing first makes the digest depend on the field's stored form and not on the variant
  // type a store happens to return.
  const QVariant v = RecordBuffer::normalized(f, stored);
  if (f.isText()) {
    const QByteArray b = v.toString().toUtf8();
    hash.addData(QByteArray("T") + QByteArray::number(b.size()) + ':');
    hash.addData(b);
  } else if (f.type == FieldType::Real) {
    // Seventeen significant digits tell any two different doubles apart; the closing semicolon
    // separates numbers as the length separates texts.
    hash.addData(QByteArray("R") + QByteArray::number(v.toDouble(), 'g', 17) + ';');
  } else {
    hash.addData(QByteArray("N") + QByteArray::number(v.toLongLong()) + ';');
  }
}

// Needs row.values to hold one value per field in dictionary order, which walk() arranges by
// asking for everyField().
void addRow(QCryptographicHash& hash, const FileDef& d, const Row& row) {
  for (size_t i = 0; i < d.fields.size(); ++i) addValue(hash, d.fields[i], row.values[i]);
  hash.addData(QByteArrayView("\n"));
}

// Reads a file in storage order, page by page, every field; each page to
// take (false from it stops the walk: Cancelled).
Status walk(FileManager& file, const std::function<bool(const std::vector<Row>&)>& take) {
  PageRequest req;
  req.limit = kPageRows;
  req.fields = everyField(file.def());
  std::vector<Row> rows;
  for (;;) {
    if (Status s = file.readPage(req, &rows); !s) return s;
    if (rows.empty()) return Status::ok();
    if (!take(rows)) return Status::error(Status::Cancelled, QStringLiteral("stopped"));
    // A short page must be the last, so it ends the walk without another read: 450 records come as
    // 200, 200 and 50, while 400 need a third, empty page.
    if (int(rows.size()) < req.limit) return Status::ok();
    req.from = PageRequest::From::After;
    req.boundRecno = rows.back().recno;
  }
}

QString label(FileId id) { return QString::fromLatin1(fileDef(id).label); }
// The failure with the file's name in front, once.
Status named(FileId id, const Status& s) {
  // copyFile() puts the label in front of some failures and not of others, so a text that already
  // starts with it passes unchanged.
  if (s || s.text().startsWith(label(id) + QLatin1Char(':')) || s.text().startsWith(label(id) + QLatin1Char(' ')))
    return s;
  return Status::error(s.code(), QStringLiteral("%1: %2").arg(label(id), s.text()));
}
QString records(qint64 n) { return n == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(n); }

// Gives up the target's held transaction: closing the file undoes it.
Status giveUp(FileManager& target) {
  // While somebody else still has the file open, this close does not end the transaction, and the
  // caller must not go on as if the target were empty again.
  target.close();
  if (target.isReallyOpen())
    return Status::error(
        Status::Invalid,
        QStringLiteral("%1 of the target is open elsewhere; its copy cannot be undone").arg(label(target.id())));
  // The caller's Opened will close the file once more, so the close above is balanced here; it
  // also leaves the file ready for another attempt.
  target.open();
  return Status::ok();
}

// A file opened for the copy, closed again when it is done with.
struct Opened {
  // Opens nest: when copyFile() calls digestFile() on the target, the inner Opened comes and goes
  // while the outer one keeps the file open and its transaction held.
  explicit Opened(FileManager& f) : file(f) { file.open(); }
  ~Opened() { file.close(); }
  FileManager& file;
};

// Answers every question No and keeps the texts, for a context nobody sees.
class KeepingSink : public MessageSink {
 public:
  Answer show(const Message& m) override {
    texts << m.title + QStringLiteral(": ") + m.text;
    return m.buttons == Buttons::Ok ? Answer::Ok : Answer::No;
  }
  QStringList texts;
};

}  // namespace

Status digestFile(FileManager& file, qint64* records, QByteArray* digest) {
  Opened opened(file);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  qint64 n = 0;
  const FileDef& d = file.def();
  const Status s = walk(file, [&](const std::vector<Row>& rows) {
    for (const Row& r : rows) addRow(hash, d, r);
    n += qint64(rows.size());
    return true;
  });
  // On failure neither output is written.
  if (!s) return s;
  *records = n;
  *digest = hash.result().toHex();
  return Status::ok();
}

Status copyFile(FileManager& source, FileManager& target, FileResult* result, const Progress& progress) {
  const FileDef& d = source.def();
  *result = FileResult{};
  result->file = d.id;
  Opened src(source), dst(target);
  if (Status s = source.ensureOpen(); !s) return s;
  if (Status s = target.ensureOpen(); !s) return s;
  if (target.isReadOnly())
    return Status::error(Status::ReadOnly, QStringLiteral("%1 of the target cannot be written").arg(label(d.id)));
  {
    qint64 n = 0;
    if (Status s = target.count(nullptr, &n); !s) return s;
    if (n > 0)
      return Status::error(Status::Invalid,
                           QStringLiteral("%1 of the target holds %2; records are copied only into an empty file")
                               .arg(label(d.id), records(n)));
  }
  const int recField = d.recordNumberField();
  // The loop has no condition of its own: it ends by returning, and only a source that changed
  // during the copy leads to another round.
  for (int attempt = 1;; ++attempt) {
    result->attempts = attempt;
    quint64 identityBefore = 0, identityAfter = 0;
    qint64 generationBefore = 0, generationAfter = 0, total = 0;
    // Read before the count and the first page, so that a change made at any moment of the walk
    // shows in the second reading below.
    if (Status s = source.changeCount(&identityBefore, &generationBefore); !s) return s;
    if (Status s = source.count(nullptr, &total); !s) return s;
    if (Status s = target.beginTransaction(-1); !s) return s;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 done = 0;
    // walk() reports a stop by its callback only as Cancelled, so the callback leaves the real
    // reason here and it replaces that status after the walk.
    Status failure;
    RecordBuffer& into = target.record();
    Status s = walk(source, [&](const std::vector<Row>& rows) {
      for (const Row& row : rows) {
        // The source row is hashed as read, before the target's record buffer touches it, so a
        // value altered on its way into the target shows up in the comparison.
        addRow(hash, d, row);
        // The one record buffer of the target serves every insert; clearing it keeps values of the
        // previous record out of this one.
        into.clear();
        for (size_t i = 0; i < d.fields.size(); ++i) {
          if (d.fields[i].isMemo())
            into.setRaw(int(i), row.values[i].toString());
          else
            into.set(int(i), row.values[i]);
        }
        // Each record has to keep its number, so one of 0 or less stops the copy. For a file
        // without such a field recField is negative and the test is skipped.
        if (recField >= 0 && into.number(recField) <= 0) {
          failure = Status::error(
              Status::Invalid, QStringLiteral("record %1 of %2 has no record number").arg(row.recno).arg(label(d.id)));
          return false;
        }
        if (failure = target.insert(); !failure) return false;
      }
      done += qint64(rows.size());
      // Records added after the count can push done past total; with 1000 counted and 1200 read,
      // the last step reports 1200 of 1200.
      if (progress.step) progress.step(d.id, done, std::max(total, done));
      return true;
    });
    if (!s && s.code() == Status::Cancelled && !failure) s = failure;
    if (!s) {
      giveUp(target);
      return Status::error(s.code(), QStringLiteral("%1: %2").arg(label(d.id), s.text()));
    }
    if (Status c = source.changeCount(&identityAfter, &generationAfter); !c) {
      giveUp(target);
      return c;
    }
    if (identityAfter != identityBefore || generationAfter != generationBefore) {
      // Another station changed the file while it was read: the copy may
      // hold a mixture of before and after.
      if (Status g = giveUp(target); !g) return g;
      if (attempt >= kAttempts)
        return Status::error(Status::Busy, QStringLiteral("%1 kept changing while it was copied (%2 tries); try again "
                                                          "when fewer stations work on it")
                                               .arg(label(d.id))
                                               .arg(attempt));
      // The pause grows with each attempt: 100, 200, 300 and 400 ms after the first four, and the
      // fifth returns Busy above instead of waiting.
      QThread::msleep(100 * attempt);
      continue;
    }
    result->sourceRecords = done;
    result->sourceDigest = hash.result().toHex();
    // The copy as the target's own transaction reads it, compared before
    // it is committed: a copy that differs leaves nothing behind.
    if (Status c = digestFile(target, &result->targetRecords, &result->targetDigest); !c) {
      giveUp(target);
      return Status::error(c.code(), QStringLiteral("%1: %2").arg(label(d.id), c.text()));
    }
    if (!result->equal()) {
      giveUp(target);
      return Status::error(Status::Corrupt,
                           QStringLiteral("%1: the copy differs from the original (%2 read, %3 in the copy); it was "
                                          "undone")
                               .arg(label(d.id), records(result->sourceRecords), records(result->targetRecords)));
    }
    // Until this commit, every way out with a failure found after the walk goes through giveUp()
    // first.
    if (Status c = target.commitTransaction(); !c)
      return Status::error(c.code(), QStringLiteral("%1: %2").arg(label(d.id), c.text()));
    return Status::ok();
  }
}

Status copyStore(StoreContext& source, StoreContext& target, std::vector<FileResult>* results,
                 const Progress& progress) {
  results->clear();
  // Filled files are collected over the whole loop so that one message names them all; a file that
  // cannot be opened, counted or written ends the check at once.
  QStringList full;
  for (const FileDef& d : dictionary()) {
    FileManager& f = target.file(d.id);
    // Closes the file at the end of each turn, so copyFile() later finds it held by nobody from
    // this check.
    Opened opened(f);
    qint64 n = 0;
    if (Status s = f.ensureOpen(); !s)
      return Status::error(s.code(), QStringLiteral("%1: %2").arg(label(d.id), s.text()));
    if (f.isReadOnly())
      return Status::error(Status::ReadOnly, QStringLiteral("%1 of the target cannot be written").arg(label(d.id)));
    if (Status s = f.count(nullptr, &n); !s)
      return Status::error(s.code(), QStringLiteral("%1: %2").arg(label(d.id), s.text()));
    if (n > 0) full << QStringLiteral("%1 holds %2").arg(label(d.id), records(n));
  }
  if (!full.isEmpty())
    return Status::error(Status::Invalid, QStringLiteral("the target is not empty (%1); records are copied only into "
                                                         "empty files")
                                              .arg(full.join(QStringLiteral(", "))));
  for (const FileDef& d : dictionary()) {
    FileResult r;
    const Status s = copyFile(source.file(d.id), target.file(d.id), &r, progress);
    // Files copied earlier are already committed, and results lists exactly those.
    if (!s) return named(d.id, s);
    results->push_back(r);
    if (progress.fileDone) progress.fileDone(r);
  }
  return Status::ok();
}

Status copyToRecordFile(FileManager& source, const StoreConfig& config, const QString& target) {
  const QFileInfo t(target);
  if (t.exists()) return Status::error(Status::Invalid, QStringLiteral("%1 exists").arg(target));
  // Staging in the target's own folder lets the final rename stay within one file system. The
  // directory and whatever is left in it are removed when staging goes out of scope, on failures
  // too.
  QTemporaryDir staging(QDir(t.absolutePath()).filePath(QStringLiteral(".vellumstone-copy-XXXXXX")));
  if (!staging.isValid())
    return Status::error(Status::IO,
                         QStringLiteral("cannot write in %1: %2").arg(t.absolutePath(), staging.errorString()));
  const QString made = QDir(staging.path()).filePath(recordFileName(source.id()));
  {
    // This block ends before the file is reopened below, so the store context and its hold on the
    // file are gone by then.
    StoreConfig files;
    files.folder = staging.path();
    files.database = QString::fromLatin1(kFilesDatabase);
    files.ownerPassword = config.ownerPassword;
    files.busyTimeoutMs = config.busyTimeoutMs;
    // A copy is nobody's working store: derived data does not follow it.
    files.tellChanges = false;
    KeepingSink sink;
    StoreContext copy(files, sink);
    FileResult r;
    Status s = copyFile(source, copy.file(source.id()), &r);
    if (!s) {
      // Nobody sees this context's messages, so their texts are added to the returned status,
      // where the caller can show them.
      if (!sink.texts.isEmpty())
        s = Status::error(s.code(), s.text() + QStringLiteral(" (") + sink.texts.join(u' ') + u')');
      return s;
    }
  }
  {
    // The copy stands alone: no log beside it to carry along.
    sql::Connection c;
    // Leaving write-ahead logging folds the log into the main file. The connection closes with its
    // block, before the rename moves the file.
    if (c.open(made, SQLITE_OPEN_READWRITE) != SQLITE_OK ||
        c.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) != SQLITE_OK)
      return Status::error(Status::IO, c.errorText());
  }
  // QFile::rename does not overwrite, so a file that appeared at target since the check at the top
  // makes this fail and stays as it is.
  if (!QFile::rename(made, t.absoluteFilePath()))
    return Status::error(Status::IO, QStringLiteral("cannot put the copy at %1").arg(target));
  return Status::ok();
}

}  // namespace vs::migrate
