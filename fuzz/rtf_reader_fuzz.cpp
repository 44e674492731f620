// libFuzzer entry for the RTF reader: any bytes are read into a document, and
// the document written back and read again to the same text, without crash,
// leak or hang.
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdlib>

#include "shell/richtext/RichText.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QTextDocument doc;
  vs::rtf::readRtf(bytes, &doc);
  const QString again = vs::rtf::writeRtf(doc);
  QTextDocument second;
  vs::rtf::readRtf(again, &second);
  // What we write reads back to the same text.
  if (second.toRawText() != doc.toRawText()) abort();
  return 0;
}
