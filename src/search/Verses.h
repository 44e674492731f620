// Bible references and the verse dossier.
//
// A reference is a book, a chapter and optionally verses: "Romans 8",
// "Rom 8:28", "1 Cor 13:4-7", "John 3:16,18-21". Book names are matched
// without regard to case, accents, blanks and full stops, against the
// English names of the sixty-six books with their common abbreviations
// (and a unique beginning of three letters or more), and against the names
// in the two book lists, which stand for themselves ("Genèse" matches
// "genese"). A passage's verse text is a list of verses and ranges
// ("28", "28-30", "1,3-5", "28a", "28ff" to the chapter's end); one without
// any verse number means the whole chapter, and so does a reference
// without verses.
//
// The dossier lists every note (PNotas), study (BStudy), text reference
// (TextRef) and sermon (its readings, where references are found in free
// text: "Romans 8:28-39; 12:1-2") whose passage mentions the reference.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "data/Dictionary.h"
#include "data/Status.h"
#include "data/Store.h"

namespace vs::search {

struct VerseSpan {
  int from = 0, to = 0;  // inclusive
  friend bool operator==(const VerseSpan&, const VerseSpan&) = default;
};

// The book names a reference may use beyond the built-in ones (the names
// in the two book lists).
class BookNames {
 public:
  BookNames() = default;
  explicit BookNames(const QStringList& listed);
  // The key two names share when they name one book; empty when the name
  // is no book at all.
  QString key(const QString& name) const;
  // The name to show for a key: the English name, or the listed name.
  QString display(const QString& key) const;

 private:
  QStringList listed_;  // folded names from the book lists
  QStringList shown_;
};

struct Reference {
  QString book;  // the book's key (BookNames::key)
  int chapter = 0;
  std::vector<VerseSpan> verses;  // empty: the whole chapter
};

// "28-30, 32" -> spans; empty when the text holds no verse number.
std::vector<VerseSpan> parseVerses(const QString& text);
// False with a reason for text that is no reference.
bool parseReference(const QString& text, const BookNames& books, Reference* out, QString* error);
// "Romans 8:28-30" as a reference shows.
QString referenceText(const Reference& ref, const BookNames& books);
// A passage (book, chapter text such as "8" or "8-9", verse text) mentions
// the reference.
bool mentions(const Reference& ref, const BookNames& books, const QString& book, const QString& chapters,
              const QString& verses);
// The references in free text.
std::vector<Reference> referencesIn(const QString& text, const BookNames& books);

// The names in the two book lists of the store's folder.
BookNames bookNames(StoreContext& store);

struct DossierEntry {
  FileId file = FileId::PNotas;
  qint64 recno = 0;
  QString identity;  // as a search hit shows it
  QString passage;   // the passage that mentions the reference
};
// Every record that mentions the reference, kind by kind (notes, studies,
// text references, sermons), each in record-number order. A passage file is
// read only where its book key holds a spelling of the reference's book
// (and, for a chapter kept as a number, at that chapter); the sermons'
// readings are read whole.
Status dossier(StoreContext& store, const Reference& ref, const BookNames& books, std::vector<DossierEntry>* out);

}  // namespace vs::search
