#include "shell/richtext/RichText.h"

#include <QStringDecoder>
#include <QTextDocument>

#include "shell/richtext/RtfCodePages.h"
#include "shell/richtext/RtfReader.h"
#include "shell/richtext/RtfWriter.h"

namespace vs::rtf {

namespace {

template <typename Chars>
bool startsWithRtf(const Chars& text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  static constexpr char kMagic[] = "{\\rtf";
  for (int k = 0; k < 5; ++k, ++i)
    if (i >= text.size() || text[i] != kMagic[k]) return false;
  return true;
}

// Plain text as the document shows it: without control characters (other than
// tab and line ends) or object marks, which no text of ours contains.
void setPlainText(QString text, QTextDocument* doc) {
  text.removeIf([](QChar c) {
    const char16_t u = c.unicode();
    return (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFC;
  });
  doc->setPlainText(text);
}

}  // namespace

bool isRtf(const QString& text) { return startsWithRtf(text); }
bool isRtf(const QByteArray& bytes) { return startsWithRtf(bytes); }

void readRtf(const QString& memo, QTextDocument* doc) {
  if (isRtf(memo)) return readRtfMarkup(memo, doc);
  setPlainText(memo, doc);
}

void readRtf(const QByteArray& bytes, QTextDocument* doc) {
  if (isRtf(bytes)) return readRtfMarkup(QString::fromLatin1(bytes), doc);
  setPlainText(plainText(bytes), doc);
}

QString plainText(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) {
    text.clear();
    appendDecoded(text, bytes, 1252);
  }
  return text;
}

QString writeRtf(const QTextDocument& doc) { return writeRtfMarkup(doc); }

}  // namespace vs::rtf
