/*
 * Packs named runs of bytes into 512-byte tar blocks and deflates them as a stream, and walks such
 * a stream back entry by entry. The writer sends every header, data run and padding through put(),
 * so blocks stay aligned only if each entry is padded before the next. The reader draws on
 * inflated() and keeps in left_ and padding_ how far the current entry still reaches. A writer
 * needs create(), then the entries, then finish(); a reader needs open(), then next() before each
 * entry's read() calls.
 */
#include "backup/TarGz.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <cstring>

namespace vs::backup {

namespace {

constexpr qint64 kBlock = 512;
constexpr qint64 kChunk = 1 << 20;
// 8^11 - 1 = 8589934591 bytes, one short of 8 GiB. header() refuses more, since octal() would cut
// the digits off.
constexpr qint64 kMaxSize = 077777777777LL;  // what 11 octal digits hold

// For example, width 12 and value 1000 give "00000001750".
void octal(char* field, int width, qint64 value) {
  // width - 1 digits and a NUL.
  std::snprintf(field, size_t(width), "%0*llo", width - 1, static_cast<unsigned long long>(value));
}

// Takes leading spaces, then octal digits, then only spaces or NULs. *ok is cleared on a fault but
// never set, so the caller starts it at true and may share it between fields. A field without
// digits is a fault too, not a zero.
qint64 parseOctal(const char* field, int width, bool* ok) {
  qint64 v = 0;
  int i = 0;
  while (i < width && field[i] == ' ') ++i;
  int digits = 0;
  for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i, ++digits) v = v * 8 + (field[i] - '0');
  for (; i < width; ++i)
    if (field[i] != ' ' && field[i] != '\0') *ok = false;
  if (digits == 0) *ok = false;
  return v;
}

// The sum's own eight bytes (148 to 155) count as spaces, so the result is the same before and
// after the field is filled in. Bytes are added unsigned; a signed char would change the sum for
// names outside ASCII.
unsigned checksum(const char* block) {
  unsigned sum = 0;
  for (int i = 0; i < kBlock; ++i) sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(block[i]);
  return sum;
}

}  // namespace

// --- writing ---------------------------------------------------------------

TarGzWriter::TarGzWriter() = default;

TarGzWriter::~TarGzWriter() {
  if (zOpen_) deflateEnd(&z_);
}

// Keeps the first reason only, so a later failure that follows from it cannot hide the cause.
// Returns false so that callers can return it directly.
bool TarGzWriter::fail(const QString& text) {
  if (error_.isEmpty()) error_ = text;
  return false;
}

bool TarGzWriter::create(const QString& path) {
  file_.setFileName(path);
  if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    return fail(QStringLiteral("cannot create %1: %2").arg(path, file_.errorString()));
  // Level 6, as gzip by default; 31: a gzip wrapper.
  if (deflateInit2(&z_, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return fail(QStringLiteral("the compressor cannot be set up"));
  // Set only once deflateInit2 has succeeded: the destructor calls deflateEnd on the strength of
  // this flag.
  zOpen_ = true;
  out_.resize(256 * 1024);
  return true;
}

bool TarGzWriter::put(const char* data, qint64 n, int flush) {
  if (!zOpen_) return fail(QStringLiteral("the archive is not open"));
  z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  z_.avail_in = uInt(n);
  for (;;) {
    z_.next_out = reinterpret_cast<Bytef*>(out_.data());
    z_.avail_out = uInt(out_.size());
    const int rc = deflate(&z_, flush);
    // Z_BUF_ERROR is let through: deflate returns it when there is nothing to do, as with the
    // empty padding of an entry that ends on a block boundary.
    if (rc == Z_STREAM_ERROR) return fail(QStringLiteral("compression failed"));
    const qint64 have = out_.size() - qint64(z_.avail_out);
    if (have > 0 && file_.write(out_.constData(), have) != have)
      return fail(QStringLiteral("cannot write %1: %2").arg(file_.fileName(), file_.errorString()));
    // A completely filled output buffer may mean more output is waiting, so the loop goes on even
    // with all input taken. Finishing must go on until Z_STREAM_END, or the gzip trailer would be
    // missing.
    if (flush == Z_FINISH ? rc == Z_STREAM_END : (z_.avail_in == 0 && z_.avail_out != 0)) break;
  }
  return true;
}

bool TarGzWriter::header(const QString& name, qint64 size) {
  const QByteArray n = name.toUtf8();
  // The limit is in UTF-8 bytes, not characters. A name of exactly 100 bytes fills the field with
  // no NUL after it, which the reader allows for.
  if (n.isEmpty() || n.size() > 100) return fail(QStringLiteral("the name %1 does not fit in the archive").arg(name));
  if (size > kMaxSize) return fail(QStringLiteral("%1 is too large for the archive").arg(name));
  char b[kBlock];
  std::memset(b, 0, sizeof b);
  std::memcpy(b, n.constData(), size_t(n.size()));
  octal(b + 100, 8, 0644);
  octal(b + 108, 8, 0);
  octal(b + 116, 8, 0);
  octal(b + 124, 12, size);
  octal(b + 136, 12, QDateTime::currentSecsSinceEpoch());
  b[156] = '0';
  std::memcpy(b + 257, "ustar", 6);
  std::memcpy(b + 263, "00", 2);
  // Comes last because the sum covers all the other fields. The largest possible sum, 512 * 255 =
  // 130560, is 377000 in octal, so six digits are enough; a NUL and a space follow them.
  std::snprintf(b + 148, 8, "%06o", checksum(b));
  b[155] = ' ';
  return put(b, kBlock);
}

bool TarGzWriter::addData(const QString& name, const QByteArray& data) {
  if (!header(name, data.size()) || !put(data.constData(), data.size())) return false;
  static const char zeros[kBlock] = {};
  // 1000 bytes leave 488 in the last block, so 24 zeros follow; for 1024 the outer modulo turns
  // 512 into 0.
  const qint64 pad = (kBlock - data.size() % kBlock) % kBlock;
  return put(zeros, pad);
}

bool TarGzWriter::addFile(const QString& name, const QString& source, QString* sha256,
                          const std::function<bool(qint64)>& progress) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot read %1: %2").arg(source, in.errorString()));
  // The header goes out before the data, so the size is fixed here. If the file grows meanwhile,
  // only this many bytes are stored; if it shrinks, the read below comes up empty and the call
  // fails.
  const qint64 size = in.size();
  if (!header(name, size)) return false;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  QByteArray buf(kChunk, Qt::Uninitialized);
  qint64 done = 0;
  while (done < size) {
    const qint64 got = in.read(buf.data(), std::min(kChunk, size - done));
    if (got <= 0) return fail(QStringLiteral("cannot read %1: %2").arg(source, in.errorString()));
    if (sha256) hash.addData(QByteArrayView(buf.constData(), got));
    if (!put(buf.constData(), got)) return false;
    done += got;
    // Receives the size of this chunk, not a running total.
    if (progress && !progress(got)) return fail(QStringLiteral("cancelled"));
  }
  if (sha256) *sha256 = QString::fromLatin1(hash.result().toHex());
  static const char zeros[kBlock] = {};
  return put(zeros, (kBlock - size % kBlock) % kBlock);
}

bool TarGzWriter::finish() {
  static const char zeros[2 * kBlock] = {};
  if (!put(zeros, sizeof zeros) || !put(nullptr, 0, Z_FINISH)) return false;
  // QFile's own buffer has to reach the system first, as fsync only covers what the system already
  // holds.
  if (!file_.flush()) return fail(QStringLiteral("cannot write %1: %2").arg(file_.fileName(), file_.errorString()));
  if (::fsync(file_.handle()) != 0)
    return fail(QStringLiteral("cannot write %1: %2").arg(file_.fileName(), QString::fromLocal8Bit(strerror(errno))));
  file_.close();
  deflateEnd(&z_);
  zOpen_ = false;
  return true;
}

// --- reading ---------------------------------------------------------------

TarGzReader::TarGzReader() = default;

TarGzReader::~TarGzReader() {
  if (zOpen_) inflateEnd(&z_);
}

bool TarGzReader::fail(const QString& text) {
  if (error_.isEmpty()) error_ = text;
  return false;
}

bool TarGzReader::open(const QString& path) {
  file_.setFileName(path);
  if (!file_.open(QIODevice::ReadOnly))
    return fail(QStringLiteral("cannot read %1: %2").arg(path, file_.errorString()));
  if (inflateInit2(&z_, 31) != Z_OK) return fail(QStringLiteral("the decompressor cannot be set up"));
  zOpen_ = true;
  in_.resize(256 * 1024);
  return true;
}

// Compressed bytes left over stay in in_, with z_ pointing at them, for the next call. A stream
// that ends exactly with the last byte wanted is a success; only a later request for more fails.
bool TarGzReader::inflated(char* data, qint64 n) {
  z_.next_out = reinterpret_cast<Bytef*>(data);
  z_.avail_out = uInt(n);
  while (z_.avail_out > 0) {
    if (streamEnd_) return fail(QStringLiteral("the archive ends early (it is cut short)"));
    if (z_.avail_in == 0) {
      const qint64 got = file_.read(in_.data(), in_.size());
      if (got < 0) return fail(QStringLiteral("cannot read %1: %2").arg(file_.fileName(), file_.errorString()));
      if (got == 0) return fail(QStringLiteral("the archive ends early (it is cut short)"));
      consumed_ += got;
      z_.next_in = reinterpret_cast<Bytef*>(in_.data());
      z_.avail_in = uInt(got);
    }
    const int rc = inflate(&z_, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      streamEnd_ = true;
    } else if (rc != Z_OK) {
      return fail(rc == Z_DATA_ERROR ? QStringLiteral("the archive is not a gzip file or is damaged")
                                     : QStringLiteral("the archive cannot be read (%1)").arg(rc));
    }
  }
  return true;
}

TarGzReader::Next TarGzReader::next(Entry* entry) {
  if (!zOpen_) return fail(QStringLiteral("the archive is not open")), Next::Error;
  char skip[64 * 1024];
  // Compressed data cannot be seeked, so the unread rest is inflated and dropped. With 600 of 1000
  // bytes read, that is 400 + 24 = 424 bytes.
  for (qint64 rest = left_ + padding_; rest > 0;) {
    const qint64 n = std::min<qint64>(rest, sizeof skip);
    if (!inflated(skip, n)) return Next::Error;
    rest -= n;
  }
  left_ = padding_ = 0;
  char b[kBlock];
  if (!inflated(b, kBlock)) return Next::Error;
  static const char zeros[kBlock] = {};
  if (std::memcmp(b, zeros, kBlock) == 0) {
    // The end: a second zero block, then nothing but the stream's end.
    if (!inflated(b, kBlock)) return Next::Error;
    if (std::memcmp(b, zeros, kBlock) != 0) return fail(QStringLiteral("the archive is damaged")), Next::Error;
    // zlib checks the gzip trailer's CRC and length only on reaching the stream's end, so stopping
    // at the zero blocks would miss damage there. Further padding, which tar commonly adds, is
    // inflated and discarded.
    while (!streamEnd_) {
      char tail[kBlock];
      z_.next_out = reinterpret_cast<Bytef*>(tail);
      z_.avail_out = kBlock;
      if (z_.avail_in == 0) {
        const qint64 got = file_.read(in_.data(), in_.size());
        if (got <= 0) return fail(QStringLiteral("the archive ends early (it is cut short)")), Next::Error;
        consumed_ += got;
        z_.next_in = reinterpret_cast<Bytef*>(in_.data());
        z_.avail_in = uInt(got);
      }
      const int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        streamEnd_ = true;
      } else if (rc != Z_OK) {
        return fail(QStringLiteral("the archive is damaged")), Next::Error;
      }
    }
    return Next::End;
  }
  bool ok = true;
  const qint64 stored = parseOctal(b + 148, 8, &ok);
  if (!ok || stored != qint64(checksum(b)))
    return fail(QStringLiteral("the archive is damaged (a header's checksum is wrong)")), Next::Error;
  entry->size = parseOctal(b + 124, 12, &ok);
  if (!ok || entry->size < 0) return fail(QStringLiteral("the archive is damaged (a size is wrong)")), Next::Error;
  // Older tar archives mark a regular file with a NUL.
  entry->type = b[156] ? b[156] : '0';
  QByteArray name(b, int(strnlen(b, 100)));
  // ustar splits a long path in two: the prefix field holds the leading folders, without the
  // joining slash.
  if (std::memcmp(b + 257, "ustar", 5) == 0 && b[345])
    name = QByteArray(b + 345, int(strnlen(b + 345, 155))) + '/' + name;
  entry->name = QString::fromUtf8(name);
  left_ = entry->size;
  padding_ = (kBlock - entry->size % kBlock) % kBlock;
  return Next::Entry;
}

// Stops at the entry's data; the padding is left for next() to skip.
qint64 TarGzReader::read(char* data, qint64 n) {
  const qint64 take = std::min(n, left_);
  if (take == 0) return 0;
  if (!inflated(data, take)) return -1;
  left_ -= take;
  return take;
}

}  // namespace vs::backup
