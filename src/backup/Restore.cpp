/*
 * Restores a backup in two calls that share a RestorePlan. verifyRestore unpacks the archive into
 * a staging folder inside the target folder, checks each entry against the manifest and fills the
 * plan, leaving the target's own files as they are. applyRestore then puts the staged files in
 * place one by one, keeps what was there under another name and writes each step to a journal
 * file. The journal drives both ways back: applyRestore reverses its steps when one fails, and
 * undoRestore reads them from the file later. The plan owns the staging folder, so it must live
 * until applyRestore returns.
 */
#include "backup/Restore.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "data/Snapshot.h"
#include "data/Store.h"

namespace vs::backup {

namespace {

// Answers every message of the store with its default, unseen: counting the
// records now in the folder is no place for questions.
class QuietSink : public MessageSink {
 public:
  Answer show(const Message& m) override { return m.defaultAnswer; }
};

// Invalid says that the backup or the target is not fit for a restore; trouble with writing in
// folders is reported as IO instead.
Status refused(const QString& why) { return Status::error(Status::Invalid, why); }

// Restoring puts record files into the folder; where the folder's records
// are kept on a database server they would lie there unseen.
Status refuseServerStore(const QString& folder) {
  StoreConfig config;
  config.folder = folder;
  config.database = databaseSetting(folder);
  if (!usesServer(config)) return Status::ok();
  return refused(QStringLiteral("the records of %1 are not kept in its files (%2), so restoring record files there "
                                "would change nothing; restore the backup into a folder of its own and copy its "
                                "records onto the server with vellumstone-cli migrate")
                     .arg(QDir::toNativeSeparators(folder), storeDescription(config)));
}

QString records(qint64 n) { return n == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(n); }

// Fourteen digits of local time, a dash and a random number as eight hex digits, so 255 ends the
// stamp in "-000000ff". The random part keeps names apart that are made within the same second.
QString stamp() {
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
         QStringLiteral("-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }
QString systemError() { return QString::fromLocal8Bit(strerror(errno)); }

// A plain file (not a record file) moved aside under "<name>.<tag>-<stamp>".
bool setAside(const QString& path, const char* tag, QString* keptName, QString* error) {
  const QString kept = path + QLatin1Char('.') + QLatin1String(tag) + QLatin1Char('-') + stamp();
  // With RENAME_NOREPLACE the call fails when the new name is taken, where a plain rename would
  // overwrite that file.
  if (::renameat2(AT_FDCWD, native(path).constData(), AT_FDCWD, native(kept).constData(), RENAME_NOREPLACE) != 0) {
    *error = QStringLiteral("cannot set %1 aside: %2").arg(path, systemError());
    return false;
  }
  *keptName = QFileInfo(kept).fileName();
  return true;
}

// A plain file put at path (where nothing is now): moved when it is in the
// same file system, else copied beside path first and then moved.
bool place(const QString& from, const QString& path, bool move, QString* error) {
  // A failed move is no error yet: when the two paths lie on different file systems, the copy
  // below does the work.
  if (move &&
      ::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(path).constData(), RENAME_NOREPLACE) == 0)
    return true;
  // Copying under a part name in the same folder and renaming afterwards means that path never
  // names a half-written file. When something already stands at path, the second rename fails too
  // and the part file is removed.
  const QString part = path + QStringLiteral(".part-") + stamp();
  if (!QFile::copy(from, part)) {
    *error = QStringLiteral("cannot write %1").arg(part);
    return false;
  }
  if (::renameat2(AT_FDCWD, native(part).constData(), AT_FDCWD, native(path).constData(), RENAME_NOREPLACE) != 0) {
    *error = QStringLiteral("cannot put %1 in place: %2").arg(path, systemError());
    QFile::remove(part);
    return false;
  }
  return true;
}

bool sameContent(const QString& a, const QString& b) {
  QFile fa(a), fb(b);
  // Files of different size are told apart here without reading either. A file that cannot be
  // opened counts as different.
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size()) return false;
  QCryptographicHash ha(QCryptographicHash::Sha256), hb(QCryptographicHash::Sha256);
  ha.addData(&fa);
  hb.addData(&fb);
  return ha.result() == hb.result();
}

// The name becomes part of a path in the staging folder and later in the scans folder, so it must
// be a bare file name. "Scan7.Pdf" passes; "a/b.pdf", ".pdf" and "notes.txt" do not.
bool validScanName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.')) &&
         name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

// SHA-256 of bytes handed over in chunks, worked out on a thread of its own
// while the archive is read on.
class Hasher {
 public:
  Hasher() : thread_([this] { run(); }) {}
  ~Hasher() { finish(); }
  void add(QByteArray chunk) {
    std::unique_lock<std::mutex> lock(mutex_);
    // At most 64 chunks wait here. verifyRestore hands over chunks of up to 1 MiB, so about 64 MiB
    // can pile up before reading the archive has to wait for the hashing.
    room_.wait(lock, [this] { return queue_.size() < 64; });
    queue_.push_back(std::move(chunk));
    ready_.notify_one();
  }
  // Chunks still queued are hashed before the thread ends, and the join makes digest_ readable
  // here. A second call, such as the destructor's, finds nothing to join and gives the same
  // digest. Nothing may be added after the first call, since no thread is left to take it.
  QString finish() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
      ready_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
    return digest_;
  }

 private:
  void run() {
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (;;) {
      QByteArray chunk;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return done_ || !queue_.empty(); });
        // The queue is looked at, not done_: after finish the loop goes on until the last chunk is
        // taken.
        if (queue_.empty()) break;
        chunk = std::move(queue_.front());
        queue_.pop_front();
        room_.notify_one();
      }
      // Hashing runs outside the lock, so add can queue more chunks meanwhile.
      h.addData(chunk);
    }
    digest_ = QString::fromLatin1(h.result().toHex());
  }
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<QByteArray> queue_;
  bool done_ = false;
  QString digest_;
  // Must stay the last member: members are made in order of declaration, and the thread uses the
  // mutex, the conditions, the queue and done_ as soon as it starts.
  std::thread thread_;
};

// What applyRestore did, step by step: the undo record.
struct Journal {
  QString archive;
  struct Step {
    QString kind;  // "file", "ini", "scan"
    QString name;  // the file's name in its folder
    QString kept;  // what was there, kept under this name; empty: nothing was
  };
  std::vector<Step> steps;
  QString scansFolder;

  QByteArray toJson() const {
    QJsonArray list;
    for (const Step& s : steps)
      list.append(QJsonObject{
          {QStringLiteral("kind"), s.kind}, {QStringLiteral("name"), s.name}, {QStringLiteral("kept"), s.kept}});
    return QJsonDocument(QJsonObject{{QStringLiteral("archive"), archive},
                                     {QStringLiteral("scansFolder"), scansFolder},
                                     {QStringLiteral("steps"), list}})
        .toJson();
  }
  // Steps are appended to j, so j should be a fresh Journal. Missing keys read as empty strings;
  // only text that is no JSON object is refused.
  static bool fromJson(const QByteArray& json, Journal* j) {
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject()) return false;
    const QJsonObject root = doc.object();
    j->archive = root.value(QStringLiteral("archive")).toString();
    j->scansFolder = root.value(QStringLiteral("scansFolder")).toString();
    for (const QJsonValue& v : root.value(QStringLiteral("steps")).toArray()) {
      const QJsonObject o = v.toObject();
      j->steps.push_back({o.value(QStringLiteral("kind")).toString(), o.value(QStringLiteral("name")).toString(),
                          o.value(QStringLiteral("kept")).toString()});
    }
    return true;
  }
};

// Writes the whole journal anew after each step. QSaveFile puts the new text in place only at
// commit, so a failed write leaves the previous journal standing. There is one journal per folder:
// the first step of a new restore replaces the record of the one before.
bool writeJournal(const QString& folder, const Journal& j, QString* error) {
  QSaveFile f(QDir(folder).filePath(QLatin1String(kUndoName)));
  if (!f.open(QIODevice::WriteOnly) || f.write(j.toJson()) < 0 || !f.commit()) {
    *error = QStringLiteral("cannot write %1: %2").arg(f.fileName(), f.errorString());
    return false;
  }
  return true;
}

// Compares the full file name, case included, and gives null for a name that no record file has.
const FileDef* recordFileNamed(const QString& name) {
  for (const FileDef& d : dictionary())
    if (recordFileName(d.id) == name) return &d;
  return nullptr;
}

// Undoes steps, newest first; the restored files are kept as ".restored-".
Status undoSteps(const Target& target, const Journal& j, QStringList* report) {
  StoreConfig config;
  config.folder = target.folder;
  config.ownerPassword = target.ownerPassword;
  QStringList failures;
  // A failed step does not stop the others: its reason is collected and the undo goes on, so as
  // much as possible is put back.
  for (auto it = j.steps.rbegin(); it != j.steps.rend(); ++it) {
    const Journal::Step& s = *it;
    QString error;
    if (s.kind == QLatin1String("file")) {
      const FileDef* d = recordFileNamed(s.name);
      if (!d) continue;
      const QString kept = s.kept.isEmpty() ? QString() : QDir(target.folder).filePath(s.kept);
      // Checked before anything is moved: with the kept file gone, the restored one stays where it
      // is and the step counts as failed.
      if (!kept.isEmpty() && !QFileInfo::exists(kept)) {
        failures << QStringLiteral("%1: %2 is gone").arg(s.name, s.kept);
        continue;
      }
      QString restoredAs;
      // An empty kept path means that there was no such file before the restore, which the report
      // words as "emptied again".
      const Status st = putCopyInPlace(config, d->id, kept, "restored", &restoredAs);
      if (!st) {
        failures << QStringLiteral("%1: %2").arg(s.name, st.text());
        continue;
      }
      if (report)
        *report << (s.kept.isEmpty() ? QStringLiteral("%1: emptied again").arg(s.name)
                                     : QStringLiteral("%1: put back from %2").arg(s.name, s.kept)) +
                       (restoredAs.isEmpty() ? QString()
                                             : QStringLiteral(" (the restored one kept as %1)").arg(restoredAs));
      continue;
    }
    // Scans go back to the folder named in the journal, not to target.scansFolder, which may have
    // been set differently since the restore.
    const QString folder = s.kind == QLatin1String("scan") ? j.scansFolder : target.folder;
    const QString path = QDir(folder).filePath(s.name);
    QString restoredAs;
    // The restored file must leave path first, because place does not overwrite. Where the step
    // kept nothing, this move is the whole undo and path is left empty.
    if (QFileInfo::exists(path) && !setAside(path, "restored", &restoredAs, &error)) {
      failures << error;
      continue;
    }
    if (!s.kept.isEmpty() && !place(QDir(folder).filePath(s.kept), path, true, &error)) {
      failures << error;
      continue;
    }
    if (report) *report << QStringLiteral("%1: put back").arg(s.name);
  }
  if (!failures.isEmpty()) return Status::error(Status::IO, failures.join(QStringLiteral("; ")));
  return Status::ok();
}

}  // namespace

// Defined here because destroying or moving a plan handles its staging folder, which needs the
// complete QTemporaryDir. Destroying the plan removes the staging folder with what is left in it.
RestorePlan::RestorePlan() = default;
RestorePlan::~RestorePlan() = default;
RestorePlan::RestorePlan(RestorePlan&&) noexcept = default;
RestorePlan& RestorePlan::operator=(RestorePlan&&) noexcept = default;

// A recordsNow of -1 means that there is no file. The -2 of an unreadable file counts as a file
// that would be replaced.
bool RestorePlan::replacesFiles() const {
  for (const File& f : files)
    if (f.recordsNow != -1) return true;
  return false;
}

QStringList RestorePlan::summary() const {
  QStringList lines;
  for (const File& f : files) {
    const QString label = QString::fromLatin1(fileDef(f.id).label);
    const QString now = f.recordsNow == -1   ? QStringLiteral("no file now")
                        : f.recordsNow == -2 ? QStringLiteral("a file that cannot be read now")
                                             : records(f.recordsNow) + QStringLiteral(" now");
    lines << QStringLiteral("%1: %2, %3 in the backup").arg(label, now).arg(f.recordsInBackup);
  }
  if (hasIni) lines << QStringLiteral("%1: the window positions").arg(QLatin1String(kIniName));
  if (!scans.isEmpty()) lines << QStringLiteral("Scanned documents: %1").arg(scans.size());
  return lines;
}

QString RestorePlan::stagingFolder() const { return staging_ ? staging_->path() : QString(); }

// Checks run in this order: the target folder, the manifest, each archive entry as it comes,
// entries that are missing, and last the results of the record file threads. On a failure the
// staging folder stays with the plan until the plan is reset or destroyed.
Status verifyRestore(const QString& archive, const Target& target, const Progress& progress, RestorePlan* plan) {
  *plan = RestorePlan();
  plan->archive = archive;
  plan->target = target;
  if (!QFileInfo(archive).isFile())
    return Status::error(Status::NotFound, QStringLiteral("there is no file %1").arg(archive));
  // Comes before mkpath, so a refused target folder is not created.
  if (const Status s = refuseServerStore(target.folder); !s) return s;
  if (!QDir().mkpath(target.folder))
    return Status::error(Status::IO, QStringLiteral("the folder %1 cannot be made").arg(target.folder));
  // The staging folder lies inside the target folder, normally on the same file system, so the INI
  // file can be moved into place by a rename instead of a copy.
  plan->staging_ =
      std::make_unique<QTemporaryDir>(QDir(target.folder).filePath(QStringLiteral(".vellumstone-restore-XXXXXX")));
  if (!plan->staging_->isValid())
    return Status::error(Status::IO,
                         QStringLiteral("cannot write in %1: %2").arg(target.folder, plan->staging_->errorString()));
  const QDir staging(plan->staging_->path());
  // The two subfolders match the prefixes of the archive names, so an entry's name can be used
  // unchanged as its path under the staging folder.
  if (!staging.mkpath(QStringLiteral("files")) || !staging.mkpath(QStringLiteral("scans")))
    return Status::error(Status::IO, QStringLiteral("cannot write in %1").arg(staging.path()));

  TarGzReader r;
  if (!r.open(archive)) return refused(r.error());
  const qint64 archiveSize = QFileInfo(archive).size();
  TarGzReader::Entry e;
  TarGzReader::Next n = r.next(&e);
  if (n == TarGzReader::Next::Error)
    return refused(QStringLiteral("it is not a backup of Vellumstone (%1)").arg(r.error()));
  // The manifest must be the first entry, since each later one is checked against it on arrival.
  // The limit of 1 MiB (1,048,576 bytes) is tested before the buffer of that size is made.
  if (n != TarGzReader::Next::Entry || e.name != QLatin1String(kManifestName) || e.size > (1 << 20))
    return refused(QStringLiteral("it is not a backup of Vellumstone (it has no manifest)"));
  QByteArray json(e.size, Qt::Uninitialized);
  if (r.read(json.data(), e.size) != e.size) return refused(r.error());
  QString why;
  if (!Manifest::fromJson(json, &plan->manifest, &why)) return refused(why);
  const Manifest& m = plan->manifest;

  // Each record file is checked on a thread of its own as soon as it is
  // unpacked (its digest, worked out while it is written, first), while the
  // rest of the archive is read.
  struct Check {  // members in this order: the result is waited for first
    CopyFacts facts;
    std::unique_ptr<Hasher> hasher;
    std::future<Status> result;
  };
  // The threads hold references to these elements, and a std::map does not move its elements when
  // others are added. On an early return its destruction waits for the checks still running.
  std::map<FileId, Check> checks;
  const QString files = staging.filePath(QStringLiteral("files"));
  QStringList seen;
  for (;;) {
    n = r.next(&e);
    if (n == TarGzReader::Next::End) break;
    if (n == TarGzReader::Next::Error) return refused(r.error());
    const Entry* listed = m.find(e.name);
    // Both "files/" and "scans/" are six characters long, so mid(6) leaves the bare file name.
    const FileDef* record = e.name.startsWith(QLatin1String("files/")) ? recordFileNamed(e.name.mid(6)) : nullptr;
    QString dest;
    if (record || e.name == QLatin1String(kIniName) ||
        (e.name.startsWith(QLatin1String("scans/")) && validScanName(e.name.mid(6))))
      dest = staging.filePath(e.name);
    // dest stays empty unless the name is a known record file, the INI file or a valid scan name,
    // so nothing else is unpacked. Type '0' is a regular file in tar; links and folders are
    // refused, and so is a name that comes twice.
    if (dest.isEmpty() || e.type != '0' || seen.contains(e.name))
      return refused(QStringLiteral("it holds %1, which no backup of Vellumstone holds").arg(e.name));
    if (!listed) return refused(QStringLiteral("it holds %1, which its manifest does not name").arg(e.name));
    if (listed->bytes != e.size) return refused(QStringLiteral("%1 has not the size its manifest gives").arg(e.name));
    if (record && (listed->label != QLatin1String(record->label) || listed->records < 0))
      return refused(QStringLiteral("its manifest does not describe %1").arg(e.name));
    seen << e.name;
    QFile out(dest);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
      return Status::error(Status::IO, QStringLiteral("cannot write %1: %2").arg(dest, out.errorString()));
    auto hasher = std::make_unique<Hasher>();
    for (;;) {
      // Each chunk is a new buffer because the hasher takes it over. An entry of 300 bytes gets
      // 300, one of 3,000,000 bytes gets 1,048,576 at a time. An empty entry still gets one byte,
      // so that a read of 0 means its end and not a buffer without room.
      QByteArray chunk(std::min<qint64>(1 << 20, std::max<qint64>(e.size, 1)), Qt::Uninitialized);
      const qint64 got = r.read(chunk.data(), chunk.size());
      if (got < 0) return refused(r.error());
      if (got == 0) break;
      chunk.truncate(got);
      if (out.write(chunk) != got)
        return Status::error(Status::IO, QStringLiteral("cannot write %1: %2").arg(dest, out.errorString()));
      hasher->add(std::move(chunk));
      // Progress is measured in bytes consumed of the archive, against the archive's own size,
      // because the unpacked total is not added up beforehand.
      if (progress && !progress(r.consumed(), archiveSize))
        return Status::error(Status::Cancelled, QStringLiteral("cancelled"));
    }
    // The file must be written out and closed before the check starts, because inspectCopy opens
    // it anew from the staging folder.
    if (!out.flush())
      return Status::error(Status::IO, QStringLiteral("cannot write %1: %2").arg(dest, out.errorString()));
    out.close();
    const QString differs = QStringLiteral("%1 is not the file that was backed up (its SHA-256 differs)").arg(e.name);
    // The INI file and the scans have nothing to check beyond the digest, so they are settled at
    // once on this thread.
    if (!record) {
      if (hasher->finish() != listed->sha256) return refused(differs);
      if (e.name == QLatin1String(kIniName)) plan->hasIni = true;
      if (e.name.startsWith(QLatin1String("scans/"))) plan->scans << e.name.mid(6);
      continue;
    }
    Check& c = checks[record->id];
    c.hasher = std::move(hasher);
    // The task keeps pointers into the dictionary and into plan->manifest, so the manifest must
    // not change until the results are in. The digest comes first: a file that differs is refused
    // before inspectCopy opens it. The record count and schema found in the file must then equal
    // the manifest's.
    c.result = std::async(std::launch::async, [&c, record, listed, differs, files, pw = target.ownerPassword] {
      if (c.hasher->finish() != listed->sha256) return refused(differs);
      const Status s = inspectCopy(record->id, files, pw, true, &c.facts);
      if (!s) return refused(QStringLiteral("%1: %2").arg(listed->name, s.text()));
      if (c.facts.records != listed->records)
        return refused(QStringLiteral("%1 holds %2 records, its manifest says %3")
                           .arg(listed->name)
                           .arg(c.facts.records)
                           .arg(listed->records));
      if (c.facts.schema != listed->schema)
        return refused(QStringLiteral("%1 has not the schema its manifest gives").arg(listed->name));
      return Status::ok();
    });
  }
  // The loop above refused entries that the manifest does not name; this refuses names that never
  // came. Together they make archive and manifest hold the same set.
  for (const Entry& listed : m.entries)
    if (!seen.contains(listed.name)) return refused(QStringLiteral("%1 is missing from it").arg(listed.name));

  StoreConfig config;
  config.folder = target.folder;
  config.ownerPassword = target.ownerPassword;
  QuietSink quiet;
  // This store looks at the target folder as it is now, only to count records for the summary; the
  // backup's own counts come from the checks.
  StoreContext now(config, quiet);
  for (const FileDef& d : dictionary()) {
    const QString name = QStringLiteral("files/") + recordFileName(d.id);
    auto it = checks.find(d.id);
    // The manifest alone does not settle this: a backup that neither lists nor holds one of the
    // dictionary's files is refused here.
    if (it == checks.end()) return refused(QStringLiteral("%1 is missing from it").arg(name));
    // get waits for the thread to end, and only after that may facts be read. When several checks
    // fail, the first in dictionary order is reported.
    if (const Status s = it->second.result.get(); !s) return s;
    const CopyFacts& facts = it->second.facts;
    RestorePlan::File f{d.id, -1, facts.records};
    // Without a file recordsNow stays -1, an empty file gives 0, and one whose records cannot be
    // counted gives -2. The summary words these differently.
    if (recordFilePresent(target.folder, d.id)) {
      FileManager& fm = now.file(d.id);
      fm.open();
      qint64 count = 0;
      f.recordsNow = fm.count(nullptr, &count) ? count : -2;
      fm.close();
    }
    plan->files.push_back(f);
  }
  return Status::ok();
}

// The plan must come from a verifyRestore that returned ok, as the files are not checked again
// here. The staged files are used up by being put in place, so a plan serves for one restore.
Status applyRestore(RestorePlan& plan, QStringList* report) {
  const Target& target = plan.target;
  const QDir staging(plan.stagingFolder());
  if (plan.stagingFolder().isEmpty())
    return Status::error(Status::Invalid, QStringLiteral("the backup was not checked"));
  StoreConfig config;
  config.folder = target.folder;
  config.ownerPassword = target.ownerPassword;
  Journal j;
  j.archive = plan.archive;
  j.scansFolder = target.scansFolder;
  QString error;
  // Works from the journal in memory, so a step is reversed even when writing it to the journal
  // file was what failed. The journal file goes first, as there will be no restore left for
  // undoRestore to reverse.
  auto undoAndFail = [&](const QString& why) {
    QFile::remove(QDir(target.folder).filePath(QLatin1String(kUndoName)));
    const Status u = undoSteps(target, j, nullptr);
    if (!u) return Status::error(Status::IO, why + QStringLiteral("; undoing what was done failed too: ") + u.text());
    return Status::error(Status::IO, why + QStringLiteral("; nothing was changed"));
  };
  for (const RestorePlan::File& f : plan.files) {
    const QString name = recordFileName(f.id);
    QString kept;
    const Status s = putCopyInPlace(config, f.id, staging.filePath(QStringLiteral("files/") + name), "replaced", &kept);
    if (!s) return undoAndFail(QStringLiteral("%1: %2").arg(name, s.text()));
    // The step is recorded before the journal is written: should that write fail, undoAndFail
    // still knows of this file and puts the old one back.
    j.steps.push_back({QStringLiteral("file"), name, kept});
    if (!writeJournal(target.folder, j, &error)) return undoAndFail(error);
    if (report) {
      const QString label = QString::fromLatin1(fileDef(f.id).label);
      *report << (kept.isEmpty() ? QStringLiteral("%1: restored, %2").arg(label, records(f.recordsInBackup))
                                 : QStringLiteral("%1: replaced (%2) by the backup's %3; kept as %4")
                                       .arg(label, records(f.recordsNow), records(f.recordsInBackup), kept));
    }
  }
  // Puts one plain file in place and records the step; false leaves the reason in error for
  // undoAndFail.
  auto plain = [&](const QString& kind, const QString& from, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name);
    QString kept;
    if (QFileInfo::exists(path)) {
      // A file that is already the same is left alone and gets no step, so restoring the same
      // scans again piles up no kept copies and an undo does not touch them.
      if (sameContent(from, path)) return true;
      if (!setAside(path, "replaced", &kept, &error)) return false;
    }
    // The INI file is moved out of the staging folder, while scans are copied.
    if (!place(from, path, kind != QLatin1String("scan"), &error)) {
      // No step has been recorded yet, so undoAndFail would not know of the file set aside; it has
      // to be put back here.
      if (!kept.isEmpty()) place(QDir(folder).filePath(kept), path, true, &error);
      return false;
    }
    j.steps.push_back({kind, name, kept});
    if (report && !kept.isEmpty()) *report << QStringLiteral("%1: replaced; kept as %2").arg(name, kept);
    return writeJournal(target.folder, j, &error);
  };
  if (plan.hasIni &&
      !plain(QStringLiteral("ini"), staging.filePath(QLatin1String(kIniName)), target.folder, QLatin1String(kIniName)))
    return undoAndFail(error);
  // Without a scans folder in the target the backup's scans are passed over, and the restore still
  // succeeds.
  if (!target.scansFolder.isEmpty() && !plan.scans.isEmpty()) {
    if (!QDir().mkpath(target.scansFolder))
      return undoAndFail(QStringLiteral("the folder %1 cannot be made").arg(target.scansFolder));
    for (const QString& scan : plan.scans)
      if (!plain(QStringLiteral("scan"), staging.filePath(QStringLiteral("scans/") + scan), target.scansFolder, scan))
        return undoAndFail(error);
  }
  return Status::ok();
}

// Looks only for the journal file; whether it can be read shows in undoRestore.
bool canUndoRestore(const QString& folder) {
  return QFileInfo::exists(QDir(folder).filePath(QLatin1String(kUndoName)));
}

// Goes by the journal file alone and needs no archive or plan. The target gives the folder and the
// owner password, the journal the names and the scans folder.
Status undoRestore(const Target& target, QStringList* report) {
  const QString path = QDir(target.folder).filePath(QLatin1String(kUndoName));
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return Status::error(Status::NotFound, QStringLiteral("there is no restore to undo"));
  Journal j;
  if (!Journal::fromJson(f.readAll(), &j))
    return Status::error(Status::Invalid, QStringLiteral("%1 is damaged").arg(path));
  f.close();
  const Status s = undoSteps(target, j, report);
  // Undone once: the record goes, so that a second undo cannot put the
  // restored files back by mistake.
  if (s) QFile::remove(path);
  return s;
}

}  // namespace vs::backup
