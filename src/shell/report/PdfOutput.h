// PDF output: the built pages written as a PDF file.
//
// QPdfWriter renders the pages (deflate-compressed content streams) into a
// scratch file in the system's temporary folder (one that does not exist is
// an error, never the working folder); QPDF then replaces the document information — Creator
// "Vellumstone", Producer and Subject the report procedure's name, Author
// and Keywords empty, Title kPdfTitle — drops the writer's XMP metadata so
// that no other title or producer is left in the file, keeps the compressed
// streams as they are, and writes the result under a temporary name beside
// the target, which is then renamed over it: a new file gets the mode any
// new file gets (0666 less the umask), a replaced file keeps its mode. On
// any failure nothing is left at the target (an existing file there is
// untouched) and the Status says what went wrong in words for the user.
#pragma once

#include <QString>
#include <memory>

#include "data/Status.h"
#include "shell/report/ReportPages.h"

class QPdfWriter;

namespace vs::report {

inline constexpr const char* kPdfTitle = "Vellumstone Report";
inline constexpr const char* kPdfCreator = "Vellumstone";

// "report.pdf" stays; "report" becomes "report.PDF".
QString withPdfExtension(const QString& fileName);

Status writePdf(const PageSet& pages, const QString& procedure, const QString& path);

// Pages written one at a time as they are built, then finished like
// writePdf: nothing is kept but the scratch file. Destroyed unfinished, it
// leaves nothing behind.
class PdfPageWriter {
 public:
  PdfPageWriter();
  ~PdfPageWriter();
  Status begin();
  void add(const Page& page);
  Status finish(const QString& procedure, const QString& path);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The two stages on their own, for measuring them.
Status renderPdf(const PageSet& pages, const QString& scratchPath);
Status setPdfInfo(const QString& renderedPath, const QString& procedure, const QString& path);

}  // namespace vs::report
