// Our RTF reader and writer against Qt's own HTML reader and writer on the
// same 64000-character formatted memo (the baselines: QTextDocument::setHtml
// and toHtml, measured in the same run). Goals: reading within 3x of setHtml,
// writing within 2x of toHtml.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include "shell/richtext/RichText.h"

namespace {

constexpr int kMemoChars = 64000;

// Paragraphs of running text with bold, italic, underlined, coloured and
// resized words, every fifth paragraph centred or justified, lists between.
void fillMemo(QTextDocument* doc) {
  QTextCursor c(doc);
  const QStringList words = QString(
                                "In the beginning was the Word and the Word was with God and the Word was God "
                                "Ἐν ἀρχῇ ἦν ὁ λόγος, καὶ ὁ λόγος ἦν πρὸς τὸν θεόν")
                                .split(' ');
  int n = 0, paragraph = 0;
  while (doc->characterCount() < kMemoChars) {
    QTextBlockFormat bf;
    bf.setAlignment(paragraph % 5 == 1 ? Qt::AlignHCenter : paragraph % 5 == 3 ? Qt::AlignJustify : Qt::AlignLeft);
    if (paragraph > 0) c.insertBlock(bf);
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
      c.insertText(" ", QTextCharFormat());
    }
    ++paragraph;
  }
}

struct Memo {
  QTextDocument doc;
  QString rtf, html;
  Memo() {
    fillMemo(&doc);
    rtf = vs::rtf::writeRtf(doc);
    html = doc.toHtml();
  }
};

Memo& memo() {
  static Memo m;
  return m;
}

void setCounters(benchmark::State& state) {
  state.counters["chars"] = double(memo().doc.characterCount());
  state.SetBytesProcessed(int64_t(state.iterations()) * memo().doc.characterCount() * 2);
}

void BM_ReadRtf(benchmark::State& state) {
  for (auto _ : state) {
    QTextDocument doc;
    vs::rtf::readRtf(memo().rtf, &doc);
    benchmark::DoNotOptimize(doc.characterCount());
  }
  setCounters(state);
}

void BM_SetHtml(benchmark::State& state) {
  for (auto _ : state) {
    QTextDocument doc;
    doc.setHtml(memo().html);
    benchmark::DoNotOptimize(doc.characterCount());
  }
  setCounters(state);
}

void BM_WriteRtf(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vs::rtf::writeRtf(memo().doc));
  setCounters(state);
}

void BM_ToHtml(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(memo().doc.toHtml());
  setCounters(state);
}

BENCHMARK(BM_ReadRtf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRtf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToHtml)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
