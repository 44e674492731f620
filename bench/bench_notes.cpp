// BrowsePNotas over 100,000 notes: moving the highlight one row and showing
// the new note's two memos in the panes, against the baseline of reading the
// same two memos and laying them out in bare QTextDocuments, in the same run.
//
// The notes file is built once (kept in $TMPDIR/vs-bench-notes between runs):
// 100,000 notes whose memos are formatted RTF up to 64000 characters; the
// first 1,000 notes, where the highlight moves, have memos of 60,000 to
// 64,000 characters (the worst case); of the rest most are short and every
// hundredth of any size up to the maximum (about 0.5 GB in all).
// Each iteration moves to the next of those 1,000 notes (a Down key in the
// list); both panes are laid out in full and painted. The baseline reads
// the same records' memos and lays them out at the panes' widths in bare
// documents: with screen_metrics:1 for the panes' paint device (the same
// pixels the panes lay out in, the fair comparison), with screen_metrics:0
// for no device (Qt's default resolution: smaller text, fewer lines, about
// half the work).
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>

#include "Resources.h"
#include "data/Fields.h"
#include "data/Sqlite.h"
#include "data/Store.h"
#include "notes/Notes.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "shell/richtext/MemoEditor.h"
#include "shell/richtext/RichText.h"
#include "shell/windows/BrowseModel.h"
#include "shell/windows/BrowseView.h"
#include "shell/windows/Context.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"

namespace {

constexpr int kNotes = 100000;
constexpr int kMoved = 1000;  // the notes the highlight moves over
constexpr int kMaxMemo = 64000;

class SilentSink : public vs::MessageSink {
 public:
  vs::Answer show(const vs::Message& m) override {
    std::fprintf(stderr, "message: %s: %s\n", qPrintable(m.title), qPrintable(m.text));
    return m.defaultAnswer;
  }
};

// A formatted memo of about `chars` characters of RTF: paragraphs with bold,
// italic and coloured runs and a bullet list; "#" marks where the note's
// number goes, so no two memos are the same.
QString memoTemplate(int chars) {
  QTextDocument doc;
  QTextCursor c(&doc);
  QTextCharFormat plain, bold, italic, red;
  bold.setFontWeight(QFont::Bold);
  italic.setFontItalic(true);
  red.setForeground(QColor(128, 0, 0));
  c.insertText(QStringLiteral("Note #. "), bold);
  QString rtf;
  for (int p = 0; rtf.size() < chars; ++p) {
    c.insertBlock();
    if (p % 7 == 3) {
      QTextListFormat list;
      list.setStyle(QTextListFormat::ListDisc);
      c.createList(list);
    }
    c.insertText(QStringLiteral("For I am persuaded, that neither death, nor life, nor angels, "), plain);
    c.insertText(QStringLiteral("nor principalities, nor powers, "), bold);
    c.insertText(QStringLiteral("nor things present, nor things to come, "), italic);
    c.insertText(QStringLiteral("nor height, nor depth, nor any other creature (%1). ").arg(p), red);
    if (p % 16 == 15) rtf = vs::rtf::writeRtf(doc);
  }
  return rtf;
}

QString memoFor(const QString& tmpl, qint64 recno, int chars) {
  QString s = tmpl;
  s.replace(QLatin1Char('#'), QString::number(recno));
  if (s.size() <= chars) return s;
  // Shorter memos: the same markup with fewer paragraphs, closed properly.
  const qsizetype cut = s.lastIndexOf(QStringLiteral("\\par"), chars - 8);
  return s.left(cut > 0 ? cut : 0) + QStringLiteral("\\par}");
}

QString dataFolder() {
  const QString dir = QDir::temp().filePath(QStringLiteral("vs-bench-notes"));
  QDir().mkpath(dir);
  return dir;
}

// Creates the notes file through the store, then fills it in one transaction.
void buildFile(const QString& folder) {
  SilentSink sink;
  vs::StoreConfig config;
  config.folder = folder;
  {
    vs::StoreContext ctx(config, sink);
    vs::FileManager& f = ctx.file(vs::PNO::File);
    f.open();
    qint64 n = 0;
    if (f.ensureOpen() && f.count(nullptr, &n) && n == kNotes) return;
    f.close();
  }
  QFile::remove(QDir(folder).filePath(QStringLiteral("PNotas.db")));
  {
    vs::StoreContext ctx(config, sink);
    vs::FileManager& f = ctx.file(vs::PNO::File);
    f.open();
    (void)f.ensureOpen();
    f.close();
  }
  std::fprintf(stderr, "building %d notes in %s ...\n", kNotes, qPrintable(folder));
  vs::sql::Connection db;
  db.open(QDir(folder).filePath(QStringLiteral("PNotas.db")), SQLITE_OPEN_READWRITE);
  vs::sql::registerCollation(db.db());
  const QString big = memoTemplate(kMaxMemo - 16);
  const char* books[] = {"Genesis", "Psalms", "Isaiah", "Matthew", "John", "Romans", "Hebrews", "Revelation"};
  db.exec(QStringLiteral("BEGIN"));
  for (qint64 r = 1; r <= kNotes; ++r) {
    const int size = r <= kMoved    ? 60000 + int(r * 37 % 4000)
                     : r % 100 == 0 ? int(r * 7919 % kMaxMemo)
                                    : int(r * 7919 % 2000);
    vs::sql::Statement st = db.prepare(
        QStringLiteral("INSERT INTO \"PNotas\" (\"RecNumber\",\"Book\",\"Chap\",\"Verse\",\"Notes\",\"CrossRef\") "
                       "VALUES (?,?,?,?,?,?)"));
    st.bind(1, r);
    st.bind(2, QString::fromLatin1(books[r % 8]));
    st.bind(3, r % 150 + 1);
    st.bind(4, QString::number(r % 40 + 1));
    st.bind(5, memoFor(big, r, std::min(size, kMaxMemo)));
    st.bind(6, memoFor(big, r + kNotes, std::min(size, kMaxMemo)));
    st.step();
  }
  db.exec(QStringLiteral("COMMIT"));
}

struct Fixture {
  Fixture() {
    vs::initResources();
    vs::platform::registerFontSubstitutes();
    vs::notes::registerProcedures();
    buildFile(dataFolder());
    env.store.folder = dataFolder();
    env.sink = &sink;
    ini = std::make_unique<QSettings>(QDir(dataFolder()).filePath(QStringLiteral("Vellumstone.INI")),
                                      QSettings::IniFormat);
    env.ini = ini.get();
    vs::Procedures::start(env, QStringLiteral("BrowsePNotas"), 50000);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* l = qobject_cast<vs::ListWindow*>(w)) list = l;
    (void)QTest::qWaitForWindowExposed(list);
    notes = list->findChild<vs::MemoEditor*>(vs::PNO::Notes.name());
    crossRef = list->findChild<vs::MemoEditor*>(vs::PNO::CrossRef.name());
    reader = std::make_unique<vs::StoreContext>(env.store, sink);
  }
  SilentSink sink;
  vs::Environment env;
  std::unique_ptr<QSettings> ini;
  vs::ListWindow* list = nullptr;
  vs::MemoEditor* notes = nullptr;
  vs::MemoEditor* crossRef = nullptr;
  std::unique_ptr<vs::StoreContext> reader;
};

Fixture* fixture = nullptr;

qreal layOut(QTextDocument* doc) { return doc->documentLayout()->documentSize().height(); }

void BM_Baseline_ReadTwoMemosAndLayOut(benchmark::State& state) {
  vs::FileManager& f = fixture->reader->file(vs::PNO::File);
  f.open();
  const qreal widthNotes = fixture->notes->viewport()->width();
  const qreal widthRefs = fixture->crossRef->viewport()->width();
  qint64 recno = 1;
  qint64 chars = 0;
  for (auto _ : state) {
    std::vector<QVariant> memos;
    f.readFields(recno, {vs::PNO::Notes.index, vs::PNO::CrossRef.index}, &memos);
    QTextDocument a, b;
    a.setDefaultFont(fixture->notes->memoFont());
    b.setDefaultFont(fixture->crossRef->memoFont());
    if (state.range(0)) {  // the panes' screen metrics, as the panes lay out
      a.documentLayout()->setPaintDevice(fixture->notes->viewport());
      b.documentLayout()->setPaintDevice(fixture->crossRef->viewport());
    }
    vs::rtf::readRtf(memos[0].toString(), &a);
    vs::rtf::readRtf(memos[1].toString(), &b);
    a.setTextWidth(widthNotes);
    b.setTextWidth(widthRefs);
    benchmark::DoNotOptimize(layOut(&a) + layOut(&b));
    chars += memos[0].toString().size() + memos[1].toString().size();
    recno = recno % (kMoved - 10) + 1;
  }
  state.counters["memo_chars"] = benchmark::Counter(double(chars) / double(state.iterations()));
}

void BM_BrowsePNotas_MoveOneRow(benchmark::State& state) {
  vs::ListWindow* list = fixture->list;
  vs::BrowseView* view = list->view();
  QTest::keyClick(view, Qt::Key_Home);
  int moved = 0;
  for (auto _ : state) {
    if (++moved >= kMoved - 10) {
      state.PauseTiming();
      QTest::keyClick(view, Qt::Key_Home);
      moved = 1;
      state.ResumeTiming();
    }
    QTest::keyClick(view, Qt::Key_Down);
    for (vs::MemoEditor* pane : {fixture->notes, fixture->crossRef}) {
      benchmark::DoNotOptimize(layOut(pane->document()));
      pane->viewport()->repaint();
    }
  }
  state.counters["row"] = double(list->model().recnoAt(list->model().current()));
}

}  // namespace

BENCHMARK(BM_Baseline_ReadTwoMemosAndLayOut)->ArgName("screen_metrics")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowsePNotas_MoveOneRow)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Fixture f;
  fixture = &f;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fixture = nullptr;
  return 0;
}
