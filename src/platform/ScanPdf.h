// ScanPdf: the PDF file a scan becomes, one page per scanned image.
//
// Each page is the image's size at its resolution (an A4 sheet scanned at
// 150 dots per inch makes an A4 page), the image filling it at the pixels it
// was scanned with: never scaled. Colour and grey images are stored as JPEG
// (DCT), line art (1 bit) losslessly, deflated; a grey image stays grey.
// Pages are written as they are added: a page of known size may be handed
// over a few lines at a time as a scanner reads them (beginPage, addLines,
// endPage), its JPEG written to the file as it goes, so neither a page nor
// a long scan is ever held whole. The file is written beside the path under another name
// (QSaveFile) and put in its place by commit(), over whatever was there;
// until then, and when the writer goes away without commit(), the path
// stays as it was and the other name is removed. A write that fails (a full
// disk) makes add() and commit() answer IO with the system's words. Any
// thread; one writer is used by one thread.
#pragma once

#include <QString>
#include <memory>

#include "data/Status.h"

class QImage;

namespace vs::platform {

class ScanPdf {
 public:
  ScanPdf();
  ~ScanPdf();
  ScanPdf(const ScanPdf&) = delete;
  ScanPdf& operator=(const ScanPdf&) = delete;

  // IO naming the path when the file cannot be made there.
  Status open(const QString& path);
  // One page; Invalid for an empty image or a resolution below 1.
  Status add(const QImage& image, double dotsPerInch);

  // Line by line: Gray8 and Rgb8 lines are `width` samples of 8 bits (RGB
  // interleaved); Mono lines are bits, most significant first, a set bit
  // black. Exactly `height` lines are to be added before endPage().
  enum class Lines { Gray8, Rgb8, Mono };
  Status beginPage(int width, int height, Lines format, double dotsPerInch);
  Status addLines(const uchar* lines, int count, qsizetype stride);
  Status endPage();
  // Puts the file in place; Invalid without a page, IO when it fails.
  Status commit();
  int pages() const { return pages_; }

  // JPEG quality of colour and grey pages (0-100).
  static constexpr int kJpegQuality = 85;

 private:
  struct Parts;
  Status writeFailed();
  Status jpegFailed();
  std::unique_ptr<Parts> parts_;
  QString path_;
  int pages_ = 0;
};

}  // namespace vs::platform
