// vellumstone-cli convert, run as the program: every pair of formats, the
// rewrite of an RTF file, and unreadable input.
#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include "RtfFacts.h"
#include "shell/richtext/RichText.h"

class TestConvert : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void formats_data();
  void formats();
  void rtfRewriteKeepsFormatting();
  void textOutputKeepsListLabels();
  void failures_data();
  void failures();

 private:
  struct Run {
    int code;
    QString err;
  };
  Run convert(const QString& in, const QString& out);
  QString write(const QString& name, const QByteArray& content);
  QByteArray read(const QString& name);

  QTemporaryDir dir_;
  QString cli_;
};

namespace {

const char kRtf[] = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\qc \\b Bold\\b0  caf\\'e9 \\u8364?\\par\\pard Second}";

}  // namespace

void TestConvert::initTestCase() {
  cli_ = qEnvironmentVariable("VS_BINARY_DIR") + "/src/cli/vellumstone-cli";
  QVERIFY2(QFile::exists(cli_), qPrintable(cli_));
}

TestConvert::Run TestConvert::convert(const QString& in, const QString& out) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("QT_QPA_PLATFORM");  // the command chooses the offscreen platform itself
  p.setProcessEnvironment(env);
  p.start(cli_, {"convert", dir_.filePath(in), dir_.filePath(out)});
  if (!p.waitForFinished(60000)) return {-1, "timed out"};
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

QString TestConvert::write(const QString& name, const QByteArray& content) {
  QFile f(dir_.filePath(name));
  f.open(QIODevice::WriteOnly);
  f.write(content);
  return f.fileName();
}

QByteArray TestConvert::read(const QString& name) {
  QFile f(dir_.filePath(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestConvert::formats_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QString>("out");
  QTest::addColumn<bool>("boldKept");
  const QByteArray html = QString::fromUtf8("<p align=center><b>Bold</b> café €</p><p>Second</p>").toUtf8();
  const QByteArray text = QString::fromUtf8("Bold café €\nSecond").toUtf8();
  QTest::newRow("rtf to html") << "a.rtf" << QByteArray(kRtf) << "a.html" << true;
  QTest::newRow("rtf to txt") << "b.rtf" << QByteArray(kRtf) << "b.txt" << false;
  QTest::newRow("rtf to rtf") << "c.rtf" << QByteArray(kRtf) << "c-out.rtf" << true;
  QTest::newRow("html to rtf") << "d.html" << html << "d.rtf" << true;
  QTest::newRow("html to txt") << "e.htm" << html << "e.txt" << false;
  QTest::newRow("txt to rtf") << "f.txt" << text << "f.rtf" << false;
  QTest::newRow("txt to html") << "g.txt" << text << "g.html" << false;
  QTest::newRow("1252 txt to rtf") << "h.txt" << QByteArray("Bold caf\xe9 \x80\r\nSecond") << "h.rtf" << false;
}

void TestConvert::formats() {
  QFETCH(QString, in);
  QFETCH(QByteArray, content);
  QFETCH(QString, out);
  QFETCH(bool, boldKept);
  write(in, content);
  const Run r = convert(in, out);
  QCOMPARE(r.code, 0);
  const QByteArray result = read(out);
  QTextDocument doc;
  if (out.endsWith(".rtf")) {
    QVERIFY(vs::rtf::isRtf(result));
    vs::rtf::readRtf(result, &doc);
  } else if (out.endsWith(".html")) {
    doc.setHtml(QString::fromUtf8(result));
  } else {
    doc.setPlainText(QString::fromUtf8(result));
  }
  QCOMPARE(doc.toPlainText().remove('\r'), QString::fromUtf8("Bold café €\nSecond"));
  if (boldKept) QCOMPARE(vs::test::checkFacts(doc, {"b:Bold", "!b:caf", "align:0=center", "align:1=left"}), QString());
}

void TestConvert::rtfRewriteKeepsFormatting() {
  // The corpus file written by LibreOffice, rewritten, reads as the original did.
  const QString corpus = qEnvironmentVariable("VS_SOURCE_DIR") + "/tests/richtext/corpus/lists.rtf";
  QFile::copy(corpus, dir_.filePath("lists.rtf"));
  QCOMPARE(convert("lists.rtf", "lists-out.rtf").code, 0);
  QTextDocument original, rewritten;
  vs::rtf::readRtf(read("lists.rtf"), &original);
  vs::rtf::readRtf(read("lists-out.rtf"), &rewritten);
  QCOMPARE(vs::test::formatDifferences(original, rewritten), QString());
}

void TestConvert::textOutputKeepsListLabels() {
  // Plain text shows each list item's label, as word processors' text export does,
  // and no object marks where pictures were.
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  write("labels.rtf",
        "{\\rtf1 Pic{\\pict\\pngblip " + png.toHex() +
            "}ture\\par\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart3}Three\\par Four\\par"
            "\\pard{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}Dot\\par\\pard{\\*\\pn\\pnlvlbody\\pnucrm}Roman\\par\\pard End}");
  QCOMPARE(convert("labels.rtf", "labels.txt").code, 0);
  QCOMPARE(QString::fromUtf8(read("labels.txt")),
           QString::fromUtf8("Picture\n3.\tThree\n4.\tFour\n\u2022\tDot\nI.\tRoman\nEnd"));
}

void TestConvert::failures_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<QString>("out");
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("message");
  write("notrtf.rtf", "just words");
  write("ok.rtf", kRtf);
  QTest::newRow("missing input") << "missing.rtf"
                                 << "x.txt" << 1 << "cannot read";
  QTest::newRow("rtf file without rtf") << "notrtf.rtf"
                                        << "y.txt" << 1 << "holds no RTF";
  QTest::newRow("folder as input") << "."
                                   << "z.txt" << 2 << "is not a .rtf";
  QTest::newRow("unwritable output") << "ok.rtf"
                                     << "no/such/dir/out.txt" << 1 << "cannot write";
  QTest::newRow("unknown extension") << "ok.rtf"
                                     << "out.doc" << 2 << "out.doc is not a .rtf, .html or .txt file";
}

void TestConvert::failures() {
  QFETCH(QString, in);
  QFETCH(QString, out);
  QFETCH(int, code);
  QFETCH(QString, message);
  const Run r = convert(in, out);
  QCOMPARE(r.code, code);
  QVERIFY2(r.err.contains(message), qPrintable(r.err));
  QVERIFY(!QFile::exists(dir_.filePath(out)));
}

QTEST_MAIN(TestConvert)
#include "test_convert.moc"
