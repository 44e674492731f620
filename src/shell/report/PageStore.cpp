#include "shell/report/PageStore.h"

#include <QDataStream>
#include <QDir>
#include <QTemporaryFile>

namespace vs::report {

namespace {

// The fonts are rebuilt the way the pre-renderer builds them, so that a
// rebuilt primitive paints and measures as the original did.
void writeFont(QDataStream& out, const QFont& f, bool pixels) {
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

}  // namespace

PageStore::PageStore(QSizeF paper) : paper_(paper) {}
PageStore::~PageStore() = default;

Status PageStore::begin() {
  file_ = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("vellumstone-pages-XXXXXX")));
  if (!file_->open())
    status_ = Status::error(Status::IO,
                            QStringLiteral("No scratch file for the report's pages: %1").arg(file_->errorString()));
  return status_;
}

void PageStore::add(const Page& page) {
  if (!status_) return;
  const qint64 at = file_->size();
  if (!file_->seek(at)) {
    status_ = Status::error(Status::IO, QStringLiteral("The report's pages could not be written to %1: %2")
                                            .arg(QDir::toNativeSeparators(file_->fileName()), file_->errorString()));
    return;
  }
  QDataStream out(file_.get());
  out.setVersion(QDataStream::Qt_6_4);
  out << quint32(page.prims.size());
  for (const Primitive& p : page.prims) {
    out << qint8(p.kind);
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
  if (out.status() != QDataStream::Ok) {
    status_ = Status::error(Status::IO, QStringLiteral("The report's pages could not be written to %1: %2")
                                            .arg(QDir::toNativeSeparators(file_->fileName()), file_->errorString()));
    return;
  }
  index_.push_back(at);
}

Page PageStore::read(int index) const {
  Page page;
  if (!status_) return page;
  if (!file_->seek(index_[size_t(index)])) {
    // A page that cannot be read back is a failure, never a blank page.
    status_ = Status::error(Status::IO, QStringLiteral("The report's pages could not be read back from %1")
                                            .arg(QDir::toNativeSeparators(file_->fileName())));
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
        p.doc = layoutDocument(p.text, p.rich, p.font, p.rect.width());
        break;
    }
    page.prims.push_back(std::move(p));
  }
  if (in.status() != QDataStream::Ok) {
    status_ = Status::error(Status::IO, QStringLiteral("The report's pages could not be read back from %1")
                                            .arg(QDir::toNativeSeparators(file_->fileName())));
    return Page{};
  }
  return page;
}

std::shared_ptr<const Page> PageStore::page(int index) const {
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (it->first != index) continue;
    auto found = it->second;
    cache_.erase(it);
    cache_.emplace_front(index, found);
    return found;
  }
  auto built = std::make_shared<const Page>(index >= 0 && index < count() ? read(index) : Page{});
  cache_.emplace_front(index, built);
  if (cache_.size() > kCachedPages) cache_.pop_back();
  return built;
}

qint64 PageStore::fileBytes() const { return file_ ? file_->size() : 0; }

qint64 PageStore::memoryBytes() const {
  qint64 bytes = qint64(index_.capacity() * sizeof(qint64));
  for (const auto& [n, page] : cache_) {
    bytes += qint64(sizeof(Page) + page->prims.capacity() * sizeof(Primitive));
    for (const Primitive& p : page->prims) bytes += p.text.capacity() * qint64(sizeof(QChar));
  }
  return bytes;
}

}  // namespace vs::report
