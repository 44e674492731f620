/*
 * Appends each page to a scratch file and builds it again from there on request. begin() comes
 * first, as file_ is null until then; add() writes a page and then records its start in index_.
 * page() looks in cache_ and otherwise has read() decode the fields in the order add() wrote them,
 * with document() supplying the laid-out texts. A failure stays in status_, after which add() does
 * nothing and pages not in the cache come back empty.
 */
#include "shell/report/PageStore.h"

#include <QDataStream>
#include <QDir>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace vs::report {

namespace {

// The fonts are rebuilt the way the pre-renderer builds them, so that a
// rebuilt primitive paints and measures as the original did.
void writeFont(QDataStream& out, const QFont& f, bool pixels) {
  // The size goes out in the unit the font was set with, as the other one reads as -1 in a QFont.
  // readFont() must therefore get the same `pixels` value: true for Text, false for Document.
  out << f.family() << (pixels ? double(f.pixelSize()) : f.pointSizeF()) << f.bold() << f.italic() << f.underline();
}

QFont readFont(QDataStream& in, bool pixels) {
  QString family;
  double size = 0;
  bool bold = false, italic = false, underline = false;
  in >> family >> size >> bold >> italic >> underline;
  QFont f(family);
  if (pixels)
    f.setPixelSize(qMax(1, int(size)));
  else
    f.setPointSizeF(size);
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underline);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

// The system's temporary folder; one that does not exist is named as set
// (QDir::tempPath() would give an empty path, which means the working
// folder), so that the store fails with that name instead of writing there.
QString temporaryFolder() {
  const QString path = QDir::tempPath();
  if (!path.isEmpty()) return path;
  return QDir::cleanPath(qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp")));
}

// `what` completes the sentence with "written to" or "read back from". One arg() call fills all
// three places, so a percent sign in the folder's name is not taken for a placeholder.
QString scratchFault(const QString& what, const QFile& file) {
  return QStringLiteral("The report's pages could not be %1 the scratch file in %2: %3")
      .arg(what, QDir::toNativeSeparators(temporaryFolder()), file.errorString());
}

}  // namespace

#ifdef Q_OS_UNIX
int openUnnamedScratch(const QString& folder, bool tmpfile) {
  const QByteArray dir = QFile::encodeName(folder);
#ifdef O_TMPFILE
  if (tmpfile) {
    const int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // Not every file system takes a file without a name: then one with a
    // name, taken away at once.
    if (fd >= 0 || errno == ENOENT || errno == EACCES) return fd;
  }
#else
  Q_UNUSED(tmpfile);
#endif
  QByteArray path = dir + "/vellumstone-pages-XXXXXX";
  // mkstemp() puts the chosen name over the six X's in place, so `path` afterwards names the file
  // to unlink.
  const int fd = ::mkstemp(path.data());  // created for its owner only
  if (fd < 0) return -1;
  if (::unlink(path.constData()) != 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
    // The clean-up calls may change errno, which the caller reads for its message.
    const int saved = errno;
    ::unlink(path.constData());
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}
#endif

PageStore::PageStore(QSizeF paper) : paper_(paper) {}
PageStore::~PageStore() = default;

Status PageStore::begin() {
  const QString folder = temporaryFolder();
#ifdef Q_OS_UNIX
  const int fd = openUnnamedScratch(folder);
  auto file = std::make_unique<QFile>();
  // With AutoCloseHandle the QFile closes the descriptor itself once open() succeeds; if it fails,
  // the descriptor is closed by hand below.
  if (fd < 0 || !file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
    const QString why = fd < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file->errorString();
    if (fd >= 0) ::close(fd);
    status_ = Status::error(
        Status::IO,
        QStringLiteral("No scratch file for the report's pages in %1: %2").arg(QDir::toNativeSeparators(folder), why));
    return status_;
  }
  file_ = std::move(file);
#else
  auto file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("vellumstone-pages-XXXXXX")));
  if (!file->open()) {
    status_ = Status::error(Status::IO, QStringLiteral("No scratch file for the report's pages in %1: %2")
                                            .arg(QDir::toNativeSeparators(folder), file->errorString()));
    return status_;
  }
  file_ = std::move(file);
#endif
  return status_;
}

void PageStore::add(const Page& page) {
  if (!status_) return;
  // A read() in between moves the file's position, so each page is explicitly placed at the end.
  const qint64 at = file_->size();
  if (!file_->seek(at)) {
    status_ = Status::error(Status::IO, scratchFault(QStringLiteral("written to"), *file_));
    return;
  }
  QDataStream out(file_.get());
  // Must equal the version set in read(), since it decides how the Qt types are encoded.
  out.setVersion(QDataStream::Qt_6_4);
  out << quint32(page.prims.size());
  for (const Primitive& p : page.prims) {
    out << qint8(p.kind);
    // Only the fields that a kind uses are written. The file carries no field names, so a change
    // here needs the same change, in the same order, in read().
    switch (p.kind) {
      case Primitive::Kind::Text:
        out << p.rect << p.text << qint32(p.flags);
        writeFont(out, p.font, true);
        break;
      case Primitive::Kind::Line:
        out << p.line;
        break;
      case Primitive::Kind::Document:
        out << p.rect << p.text << p.offset << p.rich;
        writeFont(out, p.font, false);
        break;
    }
  }
  // Each page reaches the file before it counts as stored, so a full disk
  // shows here and not as a page that later reads back as something else.
  if (out.status() != QDataStream::Ok || !file_->flush()) {
    status_ = Status::error(Status::IO, scratchFault(QStringLiteral("written to"), *file_));
    return;
  }
  // A page that failed may leave bytes in the file, but no entry points to them, and count() does
  // not include it.
  index_.push_back(at);
}

Page PageStore::read(int index) const {
  Page page;
  if (!status_) return page;
  // The index is not checked here: page() calls this only for 0 up to count() - 1.
  if (!file_->seek(index_[size_t(index)])) {
    // A page that cannot be read back is a failure, never a blank page.
    status_ = Status::error(Status::IO, scratchFault(QStringLiteral("read back from"), *file_));
    return page;
  }
  QDataStream in(file_.get());
  in.setVersion(QDataStream::Qt_6_4);
  quint32 n = 0;
  in >> n;
  page.prims.reserve(n);
  for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
    qint8 kind = 0;
    in >> kind;
    Primitive p;
    p.kind = Primitive::Kind(kind);
    switch (p.kind) {
      case Primitive::Kind::Text: {
        qint32 flags = 0;
        in >> p.rect >> p.text >> flags;
        p.flags = flags;
        p.font = readFont(in, true);
        break;
      }
      case Primitive::Kind::Line:
        in >> p.line;
        break;
      case Primitive::Kind::Document:
        in >> p.rect >> p.text >> p.offset >> p.rich;
        p.font = readFont(in, false);
        // Comes after rect, text, rich and font are read, because document() searches by them.
        p.doc = document(p);
        break;
    }
    page.prims.push_back(std::move(p));
  }
  // A short or damaged read shows in the stream's status; the primitives gathered so far are
  // dropped rather than shown as a partial page.
  if (in.status() != QDataStream::Ok) {
    status_ = Status::error(Status::IO, scratchFault(QStringLiteral("read back from"), *file_));
    return Page{};
  }
  return page;
}

// The width is part of the match because line breaks depend on it. The offset is not: slices of
// one memo on successive pages differ in it and still share the document. A hit does not move its
// entry, so the one dropped is the oldest laid out, not the least recently used. Pages that hold a
// dropped document keep it alive.
std::shared_ptr<QTextDocument> PageStore::document(const Primitive& p) const {
  for (const Laid& d : docs_)
    if (d.width == p.rect.width() && d.rich == p.rich && d.font == p.font && d.text == p.text) return d.doc;
  Laid laid{p.text, p.rich, p.font, p.rect.width(), layoutDocument(p.text, p.rich, p.font, p.rect.width())};
  docs_.push_front(laid);
  if (docs_.size() > kLaidDocuments) docs_.pop_back();
  return laid.doc;
}

// Keeps the four pages used last, newest in front: after 0, 1, 2, 3 a request for 0 moves it
// forward, and page 4 then pushes out 1. A caller's pointer stays valid after its page is dropped.
std::shared_ptr<const Page> PageStore::page(int index) const {
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (it->first != index) continue;
    // Copied before erase() destroys the entry; the loop returns without using the iterator again.
    auto found = it->second;
    cache_.erase(it);
    cache_.emplace_front(index, found);
    return found;
  }
  // An index out of range gives an empty page and leaves status_ as it was, whereas a failed read
  // gives one and sets it.
  auto built = std::make_shared<const Page>(index >= 0 && index < count() ? read(index) : Page{});
  cache_.emplace_front(index, built);
  if (cache_.size() > kCachedPages) cache_.pop_back();
  return built;
}

qint64 PageStore::fileBytes() const { return file_ ? file_->size() : 0; }

qint64 PageStore::memoryBytes() const {
  // Capacity is counted, not size, since reserved room takes memory too; a text with capacity 100
  // adds 200 bytes.
  qint64 bytes = qint64(index_.capacity() * sizeof(qint64));
  for (const auto& [n, page] : cache_) {
    bytes += qint64(sizeof(Page) + page->prims.capacity() * sizeof(Primitive));
    for (const Primitive& p : page->prims) bytes += p.text.capacity() * qint64(sizeof(QChar));
  }
  return bytes;
}

}  // namespace vs::report
