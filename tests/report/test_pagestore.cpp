// The preview's page store and its scratch file: the pages come back as
// they were added, and the file holding them has no name anyone could find
// or open, so it cannot outlive the program, not even one that crashes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>

#include "FixtureReport.h"
#include "platform/Fonts.h"
#include "shell/report/PageStore.h"
#include "shell/report/PreRenderer.h"

using namespace vs::report;

namespace {

Page pageWith(const QString& text) {
  Page page;
  Primitive p;
  p.kind = Primitive::Kind::Text;
  p.rect = QRectF(100, 200, 3000, 240);
  p.text = text;
  p.font.setPixelSize(160);
  page.prims.push_back(p);
  return page;
}

// The descriptors of this process open on files in `folder`, with what
// each points at.
QStringList descriptorsInto(const QString& folder) {
  QStringList out;
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
    const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
    if (target.startsWith(folder + u'/')) out << fds.filePath(fd) + QStringLiteral(" -> ") + target;
  }
  return out;
}

}  // namespace

class TestPageStore : public QObject {
  Q_OBJECT

 private slots:
  void scratchFileHasNoNameAndIsTheOwnersOnly() {
    if (!QFileInfo::exists(QStringLiteral("/proc/self/fd"))) QSKIP("needs /proc to see the open descriptors");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString folder = QFileInfo(tmp.path()).canonicalFilePath();
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder));
    {
      PageStore store(QSizeF(9921, 14031));
      const vs::Status begun = store.begin();
      qputenv("TMPDIR", saved);
      QVERIFY2(begun.isOk(), qPrintable(begun.text()));
      for (int i = 0; i < 3; ++i) store.add(pageWith(QStringLiteral("page text %1").arg(i + 1)));

      // Nothing in the folder by any name, while the pages are all there.
      QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
               QStringList());
      QCOMPARE(store.count(), 3);
      for (int i : {2, 0, 1}) QCOMPARE(store.page(i)->prims.at(0).text, QStringLiteral("page text %1").arg(i + 1));
      QVERIFY(store.status().isOk());
      QVERIFY(store.fileBytes() > 0);

      // The store holds the file open, and only its owner may read or write it.
      const QStringList open = descriptorsInto(folder);
      QCOMPARE(open.size(), 1);
      QVERIFY2(open[0].endsWith(QStringLiteral(" (deleted)")), qPrintable(open[0]));
      struct stat st {};
      QCOMPARE(::stat(QFile::encodeName(open[0].section(QStringLiteral(" -> "), 0, 0)).constData(), &st), 0);
      QCOMPARE(st.st_mode & 0777, mode_t(0600));
      QCOMPARE(st.st_uid, ::getuid());
    }
    QCOMPARE(descriptorsInto(folder), QStringList());
  }

  // Where the file system cannot make a file without a name, the store
  // makes one with a name and removes the name at once.
  void scratchFileWithoutTmpfileHasNoNameEither_data() {
    QTest::addColumn<bool>("tmpfile");
    QTest::newRow("without a name from the start") << true;
    QTest::newRow("named, then unlinked") << false;
  }
  void scratchFileWithoutTmpfileHasNoNameEither() {
    QFETCH(bool, tmpfile);
    QTemporaryDir tmp;
    const int fd = openUnnamedScratch(tmp.path(), tmpfile);
    QVERIFY2(fd >= 0, std::strerror(errno));
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    struct stat st {};
    QCOMPARE(::fstat(fd, &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(st.st_nlink, nlink_t(0));
    QCOMPARE(::write(fd, "pages", 5), ssize_t(5));
    char back[5] = {};
    QCOMPARE(::pread(fd, back, 5, 0), ssize_t(5));
    QCOMPARE(QByteArray(back, 5), QByteArray("pages"));
    QVERIFY(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    ::close(fd);
  }

  // A memo that runs over many pages is laid out once for all of them when
  // the pages are rebuilt, as it was when they were built, not once a page.
  void splitMemoRebuildsFromOneLayout() {
    vs::platform::registerFontSubstitutes();
    const PageLayout layout = vs::test::fixtureLayout();
    PageStore store(QSizeF(units(kPaperWidth), units(kPaperHeight)));
    QVERIFY(store.begin().isOk());
    PreRenderer pre(layout, Stamps{});
    pre.setPageSink([&store](const Page& page) { store.add(page); });
    vs::RecordBuffer note(vs::FileId::PNotas);
    note.setRaw(vs::PNO::Notes.index, vs::test::numberedLines(QStringLiteral("Long"), 400));
    pre.addDetail(note, vs::Locals{});
    pre.finish();
    QVERIFY(store.count() > int(PageStore::kCachedPages) + 1);
    auto memo = [&store](int index) {
      for (const Primitive& p : store.page(index)->prims)
        if (p.kind == Primitive::Kind::Document && p.text.contains(QStringLiteral("Long line 001"))) return p.doc;
      return std::shared_ptr<QTextDocument>();
    };
    const auto first = memo(0);
    QVERIFY(first);
    for (int i = 1; i < store.count(); ++i) QCOMPARE(memo(i).get(), first.get());
    QVERIFY(store.status().isOk());
  }

  void missingTemporaryFolderIsAnError() {
    QTemporaryDir tmp;
    const QString gone = tmp.filePath(QStringLiteral("no-such-folder"));
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(gone));
    PageStore store(QSizeF(9921, 14031));
    const vs::Status begun = store.begin();
    qputenv("TMPDIR", saved);
    QCOMPARE(begun.code(), vs::Status::IO);
    QVERIFY2(begun.text().contains(QDir::toNativeSeparators(gone)), qPrintable(begun.text()));
    store.add(pageWith(QStringLiteral("lost")));
    QCOMPARE(store.count(), 0);
    QCOMPARE(store.status().code(), vs::Status::IO);
  }
};

QTEST_MAIN(TestPageStore)
#include "test_pagestore.moc"
