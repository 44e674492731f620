// The search index: every text field and memo of the ten record files in one
// full-text index beside them ("Vellumstone.search" in the working folder).
//
// The index is derived data. It is kept in step with the store's writes
// through the store's change hook (followStore) and, for writes it did not
// see (another process without the hook, a crash between a change and its
// entry, a file repaired or put in place), from each record file's own
// change count and identity (FileManager::changeCount): before answering, a
// file whose count or identity differs from the one the index last saw is
// compared record by record and brought in step (catchUp). A missing or
// unreadable index file is made anew from the records; check --search
// rebuilds it from nothing. Losing it loses nothing.
//
// Each record is one entry: its identity (book chapter:verses, date and
// theme, name: identityOf; searched too, so "Romans 8:28" finds the note on
// it) and its text, memos as their plain text
// (memoText, the program's extractor: never RTF markup). Records without any
// text (a reserved blank record) have no entry. Words are matched without
// regard to case or accents ("genese" finds "Genèse").
//
// Queries use the full-text engine's own syntax: words, "phrases", prefix*,
// AND, OR, NOT and parentheses. Words with other characters in them
// (8:28, e-mail) are taken as phrases of their parts. A query the engine
// cannot read comes back as Invalid with its reason. Hits come kind by kind
// (kinds()), each kind in record-number order.
//
// SearchIndex is the interface; the store behind it decides the engine
// (SQLite's FTS5 here; a PostgreSQL store answers the same calls with its
// own text search). Not thread-safe: used from the thread that writes.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/Messages.h"
#include "data/RecordBuffer.h"
#include "data/Status.h"
#include "data/Store.h"

namespace vs::search {

// A kind of record as the Find window groups them, in its order.
struct Kind {
  FileId file;
  QString title;          // "Bible notes"
  QString listProcedure;  // "BrowsePNotas": the list that opens a hit
};
const std::vector<Kind>& kinds();
const Kind& kindOf(FileId file);

// The record's identity as a hit shows it: "Romans 8:28-30",
// "2024/03/10 Grace abounding", "Smith, John".
QString identityOf(const RecordBuffer& record);

// The fields whose text is indexed (every text field and memo but the
// scanned document's path and the contact's tag mark).
bool isIndexed(FieldRef field);

// Snippets mark the matched words with these characters.
inline constexpr QChar kMarkOpen = QChar(0x02);
inline constexpr QChar kMarkClose = QChar(0x03);

struct Hit {
  FileId file = FileId::PNotas;
  qint64 recno = 0;
  QString identity;
  QString snippet;  // the text around the words, the words between the marks
};

// The engine's query from what the user typed (see above).
QString engineQuery(const QString& typed);

class SearchIndex {
 public:
  virtual ~SearchIndex() = default;

  // Brings the entries of every file whose change count or identity moved
  // without the index seeing it in step with the records.
  virtual Status catchUp() = 0;
  // Makes the index anew from the records; progress, if given, hears of
  // each file as its records are read (done files before it, of files).
  using RebuildProgress = std::function<void(FileId file, int done, int files)>;
  virtual Status rebuild(const RebuildProgress& progress = {}) = 0;
  // Hits for a query, kind by kind, at most `limit` in all (perKind: in
  // each kind; only: one file). Catches up first. Invalid with the
  // engine's reason for a query it cannot read.
  virtual Status search(const QString& typed, int limit, std::vector<Hit>* hits,
                        std::optional<FileId> only = std::nullopt, bool perKind = false) = 0;
  // One change the store made (the change hook's call). Its entry is made
  // after the write has returned: at the next turn of the event loop (in
  // one transaction with the changes made meanwhile), before the next
  // search or catch-up, or when the index is closed, whichever comes first.
  virtual void apply(const StoreChange& change) = 0;
  // Entries in all (for checks and tests).
  virtual qint64 entryCount() = 0;
};

// The index file of a working folder.
QString indexPath(const QString& folder);

// The index of the folder of `config`, opened (made when missing) on first
// use and kept for the process; messages of the record files it reads go to
// the sink given to followStore (or `sink` on first use).
SearchIndex* indexFor(const StoreConfig& config, MessageSink* sink = nullptr);
// Forgets the indexes opened so far (closing their files, after the
// changes told to them are in).
void closeIndexes();

// From now on every write of this process's store goes into the index of
// its folder. Needs the program's text extractor (setTextExtractor) for RTF
// memos; without one, RTF memos are indexed by their text as stored.
void followStore(MessageSink& sink);

}  // namespace vs::search
