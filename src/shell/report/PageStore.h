// PageStore: a report's built pages kept out of memory, for the preview,
// the printer and "Save As PDF".
//
// Pages are added as the pre-renderer completes them. Each is written at
// once to a scratch file in the system's temporary folder (primitives
// with their texts and fonts; a document slice with its source text, not
// its layout), and the store keeps in memory only the page index (where
// each page starts in the file) and a few recently rebuilt pages. page()
// rebuilds a page from the file, laying its documents out again as the
// pre-renderer did (a memo split over pages once for all of them, while it
// is among the last documents laid out), so a rebuilt page is the page that
// was added. Memory thus stays flat however many pages the report has.
//
// The scratch file is readable and writable by its owner only and, on
// POSIX systems, has no name: it is made without one (O_TMPFILE) or its
// name is removed as soon as it is open, so it lives only as the store's
// open descriptor and goes with the store, or with the process however
// that ends, a crash included. Elsewhere it is a temporary file removed
// with the store. The pages are the ones built by the walk: later changes
// to the records do not alter them. A failure to write or read the scratch
// file is kept in status() (a page that cannot be read comes back empty).
#pragma once

#include <QFile>
#include <QSizeF>
#include <deque>
#include <memory>
#include <vector>

#include "data/Status.h"
#include "shell/report/ReportPages.h"

namespace vs::report {

class PageStore {
 public:
  explicit PageStore(QSizeF paper);
  ~PageStore();
  PageStore(const PageStore&) = delete;
  PageStore& operator=(const PageStore&) = delete;

  Status begin();  // creates the scratch file
  void add(const Page& page);

  int count() const { return int(index_.size()); }
  QSizeF paper() const { return paper_; }
  // Page `index` (0-based) rebuilt, or from the cache of recent pages.
  std::shared_ptr<const Page> page(int index) const;
  Status status() const { return status_; }

  // Bytes held in memory for the pages: the index and the cached pages'
  // primitives (their laid-out documents not counted).
  qint64 memoryBytes() const;
  qint64 fileBytes() const;  // the scratch file's size
  static constexpr size_t kCachedPages = 4;

 private:
  Page read(int index) const;

  QSizeF paper_;
  std::unique_ptr<QFile> file_;
  std::vector<qint64> index_;  // where each page starts in the file
  mutable std::deque<std::pair<int, std::shared_ptr<const Page>>> cache_;
  mutable Status status_ = Status::ok();

  // The documents laid out last, with their sources: the pages a long memo
  // spans share its one document, laid out once instead of once a page.
  struct Laid {
    QString text;
    bool rich;
    QFont font;
    double width;
    std::shared_ptr<QTextDocument> doc;
  };
  static constexpr size_t kLaidDocuments = 2;
  std::shared_ptr<QTextDocument> document(const Primitive& p) const;
  mutable std::deque<Laid> docs_;
};

#ifdef Q_OS_UNIX
// The store's scratch file on its own (for testing both ways): the open
// descriptor of a new file in `folder` that has no name, readable and
// writable by its owner only. Made with O_TMPFILE where the system and the
// file system take it (`tmpfile` false skips that), else created with a
// name that is removed at once. -1, errno set, when none can be made.
int openUnnamedScratch(const QString& folder, bool tmpfile = true);
#endif

}  // namespace vs::report
