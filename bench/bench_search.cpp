// The search index over 100,000 notes with RTF memos of 2 to 4 KB, each
// measured against its baseline in the same run:
//  - the Find window's typing path (the index's search: catching up the ten
//    files' change counts, the hits of every kind with identity and snippet,
//    at most 50 a kind) for one word and for a prefix, against the bare FTS5
//    "MATCH ... LIMIT 50" on the same index file;
//  - one note changed through the store with the index following it (the
//    RTF reader's text, the entry made again at the next turn of the event
//    loop), against the change alone (the loop turned all the same); the
//    same with the index's merging of its segments off, for the share that
//    merging takes, and the RTF reader's part alone;
//  - the index made from nothing for every note, against reading every note
//    whole through the store;
//  - the verse dossier of a chapter, against reading every note's passage.
// The notes file is built once (kept in $TMPDIR/vs-bench-search-N between
// runs; VS_BENCH_NOTES=N for another size).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <memory>

#include "data/Fields.h"
#include "data/Sqlite.h"
#include "data/Store.h"
#include "search/SearchIndex.h"
#include "search/SearchSetup.h"
#include "search/Verses.h"

namespace {

class PrintingSink : public vs::MessageSink {
 public:
  vs::Answer show(const vs::Message& m) override {
    std::fprintf(stderr, "message: %s: %s\n", qPrintable(m.title), qPrintable(m.text));
    return m.defaultAnswer;
  }
};

int noteCount() {
  const int n = qEnvironmentVariableIntValue("VS_BENCH_NOTES");
  return n > 0 ? n : 100000;
}

// Words of a made-up language with a few common ones, drawn so that some
// are frequent and most rare, as in real notes.
class Words {
 public:
  Words() : rng_(1234) {
    const char* syll[] = {"ka", "lo", "mi", "ne", "ra", "tu", "sa", "vi", "do", "pe", "gra", "ce", "an", "el", "or"};
    for (int i = 0; i < 20000; ++i) {
      QString w;
      const int n = 2 + int(rng_.bounded(3));
      for (int s = 0; s < n; ++s) w += QLatin1String(syll[rng_.bounded(int(std::size(syll)))]);
      words_ << w;
    }
    for (const char* common : {"grace", "faith", "hope", "love", "mercy", "the", "and", "of", "to", "in"})
      words_.prepend(QString::fromLatin1(common));
  }
  QString next() {
    // Roughly Zipf: the square of a uniform number favours the first words.
    const double u = rng_.generateDouble();
    return words_[int(u * u * u * double(words_.size() - 1))];
  }
  // An RTF memo of about `bytes` bytes.
  QString memo(int bytes) {
    QString text = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 ");
    int sentence = 0;
    while (text.size() < bytes) {
      if (++sentence % 9 == 0) text += QStringLiteral("\\par ");
      if (sentence % 5 == 0) text += QStringLiteral("{\\b ") + next() + QStringLiteral("} ");
      for (int i = 0; i < 8; ++i) text += next() + QLatin1Char(' ');
      text.chop(1);
      text += QStringLiteral(". ");
    }
    return text + QLatin1Char('}');
  }
  int bounded(int n) { return int(rng_.bounded(n)); }

 private:
  QRandomGenerator rng_;
  QStringList words_;
};

struct Corpus {
  QString folder;
  PrintingSink sink;
  std::unique_ptr<vs::StoreContext> store;
  int notes = 0;

  Corpus() {
    notes = noteCount();
    folder = QDir(QDir::tempPath()).filePath(QStringLiteral("vs-bench-search-%1").arg(notes));
    const bool built = QFile::exists(QDir(folder).filePath(QStringLiteral("PNotas.db.built")));
    if (!built) {
      QDir(folder).removeRecursively();
      QDir().mkpath(folder);
    }
    vs::StoreConfig config;
    config.folder = folder;
    store = std::make_unique<vs::StoreContext>(config, sink);
    vs::FileManager& f = store->file(vs::FileId::PNotas);
    f.open();
    if (!built) {
      Words words;
      const char* books[] = {"Genesis", "Psalms", "Isaiah", "John", "Romans", "Hebrews"};
      for (int i = 0; i < notes;) {
        f.beginTransaction(2000);
        for (int j = 0; j < 5000 && i < notes; ++j, ++i) {
          f.record().clear();
          f.record().set(vs::PNO::Book, QString::fromLatin1(books[i % 6]));
          f.record().set(vs::PNO::Chap, 1 + i % 150);
          f.record().set(vs::PNO::Verse, QString::number(1 + i % 30));
          f.record().setRaw(vs::PNO::Notes.index, words.memo(2048 + words.bounded(2048)));
          f.insert();
        }
        f.commitTransaction();
      }
      QFile flag(QDir(folder).filePath(QStringLiteral("PNotas.db.built")));
      flag.open(QIODevice::WriteOnly);
    }
  }
  vs::StoreConfig config() const {
    vs::StoreConfig c;
    c.folder = folder;
    return c;
  }
  // The index, made once from the notes (the rebuild benchmark makes it anew).
  vs::search::SearchIndex& index() {
    vs::search::SearchIndex* ix = vs::search::indexFor(config(), &sink);
    ix->catchUp();
    return *ix;
  }
};

Corpus& corpus() {
  static Corpus c;
  return c;
}

void searchPath(benchmark::State& state, const QString& query) {
  vs::search::SearchIndex& index = corpus().index();
  std::vector<vs::search::Hit> hits;
  for (auto _ : state) {
    index.search(query, 50, &hits, std::nullopt, true);
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["hits"] = double(hits.size());
}

void bareMatch(benchmark::State& state, const QString& query) {
  corpus().index();  // made
  vs::sql::Connection db;
  db.open(vs::search::indexPath(corpus().folder), SQLITE_OPEN_READONLY);
  qint64 n = 0;
  for (auto _ : state) {
    vs::sql::Statement st = db.prepare(QStringLiteral("SELECT rowid FROM fts WHERE fts MATCH ? LIMIT 50"));
    st.bind(1, query);
    n = 0;
    while (st.step() == SQLITE_ROW) n += st.columnInt(0) != 0;
  }
  state.counters["hits"] = double(n);
}

// The bare query with the snippets the window shows, for the share they take.
void bareMatchWithSnippets(benchmark::State& state, const QString& query) {
  corpus().index();
  vs::sql::Connection db;
  db.open(vs::search::indexPath(corpus().folder), SQLITE_OPEN_READONLY);
  qint64 n = 0;
  for (auto _ : state) {
    vs::sql::Statement st = db.prepare(QStringLiteral(
        "SELECT rowid, identity, snippet(fts, 1, char(2), char(3), '...', 12) FROM fts WHERE fts MATCH ? LIMIT 50"));
    st.bind(1, query);
    n = 0;
    while (st.step() == SQLITE_ROW) n += st.column(2).toString().size() > 0;
  }
  state.counters["hits"] = double(n);
}

void BM_FindWindow_OneWord(benchmark::State& s) { searchPath(s, QStringLiteral("grace")); }
void BM_BareFts5_OneWord(benchmark::State& s) { bareMatch(s, QStringLiteral("grace")); }
void BM_BareFts5Snippets_OneWord(benchmark::State& s) { bareMatchWithSnippets(s, QStringLiteral("grace")); }
void BM_FindWindow_Prefix(benchmark::State& s) { searchPath(s, QStringLiteral("gra*")); }
void BM_BareFts5_Prefix(benchmark::State& s) { bareMatch(s, QStringLiteral("gra*")); }
void BM_BareFts5Snippets_Prefix(benchmark::State& s) { bareMatchWithSnippets(s, QStringLiteral("gra*")); }

// One note's memo changed and written, the same note each time.
void changeOne(benchmark::State& state, bool indexed) {
  corpus().index();
  if (indexed)
    vs::search::installSearch(corpus().sink);
  else
    vs::setChangeHook({});
  vs::FileManager& f = corpus().store->file(vs::FileId::PNotas);
  const qint64 recno = corpus().notes / 2;
  f.fetchRecord(recno);
  const QString memo = f.record().text(vs::PNO::Notes);
  int round = 0;
  for (auto _ : state) {
    f.record().setRaw(vs::PNO::Notes.index, memo.left(memo.size() - 1) + QStringLiteral(" round%1}").arg(++round));
    if (!f.update(false)) state.SkipWithError("the change failed");
    // The entry is made at the next turn of the event loop: part of the cost.
    QCoreApplication::processEvents();
  }
  vs::setChangeHook({});
}
// The share of the RTF reader in the indexed write: one memo's plain text.
void BM_MemoPlainText(benchmark::State& state) {
  vs::FileManager& f = corpus().store->file(vs::FileId::PNotas);
  f.fetchRecord(corpus().notes / 2);
  const QString memo = f.record().text(vs::PNO::Notes);
  for (auto _ : state) benchmark::DoNotOptimize(vs::memoText(memo).size());
}
void BM_Write_WithIndexNoMerge(benchmark::State& s) {
  corpus().index();
  vs::sql::Connection db;
  db.open(vs::search::indexPath(corpus().folder), SQLITE_OPEN_READWRITE);
  db.exec(QStringLiteral("INSERT INTO fts(fts, rank) VALUES('automerge', 0)"));
  changeOne(s, true);
  db.exec(QStringLiteral("INSERT INTO fts(fts, rank) VALUES('automerge', 4)"));
}
void BM_Write_Alone(benchmark::State& s) { changeOne(s, false); }
void BM_Write_WithIndex(benchmark::State& s) { changeOne(s, true); }

void BM_ReadAllNotes(benchmark::State& state) {
  vs::FileManager& f = corpus().store->file(vs::FileId::PNotas);
  qint64 chars = 0;
  for (auto _ : state) {
    vs::PageRequest req;
    req.limit = 256;
    for (int i = 0; i < int(f.def().fields.size()); ++i) req.fields.push_back(i);
    std::vector<vs::Row> rows;
    chars = 0;
    for (;;) {
      f.readPage(req, &rows);
      if (rows.empty()) break;
      for (const vs::Row& r : rows) chars += r.values[vs::PNO::Notes.index].toString().size();
      req.from = vs::PageRequest::From::After;
      req.boundRecno = rows.back().recno;
    }
  }
  state.counters["chars"] = double(chars);
}

// The verse dossier of one chapter (every note's passage read and matched;
// the study, text reference and sermon files are empty here), against
// reading the same fields of every note.
void BM_Dossier_Chapter(benchmark::State& state) {
  vs::StoreContext& store = *corpus().store;
  for (vs::FileId f :
       {vs::FileId::BStudy, vs::FileId::TextRef, vs::FileId::Sermons, vs::FileId::OTBooks, vs::FileId::NTBooks})
    store.file(f).open();
  const vs::search::BookNames books = vs::search::bookNames(store);
  vs::search::Reference ref;
  QString error;
  vs::search::parseReference(QStringLiteral("Romans 5"), books, &ref, &error);
  std::vector<vs::search::DossierEntry> entries;
  for (auto _ : state) vs::search::dossier(store, ref, books, &entries);
  state.counters["records"] = double(entries.size());
}
void BM_ReadNotePassages(benchmark::State& state) {
  vs::FileManager& f = corpus().store->file(vs::FileId::PNotas);
  qint64 n = 0;
  for (auto _ : state) {
    vs::PageRequest req;
    req.limit = 256;
    req.fields = {vs::PNO::Book.index, vs::PNO::Chap.index, vs::PNO::Verse.index};
    std::vector<vs::Row> rows;
    n = 0;
    for (;;) {
      f.readPage(req, &rows);
      if (rows.empty()) break;
      n += qint64(rows.size());
      req.from = vs::PageRequest::From::After;
      req.boundRecno = rows.back().recno;
    }
  }
  state.counters["records"] = double(n);
}

void BM_RebuildIndex(benchmark::State& state) {
  corpus();
  for (auto _ : state) {
    vs::search::closeIndexes();
    const QString path = vs::search::indexPath(corpus().folder);
    for (const char* side : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(side));
    vs::search::SearchIndex* ix = vs::search::indexFor(corpus().config(), &corpus().sink);
    ix->catchUp();
    state.counters["entries"] = double(ix->entryCount());
  }
}

}  // namespace

BENCHMARK(BM_FindWindow_OneWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFts5_OneWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFts5Snippets_OneWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindWindow_Prefix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFts5_Prefix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFts5Snippets_Prefix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Alone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_WithIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoPlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_WithIndexNoMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dossier_Chapter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNotePassages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAllNotes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RebuildIndex)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The program's text extractor (the RTF reader), also for the index made
  // before the write benchmarks.
  PrintingSink sink;
  vs::search::installSearch(sink);
  vs::setChangeHook({});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  vs::search::closeIndexes();
  return 0;
}
