// TagAll and UntagAll on real files, from the contacts list: one pass in
// record order touching only the contacts in the state they change, a
// cancelled run keeping what it did, the empty file.
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include "ContactsFixture.h"
#include "data/FilterExpression.h"
#include "shell/report/ProgressWindow.h"

using namespace vs;
using vs::test::Contact;
using vs::test::ContactsFixture;

class TestContactsTagging : public QObject {
  Q_OBJECT

  std::unique_ptr<ContactsFixture> f;

  // Runs a process from the list's button and waits for the list again.
  void runFromList(ListWindow* list, const char* button) {
    list->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    QVERIFY(!list->isEnabled());  // the list waits for its process
    QTRY_VERIFY_WITH_TIMEOUT(list->isEnabled(), 30000);
  }
  // SQL on the record file from another process (the sqlite3 shell), so
  // no connection of this process is opened and closed beside the store's.
  QString sqlite(const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {f->dir.file(QStringLiteral("Contacts.db")), sql});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("failed: ") + p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
  QStringList tags(qint64 from, qint64 to) {
    QStringList out;
    for (qint64 n = from; n <= to; ++n) out << f->tagOf(n);
    return out;
  }
  // Many contacts at once, in one transaction of the other context.
  void addMany(int count, const QString& tag) {
    FileManager& file = f->other->file(COT::File);
    QVERIFY(file.beginTransaction(2000));
    for (int i = 0; i < count; ++i) {
      RecordBuffer& r = file.record();
      r.clear();
      r.set(COT::Surname, QStringLiteral("Member %1").arg(i, 5, 10, QLatin1Char('0')));
      r.set(COT::Tag, tag);
      QVERIFY(file.insert());
    }
    QVERIFY(file.commitTransaction());
  }

 private slots:
  void init() { f = std::make_unique<ContactsFixture>(); }
  void cleanup() { f.reset(); }

  // Each changes only its own state; any other mark is left as it is, the
  // memos stay, and the list shows the result.
  void onlyTheStateTheyChange() {
    f->add({"Adams", {}, "", {}, "first memo"});
    f->add({"Brown", {}, ">", {}, {}});
    f->add({"Carter", {}, "x", {}, "third memo"});
    ListWindow* list = f->startList();
    runFromList(list, contacts::kTagAllButton);
    QCOMPARE(tags(1, 3), (QStringList{">", ">", "x"}));
    QCOMPARE(ContactsFixture::shown(list, 1), (QStringList{">", ">", "x"}));
    QCOMPARE(f->stored(1).text(COT::Memo), QStringLiteral("first memo"));
    QCOMPARE(f->stored(3).text(COT::Memo), QStringLiteral("third memo"));
    runFromList(list, contacts::kUntagAllButton);
    QCOMPARE(tags(1, 3), (QStringList{"", "", "x"}));
    QCOMPARE(ContactsFixture::shown(list, 1), (QStringList{"", "", "x"}));
    QVERIFY(f->sink.shown.isEmpty());
    // Each keeps its progress window's place under its own name.
    QVERIFY(f->ini->childGroups().contains(QStringLiteral("TagAll")));
    QVERIFY(f->ini->childGroups().contains(QStringLiteral("UntagAll")));
  }

  // Nothing to change: no contact is written. (Neither the bytes of the
  // file nor its data version witness that: the store marks the file as its
  // own in every write transaction, the run's too. A trigger counts the
  // records written.)
  void nothingToChangeWritesNothing_data() {
    QTest::addColumn<QString>("process");
    QTest::addColumn<QString>("tag");
    QTest::newRow("TagAll, every contact tagged") << "TagAll"
                                                  << ">";
    QTest::newRow("UntagAll, none tagged") << "UntagAll"
                                           << "";
  }
  void nothingToChangeWritesNothing() {
    QFETCH(QString, process);
    QFETCH(QString, tag);
    for (const char* s : {"Adams", "Brown", "Carter"}) f->add({s, {}, tag, {}, {}});
    f->add({"Other", {}, "x", {}, {}});
    QCOMPARE(sqlite(QStringLiteral("CREATE TABLE written(n); CREATE TRIGGER counted AFTER UPDATE ON Contacts "
                                   "BEGIN INSERT INTO written VALUES (new.RecNumber); END;")),
             QString());
    Context ctx(f->env, process, 25000);
    bool done = false;
    Procedures::call(ctx, process, nullptr, {}, [&] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    QCOMPARE(ctx.callResponse, Response::Completed);
    QCOMPARE(tags(1, 4), (QStringList{tag, tag, tag, "x"}));
    QCOMPARE(sqlite(QStringLiteral("SELECT count(*) FROM written")), QStringLiteral("0"));
    f->setTag(4, QStringLiteral("y"));  // the trigger does count a write
    QCOMPARE(sqlite(QStringLiteral("SELECT count(*) FROM written")), QStringLiteral("1"));
  }

  // Cancel between two batches: the contacts read so far (the first ones in
  // record order) are untagged, the rest still tagged, and that is kept.
  void cancelledUntagAllHalfWay() {
    const int kContacts = 20000;
    addMany(kContacts, QStringLiteral(">"));
    ListWindow* list = f->startList();
    list->findChild<QPushButton*>(QString::fromLatin1(contacts::kUntagAllButton))->click();
    QPointer<report::ProgressWindow> progress = ContactsFixture::visible<report::ProgressWindow>();
    QVERIFY(progress);
    QCOMPARE(progress->windowTitle(), QStringLiteral("Processing Records"));
    QCOMPARE(progress->percentText(), QStringLiteral("0% Completed"));
    QCOMPARE(progress->userText(), QString());
    // Cancel as soon as the first batch is done, before the walk goes on.
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
      if (progress && progress->percentText() == QLatin1String("0% Completed")) return;
      watch.stop();
      if (progress) progress->cancelButton()->click();
    });
    watch.start();
    QTRY_VERIFY_WITH_TIMEOUT(list->isEnabled(), 30000);

    Condition tagged;
    QVERIFY(filter::compile(QStringLiteral("COT:Tag = '>'"), COT::File, Locals{}, &tagged));
    qint64 stillTagged = -1;
    QVERIFY(f->other->file(COT::File).count(&tagged, &stillTagged));
    QVERIFY2(stillTagged > 0 && stillTagged < kContacts, qPrintable(QString::number(stillTagged)));
    const qint64 untagged = kContacts - stillTagged;
    QCOMPARE(f->tagOf(1), QString());
    QCOMPARE(f->tagOf(untagged), QString());
    QCOMPARE(f->tagOf(untagged + 1), QStringLiteral(">"));
    QCOMPARE(f->tagOf(kContacts), QStringLiteral(">"));
    QCOMPARE(ContactsFixture::highlighted(list, 1), QString());  // "Member 00000", refreshed
  }

  // TagAll then UntagAll leaves no contact tagged, whatever it was before.
  void tagAllThenUntagAll() {
    f->add({"Adams", {}, ">", {}, {}});
    f->add({"Brown", {}, "", {}, {}});
    ListWindow* list = f->startList();
    runFromList(list, contacts::kTagAllButton);
    runFromList(list, contacts::kUntagAllButton);
    QCOMPARE(tags(1, 2), (QStringList{"", ""}));
  }

  // An empty file: the no-records message, and nothing written.
  void emptyFile_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("TagAll") << contacts::kTagAllButton;
    QTest::newRow("UntagAll") << contacts::kUntagAllButton;
  }
  void emptyFile() {
    QFETCH(QString, button);
    ListWindow* list = f->startList();
    const qint64 version = f->dataVersion();
    runFromList(list, qPrintable(button));
    QCOMPARE(f->sink.shown.size(), 1);
    QCOMPARE(f->sink.shown[0].text, QStringLiteral("There are no records available to process."));
    QCOMPARE(f->dataVersion(), version);
  }
};

QTEST_MAIN(TestContactsTagging)
#include "test_contactstagging.moc"
