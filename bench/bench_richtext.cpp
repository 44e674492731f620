// Our RTF reader and writer against Qt's own HTML reader and writer on the
// same content (the baselines: QTextDocument::setHtml and toHtml, measured in
// the same run): a 64000-character formatted memo, and a memo holding a
// 50 x 6 table. Goals: reading within 3x of setHtml, writing within 2x of
// toHtml.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include "shell/richtext/RichText.h"

namespace {

// A lower bound, not an exact length: fillMemo tests it only between paragraphs, so the finished
// memo runs past it by up to one paragraph of 30 words.
constexpr int kMemoChars = 64000;

// Paragraphs of running text with bold, italic, underlined, coloured and
// resized words, every fifth paragraph centred or justified, lists between.
void fillMemo(QTextDocument* doc) {
  QTextCursor c(doc);
  const QStringList words = QString(
                                "In the beginning was the Word and the Word was with God and the Word was God "
                                "Ἐν ἀρχῇ ἦν ὁ λόγος, καὶ ὁ λόγος ἦν πρὸς τὸν θεόν")
                                .split(' ');
  // n counts words through the whole memo and is not reset per paragraph, so the formats below
  // fall on different words in each one. Word 0 gets all five formats, word 77 is bold and italic.
  int n = 0, paragraph = 0;
  while (doc->characterCount() < kMemoChars) {
    QTextBlockFormat bf;
    bf.setAlignment(paragraph % 5 == 1 ? Qt::AlignHCenter : paragraph % 5 == 3 ? Qt::AlignJustify : Qt::AlignLeft);
    // A new document already holds one empty block, which paragraph 0 fills; it misses bf, but its
    // alignment would be left anyway. Each later block gets a fresh format with no list in it, so
    // a list ends with its own paragraph.
    if (paragraph > 0) c.insertBlock(bf);
    // Paragraphs 4, 11, 18 and so on become one-item lists: 4 is even and gets a disc, 11 is odd
    // and gets a number.
    if (paragraph % 7 == 4) {
      QTextListFormat lf;
      lf.setStyle(paragraph % 2 ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
      c.createList(lf);
    }
    for (int w = 0; w < 30; ++w, ++n) {
      QTextCharFormat f;
      if (n % 7 == 0) f.setFontWeight(QFont::Bold);
      if (n % 11 == 0) f.setFontItalic(true);
      if (n % 13 == 0) f.setFontUnderline(true);
      if (n % 17 == 0) f.setForeground(QColor(0x80, 0, 0));
      if (n % 19 == 0) f.setFontPointSize(14);
      c.insertText(words[n % words.size()], f);
      // The space carries an empty format, so a word's formatting ends with the word and
      // neighbouring formatted words stay separate runs.
      c.insertText(" ", QTextCharFormat());
    }
    ++paragraph;
  }
}

// A sermon outline's table: a bold header row, 49 rows of references and
// short notes, some words coloured or italic, cell borders, a shaded first
// column, fixed column widths; a paragraph before and after.
void fillTableMemo(QTextDocument* doc) {
  QTextCursor c(doc);
  c.insertText("Readings for the year, by week:");
  QTextTableFormat tf;
  tf.setBorder(0);
  tf.setBorderCollapse(true);
  tf.setCellSpacing(0);
  tf.setCellPadding(4);
  QList<QTextLength> widths;
  // One width for each of the kColumns columns, 640 in all; a change to the column count needs a
  // change here and in head.
  for (int w : {60, 120, 90, 140, 140, 90}) widths << QTextLength(QTextLength::FixedLength, w);
  tf.setColumnWidthConstraints(widths);
  constexpr int kRows = 50, kColumns = 6;
  QTextTable* t = c.insertTable(kRows, kColumns, tf);
  const QStringList head{"Week", "Reading", "Psalm", "Theme", "Hymns", "Notes"};
  const QStringList words = QString("grace faith hope love peace light word life truth way").split(' ');
  for (int r = 0; r < kRows; ++r) {
    for (int col = 0; col < kColumns; ++col) {
      QTextTableCell cell = t->cellAt(r, col);
      // This is a copy of the cell's format; the borders and shading take effect only when
      // setFormat hands it back.
      QTextTableCellFormat cf = cell.format().toTableCellFormat();
      cf.setBorder(1);
      cf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
      cf.setBorderBrush(Qt::black);
      if (col == 0) cf.setBackground(QColor(0xee, 0xee, 0xcc));
      cell.setFormat(cf);
      QTextCursor at = cell.firstCursorPosition();
      QTextCharFormat f;
      if (r == 0) {
        f.setFontWeight(QFont::Bold);
        at.insertText(head[col], f);
        continue;
      }
      if (col == 0) {
        at.insertText(QString::number(r), f);
      } else if (col == 1) {
        // Row 25 gives "John 5:9-17": 25 % 21 + 1, 25 % 17 + 1 and 25 % 17 + 9.
        at.insertText(QStringLiteral("John %1:%2-%3").arg(r % 21 + 1).arg(r % 17 + 1).arg(r % 17 + 9), f);
      } else {
        // The column number is also the word count, so cells grow from two words in column 2 to
        // five in column 5. In row 8, column 4, word 2 is "peace" (34 % 10 = 4), both italic (10 %
        // 5) and coloured (14 % 7).
        for (int w = 0; w < col; ++w) {
          QTextCharFormat wf;
          if ((r + w) % 5 == 0) wf.setFontItalic(true);
          if ((r + w + col) % 7 == 0) wf.setForeground(QColor(0x80, 0, 0));
          at.insertText(words[(r * col + w) % words.size()] + ' ', wf);
        }
      }
    }
  }
  // The table's last position is still inside its last cell; one block further on is the paragraph
  // that follows the table.
  QTextCursor after = t->lastCursorPosition();
  after.movePosition(QTextCursor::NextBlock);
  after.insertText("Hymn numbers are those of the congregation's book.");
}

// The content is built and written out once here, outside the timed loops. Each reader is
// therefore fed the output of its own side's writer.
struct Memo {
  QTextDocument doc;
  QString rtf, html;
  explicit Memo(void (*fill)(QTextDocument*)) {
    fill(&doc);
    rtf = vs::rtf::writeRtf(doc);
    html = doc.toHtml();
  }
};

// One declaration holds both memos, so the first call builds both, whichever is asked for. The
// benchmarks call it ahead of their loops to keep that work out of the timing, and after main has
// made the application object.
Memo& memo(int which) {
  static Memo text(fillMemo), table(fillTableMemo);
  return which == 0 ? text : table;
}

// Called after the loop, when the iteration count is final. Bytes are counted as two per document
// character, not as the length of the RTF or HTML, so the rates of the two formats can be compared
// directly.
void setCounters(benchmark::State& state) {
  const QTextDocument& doc = memo(int(state.range(0))).doc;
  state.counters["chars"] = double(doc.characterCount());
  state.SetBytesProcessed(int64_t(state.iterations()) * doc.characterCount() * 2);
  state.SetLabel(state.range(0) == 0 ? "64000-character memo" : "memo with a 50 x 6 table");
}

void BM_ReadRtf(benchmark::State& state) {
  const Memo& m = memo(int(state.range(0)));
  for (auto _ : state) {
    QTextDocument doc;
    vs::rtf::readRtf(m.rtf, &doc);
    benchmark::DoNotOptimize(doc.characterCount());
  }
  setCounters(state);
}

// The loop mirrors BM_ReadRtf, with the document's construction and destruction timed in both; a
// change to one belongs in the other.
void BM_SetHtml(benchmark::State& state) {
  const Memo& m = memo(int(state.range(0)));
  for (auto _ : state) {
    QTextDocument doc;
    doc.setHtml(m.html);
    benchmark::DoNotOptimize(doc.characterCount());
  }
  setCounters(state);
}

void BM_WriteRtf(benchmark::State& state) {
  const Memo& m = memo(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(vs::rtf::writeRtf(m.doc));
  setCounters(state);
}

void BM_ToHtml(benchmark::State& state) {
  const Memo& m = memo(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(m.doc.toHtml());
  setCounters(state);
}

// Our HTML writer (HTML export and the clipboard), for comparison with toHtml.
void BM_WriteHtml(benchmark::State& state) {
  const Memo& m = memo(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(vs::rtf::writeHtml(m.doc));
  setCounters(state);
}

// Arg 0 is the text memo and Arg 1 the table memo, as memo() and setCounters read it.
BENCHMARK(BM_ReadRtf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetHtml)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRtf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToHtml)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteHtml)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin when the application object is constructed, so the variable must
  // be set before that. A platform the user has chosen is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
