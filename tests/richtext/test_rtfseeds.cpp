// Every fuzzing seed and every input that once crashed the reader, read
// through the normal build: no crash, and what we write reads back to the
// same text.
#include <QDir>
#include <QTest>
#include <QTextDocument>

#include "shell/richtext/RichText.h"

class TestRtfSeeds : public QObject {
  Q_OBJECT
 private slots:
  void readsAndRoundTrips_data();
  void readsAndRoundTrips();
};

void TestRtfSeeds::readsAndRoundTrips_data() {
  QTest::addColumn<QString>("path");
  const QString root = qEnvironmentVariable("VS_SOURCE_DIR");
  int files = 0;
  for (const char* folder : {"fuzz/corpus", "fuzz/regressions", "tests/richtext/corpus"}) {
    const QDir dir(root + '/' + folder);
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Name)) {
      if (f.suffix() == "sh" || f.suffix() == "md" || f.suffix() == "html") continue;
      QTest::newRow(qPrintable(QString(folder) + '/' + f.fileName())) << f.filePath();
      ++files;
    }
  }
  QVERIFY2(files > 10, "the seed folders were not found; is VS_SOURCE_DIR set?");
}

void TestRtfSeeds::readsAndRoundTrips() {
  QFETCH(QString, path);
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QTextDocument doc;
  vs::rtf::readRtf(file.readAll(), &doc);
  QTextDocument again;
  vs::rtf::readRtf(vs::rtf::writeRtf(doc), &again);
  QCOMPARE(again.toRawText(), doc.toRawText());
}

QTEST_MAIN(TestRtfSeeds)
#include "test_rtfseeds.moc"
