/*
 * Writes scanned pages into a PDF as they arrive, so a whole scan never has to be in memory. After
 * open(), each page is beginPage(), addLines() and endPage(), or add() for a finished image, and
 * commit() writes the catalog and the cross-reference table. Gray and colour lines go through
 * libjpeg into the file, while one-bit lines are collected and deflated at the page's end. All
 * state sits in parts_: a write or compression error discards it, and later calls then report that
 * the file is not open.
 */
#include "platform/ScanPdf.h"

#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <optional>
#include <vector>

// libjpeg needs FILE and size_t declared first.
#include <jpeglib.h>

namespace vs::platform {

// The file is written as it goes: objects 1 (catalog) and 2 (page tree) are
// written last; each page adds an image, its length, a content stream and
// the page itself.
struct ScanPdf::Parts {
  QSaveFile file;
  // Counts the bytes written so far; the cross-reference table is built from it, so output has to
  // go through write().
  qint64 offset = 0;
  // Entry 0 is the table's free entry and 1 and 2 are reserved, so the first newObject() gives 3.
  std::vector<qint64> offsets{0, 0, 0};  // by object number; 1 and 2 come at the end
  std::vector<int> pageObjects;
  // Stays set after the first failed write and makes later ones do nothing, so a method can write
  // several pieces and test once at its end.
  bool failed = false;

  // The page being added line by line.
  struct Page {
    int width = 0, height = 0, lines = 0;
    Lines format = Lines::Rgb8;
    double dpi = 0;
    int imageObject = 0, lengthObject = 0;
    qint64 streamStart = 0;
    QByteArray bits;  // Mono: the page's bits, 0 black, deflated at the end
  };
  std::optional<Page> page;

  // JPEG straight into the file, through a buffer of its own.
  struct Failure {
    // Has to be the first member: libjpeg hands back a pointer to `mgr`, which the error handler
    // casts to Failure to reach `jump`.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
  } failure;
  jpeg_compress_struct jpeg{};
  jpeg_destination_mgr destination{};
  std::array<JOCTET, 64 * 1024> buffer{};
  bool jpegMade = false;

  ~Parts() {
    if (jpegMade) jpeg_destroy_compress(&jpeg);
  }

  void write(const char* bytes, qint64 size) {
    if (failed) return;
    if (file.write(bytes, size) != size) {
      failed = true;
      return;
    }
    offset += size;
  }
  void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
  int newObject() {
    offsets.push_back(0);
    return int(offsets.size()) - 1;
  }
  void beginObject(int number) {
    // Noted before the header is written, because the table must point at the object's number.
    // Objects may be written in any order for the same reason.
    offsets[size_t(number)] = offset;
    write(QByteArray::number(number) + " 0 obj\n");
  }
  void stream(int number, const QByteArray& dictionary, const QByteArray& data) {
    beginObject(number);
    write("<<" + dictionary + " /Length " + QByteArray::number(data.size()) + ">>\nstream\n");
    write(data);
    write("\nendstream\nendobj\n");
  }

  void makeJpeg() {
    // One compressor serves all the pages of the file; beginPage() sets its size and colours anew
    // each time.
    if (jpegMade) return;
    jpeg.err = jpeg_std_error(&failure.mgr);
    failure.mgr.error_exit = [](j_common_ptr info) { std::longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1); };
    jpeg_create_compress(&jpeg);
    jpeg.client_data = this;
    destination.init_destination = [](j_compress_ptr c) {
      auto* self = static_cast<Parts*>(c->client_data);
      self->destination.next_output_byte = self->buffer.data();
      self->destination.free_in_buffer = self->buffer.size();
    };
    destination.empty_output_buffer = [](j_compress_ptr c) -> boolean {
      auto* self = static_cast<Parts*>(c->client_data);
      // libjpeg wants the whole buffer written here, whatever free_in_buffer says. TRUE is
      // returned even after a failed write, so compression goes on and `failed` reports the error
      // later.
      self->write(reinterpret_cast<const char*>(self->buffer.data()), qint64(self->buffer.size()));
      self->destination.next_output_byte = self->buffer.data();
      self->destination.free_in_buffer = self->buffer.size();
      return TRUE;
    };
    destination.term_destination = [](j_compress_ptr c) {
      auto* self = static_cast<Parts*>(c->client_data);
      // Writes only the part in use: with 65000 of the 65536 bytes free, that is 536.
      self->write(reinterpret_cast<const char*>(self->buffer.data()),
                  qint64(self->buffer.size() - self->destination.free_in_buffer));
    };
    jpeg.dest = &destination;
    jpegMade = true;
  }
};

namespace {

QByteArray real(double v) { return QByteArray::number(v, 'f', 3); }

// zlib's stream, as /FlateDecode takes it (qCompress puts the length first).
QByteArray deflated(const QByteArray& data) { return qCompress(data, 6).mid(4); }

}  // namespace

ScanPdf::ScanPdf() = default;

ScanPdf::~ScanPdf() {
  // Without a commit the target file stays as it was, since QSaveFile writes to a temporary file
  // until then.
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
  // The bytes above 127 in the second line mark the file as binary for tools that would treat it
  // as text.
  parts_->write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
  if (parts_->failed) return writeFailed();
  return Status::ok();
}

Status ScanPdf::writeFailed() {
  // The reason is read first because it goes away with parts_. References into parts_ are dead
  // after this, so callers return its result at once.
  const QString why = parts_->file.errorString();
  parts_->file.cancelWriting();
  parts_.reset();
  return Status::error(Status::IO, QStringLiteral("%1 was not written: %2").arg(QDir::toNativeSeparators(path_), why));
}

Status ScanPdf::jpegFailed() {
  char text[JMSG_LENGTH_MAX] = {};
  (*parts_->failure.mgr.format_message)(reinterpret_cast<j_common_ptr>(&parts_->jpeg), text);
  parts_->file.cancelWriting();
  parts_.reset();
  return Status::error(Status::IO,
                       QStringLiteral("a page could not be compressed: %1").arg(QString::fromLocal8Bit(text)));
}

Status ScanPdf::beginPage(int width, int height, Lines format, double dotsPerInch) {
  if (!parts_) return Status::error(Status::Invalid, QStringLiteral("the PDF file is not open"));
  if (parts_->page) return Status::error(Status::Invalid, QStringLiteral("a page is being added"));
  if (width < 1 || height < 1 || dotsPerInch < 1)
    return Status::error(Status::Invalid, QStringLiteral("a scanned page without an image or a resolution"));
  Parts& p = *parts_;
  Parts::Page page;
  page.width = width;
  page.height = height;
  page.format = format;
  page.dpi = dotsPerInch;
  page.imageObject = p.newObject();
  const QByteArray size = " /Width " + QByteArray::number(width) + " /Height " + QByteArray::number(height);
  if (format == Lines::Mono) {
    // Nothing is written yet for a one-bit page; only its object number is taken. endPage() writes
    // the image when its compressed length is known.
    page.bits.reserve(qsizetype((width + 7) / 8) * height);
    p.page = std::move(page);
    return Status::ok();
  }
  // The JPEG's length is not known before it is written, so the dictionary refers to a second
  // object that endPage() fills in. A first colour page thus uses 3 for the image, 4 for the
  // length, 5 for the content and 6 for the page.
  page.lengthObject = p.newObject();
  const bool grey = format == Lines::Gray8;
  p.beginObject(page.imageObject);
  p.write("<</Type /XObject /Subtype /Image" + size +
          (grey ? QByteArray(" /ColorSpace /DeviceGray") : QByteArray(" /ColorSpace /DeviceRGB")) +
          " /BitsPerComponent 8 /Filter /DCTDecode /Length " + QByteArray::number(page.lengthObject) +
          " 0 R>>\nstream\n");
  page.streamStart = p.offset;
  p.makeJpeg();
  // A libjpeg error jumps back to the latest setjmp(). addLines() and endPage() set it again for
  // themselves, because jumping into a function that has returned is undefined.
  if (setjmp(p.failure.jump)) return jpegFailed();
  p.jpeg.image_width = JDIMENSION(width);
  p.jpeg.image_height = JDIMENSION(height);
  p.jpeg.input_components = grey ? 1 : 3;
  p.jpeg.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on in_color_space, so it has to be set before this call.
  jpeg_set_defaults(&p.jpeg);
  jpeg_set_quality(&p.jpeg, kJpegQuality, TRUE);
  jpeg_start_compress(&p.jpeg, TRUE);
  p.page = std::move(page);
  if (p.failed) return writeFailed();
  return Status::ok();
}

Status ScanPdf::addLines(const uchar* lines, int count, qsizetype stride) {
  if (!parts_ || !parts_->page) return Status::error(Status::Invalid, QStringLiteral("no page is being added"));
  Parts& p = *parts_;
  Parts::Page& page = *p.page;
  count = qMin(count, page.height - page.lines);
  if (page.format == Lines::Mono) {
    const int bytes = (page.width + 7) / 8;
    for (int i = 0; i < count; ++i) {
      const uchar* line = lines + stride * i;
      // Callers pass set bits as black, but in DeviceGray 0 is black, so each byte is turned over.
      for (int b = 0; b < bytes; ++b) page.bits.append(char(~line[b]));
    }
    page.lines += count;
    return Status::ok();
  }
  if (setjmp(p.failure.jump)) return jpegFailed();
  for (int i = 0; i < count; ++i) {
    // libjpeg's type is not const, but compression only reads the row.
    JSAMPROW row = const_cast<JSAMPROW>(lines + stride * i);
    jpeg_write_scanlines(&p.jpeg, &row, 1);
  }
  page.lines += count;
  if (p.failed) return writeFailed();
  return Status::ok();
}

Status ScanPdf::endPage() {
  if (!parts_ || !parts_->page) return Status::error(Status::Invalid, QStringLiteral("no page is being added"));
  Parts& p = *parts_;
  Parts::Page& page = *p.page;
  if (page.lines < page.height) {
    // A page cut short (the scanner sent fewer lines than it said) keeps
    // its size, the rest white.
    const int bytes = page.format == Lines::Rgb8 ? page.width * 3 : page.width;
    // One-bit white is 0 here because addLines() inverts it; the other formats use 255. The
    // filling is also needed by libjpeg, which treats finishing with lines missing as an error.
    const QByteArray white(page.format == Lines::Mono ? (page.width + 7) / 8 : bytes,
                           page.format == Lines::Mono ? '\0' : '\xff');
    while (page.lines < page.height) {
      if (Status s = addLines(reinterpret_cast<const uchar*>(white.constData()), 1, 0); !s) return s;
    }
  }
  const QByteArray size = " /Width " + QByteArray::number(page.width) + " /Height " + QByteArray::number(page.height);
  if (page.format == Lines::Mono) {
    p.stream(
        page.imageObject,
        "/Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode",
        deflated(page.bits));
  } else {
    if (setjmp(p.failure.jump)) return jpegFailed();
    // Flushes the last of the buffer into the file, so the length can be measured only after it.
    jpeg_finish_compress(&p.jpeg);
    const qint64 length = p.offset - page.streamStart;
    p.write("\nendstream\nendobj\n");
    p.beginObject(page.lengthObject);
    p.write(QByteArray::number(length) + "\nendobj\n");
  }
  // PDF measures in points, 72 to the inch: 2480 pixels at 300 dpi are 595.2 points.
  const double w = page.width * 72.0 / page.dpi;
  const double h = page.height * 72.0 / page.dpi;
  const int contentObject = p.newObject();
  // An image fills a square of one by one unit, and the matrix stretches it over the page.
  p.stream(contentObject, {}, "q " + real(w) + " 0 0 " + real(h) + " 0 0 cm /Im0 Do Q");
  const int pageObject = p.newObject();
  p.beginObject(pageObject);
  p.write("<</Type /Page /Parent 2 0 R /MediaBox [0 0 " + real(w) + ' ' + real(h) + "] /Resources <</XObject <</Im0 " +
          QByteArray::number(page.imageObject) + " 0 R>>>> /Contents " + QByteArray::number(contentObject) +
          " 0 R>>\nendobj\n");
  p.page.reset();
  if (p.failed) return writeFailed();
  // Comes after the failure test, so pages_ and the list of page objects stay in step for
  // commit().
  p.pageObjects.push_back(pageObject);
  ++pages_;
  return Status::ok();
}

Status ScanPdf::add(const QImage& image, double dotsPerInch) {
  if (!parts_) return Status::error(Status::Invalid, QStringLiteral("the PDF file is not open"));
  if (image.isNull() || dotsPerInch < 1)
    return Status::error(Status::Invalid, QStringLiteral("a scanned page without an image or a resolution"));
  Lines format = Lines::Rgb8;
  QImage pixels;
  if (image.depth() == 1) {
    // Set bits black, whatever the image's colour table says.
    pixels = image.convertToFormat(QImage::Format_Mono);
    // addLines() wants set bits to be the dark ones. A table with black at 0 and white at 1
    // therefore has its bits turned over.
    if (qGray(pixels.color(1)) > qGray(pixels.color(0))) pixels.invertPixels();
    format = Lines::Mono;
  } else if (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16) {
    pixels = image.convertToFormat(QImage::Format_Grayscale8);
    format = Lines::Gray8;
  } else {
    pixels = image.convertToFormat(QImage::Format_RGB888);
  }
  if (Status s = beginPage(pixels.width(), pixels.height(), format, dotsPerInch); !s) return s;
  // The stride is QImage's own line length, padding included, so each row starts in the right
  // place.
  if (Status s = addLines(pixels.constBits(), pixels.height(), pixels.bytesPerLine()); !s) return s;
  return endPage();
}

Status ScanPdf::commit() {
  if (!parts_) return Status::error(Status::Invalid, QStringLiteral("the PDF file is not open"));
  if (parts_->page) return Status::error(Status::Invalid, QStringLiteral("a page is being added"));
  // These refusals leave parts_ as it is, so pages can still be added and commit() called again.
  if (pages_ == 0) return Status::error(Status::Invalid, QStringLiteral("no page was scanned"));
  Parts& p = *parts_;
  QByteArray kids;
  for (int k : p.pageObjects) kids += QByteArray::number(k) + " 0 R ";
  // Written last because the list of pages is complete only now.
  p.beginObject(2);
  p.write("<</Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages_) + ">>\nendobj\n");
  p.beginObject(1);
  p.write("<</Type /Catalog /Pages 2 0 R>>\nendobj\n");
  const int info = p.newObject();
  p.beginObject(info);
  p.write("<</Creator (Vellumstone) /Producer (Vellumstone)>>\nendobj\n");
  const qint64 xref = p.offset;
  QByteArray table = "xref\n0 " + QByteArray::number(p.offsets.size()) + "\n0000000000 65535 f \n";
  // Each entry must be exactly 20 bytes, as readers compute its position: offset 1234 becomes
  // 0000001234, followed by 10 fixed characters. Each number given out by newObject() must have
  // been written by now, or its entry would point to 0.
  for (size_t i = 1; i < p.offsets.size(); ++i)
    table += QByteArray::number(p.offsets[i]).rightJustified(10, '0') + " 00000 n \n";
  p.write(table);
  p.write("trailer\n<</Size " + QByteArray::number(p.offsets.size()) + " /Root 1 0 R /Info " +
          QByteArray::number(info) + " 0 R>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
  if (p.failed) return writeFailed();
  // Puts the finished file in the target's place; the error text is fetched before parts_ goes.
  const bool written = p.file.commit();
  const QString why = p.file.errorString();
  parts_.reset();
  if (!written)
    return Status::error(Status::IO,
                         QStringLiteral("%1 was not written: %2").arg(QDir::toNativeSeparators(path_), why));
  return Status::ok();
}

}  // namespace vs::platform
