/*
 * Reads Bible references out of typed or stored text and gathers the records that touch a given
 * passage. Book spellings are folded and reduced to a key, so that two spellings of a book compare
 * equal; chapters and verses become inclusive number spans, with 999 standing for a chapter's end.
 * Names from the store's two book files extend the built-in table, and typed text becomes a
 * Reference that dossier tests against four record files. For passage records a database condition
 * first narrows the read, and mentions then decides.
 */
#include "search/Verses.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

#include "data/Fields.h"
#include "data/FilterExpression.h"
#include "search/SearchIndex.h"

namespace vs::search {

namespace {

struct Book {
  const char* name;
  const char* abbreviations;  // folded, blank-separated
};

// The sixty-six books with their common abbreviations.
const Book kBooks[] = {
    {"Genesis", "gen ge gn"},
    {"Exodus", "exod exo ex"},
    {"Leviticus", "lev le lv"},
    {"Numbers", "num nu nm nb"},
    {"Deuteronomy", "deut de dt"},
    {"Joshua", "josh jos jsh"},
    {"Judges", "judg jdg jg jdgs"},
    {"Ruth", "rth ru"},
    {"1 Samuel", "1sam 1sa 1sm 1s isam isamuel 1samuel"},
    {"2 Samuel", "2sam 2sa 2sm 2s iisam iisamuel 2samuel"},
    {"1 Kings", "1kgs 1ki 1kin 1k ikings ikgs 1kings"},
    {"2 Kings", "2kgs 2ki 2kin 2k iikings iikgs 2kings"},
    {"1 Chronicles", "1chron 1chr 1ch ichronicles 1chronicles"},
    {"2 Chronicles", "2chron 2chr 2ch iichronicles 2chronicles"},
    {"Ezra", "ezr ez"},
    {"Nehemiah", "neh ne"},
    {"Esther", "esth est es"},
    {"Job", "jb"},
    {"Psalms", "psalm ps psa pss psm"},
    {"Proverbs", "prov pro prv pr"},
    {"Ecclesiastes", "eccles eccl ecc ec qoh"},
    {"Song of Solomon", "song sos songofsongs canticles cant ss"},
    {"Isaiah", "isa is"},
    {"Jeremiah", "jer je jr"},
    {"Lamentations", "lam la"},
    {"Ezekiel", "ezek eze ezk"},
    {"Daniel", "dan da dn"},
    {"Hosea", "hos ho"},
    {"Joel", "jl"},
    {"Amos", "am"},
    {"Obadiah", "obad ob"},
    {"Jonah", "jon jnh"},
    {"Micah", "mic mc"},
    {"Nahum", "nah na"},
    {"Habakkuk", "hab hb"},
    {"Zephaniah", "zeph zep zp"},
    {"Haggai", "hag hg"},
    {"Zechariah", "zech zec zc"},
    {"Malachi", "mal ml"},
    {"Matthew", "matt mat mt"},
    {"Mark", "mrk mar mk mr"},
    {"Luke", "luk lk"},
    {"John", "joh jhn jn"},
    {"Acts", "act ac"},
    {"Romans", "rom ro rm"},
    {"1 Corinthians", "1cor 1co icor icorinthians 1corinthians"},
    {"2 Corinthians", "2cor 2co iicor iicorinthians 2corinthians"},
    {"Galatians", "gal ga"},
    {"Ephesians", "eph ephes"},
    {"Philippians", "phil php pp"},
    {"Colossians", "col co"},
    {"1 Thessalonians", "1thess 1thes 1th ithessalonians 1thessalonians"},
    {"2 Thessalonians", "2thess 2thes 2th iithessalonians 2thessalonians"},
    {"1 Timothy", "1tim 1ti itimothy 1timothy"},
    {"2 Timothy", "2tim 2ti iitimothy 2timothy"},
    {"Titus", "tit ti"},
    {"Philemon", "philem phm pm"},
    {"Hebrews", "heb"},
    {"James", "jas jm"},
    {"1 Peter", "1pet 1pe 1pt 1p ipeter 1peter"},
    {"2 Peter", "2pet 2pe 2pt 2p iipeter 2peter"},
    {"1 John", "1john 1jn 1jo 1j ijohn"},
    {"2 John", "2john 2jn 2jo 2j iijohn"},
    {"3 John", "3john 3jn 3jo 3j iiijohn"},
    {"Jude", "jud jd"},
    {"Revelation", "rev re rv revelations apocalypse"},
};

// Lower case, no accents, no blanks or full stops: "1 Cor." -> "1cor".
QString folded(const QString& name) {
  // Form D splits an accented letter into its base letter and a mark, so dropping marks turns
  // "Genèse" into "genese". Hyphens and other punctuation stay.
  const QString d = name.normalized(QString::NormalizationForm_D);
  QString out;
  out.reserve(d.size());
  for (QChar c : d) {
    if (c.isMark() || c.isSpace() || c == QLatin1Char('.')) continue;
    out += c.toLower();
  }
  return out;
}

// The int in exact and the position in names are both positions in kBooks. The names must keep the
// table's order, because display() uses a key's place among them to fetch the book's name.
struct Canon {
  std::vector<std::pair<QString, int>> exact;  // folded name or abbreviation -> book
  QStringList names;                           // folded full names
};

const Canon& canon() {
  static const Canon c = [] {
    Canon k;
    for (int i = 0; i < int(std::size(kBooks)); ++i) {
      const QString n = folded(QString::fromLatin1(kBooks[i].name));
      k.names << n;
      k.exact.push_back({n, i});
      for (const QString& a : QString::fromLatin1(kBooks[i].abbreviations).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        k.exact.push_back({a, i});
    }
    return k;
  }();
  return c;
}

// The book's index, -1 for none.
int canonicalBook(const QString& f) {
  if (f.isEmpty()) return -1;
  const Canon& c = canon();
  // Exact entries go first because they settle what a prefix cannot: "jud" is listed for Jude,
  // though Judges begins with it too.
  for (const auto& [name, book] : c.exact)
    if (name == f) return book;
  // Shorter text is not tried as a prefix. "roma" reaches Romans alone, while "phi" begins both
  // Philippians and Philemon and gives -1.
  if (f.size() < 3) return -1;
  int found = -1;
  for (int i = 0; i < c.names.size(); ++i) {
    if (c.names[i].startsWith(f)) {
      if (found >= 0) return -1;  // not unique
      found = i;
    }
  }
  return found;
}

// The numbers in a verse or chapter text, as spans.
std::vector<VerseSpan> spansOf(const QString& text) {
  // The optional part letter leaves out f, which stands for following verses: "28a" is 28, "28f"
  // is 28-29 and "28ff" is 28-999. "28a-30b" is read as 28-30.
  static const QRegularExpression part(QStringLiteral("(\\d+)\\s*[a-eg-z]?\\s*(?:(ff?)\\b|[-\u2013\u2014]\\s*(\\d+))?"),
                                       QRegularExpression::CaseInsensitiveOption);
  std::vector<VerseSpan> spans;
  for (auto it = part.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    VerseSpan s;
    s.from = m.captured(1).toInt();
    if (!m.captured(2).isEmpty())
      s.to = m.captured(2).size() == 2 ? 999 : s.from + 1;
    else if (!m.captured(3).isEmpty())
      s.to = m.captured(3).toInt();
    else
      s.to = s.from;
    // A range given backwards, "30-28", becomes 28-30. overlaps and containsNumber rely on from <=
    // to.
    if (s.to < s.from) std::swap(s.from, s.to);
    spans.push_back(s);
  }
  return spans;
}

// Both ends count: 28-30 and 30-32 meet at 30. An empty list overlaps nothing here but means the
// whole chapter in a Reference, so callers test for emptiness first.
bool overlaps(const std::vector<VerseSpan>& a, const std::vector<VerseSpan>& b) {
  for (const VerseSpan& x : a)
    for (const VerseSpan& y : b)
      if (x.from <= y.to && y.from <= x.to) return true;
  return false;
}

bool containsNumber(const std::vector<VerseSpan>& spans, int n) {
  return std::any_of(spans.begin(), spans.end(), [n](const VerseSpan& s) { return n >= s.from && n <= s.to; });
}

}  // namespace

// listed_ and shown_ grow together, so one position serves both the folded name and its shown
// form. Of spellings that fold alike, the first is kept.
BookNames::BookNames(const QStringList& listed) {
  for (const QString& n : listed) {
    const QString f = folded(n);
    if (f.isEmpty() || listed_.contains(f)) continue;
    listed_ << f;
    shown_ << n.trimmed();
  }
}

// Gives the folded full name of a canonical book, else the folded name of a listed one, else an
// empty string.
QString BookNames::key(const QString& name) const {
  QString f = folded(name);
  // "I Cor", "II Kings": the roman numbers of the books.
  static const QRegularExpression roman(QStringLiteral("^(iii|ii|i)(?=[a-z]{2})"));
  if (const int book = canonicalBook(f); book >= 0) return canon().names[book];
  if (listed_.contains(f)) return f;
  // Tried last, so that a name which merely starts with i, such as Isaiah, is found as it stands.
  // "I Thess" folds to "ithess", becomes "1thess" here and gives "1thessalonians".
  if (const QRegularExpressionMatch m = roman.match(f); m.hasMatch()) {
    const QString arabic = QString::number(m.captured(1).size()) + f.mid(m.capturedLength(1));
    if (const int book = canonicalBook(arabic); book >= 0) return canon().names[book];
  }
  return QString();
}

QString BookNames::display(const QString& key) const {
  const int i = int(canon().names.indexOf(key));
  if (i >= 0) return QString::fromLatin1(kBooks[i].name);
  const int j = int(listed_.indexOf(key));
  return j >= 0 ? shown_[j] : key;
}

std::vector<VerseSpan> parseVerses(const QString& text) { return spansOf(text); }

// Sets *out on success and *error on failure, leaving the other alone. The book part is matched
// lazily, so "Psalm 119" splits into "Psalm" and 119, not "Psalm 11" and 9; "1 Cor. 13:4-7" gives
// "1 Cor", 13 and "4-7".
bool parseReference(const QString& text, const BookNames& books, Reference* out, QString* error) {
  static const QRegularExpression re(QStringLiteral("^\\s*(.*?\\S)\\.?\\s*(\\d+)\\s*(?:[:.,]\\s*(\\S.*?))?\\s*$"));
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch()) {
    *error = QStringLiteral("Give a book and a chapter, and verses if you like: Romans 8, Romans 8:28-30.");
    return false;
  }
  Reference r;
  r.book = books.key(m.captured(1));
  if (r.book.isEmpty()) {
    *error = QStringLiteral("No book is called \"%1\".").arg(m.captured(1));
    return false;
  }
  r.chapter = m.captured(2).toInt();
  // toInt gives 0 for a number too large for an int, so that is refused here together with chapter
  // 0.
  if (r.chapter <= 0) {
    *error = QStringLiteral("Chapter %1 is no chapter.").arg(m.captured(2));
    return false;
  }
  if (!m.captured(3).isEmpty()) {
    r.verses = parseVerses(m.captured(3));
    // An empty verse list stands for the whole chapter, so "Romans 8:x" must be refused or it
    // would widen the request.
    if (r.verses.empty()) {
      *error = QStringLiteral("\"%1\" holds no verse numbers.").arg(m.captured(3));
      return false;
    }
  }
  *out = r;
  return true;
}

QString referenceText(const Reference& ref, const BookNames& books) {
  QString s = books.display(ref.book) + QLatin1Char(' ') + QString::number(ref.chapter);
  QStringList parts;
  // Spans 28-30 and 35-35 in Romans 8 give "Romans 8:28-30,35"; a span read from "28f" is written
  // "28-29".
  for (const VerseSpan& v : ref.verses) {
    if (v.to == v.from)
      parts << QString::number(v.from);
    else if (v.to >= 999)
      parts << QString::number(v.from) + QStringLiteral("ff");
    else
      parts << QStringLiteral("%1-%2").arg(v.from).arg(v.to);
  }
  if (!parts.isEmpty()) s += QLatin1Char(':') + parts.join(QLatin1Char(','));
  return s;
}

bool mentions(const Reference& ref, const BookNames& books, const QString& book, const QString& chapters,
              const QString& verses) {
  // key() gives an empty string for unknown names, so without the first test an empty reference
  // would match records whose book is unknown.
  if (ref.book.isEmpty() || books.key(book) != ref.book) return false;
  const std::vector<VerseSpan> ch = spansOf(chapters);
  if (!containsNumber(ch, ref.chapter)) return false;
  if (ref.verses.empty()) return true;
  // Verses of a passage over several chapters cannot be placed: it covers
  // the chapters whole.
  const bool oneChapter = ch.size() == 1 && ch.front().from == ch.front().to;
  const std::vector<VerseSpan> vs = spansOf(verses);
  // A record without verse numbers covers its chapter. For a reference to 8:28, chapters "8-9"
  // with verse "5" match, but chapter "8" with verses "1-4" does not.
  if (!oneChapter || vs.empty()) return true;
  return overlaps(ref.verses, vs);
}

// Scans from left to right and carries the last book forward: "Rom 8:28; 12:1-2" gives Romans 8:28
// and Romans 12:1-2. The lookahead in the verse list keeps a comma from taking in the next book's
// number, such as the 1 in "Rom 8:28, 1 Cor 13".
std::vector<Reference> referencesIn(const QString& text, const BookNames& books) {
  // A book (optionally numbered), a chapter and verses; or, after one, a
  // chapter and verses of the same book ("; 12:1-2").
  static const QRegularExpression re(
      QStringLiteral("(?:((?:[1-3]|iii|ii|i)?\\s*\\p{L}[\\p{L}.]*(?:\\s+of\\s+\\p{L}+)?)\\s*)?"
                     "\\b(\\d+)(?:\\s*:\\s*(\\d+[a-z]?(?:\\s*[-\u2013]\\s*\\d+(?::\\d+)?[a-z]?)?"
                     "(?:\\s*,\\s*\\d+[a-z]?(?:\\s*[-\u2013]\\s*\\d+[a-z]?)?(?!\\s*\\p{L}))*))?"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  std::vector<Reference> out;
  QString lastBook;
  qsizetype lastEnd = -1;
  for (auto it = re.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    QString book = m.captured(1).isEmpty() ? QString() : books.key(m.captured(1));
    if (book.isEmpty()) {
      // A chapter without a book counts only right after a reference.
      const QString between = lastEnd < 0 ? QString() : text.mid(lastEnd, m.capturedStart(2) - lastEnd);
      static const QRegularExpression separator(QStringLiteral("^[\\s;,]*$"));
      // Other text in between ends the carry, even a word the pattern took for a book: in "Rom
      // 8:28, see page 12" the 12 is dropped, and so are later bare numbers until a book is named.
      if (lastBook.isEmpty() || !separator.match(between).hasMatch()) {
        lastBook.clear();
        continue;
      }
      book = lastBook;
    }
    Reference r;
    r.book = book;
    r.chapter = m.captured(2).toInt();
    QString verses = m.captured(3);
    // "28-9:3": from verse 28 to the chapter's end, and chapter 9 to verse 3.
    static const QRegularExpression across(QStringLiteral("^(\\d+)[a-z]?\\s*[-\u2013]\\s*(\\d+):(\\d+)"));
    if (const QRegularExpressionMatch a = across.match(verses); a.hasMatch()) {
      r.verses = {{a.captured(1).toInt(), 999}};
      out.push_back(r);
      // Chapters in between are added whole, without verses: "8:28-10:3" gives 8:28ff, 9 and
      // 10:1-3.
      for (int c = r.chapter + 1; c < a.captured(2).toInt(); ++c) out.push_back(Reference{book, c, {}});
      Reference last{book, a.captured(2).toInt(), {{1, a.captured(3).toInt()}}};
      out.push_back(last);
    } else {
      if (!verses.isEmpty()) r.verses = parseVerses(verses);
      out.push_back(r);
    }
    lastBook = book;
    lastEnd = m.capturedEnd(0);
  }
  return out;
}

// A failed read ends a file's loop just as an empty page does: the names read so far are kept and
// no error is reported. Canonical books are recognised even with an empty list.
BookNames bookNames(StoreContext& store) {
  QStringList names;
  for (FileId f : {FileId::OTBooks, FileId::NTBooks}) {
    FileManager& fm = store.file(f);
    fm.open();
    PageRequest req;
    req.limit = 500;
    req.fields = {1};
    for (;;) {
      std::vector<Row> rows;
      if (!fm.readPage(req, &rows) || rows.empty()) break;
      for (const Row& r : rows) names << r.values[0].toString();
      req.from = PageRequest::From::After;
      req.boundRecno = rows.back().recno;
    }
    fm.close();
  }
  return BookNames(names);
}

namespace {

// The condition "the book field holds one of the spellings of the
// reference's book" (and, where the chapter is a number, "the chapter is
// the reference's") over the spellings stored in the file (one seek along
// the book's key per spelling); *any false when none is stored. An empty
// condition (every record) when the file holds too many spellings to name.
Status bookCondition(FileManager& fm, FieldRef book, FieldRef chapter, const Reference& ref, const BookNames& books,
                     Condition* out, bool* any) {
  // Limits the distinct spellings looked at, not those that match. Past it the caller reads the
  // whole file but loses no result, since mentions still tests the records.
  constexpr int kMostSpellings = 400;
  *any = false;
  QStringList spellings;
  PageRequest req;
  req.order = {SortTerm{book.index}};
  req.fields = {book.index};
  req.limit = 1;
  for (int seen = 0;; ++seen) {
    std::vector<Row> rows;
    if (Status s = fm.readPage(req, &rows); !s) return s;
    if (rows.empty()) break;
    if (seen >= kMostSpellings) {
      *out = Condition{};
      *any = true;
      return Status::ok();
    }
    const QString name = rows.front().values[0].toString();
    if (books.key(name) == ref.book) spellings << name;
    // The next spelling: after every record of this one.
    req.from = PageRequest::From::After;
    req.bound = {rows.front().values[0]};
    // The highest record number puts the bound behind the records of this spelling: with Rom, Rom,
    // Romans stored, the one-row reads give Rom, Romans, then nothing.
    req.boundRecno = std::numeric_limits<qint64>::max();
  }
  if (spellings.isEmpty()) return Status::ok();
  *any = true;
  Locals locals;
  QStringList terms;
  const QString field = book.name();
  for (int i = 0; i < spellings.size(); ++i) {
    // Spellings go in as locals, not as expression text, so a quote or operator within a stored
    // name cannot change the condition.
    const QString local = QStringLiteral("LOC:Book%1").arg(i);
    locals.set(local, spellings[i]);
    terms << field + QStringLiteral(" = ") + local;
  }
  QString text = QStringLiteral("(") + terms.join(QStringLiteral(" OR ")) + QStringLiteral(")");
  // A chapter held as a number is one chapter: the reference's, or not.
  if (chapter.def().isNumber()) {
    // A chapter held as text may name several, such as "8-9", so it gets no equality test and is
    // left to mentions.
    locals.set(QStringLiteral("LOC:Chapter"), ref.chapter);
    text += QStringLiteral(" AND ") + chapter.name() + QStringLiteral(" = LOC:Chapter");
  }
  return filter::compile(text, book.file, locals, out);
}

}  // namespace

// Clears *out, then adds at most one entry per record, file by file in the order of sources. A
// failed read returns its error with the entries found up to then still in *out.
Status dossier(StoreContext& store, const Reference& ref, const BookNames& books, std::vector<DossierEntry>* out) {
  out->clear();
  struct Source {
    FileId file;
    std::vector<FieldRef> fields;  // book, chapter, verses; or the readings
  };
  const Source sources[] = {
      {FileId::PNotas, {PNO::Book, PNO::Chap, PNO::Verse}},
      {FileId::BStudy, {BST::Book, BST::Chapt, BST::Verses}},
      {FileId::TextRef, {TER::Book, TER::Chapt, TER::Verse}},
      {FileId::Sermons, {SER::Readings}},
  };
  for (const Source& src : sources) {
    FileManager& fm = store.file(src.file);
    fm.open();
    const FileDef& d = fm.def();
    PageRequest req;
    // Memos are left out of the read, except the readings field of a source that has just that one
    // field, because its text is searched below.
    req.limit = 256;
    for (int i = 0; i < int(d.fields.size()); ++i)
      if (!d.fields[size_t(i)].isMemo() || (src.fields.size() == 1 && i == src.fields[0].index))
        req.fields.push_back(i);
    RecordBuffer r(src.file);
    Status result = Status::ok();
    // A passage's file is read only for the spellings of the book it
    // stores that name the reference's book (found along the book's key).
    Condition byBook;
    if (src.fields.size() == 3) {
      bool any = false;
      result = bookCondition(fm, src.fields[0], src.fields[1], ref, books, &byBook, &any);
      if (!result || !any) {
        fm.close();
        if (!result) return result;
        continue;
      }
      // The request holds a pointer, so byBook must live as long as the paging loop. An empty
      // condition leaves the filter unset.
      if (!byBook.sql.isEmpty()) req.filter = &byBook;
    }
    for (;;) {
      std::vector<Row> rows;
      if (Status s = fm.readPage(req, &rows); !s) {
        // Leaves the loop instead of returning, so that close() below is still reached.
        result = s;
        break;
      }
      if (rows.empty()) break;
      for (const Row& row : rows) {
        // One buffer serves all rows, so it is emptied before each. values[i] belongs to field
        // req.fields[i], not to field i.
        r.clear();
        for (size_t i = 0; i < req.fields.size(); ++i) {
          if (d.fields[size_t(req.fields[i])].isMemo())
            r.setRaw(req.fields[i], row.values[i].toString());
          else
            r.set(req.fields[i], row.values[i]);
        }
        // Stays empty when the record does not touch the reference, and such a record is skipped
        // below.
        QString passage;
        if (src.fields.size() == 3) {
          const QString chapters = r.value(src.fields[1]).toString();
          if (mentions(ref, books, r.text(src.fields[0]), chapters, r.text(src.fields[2]))) {
            passage = r.text(src.fields[0]).trimmed() + QLatin1Char(' ') + chapters.trimmed();
            if (const QString v = r.text(src.fields[2]).trimmed(); !v.isEmpty()) passage += QLatin1Char(':') + v;
          }
        } else {
          const QString readings = memoText(r.text(src.fields[0]));
          for (const Reference& found : referencesIn(readings, books)) {
            if (found.book != ref.book || found.chapter != ref.chapter) continue;
            // Verses are compared when both sides have them; a side without verses means the whole
            // chapter. The first reference that matches is the one shown.
            if (!ref.verses.empty() && !found.verses.empty() && !overlaps(ref.verses, found.verses)) continue;
            passage = referenceText(found, books);
            break;
          }
        }
        if (passage.isEmpty()) continue;
        DossierEntry e;
        e.file = src.file;
        e.recno = row.recno;
        e.identity = identityOf(r);
        e.passage = passage;
        out->push_back(e);
      }
      req.from = PageRequest::From::After;
      req.boundRecno = rows.back().recno;
    }
    fm.close();
    if (!result) return result;
  }
  return Status::ok();
}

}  // namespace vs::search
