// The scanner seam: the same scenarios on SANE's test backend and on the
// scripted stand-in, so a window behind the seam can be tested with either.
// The PDF a scan makes is read back with poppler, as a viewer would.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/SaneScanner.h"
#include "platform/Scanner.h"
#include "support/Scripted.h"
#include "support/ScriptedScanner.h"

using namespace vs;
using platform::ScanOutcome;

namespace {

QString tool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The pages of a PDF file as pdfinfo measures them, in millimetres.
QList<QSizeF> pageSizes(const QString& pdf) {
  const QString info = tool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                        QStringLiteral("999"), pdf});
  QList<QSizeF> sizes;
  const QRegularExpression size(QStringLiteral("Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts"));
  for (auto m = size.globalMatch(info); m.hasNext();) {
    const auto found = m.next();
    sizes << QSizeF(found.captured(1).toDouble(), found.captured(2).toDouble()) * (25.4 / 72);
  }
  return sizes;
}

// The images in a PDF file, one "width x height" per image, or with
// `details` "width x height colour bits encoding x-ppi".
QStringList images(const QString& pdf, bool details = false) {
  QStringList out;
  const QStringList lines = tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(u'\n');
  for (const QString& line : lines.mid(2)) {
    const QStringList cols = line.simplified().split(u' ');
    if (cols.size() > 12)
      out << cols[3] + QStringLiteral(" x ") + cols[4] +
                 (details ? QStringList{QString(), cols[5], cols[7], cols[8], cols[12]}.join(u' ') : QString());
  }
  return out;
}

// The test backend's settings that its built-in defaults lack: two devices,
// an area of 80 by 100 mm at 50 dots per inch. Later lines override.
const QStringList kSaneTestDefaults{"number_of_devices 2", "resolution 50.0", "tl_x 0.0", "tl_y 0.0",
                                    "br_x 80.0",           "br_y 100.0"};

// A scan that takes about a minute: a large image handed over slowly.
const QStringList kSlowScan{"resolution 1200.0", "read-delay true", "read-delay-duration 200000"};

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

}  // namespace

class TestScanner : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkdir> dir_;
  QTemporaryDir saneConfig_;  // SANE takes its configuration folder once a process
  std::unique_ptr<test::ScriptedScanner> standIn_;

  // The scanner a window would get: SANE with its test backend set up as
  // `conf` says (the backend reads its file at every start of SANE), or the
  // stand-in.
  platform::Scanner& use(const QString& kind, const QStringList& conf = {}) {
    if (kind == QLatin1String("stand-in")) {
      standIn_ = std::make_unique<test::ScriptedScanner>();
    } else {
      QFile test(saneConfig_.filePath(QStringLiteral("test.conf")));
      if (test.open(QIODevice::WriteOnly | QIODevice::Truncate))
        test.write((kSaneTestDefaults + conf).join(u'\n').toUtf8() + '\n');
    }
    return platform::scanner();
  }
  static QString device(const QString& kind) { return kind == QLatin1String("sane") ? "test:0" : "stand-in:0"; }

  // One scan to its end. `meanwhile` runs once scan() has returned.
  struct Result {
    ScanOutcome outcome;
    bool done = false;
    bool insideScan = false;  // done was called before scan() returned
  };
  Result scan(platform::Scanner& s, const QString& device, int pages, const QString& pdf,
              const std::function<void()>& meanwhile = {}) {
    platform::ScanJob job;
    job.device = device;
    job.pages = pages;
    job.pdfPath = pdf;
    return scan(s, job, meanwhile);
  }
  Result scan(platform::Scanner& s, const platform::ScanJob& job, const std::function<void()>& meanwhile = {}) {
    auto r = std::make_shared<Result>();
    auto returned = std::make_shared<bool>(false);
    s.scan(job, [r, returned](const ScanOutcome& o) {
      r->insideScan = !*returned;
      r->outcome = o;
      r->done = true;
    });
    *returned = true;
    if (meanwhile) meanwhile();
    if (!QTest::qWaitFor([r] { return r->done; }, 60000)) qWarning("the scan did not end");
    return *r;
  }

 private slots:
  void initTestCase() {
    QFile dll(saneConfig_.filePath(QStringLiteral("dll.conf")));
    QVERIFY(dll.open(QIODevice::WriteOnly));
    dll.write("test\n");
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(saneConfig_.path()));
  }
  void init() { dir_ = std::make_unique<test::TempWorkdir>(); }
  void cleanup() { standIn_.reset(); }

  void devicesAreListed_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("SANE test backend") << "sane" << QStringList{"test:0", "test:1"};
    QTest::newRow("stand-in") << "stand-in" << QStringList{"stand-in:0"};
  }
  void devicesAreListed() {
    QFETCH(QString, kind);
    QList<platform::ScanDevice> devices;
    QVERIFY(use(kind).devices(&devices));
    QStringList names;
    for (const auto& d : devices) names << d.name;
    QTEST(names, "names");
    QVERIFY(!devices[0].model.isEmpty());
  }

  // Every image scanned is one page of the PDF, the page the image's size at
  // its resolution; a file that was at the path is replaced.
  void eachImageBecomesAPage_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("conf");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QSizeF>("millimetres");
    QTest::addColumn<QString>("image");
    const QSizeF area(80, 100);  // the test backend's default scan area
    QTest::newRow("SANE gray") << "sane" << QStringList{"mode Gray", "depth 8"} << 3 << area << "157 x 196";
    QTest::newRow("SANE colour") << "sane" << QStringList{"mode Color", "depth 8"} << 2 << area << "157 x 196";
    QTest::newRow("SANE line art") << "sane" << QStringList{"mode Gray", "depth 1"} << 1 << area << "157 x 196";
    QTest::newRow("SANE 16 bits") << "sane" << QStringList{"mode Color", "depth 16"} << 1 << area << "157 x 196";
    QTest::newRow("SANE 100 dpi") << "sane" << QStringList{"resolution 100.0"} << 1 << area << "314 x 393";
    QTest::newRow("stand-in") << "stand-in" << QStringList{} << 3 << QSizeF(215.9, 297.2) << "85 x 117";
  }
  void eachImageBecomesAPage() {
    QFETCH(QString, kind);
    QFETCH(QStringList, conf);
    QFETCH(int, pages);
    QFETCH(QSizeF, millimetres);
    QFETCH(QString, image);
    const QString pdf = dir_->file(QStringLiteral("Scan7.Pdf"));
    {
      QFile earlier(pdf);
      QVERIFY(earlier.open(QIODevice::WriteOnly));
      earlier.write("an earlier scan");
    }
    const Result r = scan(use(kind, conf), device(kind), pages, pdf);
    QVERIFY(r.done);
    QVERIFY(!r.insideScan);
    QVERIFY2(r.outcome.status, qPrintable(r.outcome.status.text()));
    QCOMPARE(r.outcome.pages, pages);
    const QList<QSizeF> sizes = pageSizes(pdf);
    QCOMPARE(sizes.size(), pages);
    for (const QSizeF& s : sizes) {
      QVERIFY2(qAbs(s.width() - millimetres.width()) < 1.0, qPrintable(QString::number(s.width())));
      QVERIFY2(qAbs(s.height() - millimetres.height()) < 1.0, qPrintable(QString::number(s.height())));
    }
    QCOMPARE(images(pdf), QStringList(pages, image));
    QVERIFY(tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf})
                .contains(QStringLiteral("No syntax or stream encoding errors")));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("Scan7.Pdf")});
  }

  // The job's settings reach the device: the page keeps the pixels and the
  // resolution it was scanned at, colour and grey as JPEG, line art
  // losslessly at one bit.
  void settingsReachTheDevice_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QString>("image");
    QTest::newRow("colour") << int(platform::ScanMode::Color) << 100 << "314 x 393 rgb 8 jpeg 100";
    QTest::newRow("grey") << int(platform::ScanMode::Gray) << 100 << "314 x 393 gray 8 jpeg 100";
    QTest::newRow("line art") << int(platform::ScanMode::LineArt) << 75 << "236 x 295 gray 1 image 75";
    QTest::newRow("as the device is") << int(platform::ScanMode::Device) << 0 << "157 x 196 gray 8 jpeg 50";
  }
  void settingsReachTheDevice() {
    QFETCH(int, mode);
    QFETCH(int, resolution);
    platform::ScanJob job;
    job.device = QStringLiteral("test:0");
    job.mode = platform::ScanMode(mode);
    job.resolution = resolution;
    job.pdfPath = dir_->file(QStringLiteral("Scan7.Pdf"));
    const Result r = scan(use(QStringLiteral("sane"), {"mode Gray"}), job);
    QVERIFY2(r.outcome.status, qPrintable(r.outcome.status.text()));
    QTEST(images(job.pdfPath, true).value(0), "image");
    const QList<QSizeF> sizes = pageSizes(job.pdfPath);
    QCOMPARE(sizes.size(), 1);
    QVERIFY2(qAbs(sizes[0].width() - 80) < 1 && qAbs(sizes[0].height() - 100) < 1, "an 80 x 100 mm page");
  }

  // The feeder's pages make one PDF: as many as asked, or all it holds (the
  // test backend's feeder holds ten); progress names each page in turn.
  void feederPagesMakeOnePdf_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("pages");
    QTest::newRow("SANE three pages") << "sane" << 3 << 3;
    QTest::newRow("SANE until empty") << "sane" << 0 << 10;
    QTest::newRow("stand-in until empty") << "stand-in" << 0 << 3;
  }
  void feederPagesMakeOnePdf() {
    QFETCH(QString, kind);
    QFETCH(int, asked);
    QFETCH(int, pages);
    platform::Scanner& scanner = use(kind);
    platform::ScanJob job;
    job.device = device(kind);
    job.source = platform::ScanSource::Feeder;
    job.pages = asked;
    job.pdfPath = dir_->file(QStringLiteral("Scan7.Pdf"));
    QList<int> seen;
    bool done = false;
    ScanOutcome outcome;
    scanner.scan(
        job,
        [&](const ScanOutcome& o) {
          outcome = o;
          done = true;
        },
        [&](const platform::ScanProgress& p) {
          if (seen.isEmpty() || seen.last() != p.page) seen << p.page;
        });
    QVERIFY(QTest::qWaitFor([&] { return done; }, 60000));
    QVERIFY2(outcome.status, qPrintable(outcome.status.text()));
    QCOMPARE(outcome.pages, pages);
    QCOMPARE(pageSizes(job.pdfPath).size(), pages);
    QList<int> expected;
    for (int i = 1; i <= pages; ++i) expected << i;
    if (kind == QLatin1String("sane") && asked == 0) expected << pages + 1;  // the page the empty feeder did not give
    QCOMPARE(seen, expected);
  }

  // A scan that fails says why as a value and leaves the path as it was.
  void failuresAreValues_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("conf");
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("SANE feeder jams") << "sane" << QStringList{"read-status-code \"SANE_STATUS_JAMMED\""} << "test:0"
                                      << 2 << "" << int(Status::IO) << "Document feeder jammed";
    QTest::newRow("SANE scanner not there")
        << "sane" << QStringList{} << "test:7" << 1 << "" << int(Status::NotFound) << "There is no scanner test:7";
    QTest::newRow("SANE no page asked for")
        << "sane" << QStringList{} << "test:0" << -1 << "" << int(Status::Invalid) << "No page to scan";
    QTest::newRow("SANE folder missing") << "sane" << QStringList{} << "test:0" << 1 << "missing/" << int(Status::IO)
                                         << "cannot be written";
    QTest::newRow("stand-in told to fail")
        << "stand-in" << QStringList{} << "stand-in:0" << 1 << "" << int(Status::IO) << "Scanner cover is open";
  }
  void failuresAreValues() {
    QFETCH(QString, kind);
    QFETCH(QStringList, conf);
    QFETCH(QString, device);
    QFETCH(int, pages);
    QFETCH(QString, folder);
    QFETCH(QString, text);
    platform::Scanner& scanner = use(kind, conf);
    if (standIn_) standIn_->outcomes << ScanOutcome{Status::error(Status::IO, QStringLiteral("Scanner cover is open"))};
    const QString pdf = dir_->file(folder + QStringLiteral("Scan7.Pdf"));
    if (folder.isEmpty()) {
      QFile earlier(pdf);
      QVERIFY(earlier.open(QIODevice::WriteOnly));
      earlier.write("an earlier scan");
    }
    const Result r = scan(scanner, device, pages, pdf);
    QVERIFY(r.done);
    QVERIFY(!r.insideScan);
    QTEST(int(r.outcome.status.code()), "code");
    QVERIFY2(r.outcome.status.text().contains(text), qPrintable(r.outcome.status.text()));
    QCOMPARE(r.outcome.pages, 0);
    QCOMPARE(contents(pdf), folder.isEmpty() ? QByteArray("an earlier scan") : QByteArray("(none)"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files).size(), folder.isEmpty() ? 1 : 0);
  }

  // While a scan runs another is refused and the devices are not asked for;
  // cancel() ends it, and the path keeps what it had.
  void cancelledScanLeavesThePathAsItWas_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("SANE test backend") << "sane";
    QTest::newRow("stand-in") << "stand-in";
  }
  void cancelledScanLeavesThePathAsItWas() {
    QFETCH(QString, kind);
    platform::Scanner& scanner = use(kind, kSlowScan);
    if (standIn_) standIn_->hold = true;
    const QString pdf = dir_->file(QStringLiteral("Scan7.Pdf"));
    {
      QFile earlier(pdf);
      QVERIFY(earlier.open(QIODevice::WriteOnly));
      earlier.write("an earlier scan");
    }
    Result second;
    Status listed;
    const Result r = scan(scanner, device(kind), 3, pdf, [&] {
      second = scan(scanner, device(kind), 1, dir_->file(QStringLiteral("other.pdf")));
      QList<platform::ScanDevice> devices;
      listed = scanner.devices(&devices);
      QTest::qWait(300);  // the device is reading by now, or not yet: cancel() stops it either way
      scanner.cancel();
    });
    QCOMPARE(second.outcome.status.code(), Status::Busy);
    QCOMPARE(listed.code(), Status::Busy);
    QVERIFY(r.done);
    QCOMPARE(r.outcome.status.code(), Status::Cancelled);
    QCOMPARE(contents(pdf), QByteArray("an earlier scan"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("Scan7.Pdf")});
  }

  // A SANE scanner that goes away while it scans stops the scan and waits
  // for it; the scan's done is never called and nothing is written.
  void saneScanEndsWithItsScanner() {
    use(QStringLiteral("sane"), kSlowScan);
    bool done = false;
    {
      platform::SaneScanner sane;
      platform::ScanJob job;
      job.device = QStringLiteral("test:0");
      job.pdfPath = dir_->file(QStringLiteral("Scan7.Pdf"));
      sane.scan(job, [&done](const ScanOutcome&) { done = true; });
      QTest::qWait(200);
    }
    QTest::qWait(50);
    QVERIFY(!done);
    QVERIFY(QDir(dir_->path()).entryList(QDir::Files).isEmpty());
  }
};

QTEST_MAIN(TestScanner)
#include "test_scanner.moc"
