// Tables and lists through the memo editor: a table read from LibreOffice's
// or pandoc's RTF, or pasted from a web page, is shown, saved in the memo,
// reopened as it was and read back by LibreOffice with the same cells; what
// the editor copies reads in pandoc with the labels it shows.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "Office.h"
#include "RtfFacts.h"
#include "shell/richtext/MemoEditor.h"
#include "shell/richtext/RichText.h"

using vs::MemoEditor;

class TestMemoTables : public QObject {
  Q_OBJECT
 private slots:
  void tablesSurviveTheMemo_data();
  void tablesSurviveTheMemo();
  void copiedListsReadAsShown();
};

namespace {

// A web page's table with cells merged across and down, as a browser copies it.
const char kWebTable[] =
    "<html><body><p>Sermon notes</p><table border=\"1\" cellpadding=\"2\"><tr><th>Text</th><th colspan=\"2\">Theme"
    "</th></tr><tr><td rowspan=\"2\">John 3</td><td>Love</td><td>Life</td></tr><tr><td>Faith</td><td>Hope</td></tr>"
    "</table><p>End</p></body></html>";

QString corpusFile(const QString& name) {
  QFile f(qEnvironmentVariable("VS_SOURCE_DIR") + "/tests/richtext/corpus/" + name);
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

}  // namespace

void TestMemoTables::tablesSurviveTheMemo_data() {
  QTest::addColumn<QString>("file");  // a corpus file shown as the memo; none: kWebTable pasted
  QTest::addColumn<QString>("table");
  QTest::newRow("LibreOffice file") << "tables.rtf"
                                    << "[Book|Chapter|Verse/Across two|<|Down two/John|3|^]";
  QTest::newRow("pandoc file") << "pandoc-tables.rtf"
                               << "[Book|Chapter|Verse/Genesis|1|1/John|3|16]";
  QTest::newRow("pasted from a web page") << ""
                                          << "[Text|Theme|</John 3|Love|Life/^|Faith|Hope]";
}

void TestMemoTables::tablesSurviveTheMemo() {
  QFETCH(QString, file);
  QFETCH(QString, table);
  QWidget window;
  auto* editor = new MemoEditor(&window);
  editor->setFont(QFont("DejaVu Sans", 9));
  editor->resize(600, 300);
  window.show();
  editor->setMemo(file.isEmpty() ? QString() : corpusFile(file));
  editor->setFocus();
  if (file.isEmpty()) {
    auto* data = new QMimeData;
    data->setHtml(kWebTable);
    QApplication::clipboard()->setMimeData(data);
    QTest::keySequence(editor, QKeySequence::Paste);
  }
  editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(editor, "Saved.");
  QCOMPARE(vs::test::tableCount(*editor->document()), 1);
  QCOMPARE(vs::test::tableText(*editor->document(), 0), table);
  // Neither file gives sizes: RTF's 12 points, whatever the widget's font.
  if (!file.isEmpty()) QCOMPARE(vs::test::checkFacts(*editor->document(), {"fs:Book=12"}), QString());

  // Saved in the memo and reopened, the memo shows what it showed.
  const QString memo = editor->memo();
  QVERIFY(vs::rtf::isRtf(memo));
  MemoEditor reopened(&window);
  reopened.setMemo(memo);
  QCOMPARE(vs::test::formatDifferences(*editor->document(), *reopened.document()), QString());

  // LibreOffice reads the memo with the same cells and column widths.
  QTemporaryDir dir;
  QFile out(dir.filePath("memo.rtf"));
  QVERIFY(out.open(QIODevice::WriteOnly));
  out.write(memo.toLatin1());
  out.close();
  QVERIFY(vs::test::sofficeConvert(out.fileName(), "txt:Text (encoded):UTF8", dir.path(), dir.filePath("profile")));
  QVERIFY(vs::test::sofficeConvert(out.fileName(), "odt", dir.path(), dir.filePath("profile")));
  QCOMPARE(vs::test::textLines(dir.filePath("memo.txt")), vs::test::officeTextLines(*reopened.document()));
  const QList<vs::test::OdfTable> tables = vs::test::odfTables(dir.filePath("memo.odt"));
  QCOMPARE(tables.size(), 1);
  QCOMPARE(tables[0].text, table);
  const QList<int> widths = vs::test::columnTwips(*reopened.document(), 0);
  QCOMPARE(tables[0].widths.size(), widths.size());
  for (int c = 0; c < widths.size(); ++c)
    QVERIFY2(qAbs(tables[0].widths[c] - widths[c]) <= 1,
             qPrintable(QString("column %1: %2 | %3").arg(c).arg(tables[0].widths[c]).arg(widths[c])));
}

void TestMemoTables::copiedListsReadAsShown() {
  QWidget window;
  auto* editor = new MemoEditor(&window);
  window.show();
  const vs::test::ListCase lists = vs::test::fillLists(editor->document());
  editor->setFocus();
  editor->selectAll();
  QTest::keySequence(editor, QKeySequence::Copy);
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  QVERIFY(copied && copied->hasHtml());
  QVERIFY(copied->text().contains("NumSix"));
  QTemporaryDir dir;
  QFile html(dir.filePath("copied.html"));
  QVERIFY(html.open(QIODevice::WriteOnly));
  html.write(copied->html().toUtf8());
  html.close();
  QList<vs::test::ItemLabel> expected;
  for (qsizetype i = 0; i < lists.items.size(); ++i)
    expected << vs::test::ItemLabel{lists.labels[i], 4 * (lists.levels[i] - 1)};
  QCOMPARE(vs::test::itemLabels(vs::test::pandoc({"-f", "html", "-t", "plain", html.fileName()}), lists.items),
           expected);
}

QTEST_MAIN(TestMemoTables)
#include "test_memotables.moc"
