#include "shell/richtext/RichText.h"

#include <QTextDocument>

namespace vs::rtf {

// Placeholder until the reader and writer land: plain text only.
bool isRtf(const QString& text) { return text.trimmed().startsWith(QLatin1String("{\\rtf")); }
void readRtf(const QString& memo, QTextDocument* doc) { doc->setPlainText(memo); }
void readRtf(const QByteArray& bytes, QTextDocument* doc) { doc->setPlainText(QString::fromLatin1(bytes)); }
QString writeRtf(const QTextDocument& doc) { return doc.toPlainText(); }

}  // namespace vs::rtf
