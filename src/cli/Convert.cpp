/*
 * Converts a file by loading it into a QTextDocument and writing that document out in the other
 * format, so each reader works with each writer. The arguments, the extensions and the application
 * object are checked before IN is opened, and OUT is opened only once the whole output is in
 * memory. That order also lets IN and OUT be the same file.
 */
#include "cli/Convert.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextDocument>

#include "cli/CliStore.h"
#include "shell/richtext/RichText.h"

namespace {

enum class Format { Unknown, Rtf, Html, Text };

// Goes by what follows the last dot, in any case: "notes.v2.RTF" is Rtf. The contents are not
// looked at.
Format formatOf(const QString& path) {
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == QLatin1String("rtf")) return Format::Rtf;
  if (ext == QLatin1String("html") || ext == QLatin1String("htm")) return Format::Html;
  if (ext == QLatin1String("txt")) return Format::Text;
  return Format::Unknown;
}

QString decodeHtml(const QByteArray& bytes) {
  const auto encoding = QStringConverter::encodingForHtml(bytes);
  // The encoding comes from a byte-order mark or the page's charset declaration; if Qt has no
  // converter for the one declared, the page is read as UTF-8.
  QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
  return decoder.decode(bytes);
}

}  // namespace

int runConvert(const QStringList& args) {
  using namespace vs::cli;
  if (args.size() != 2) {
    printError(QStringLiteral("usage: vellumstone-cli convert IN OUT (each .rtf, .html or .txt)"));
    return kExitUsage;
  }
  const QString& inPath = args[0];
  const QString& outPath = args[1];
  const Format from = formatOf(inPath), to = formatOf(outPath);
  if (from == Format::Unknown || to == Format::Unknown) {
    printError(QStringLiteral("convert: %1 is not a .rtf, .html or .txt file")
                   .arg(from == Format::Unknown ? inPath : outPath));
    return kExitUsage;
  }
  // Has to precede the QTextDocument and QFont below, which need a QGuiApplication.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    printError(QStringLiteral("convert needs a QGuiApplication"));
    return kExitFailed;
  }
  QFile in(inPath);
  if (!in.open(QIODevice::ReadOnly)) {
    printError(QStringLiteral("cannot read %1: %2").arg(inPath, in.errorString()));
    return kExitFailed;
  }
  const QByteArray bytes = in.readAll();
  // readAll returns whatever it got before an error, so without this test a partly read file would
  // be converted as if complete.
  if (in.error() != QFile::NoError) {
    printError(QStringLiteral("cannot read %1: %2").arg(inPath, in.errorString()));
    return kExitFailed;
  }
  QTextDocument doc;
  // Text without a size of its own is 12 points, as in RTF and in browsers.
  QFont font = doc.defaultFont();
  font.setPointSize(12);
  doc.setDefaultFont(font);
  switch (from) {
    case Format::Rtf:
      if (!vs::rtf::isRtf(bytes)) {
        printError(QStringLiteral("cannot read %1: it holds no RTF (it does not start with {\\rtf)").arg(inPath));
        return kExitFailed;
      }
      vs::rtf::readRtf(bytes, &doc);
      break;
    case Format::Html:
      doc.setHtml(decodeHtml(bytes));
      break;
    default:
      doc.setPlainText(vs::rtf::plainText(bytes));
      break;
  }
  QByteArray output;
  switch (to) {
    case Format::Rtf:
      // toLatin1 keeps nothing above U+00FF, so writeRtf must already have escaped such
      // characters.
      output = vs::rtf::writeRtf(doc).toLatin1();
      break;
    case Format::Html:
      output = vs::rtf::writeHtml(doc).toUtf8();
      break;
    default:
      output = vs::rtf::writePlainText(doc).toUtf8();
      break;
  }
  QSaveFile out(outPath);
  // The order matters: QSaveFile writes to a temporary file, and only commit puts it in OUT's
  // place. A short write stops before commit, and the destructor then discards the temporary file.
  if (!out.open(QIODevice::WriteOnly) || out.write(output) != output.size() || !out.commit()) {
    printError(QStringLiteral("cannot write %1: %2").arg(outPath, out.errorString()));
    return kExitFailed;
  }
  return kExitOk;
}
