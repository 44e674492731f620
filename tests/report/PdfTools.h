// Reading a written PDF back with poppler and qpdf, as a person's viewer would.
#pragma once

#include <QMap>
#include <QProcess>
#include <QStringList>

namespace vs::test {

inline QString runTool(const QString& program, const QStringList& args, int* exitCode = nullptr) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page, laid out as on the paper.
inline QStringList pdfPages(const QString& file) {
  QStringList pages =
      runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}).split(u'\f');
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

// pdfinfo's "Key: value" lines.
inline QMap<QString, QString> pdfInfo(const QString& file) {
  QMap<QString, QString> out;
  for (const QString& line : runTool(QStringLiteral("pdfinfo"), {file}).split(u'\n')) {
    const qsizetype colon = line.indexOf(u':');
    if (colon > 0) out[line.left(colon)] = line.mid(colon + 1).trimmed();
  }
  return out;
}

}  // namespace vs::test
