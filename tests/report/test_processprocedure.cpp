// A process that changes the records it walks, as tagging does: one
// transaction around the whole run, committed however the run ends, over a
// walk in record order with no key and no filter, on real widgets over a
// real Contacts file.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "ReportWorld.h"
#include "data/Fields.h"
#include "data/Sqlite.h"
#include "shell/report/ProcessProcedure.h"
#include "shell/report/ProgressWindow.h"
#include "shell/windows/Procedures.h"
#include "shell/windows/WindowHost.h"
#include "support/Scripted.h"

using namespace vs;

namespace {

constexpr int kContacts = 300;  // several batches of the walk

// What the run saw, filled by the process's per-record code.
struct Seen {
  QList<qint64> visited;                    // record numbers, in the order visited
  qint64 taggedByOthers = 0;                // the most tagged contacts another context saw during the run
  int cancelAt = 0;                         // press Cancel when this many contacts were visited
  int delayMs = 0;                          // time each contact takes
  std::unique_ptr<sql::Connection> holder;  // another writer, let go at the first contact
  StoreContext* other = nullptr;
} seen;

qint64 taggedIn(StoreContext& ctx) {
  Condition tagged{QStringLiteral("Tag = ?"), {QStringLiteral(">")}};
  qint64 n = -1;
  if (!ctx.file(FileId::Contacts).count(&tagged, &n)) return -1;
  return n;
}

// Tags a contact whose tag is blank; any other tag stays.
void tagOne(Context& ctx, FileManager& file) {
  seen.holder.reset();
  if (seen.delayMs) QThread::msleep(seen.delayMs);
  seen.visited << file.record().number(COT::RecNumber);
  if (seen.other) seen.taggedByOthers = qMax(seen.taggedByOthers, taggedIn(*seen.other));
  if (file.record().text(COT::Tag).isEmpty()) {
    file.record().set(COT::Tag, QStringLiteral(">"));
    file.update();
  }
  if (seen.visited.size() == seen.cancelAt)
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* progress = qobject_cast<report::ProgressWindow*>(w)) progress->cancelButton()->click();
  Q_UNUSED(ctx);
}

}  // namespace

class TestProcessProcedure : public QObject {
  Q_OBJECT

  std::unique_ptr<test::ReportWorld> w_;

 private slots:
  void initTestCase() {
    ProcessConfig p;
    p.procedure = QStringLiteral("TagEveryone");
    p.file = FileId::Contacts;
    p.caption = QStringLiteral("Processing Records");
    p.percentSuffix = QStringLiteral("% Completed");
    p.transactionWaitMs = 1000;
    p.perRecord = tagOne;
    defineProcess(p);
  }

  void init() {
    w_ = std::make_unique<test::ReportWorld>();
    FileManager& contacts = w_->ctx.file(FileId::Contacts);
    contacts.open();
    for (int i = 1; i <= kContacts; ++i) {
      contacts.record().clear();
      contacts.record().set(COT::Surname, QStringLiteral("Surname%1").arg(kContacts - i, 3, 10, QChar(u'0')));
      contacts.record().set(COT::Tag, i % 10 == 0   ? QStringLiteral("x")
                                      : i % 10 == 1 ? QStringLiteral(">")
                                                    : QString());
      QVERIFY(contacts.insert());
    }
    contacts.close();
    seen = {};
  }

  void cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    seen = {};
    w_.reset();
  }

  // The changes are held in one transaction for the whole run, so other
  // windows see none of them meanwhile, and committed at its end, finished
  // or cancelled: what was read stays changed, the rest stays as it was.
  // When another writer keeps the transaction from beginning, the run goes
  // on without one and says nothing; each change then counts at once.
  void oneTransactionAroundTheRun_data() {
    QTest::addColumn<int>("cancelAt");
    QTest::addColumn<bool>("fileHeld");
    QTest::addColumn<int>("response");
    QTest::newRow("finished") << 0 << false << int(Response::Completed);
    QTest::newRow("cancelled half-way") << kContacts / 2 << false << int(Response::Cancelled);
    QTest::newRow("held by another writer") << 0 << true << int(Response::Completed);
  }
  void oneTransactionAroundTheRun() {
    QFETCH(int, cancelAt);
    QFETCH(bool, fileHeld);
    StoreContext other(StoreConfig{w_->dir.path(), QString(), 2000}, w_->sink);
    const qint64 taggedBefore = taggedIn(other);
    seen.other = &other;
    seen.cancelAt = cancelAt;
    if (fileHeld) {
      seen.holder = std::make_unique<sql::Connection>();
      QCOMPARE(seen.holder->open(w_->dir.file(QStringLiteral("Contacts.db")), SQLITE_OPEN_READWRITE), SQLITE_OK);
      QCOMPARE(seen.holder->exec(QStringLiteral("BEGIN IMMEDIATE")), SQLITE_OK);
    }

    bool done = false;
    Procedures::call(w_->ctx, QStringLiteral("TagEveryone"), nullptr, {}, [&done] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);

    QTEST(int(w_->ctx.callResponse), "response");
    QVERIFY(w_->sink.shown.isEmpty());
    QVERIFY(w_->dialogs.shown.isEmpty());
    // Record order: every contact once, by number, not in surname order.
    const int visited = int(seen.visited.size());
    QVERIFY2(cancelAt ? visited >= cancelAt && visited < kContacts : visited == kContacts,
             qPrintable(QString::number(visited)));
    for (int i = 0; i < visited; ++i) QCOMPARE(seen.visited[i], qint64(i + 1));
    QCOMPARE(seen.taggedByOthers > taggedBefore, fileHeld);

    FileManager& contacts = other.file(FileId::Contacts);
    for (qint64 n = 1; n <= kContacts; ++n) {
      QVERIFY(contacts.fetchRecord(n));
      const QString want = n % 10 == 0                   ? QStringLiteral("x")
                           : n % 10 == 1 || n <= visited ? QStringLiteral(">")
                                                         : QString();
      QCOMPARE(contacts.record().text(COT::Tag), want);
    }
  }

  // The calling window closing while the process runs (the frame's E&xit):
  // its progress window closes with it and the run ends there, committed,
  // before the caller is gone; nothing is walked afterwards.
  void closingTheCallerEndsTheRun() {
    seen.delayMs = 2;  // several ticks
    QWidget caller;
    WindowHost::registerWindow(&caller, &w_->ctx);
    caller.show();
    bool done = false;
    Procedures::call(w_->ctx, QStringLiteral("TagEveryone"), &caller, {}, [&done] { done = true; });
    QTRY_VERIFY(seen.visited.size() > 0);
    QVERIFY(!done);
    QVERIFY(WindowHost::closeCallees(&caller));
    QVERIFY(done);
    QCOMPARE(int(w_->ctx.callResponse), int(Response::Cancelled));
    QVERIFY(caller.isEnabled());
    const qsizetype visited = seen.visited.size();
    QVERIFY(visited < kContacts);
    QTest::qWait(300);
    QCOMPARE(seen.visited.size(), visited);
    StoreContext other(StoreConfig{w_->dir.path(), QString(), 2000}, w_->sink);
    FileManager& contacts = other.file(FileId::Contacts);
    QVERIFY(contacts.fetchRecord(2));  // visited first: its tag was committed
    QCOMPARE(contacts.record().text(COT::Tag), QStringLiteral(">"));
  }
};

QTEST_MAIN(TestProcessProcedure)
#include "test_processprocedure.moc"
