// The pre-renderer: measures each band, decides where it goes and builds the
// report's pages of primitives.
//
// addDetail() prints the detail band for one record: its memo boxes are laid
// out at their width and grow, moving the items below them down. fitBand()
// is the one page-fit decision: a band that fits in the space left goes on
// the page; one that does not moves whole to the next page; one taller than
// the page body is cut at a line boundary of its memo boxes and goes on over
// as many pages as it needs. Every page gets the header at its top, filled
// from the record whose band starts (or continues) on it, and the footer at
// its bottom; page numbers count from 1. A header printed whole on the first
// page (Band::wholeOnFirstPage) takes the body's space it grew into, going
// on over the next pages' bodies when taller than the page; the first detail
// band starts below it on the page where it ends. finish() closes the last page; a
// report without any detail band has no pages. With a page sink, each page
// is handed over as soon as it is complete and not kept, so memory does not
// grow with the page count (the command line's PDF output, and the window
// flow's page store).
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "shell/report/ReportLayout.h"
#include "shell/report/ReportPages.h"
#include "shell/report/ReportValues.h"

namespace vs::report {

// One measured band: its pieces at their grown positions, in units from the
// band's top.
struct MeasuredBand {
  struct Piece {
    Primitive prim;                  // rect/line relative to the band's top left
    double top = 0, bottom = 0;      // vertical extent in the band
    std::vector<double> lineBreaks;  // Document: where its lines end, from the document's top
  };
  std::vector<Piece> pieces;
  double height = 0;
};

MeasuredBand measureBand(const Band& band, const FontSpec& reportFont, const BandValues& values, bool grow);

// How far down the band (from `from`) the page can take it, given `space`
// left on the page: band.height when the rest fits; `from` when the band
// must move to a fresh page first (it does not fit and the page is not
// empty); otherwise a cut where no text line is split.
double fitBand(const MeasuredBand& band, double from, double space, bool pageEmpty, double bodyHeight);

class PreRenderer {
 public:
  PreRenderer(const PageLayout& layout, Stamps stamps);

  using PageSink = std::function<void(const Page&)>;
  void setPageSink(PageSink sink) { sink_ = std::move(sink); }

  void addDetail(const RecordBuffer& record, const Locals& locals);
  PageSet finish();  // the pages kept (none with a sink)
  int pageCount() const { return pageNo_; }
  int detailCount() const { return details_; }

 private:
  void openPage(const BandValues& values);
  void closePage();
  void place(const MeasuredBand& band, double from, double to, double x, double y);

  const PageLayout& layout_;
  Stamps stamps_;
  PageSet set_;
  Page current_;
  int pageNo_ = 0;
  PageSink sink_;
  bool pageOpen_ = false;
  double used_ = 0;        // units of the body used on the open page
  double headerUsed_ = 0;  // of which the first page's header took (it grew)
  int details_ = 0;
  std::optional<RecordBuffer> last_;
  Locals lastLocals_;
};

}  // namespace vs::report
