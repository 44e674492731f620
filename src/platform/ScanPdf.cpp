/*
 * Turns a series of images into a PDF through a chain of three objects: a painter draws on a PDF
 * writer, which writes into a save file. open() sets up the file and the writer, add() sizes and
 * draws a page, and commit() ends the painter before it commits the file. parts_ holds the chain
 * only between a successful open() and a commit() that got past its checks, so a null parts_ means
 * "not open".
 */
#include "platform/ScanPdf.h"

#include <QDir>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace vs::platform {

// Members are destroyed in reverse order, so the painter goes before the writer it draws on, and
// the writer before its file.
struct ScanPdf::Parts {
  QSaveFile file;
  std::unique_ptr<QPdfWriter> writer;
  QPainter painter;
};

ScanPdf::ScanPdf() = default;

ScanPdf::~ScanPdf() {
  if (!parts_) return;
  if (parts_->painter.isActive()) parts_->painter.end();
  parts_->file.cancelWriting();
}

Status ScanPdf::open(const QString& path) {
  path_ = path;
  pages_ = 0;
  parts_ = std::make_unique<Parts>();
  parts_->file.setFileName(path);
  if (!parts_->file.open(QIODevice::WriteOnly)) {
    // The text is copied first, because reset() destroys the file that holds it.
    const QString why = parts_->file.errorString();
    parts_.reset();
    return Status::error(Status::IO,
                         QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), why));
  }
  parts_->writer = std::make_unique<QPdfWriter>(&parts_->file);
  parts_->writer->setCreator(QStringLiteral("Vellumstone"));
  parts_->writer->setPageMargins(QMarginsF(0, 0, 0, 0));
  return Status::ok();
}

Status ScanPdf::add(const QImage& image, double dotsPerInch) {
  if (!parts_) return Status::error(Status::Invalid, QStringLiteral("the PDF file is not open"));
  if (image.isNull() || dotsPerInch < 1)
    return Status::error(Status::Invalid, QStringLiteral("a scanned page without an image or a resolution"));
  QPdfWriter& writer = *parts_->writer;
  // A point is 1/72 inch: 1240 pixels at 150 dots per inch make 595.2 points. ExactMatch keeps
  // that size instead of taking a near standard one.
  const QPageSize size(QSizeF(image.width() * 72.0 / dotsPerInch, image.height() * 72.0 / dotsPerInch),
                       QPageSize::Point, QString(), QPageSize::ExactMatch);
  if (!size.isValid() || !writer.setPageSize(size) || !writer.setPageMargins(QMarginsF(0, 0, 0, 0)))
    return Status::error(Status::IO, QStringLiteral("a page of %1 by %2 points cannot be made")
                                         .arg(size.size(QPageSize::Point).width())
                                         .arg(size.size(QPageSize::Point).height()));
  // begin() starts the first page and newPage() each later one, both with the size set above, so
  // the size has to come first.
  if (pages_ == 0) {
    if (!parts_->painter.begin(&writer))
      return Status::error(Status::IO, QStringLiteral("the PDF file could not be started"));
  } else if (!writer.newPage()) {
    return Status::error(Status::IO, QStringLiteral("the PDF file could not take another page"));
  }
  // The target is in the writer's own units, so the image is scaled to the page whatever its pixel
  // count.
  parts_->painter.drawImage(QRectF(0, 0, writer.width(), writer.height()), image);
  ++pages_;
  return Status::ok();
}

Status ScanPdf::commit() {
  if (!parts_) return Status::error(Status::Invalid, QStringLiteral("the PDF file is not open"));
  if (pages_ == 0) return Status::error(Status::Invalid, QStringLiteral("no page was scanned"));
  parts_->painter.end();
  // After an earlier write error commit() is skipped, and reset() then discards the unfinished
  // file.
  const bool written = parts_->file.error() == QFileDevice::NoError && parts_->file.commit();
  const QString why = parts_->file.errorString();
  parts_.reset();
  if (!written)
    return Status::error(Status::IO,
                         QStringLiteral("%1 was not written: %2").arg(QDir::toNativeSeparators(path_), why));
  return Status::ok();
}

}  // namespace vs::platform
