// The archive format of backups: a POSIX tar (ustar) stream compressed with
// gzip, as `tar czf` writes and `tar xzf` reads.
//
// TarGzWriter writes entries one after another to a file it creates (the
// caller chooses a temporary name and renames it when finish() succeeded);
// TarGzReader reads them back in order. Names are relative paths of at most
// 100 bytes; regular files only. Every write failure (a full disk, a file
// size limit, an unwritable folder) and every read failure (a file cut
// short, a damaged stream, a header whose checksum is wrong) is reported by
// the call that met it, with the reason in error(); nothing is retried.
#pragma once

#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>

namespace vs::backup {

// Called while bytes go by; returning false cancels the work.
using Progress = std::function<bool(qint64 done, qint64 total)>;

class TarGzWriter {
 public:
  TarGzWriter();
  ~TarGzWriter();
  TarGzWriter(const TarGzWriter&) = delete;
  TarGzWriter& operator=(const TarGzWriter&) = delete;

  // Creates path (which must not exist).
  bool create(const QString& path);
  bool addData(const QString& name, const QByteArray& data);
  // The file's bytes as they are read; *sha256 (when given) gets their
  // SHA-256 in hex. progress sees the bytes of this file.
  bool addFile(const QString& name, const QString& source, QString* sha256 = nullptr,
               const std::function<bool(qint64)>& progress = {});
  // Ends the archive, flushes it to the disk and closes the file.
  bool finish();
  const QString& error() const { return error_; }

 private:
  bool header(const QString& name, qint64 size);
  bool put(const char* data, qint64 n, int flush = Z_NO_FLUSH);
  bool fail(const QString& text);

  QFile file_;
  z_stream z_{};
  bool zOpen_ = false;
  QByteArray out_;
  QString error_;
};

class TarGzReader {
 public:
  TarGzReader();
  ~TarGzReader();
  TarGzReader(const TarGzReader&) = delete;
  TarGzReader& operator=(const TarGzReader&) = delete;

  bool open(const QString& path);
  struct Entry {
    QString name;
    qint64 size = 0;
    char type = '0';
  };
  enum class Next { Entry, End, Error };
  // The next entry's header (skipping what is left of the one before). End
  // only after the archive's end blocks and the end of the gzip stream.
  Next next(Entry* entry);
  // Reads up to n bytes of the current entry's data; 0 at its end, -1 on error.
  qint64 read(char* data, qint64 n);
  const QString& error() const { return error_; }
  // Bytes of the archive file read so far (for progress).
  qint64 consumed() const { return consumed_; }

 private:
  // Exactly n inflated bytes; false on error or at the stream's end (eof_).
  bool inflated(char* data, qint64 n);
  bool fail(const QString& text);

  QFile file_;
  z_stream z_{};
  bool zOpen_ = false;
  bool streamEnd_ = false;
  QByteArray in_;
  qint64 consumed_ = 0;
  qint64 left_ = 0;     // data bytes of the current entry not read yet
  qint64 padding_ = 0;  // bytes up to the next 512-byte block after it
  QString error_;
};

}  // namespace vs::backup
