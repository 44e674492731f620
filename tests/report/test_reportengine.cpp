// The report engine end to end on the fixture report: bands measured and
// paginated, pages written as a real PDF and read back with poppler and qpdf,
// and the pages' text dump compared with its golden file.
#include <sys/stat.h>

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "FixtureReport.h"
#include "PdfTools.h"
#include "platform/Fonts.h"
#include "shell/report/PageStore.h"
#include "shell/report/PdfOutput.h"
#include "shell/report/PreRenderer.h"
#include "shell/report/PreviewWindow.h"
#include "support/Scripted.h"

using namespace vs;
using namespace vs::report;

namespace {

RecordBuffer note(qint64 recno, const QString& book, int chap, const QString& notes, const QString& cross) {
  RecordBuffer r(FileId::PNotas);
  r.set(PNO::RecNumber, recno);
  r.set(PNO::Book, book);
  r.set(PNO::Chap, chap);
  r.setRaw(PNO::Notes.index, notes);
  r.setRaw(PNO::CrossRef.index, cross);
  return r;
}

}  // namespace

class TestReportEngine : public QObject {
  Q_OBJECT

  PageLayout layout_ = test::fixtureLayout();
  PageSet pages_;
  test::TempWorkdir dir_;
  QString pdf_;
  QStringList text_;

 private slots:
  void initTestCase() {
    platform::registerFontSubstitutes();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    PreRenderer pre(layout_, Stamps::at(QDateTime(QDate(2026, 12, 18), QTime(9, 5))));
    Locals locals;
    const RecordBuffer notes[] = {
        note(1, QStringLiteral("Genesis"), 1, QStringLiteral("Short note one."), QStringLiteral("Ref one.")),
        note(2, QStringLiteral("Psalms"), 119, test::numberedLines(QStringLiteral("Psalm"), 150),
             QStringLiteral("Ref two.")),
        note(3, QStringLiteral("Romans"), 8, test::numberedLines(QStringLiteral("Romans"), 45),
             QStringLiteral("Ref three.")),
    };
    for (const RecordBuffer& r : notes) {
      test::fixtureHeading(r, locals);
      pre.addDetail(r, locals);
    }
    pages_ = pre.finish();
    pdf_ = dir_.file(QStringLiteral("fixture.pdf"));
    const Status s = writePdf(pages_, QStringLiteral("PrintFixtureNotes"), pdf_);
    QVERIFY2(s.isOk(), qPrintable(s.text()));
    text_ = test::pdfPages(pdf_);
  }

  void everyPageHasHeaderFooterAndItsNumber() {
    QVERIFY(text_.size() >= 4);
    QCOMPARE(text_.size(), pages_.count());
    const QRegularExpression pageNo(QStringLiteral("Page\\s+(\\d+)"));
    for (int i = 0; i < text_.size(); ++i) {
      const QString& page = text_[i];
      QVERIFY2(page.contains(QStringLiteral("FIXTURE NOTES")), qPrintable(page));
      QVERIFY2(page.contains(QStringLiteral("Date: 12/18/26")), qPrintable(page));
      QVERIFY2(page.contains(QStringLiteral("Time: 9:05")), qPrintable(page));
      const auto m = pageNo.match(page);
      QVERIFY(m.hasMatch());
      QCOMPARE(m.captured(1).toInt(), i + 1);
    }
  }

  void longMemoSplitsAtLinesUnderRepeatedHeader() {
    // Every line of the long note once, in order, over several pages; each of
    // those pages is headed with the note's own record number.
    int next = 1, pagesWithPsalm = 0;
    for (const QString& page : text_) {
      bool any = false;
      for (const QString& line : page.split(u'\n')) {
        const auto m = QRegularExpression(QStringLiteral("Psalm line (\\d{3})")).match(line);
        if (!m.hasMatch()) continue;
        QCOMPARE(m.captured(1).toInt(), next++);
        any = true;
      }
      if (any) {
        ++pagesWithPsalm;
        QVERIFY2(page.contains(QStringLiteral("000002")), qPrintable(page));
      }
    }
    QCOMPARE(next, 151);
    QVERIFY(pagesWithPsalm >= 3);
  }

  void grownBoxPushesItemsBelowAndBandsMoveWhole() {
    const QString all = text_.join(u'\f');
    QVERIFY(all.indexOf(QStringLiteral("Ref two.")) > all.indexOf(QStringLiteral("Psalm line 150")));
    // The third note fits on a page of its own, so it is not split: heading,
    // all its lines and its cross reference are on one page.
    int page = -1;
    for (int i = 0; i < text_.size(); ++i)
      if (text_[i].contains(QStringLiteral("Romans - Chapter: 8"))) page = i;
    QVERIFY(page >= 0);
    QVERIFY(text_[page].contains(QStringLiteral("Romans line 001")));
    QVERIFY(text_[page].contains(QStringLiteral("Romans line 045")));
    QVERIFY(text_[page].contains(QStringLiteral("Ref three.")));
    QVERIFY(text_[page].indexOf(QStringLiteral("Romans line 045")) < text_[page].indexOf(QStringLiteral("Ref three.")));
  }

  void documentInformationAndCompressedStreams() {
    const auto info = test::pdfInfo(pdf_);
    QCOMPARE(info.value(QStringLiteral("Creator")), QStringLiteral("Vellumstone"));
    QCOMPARE(info.value(QStringLiteral("Producer")), QStringLiteral("PrintFixtureNotes"));
    QCOMPARE(info.value(QStringLiteral("Subject")), QStringLiteral("PrintFixtureNotes"));
    QCOMPARE(info.value(QStringLiteral("Title")), QString::fromLatin1(kPdfTitle));
    QCOMPARE(info.value(QStringLiteral("Author")), QString());
    QCOMPARE(info.value(QStringLiteral("Keywords")), QString());
    QCOMPARE(info.value(QStringLiteral("Pages")).toInt(), pages_.count());
    QVERIFY(info.value(QStringLiteral("Page size")).contains(QStringLiteral("(A4)")));

    int rc = -1;
    const QString check = test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf_}, &rc);
    QVERIFY2(rc == 0, qPrintable(check));

    QPDF pdf;
    pdf.processFile(QFile::encodeName(pdf_).constData());
    int streams = 0;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
      for (QPDFObjectHandle& content : page.getPageContents()) {
        QCOMPARE(QString::fromStdString(content.getDict().getKey("/Filter").unparse()), QStringLiteral("/FlateDecode"));
        ++streams;
      }
    }
    QVERIFY(streams >= pages_.count());
  }

  void pagesMatchGoldenDump() {
    const QString golden = qEnvironmentVariable("VS_SOURCE_DIR") + QStringLiteral("/tests/report/fixture.golden");
    const QString dump = dumpPages(pages_);
    if (qEnvironmentVariableIsSet("VS_UPDATE_GOLDEN")) {
      QFile out(golden);
      QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(dump.toUtf8());
    }
    QFile in(golden);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(golden));
    const QStringList want = QString::fromUtf8(in.readAll()).split(u'\n');
    const QStringList got = dump.split(u'\n');
    for (int i = 0; i < qMax(want.size(), got.size()); ++i) {
      const QString w = want.value(i), g = got.value(i);
      QVERIFY2(w == g, qPrintable(QStringLiteral("line %1\n  want: %2\n  got:  %3").arg(i + 1).arg(w, g)));
    }
  }

  // The window flow keeps its pages in a page store: every page rebuilt
  // from it, in any order (the cache of recent pages and the file both
  // used), is the page that was built.
  void storedPagesRebuildAsBuilt() {
    PageStore store(pages_.paper);
    QVERIFY(store.begin().isOk());
    for (const Page& page : pages_.pages) store.add(page);
    QCOMPARE(store.count(), pages_.count());
    PageSet rebuilt;
    rebuilt.pages.resize(pages_.pages.size());
    for (int i = store.count() - 1; i >= 0; --i) rebuilt.pages[size_t(i)] = *store.page(i);
    for (int i : {0, 2, 0, 1}) QCOMPARE(dumpPages({{*store.page(i)}, {}}), dumpPages({{pages_.pages[size_t(i)]}, {}}));
    QVERIFY(store.status().isOk());
    QCOMPARE(dumpPages(rebuilt), dumpPages(pages_));
    QCOMPARE(store.page(store.count())->prims.size(), size_t(0));
  }

  void failedWriteLeavesNoFile() {
    const QString target = dir_.file(QStringLiteral("missing/sub/out.pdf"));
    const Status s = writePdf(pages_, QStringLiteral("PrintFixtureNotes"), target);
    QCOMPARE(s.code(), Status::IO);
    QVERIFY(!s.text().isEmpty());
    QVERIFY(!QFile::exists(target));
  }

  // A temporary folder that does not exist is an error, as it is for the
  // page store: the rendered pages never go to the working folder instead.
  void missingTemporaryFolderIsAnError() {
    const QString gone = dir_.file(QStringLiteral("no-such-folder"));
    const QString target = dir_.file(QStringLiteral("unwritten.pdf"));
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(gone));
    const Status s = writePdf(pages_, QStringLiteral("PrintFixtureNotes"), target);
    Status begun;
    {
      PdfPageWriter writer;
      begun = writer.begin();
    }
    if (saved.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", saved);
    QCOMPARE(s.code(), Status::IO);
    QVERIFY2(s.text().contains(QDir::toNativeSeparators(gone)), qPrintable(s.text()));
    QCOMPARE(begun.code(), Status::IO);
    QVERIFY2(begun.text().contains(QDir::toNativeSeparators(gone)), qPrintable(begun.text()));
    QVERIFY(!QFile::exists(target));
  }

  // A written PDF is an ordinary file: a new one gets the mode the umask
  // leaves of 0666, one replacing a file keeps that file's mode.
  void pdfFileModeAsNormallyCreated_data() {
    QTest::addColumn<int>("existing");  // the replaced file's mode; -1: no file
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");
    QTest::newRow("new, umask 022") << -1 << 022 << 0644;
    QTest::newRow("new, umask 002") << -1 << 002 << 0664;
    QTest::newRow("replaces 0640") << 0640 << 022 << 0640;
    QTest::newRow("replaces 0666") << 0666 << 022 << 0666;
    QTest::newRow("replaces read-only 0444") << 0444 << 022 << 0444;
  }
  void pdfFileModeAsNormallyCreated() {
    QFETCH(int, existing);
    QFETCH(int, mask);
    const QString target = dir_.file(QStringLiteral("mode-%1.pdf").arg(QTest::currentDataTag()));
    QFile::remove(target);
    if (existing >= 0) {
      QFile f(target);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("an earlier report");
      f.close();
      QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(existing)), 0);
    }
    const mode_t saved = ::umask(mode_t(mask));
    const Status s = writePdf(pages_, QStringLiteral("PrintFixtureNotes"), target);
    ::umask(saved);
    QVERIFY2(s.isOk(), qPrintable(s.text()));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
    QTEST(int(st.st_mode & 07777), "mode");
    QCOMPARE(test::pdfPages(target), text_);
  }

  void pdfExtensionRule_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "/tmp/notes"
                                  << "/tmp/notes.PDF";
    QTest::newRow("has extension") << "/tmp/notes.pdf"
                                   << "/tmp/notes.pdf";
    QTest::newRow("other extension") << "/tmp/notes.txt"
                                     << "/tmp/notes.txt";
    QTest::newRow("dot in folder") << "/tmp/a.b/notes"
                                   << "/tmp/a.b/notes.PDF";
  }

  void pdfExtensionRule() {
    QFETCH(QString, typed);
    QTEST(withPdfExtension(typed), "written");
  }

  // A page narrower than the screen: the preview is laid out at its first
  // size, where the page needs scroll bars, before it is maximized, where
  // it needs none. Its first painted frame is already the final one.
  void previewFirstFrameIsFinal() {
    auto store = std::make_shared<PageStore>(QSizeF(units(7.5), units(5)));
    QVERIFY(store->begin().isOk());
    Page page;
    page.prims.resize(1);
    page.prims[0].kind = Primitive::Kind::Line;
    page.prims[0].line = QLineF(units(1), units(1), units(6), units(1));
    store->add(page);
    PreviewWindow preview(store, QStringLiteral("Save As PDF"));
    auto* scroll = preview.findChild<QScrollArea*>();
    QVERIFY(scroll && scroll->widget());
    struct BarsAtPaint : QObject {
      QScrollArea* area;
      QList<bool> bars;  // a scroll bar shown, at each paint of the page
      explicit BarsAtPaint(QScrollArea* a) : area(a) {}
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
          bars << (area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible());
        return false;
      }
    } watch(scroll);
    scroll->widget()->installEventFilter(&watch);
    preview.showMaximized();
    QTRY_COMPARE(preview.paintedPages(), 1);
    QVERIFY(scroll->viewport()->width() > scroll->widget()->width());
    QVERIFY(scroll->viewport()->height() > scroll->widget()->height());
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();  // what was queued for later
    QCOMPARE(watch.bars, QList<bool>{false});
    QCOMPARE(preview.paintedPages(), 1);
  }

  // The preview paints only what meets the exposed rows; a part painted on
  // its own has the pixels of the whole page painted at once, also where a
  // text reaches out of its box.
  void previewPartPaintsAsWholePage_data() {
    QTest::addColumn<double>("from");  // inches from the paper's top
    QTest::addColumn<double>("to");
    QTest::newRow("under a box its text reaches out of") << 1.1 << 1.3;
    QTest::newRow("over a box its text reaches out of") << 1.7 << 1.9;
    QTest::newRow("over a centred text's box") << 2.87 << 2.92;
    QTest::newRow("under a centred text's box") << 3.09 << 3.2;
    QTest::newRow("across a line") << 3.95 << 4.05;
    QTest::newRow("inside a document slice") << 5.2 << 5.4;
    QTest::newRow("the whole page") << 0.0 << 11.7;
  }
  void previewPartPaintsAsWholePage() {
    QFETCH(double, from);
    QFETCH(double, to);
    auto text = [](double top, int align, const QString& s) {
      Primitive p;
      p.rect = QRectF(units(1), units(top), units(4), units(0.02));  // far lower than its text
      p.text = s;
      p.font = QFont(QStringLiteral("Arial"));
      p.font.setPixelSize(int(units(28.0 / 72)));
      p.flags = Qt::AlignLeft | align;
      return p;
    };
    Page page;
    page.prims.push_back(text(1, Qt::AlignTop, QStringLiteral("Top gjpqy")));
    page.prims.push_back(text(2, Qt::AlignBottom, QStringLiteral("Bottom ABCDEF")));
    page.prims.push_back(text(3, Qt::AlignVCenter, QStringLiteral("Centred gjpqy ABC")));
    Primitive line;
    line.kind = Primitive::Kind::Line;
    line.line = QLineF(units(1), units(4), units(6), units(4));
    page.prims.push_back(line);
    Primitive doc;
    doc.kind = Primitive::Kind::Document;
    doc.rect = QRectF(units(1), units(5), units(4), units(1));
    doc.text = test::numberedLines(QStringLiteral("Memo"), 12);
    doc.font = QFont(QStringLiteral("Arial"), 10);
    doc.doc = layoutDocument(doc.text, false, doc.font, doc.rect.width());
    page.prims.push_back(doc);
    auto store = std::make_shared<PageStore>(QSizeF(units(kPaperWidth), units(kPaperHeight)));
    QVERIFY(store->begin().isOk());
    store->add(page);
    PreviewWindow preview(store, QStringLiteral("Save As PDF"));
    QWidget* view = preview.findChild<QScrollArea*>()->widget();
    QImage whole(view->size(), QImage::Format_RGB32);
    whole.fill(Qt::magenta);
    view->render(&whole);
    const double dpi = view->logicalDpiY();
    const QRect band(0, 12 + int(from * dpi), view->width(), qMax(1, int((to - from) * dpi)));
    QImage part(band.size(), QImage::Format_RGB32);
    part.fill(Qt::magenta);
    view->render(&part, QPoint(), QRegion(band));
    const QImage expected = whole.copy(band);
    bool ink = false;
    for (int y = 0; y < expected.height() && !ink; ++y)
      for (int x = 0; x < expected.width() && !ink; ++x) ink = qGray(expected.pixel(x, y)) < 128;
    QVERIFY2(ink, "the band shows nothing of the page");
    QCOMPARE(part, expected);
  }
};

QTEST_MAIN(TestReportEngine)
#include "test_reportengine.moc"
