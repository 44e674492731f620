#include "platform/ScanPdf.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <vector>

namespace vs::platform {

// The file is written as it goes: objects 1 (catalog) and 2 (page tree) are
// written last, each page adds an image, a content stream and a page.
struct ScanPdf::Parts {
  QSaveFile file;
  qint64 offset = 0;
  std::vector<qint64> offsets{0, 0, 0};  // by object number; 1 and 2 come at the end
  std::vector<int> pageObjects;
  bool failed = false;

  void write(const QByteArray& bytes) {
    if (failed) return;
    if (file.write(bytes) != bytes.size()) {
      failed = true;
      return;
    }
    offset += bytes.size();
  }
  int newObject() {
    offsets.push_back(0);
    return int(offsets.size()) - 1;
  }
  void beginObject(int number) {
    offsets[size_t(number)] = offset;
    write(QByteArray::number(number) + " 0 obj\n");
  }
  void stream(int number, const QByteArray& dictionary, const QByteArray& data) {
    beginObject(number);
    write("<<" + dictionary + " /Length " + QByteArray::number(data.size()) + ">>\nstream\n");
    write(data);
    write("\nendstream\nendobj\n");
  }
};

namespace {

QByteArray real(double v) { return QByteArray::number(v, 'f', 3); }

// zlib's stream, as /FlateDecode takes it (qCompress puts the length first).
QByteArray deflated(const QByteArray& data) { return qCompress(data, 6).mid(4); }

// The image as a PDF image dictionary (without its length) and its data.
bool encode(const QImage& image, QByteArray* dictionary, QByteArray* data) {
  const QByteArray size =
      " /Width " + QByteArray::number(image.width()) + " /Height " + QByteArray::number(image.height());
  if (image.depth() == 1) {
    // Line art: one bit a pixel, 0 black, as PDF's grey has it.
    QImage mono = image.convertToFormat(QImage::Format_Mono);
    const bool setIsBlack = qGray(mono.color(1)) < qGray(mono.color(0));
    const int bytes = (mono.width() + 7) / 8;
    QByteArray bits;
    bits.reserve(qsizetype(bytes) * mono.height());
    for (int y = 0; y < mono.height(); ++y) bits.append(reinterpret_cast<const char*>(mono.constScanLine(y)), bytes);
    if (setIsBlack)
      for (char& c : bits) c = char(~uchar(c));
    *dictionary =
        "/Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode";
    *data = deflated(bits);
    return true;
  }
  const bool grey = image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16;
  const QImage pixels =
      grey ? image.convertToFormat(QImage::Format_Grayscale8) : image.convertToFormat(QImage::Format_RGB888);
  QBuffer buffer(data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(ScanPdf::kJpegQuality);
  const QByteArray space = grey ? " /ColorSpace /DeviceGray" : " /ColorSpace /DeviceRGB";
  if (writer.write(pixels)) {
    *dictionary = "/Type /XObject /Subtype /Image" + size + space + " /BitsPerComponent 8 /Filter /DCTDecode";
    return true;
  }
  // Without a JPEG writer the page is kept losslessly.
  const int bytes = pixels.width() * (grey ? 1 : 3);
  QByteArray raw;
  raw.reserve(qsizetype(bytes) * pixels.height());
  for (int y = 0; y < pixels.height(); ++y) raw.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), bytes);
  *dictionary = "/Type /XObject /Subtype /Image" + size + space + " /BitsPerComponent 8 /Filter /FlateDecode";
  *data = deflated(raw);
  return !data->isEmpty();
}

}  // namespace

ScanPdf::ScanPdf() = default;

ScanPdf::~ScanPdf() {
  if (parts_) parts_->file.cancelWriting();
}

Status ScanPdf::open(const QString& path) {
  path_ = path;
  pages_ = 0;
  parts_ = std::make_unique<Parts>();
  parts_->file.setFileName(path);
  if (!parts_->file.open(QIODevice::WriteOnly)) {
    const QString why = parts_->file.errorString();
    parts_.reset();
    return Status::error(Status::IO,
                         QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), why));
  }
  parts_->write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
  if (parts_->failed) return writeFailed();
  return Status::ok();
}

Status ScanPdf::writeFailed() {
  const QString why = parts_->file.errorString();
  parts_->file.cancelWriting();
  parts_.reset();
  return Status::error(Status::IO, QStringLiteral("%1 was not written: %2").arg(QDir::toNativeSeparators(path_), why));
}

Status ScanPdf::add(const QImage& image, double dotsPerInch) {
  if (!parts_) return Status::error(Status::Invalid, QStringLiteral("the PDF file is not open"));
  if (image.isNull() || dotsPerInch < 1)
    return Status::error(Status::Invalid, QStringLiteral("a scanned page without an image or a resolution"));
  QByteArray dictionary, data;
  if (!encode(image, &dictionary, &data))
    return Status::error(
        Status::IO,
        QStringLiteral("a page of %1 by %2 pixels could not be compressed").arg(image.width()).arg(image.height()));
  const double w = image.width() * 72.0 / dotsPerInch;
  const double h = image.height() * 72.0 / dotsPerInch;
  Parts& p = *parts_;
  const int imageObject = p.newObject();
  p.stream(imageObject, dictionary, data);
  const int contentObject = p.newObject();
  p.stream(contentObject, {}, "q " + real(w) + " 0 0 " + real(h) + " 0 0 cm /Im0 Do Q");
  const int pageObject = p.newObject();
  p.beginObject(pageObject);
  p.write("<</Type /Page /Parent 2 0 R /MediaBox [0 0 " + real(w) + ' ' + real(h) + "] /Resources <</XObject <</Im0 " +
          QByteArray::number(imageObject) + " 0 R>>>> /Contents " + QByteArray::number(contentObject) +
          " 0 R>>\nendobj\n");
  if (p.failed) return writeFailed();
  p.pageObjects.push_back(pageObject);
  ++pages_;
  return Status::ok();
}

Status ScanPdf::commit() {
  if (!parts_) return Status::error(Status::Invalid, QStringLiteral("the PDF file is not open"));
  if (pages_ == 0) return Status::error(Status::Invalid, QStringLiteral("no page was scanned"));
  Parts& p = *parts_;
  QByteArray kids;
  for (int k : p.pageObjects) kids += QByteArray::number(k) + " 0 R ";
  p.beginObject(2);
  p.write("<</Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages_) + ">>\nendobj\n");
  p.beginObject(1);
  p.write("<</Type /Catalog /Pages 2 0 R>>\nendobj\n");
  const int info = p.newObject();
  p.beginObject(info);
  p.write("<</Creator (Vellumstone) /Producer (Vellumstone)>>\nendobj\n");
  const qint64 xref = p.offset;
  QByteArray table = "xref\n0 " + QByteArray::number(p.offsets.size()) + "\n0000000000 65535 f \n";
  for (size_t i = 1; i < p.offsets.size(); ++i)
    table += QByteArray::number(p.offsets[i]).rightJustified(10, '0') + " 00000 n \n";
  p.write(table);
  p.write("trailer\n<</Size " + QByteArray::number(p.offsets.size()) + " /Root 1 0 R /Info " +
          QByteArray::number(info) + " 0 R>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
  if (p.failed) return writeFailed();
  const bool written = p.file.commit();
  const QString why = p.file.errorString();
  parts_.reset();
  if (!written)
    return Status::error(Status::IO,
                         QStringLiteral("%1 was not written: %2").arg(QDir::toNativeSeparators(path_), why));
  return Status::ok();
}

}  // namespace vs::platform
