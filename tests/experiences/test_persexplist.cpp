// PersonalExperienceNotes: its settings, the date order, the scan notice
// and "&View Scan" following the highlight, viewing through a stand-in
// opener, and a deleted experience's document set aside.
#include <QLabel>
#include <QTabBar>
#include <QUrl>

#include "ExperiencesFixture.h"
#include "experiences/PersExp.h"
#include "platform/Desktop.h"
#include "shell/HelpWindows.h"
#include "shell/windows/BrowseModel.h"
#include "shell/windows/CardWindow.h"

using namespace vs;
using vs::test::ExperiencesFixture;

// Drives the personal notes list window through real clicks and key presses and checks what the
// user would see. A new fixture and a recording URL opener surround every test, so no PDF viewer
// starts and no record carries over. Tests store their records first, then open the list with
// startList, then act on it. Results come back by three routes: the widgets themselves, the URLs
// in opened_, and the messages that the fixture's sink and dialogs collect.
class TestPersExpList : public QObject {
  Q_OBJECT

  std::unique_ptr<ExperiencesFixture> f;
  QList<QUrl> opened_;
  // Lives only from init to cleanup, because its callback writes to opened_ through the captured
  // this.
  std::unique_ptr<platform::ScopedOpener> opener_;

  // Finds the label by object name, so it works while the text is empty; null when the list has no
  // such child.
  static QLabel* notice(ListWindow* list) {
    return list->findChild<QLabel*>(QString::fromLatin1(experiences::kNoScanNotice));
  }
  static QPushButton* viewButton(ListWindow* list) {
    return ExperiencesFixture::buttonNamed(list, QString::fromLatin1(experiences::kViewScanButton));
  }

 private slots:
  void init() {
    f = std::make_unique<ExperiencesFixture>();
    // Qt Test runs all tests and data rows on one object, so URLs from the previous row would
    // otherwise be counted again in viewScan.
    opened_.clear();
    opener_ = std::make_unique<platform::ScopedOpener>([this](const QUrl& url) {
      opened_ << url;
      // True reports a successful launch, so rows that open a scan can expect no dialog.
      return true;
    });
  }
  void cleanup() {
    // Taken down before the fixture, in the reverse order of init.
    opener_.reset();
    f.reset();
  }

  void windowSettings() {
    f->add({"2008/03/16", "Answered prayer", {}, {}});
    ListWindow* list = f->startList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Personal Notes"));
    QCOMPARE(list->font().family(), QStringLiteral("Verdana"));
    QCOMPARE(list->font().pointSize(), 10);
    QCOMPARE(list->view()->statusTip(), QStringLiteral("Browsing the PersExp file"));
    QAbstractItemModel* m = list->view()->model();
    const QStringList headers{"Rec Number", "Date", "Particulars", "File Name"};
    for (int c = 0; c < 4; ++c) QCOMPARE(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headers[c]);
    // Record number and file name are columns 0 and 3 of the model but have no width: the user
    // doesn't see them, yet their data can still be read, as the "0001" check does.
    QCOMPARE(list->view()->columnWidth(0), 0);
    QCOMPARE(list->view()->columnWidth(3), 0);
    QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("0001"));
    QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("2008/03/16"));
    QCOMPARE(list->tabBar()->count(), 1);
    QCOMPARE(list->tabBar()->tabText(0), QStringLiteral("&1) KeyDate"));
    const QList<QStringList> buttons{
        {"insert", "&Insert", "Insert a Record"},
        {"change", "&Change", "Change the Record"},
        {"delete", "&Delete", "Delete the Record"},
        {"close", "&Close", "Close Window"},
        {"help", "", "Help on this Window"},
        {experiences::kViewScanButton, "&View Scan", "Load a scan on the\nselected Topic"},
        {experiences::kPrintButton, "&Print Selected Notes", "Print Particulars on\nthe selected record"}};
    for (const QStringList& b : buttons) {
      QPushButton* p = ExperiencesFixture::buttonNamed(list, b[0]);
      // A failed check leaves the function, so the lines after it can use p without a null test.
      QVERIFY2(p, qPrintable(b[0]));
      QCOMPARE(p->text(), b[1]);
      QCOMPARE(p->toolTip(), b[2]);
    }
    QCOMPARE(list->pane(0)->toolTip(), QStringLiteral("Personal Experience Notes"));
    // The help button opens the list's help window.
    registerHelpProcedures();
    QTest::mouseClick(ExperiencesFixture::buttonNamed(list, "help"), Qt::LeftButton);
    QVERIFY(f->sink.titles().isEmpty());
    // A QPointer turns null if the window is destroyed, where a plain pointer would dangle.
    QPointer<CardWindow> help = ExperiencesFixture::window<CardWindow>(QStringLiteral("hPersExperienceHelp"));
    QVERIFY(help);
    help->close();
  }

  // Oldest first; the notice and the view button follow the highlight,
  // whether or not the named file exists; the text pane too.
  void scanIndicatorsFollowTheHighlight() {
    // The later date is stored first, so record 1 is 2008 and record 2 is 2001; a list in record
    // order would fail the date check below.
    f->add({"2008/03/16", "Later, scanned", "/nowhere/Scan1.Pdf", "{\\rtf1 Later text}"});
    f->add({"2001/01/01", "Earlier, no scan", {}, "{\\rtf1 Earlier text}"});
    ListWindow* list = f->startList();
    QVERIFY(list);
    QCOMPARE(ExperiencesFixture::shown(list, 1), (QStringList{"2001/01/01", "2008/03/16"}));
    // The highlight starts on the top row, the 2001 experience without a scan, before any key is
    // pressed.
    QCOMPARE(notice(list)->text(), QStringLiteral("No Scan"));
    QVERIFY(viewButton(list)->isHidden());
    QTest::keyClick(list->view(), Qt::Key_Down);
    QCOMPARE(ExperiencesFixture::highlighted(list, 2), QStringLiteral("Later, scanned"));
    QCOMPARE(notice(list)->text(), QString());
    QVERIFY(!viewButton(list)->isHidden());
    QTest::keyClick(list->view(), Qt::Key_Up);
    QCOMPARE(notice(list)->text(), QStringLiteral("No Scan"));
    QVERIFY(viewButton(list)->isHidden());
    // A scan named by another window shows once the list is read again.
    FileManager& other = f->other->file(PER::File);
    // Record 2 is the 2001 experience, the one highlighted again after Key_Up, so the reread must
    // change the indicators without the highlight moving.
    QVERIFY(other.fetchRecord(2));
    // Scan2.Pdf is never created here: the stored name alone brings up the button.
    other.record().set(PER::FileName, f->scans + "Scan2.Pdf");
    QVERIFY(other.update());
    list->reread();
    QCOMPARE(notice(list)->text(), QString());
    QVERIFY(!viewButton(list)->isHidden());
  }

  // Only a PDF goes to the desktop, as one file:// URL; other names get a
  // message of the list's own, a missing PDF the launcher's.
  void viewScan_data() {
    QTest::addColumn<QString>("name");  // "SCANS/" stands for the scans folder
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("url");  // what the opener got; empty: nothing
    QTest::addColumn<QString>("notice");
    QTest::newRow("scan") << "SCANS/Scan1.Pdf" << true << "SCANS/Scan1.Pdf"
                          << "";
    QTest::newRow("upper case") << "SCANS/OLD.PDF" << true << "SCANS/OLD.PDF"
                                << "";
    // The file on disk has the literal name; only the URL is escaped, with ";" as %3B, a space as
    // %20 and "$" as %24.
    QTest::newRow("name with shell characters")
        << "SCANS/a;b $(x) & c.pdf" << true << "SCANS/a%3Bb%20%24%28x%29%20%26%20c.pdf"
        << "";
    QTest::newRow("never scanned") << "SCANS/Scan1.Pdf" << false << ""
                                   << "File not found\nSCANS/Scan1.Pdf";
    QTest::newRow("a program") << "/usr/bin/xterm" << false << ""
                               << "Only a PDF file";
    QTest::newRow("a web address") << "https://example.org/x" << false << ""
                                   << "Only a PDF file";
    // The ending passes the PDF check, but the name is then taken as a local path, so it ends in a
    // message and never reaches the opener.
    QTest::newRow("a web address ending in .pdf") << "https://example.org/x.pdf" << false << ""
                                                  << "Path not found\nhttps://example.org/x.pdf";
  }
  void viewScan() {
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(QString, url);
    QFETCH(QString, notice);
    name.replace("SCANS/", f->scans);
    // The folder exists in every row, so "never scanned" lacks only the file and expects "File not
    // found", not "Path not found".
    QDir().mkpath(f->scans);
    if (exists) f->scanFile(QFileInfo(name).fileName(), "%PDF-1.4\n");
    // The three trailing spaces must be dropped: with them the name would not end in .pdf, and the
    // expected URLs have none.
    f->add({"2008/03/16", "Scanned", name + "   ", {}});
    ListWindow* list = f->startList();
    QVERIFY(list);
    QTest::mouseClick(viewButton(list), Qt::LeftButton);
    QCOMPARE(opened_.size(), url.isEmpty() ? 0 : 1);
    // The scans path ends in a slash, so it replaces "SCANS/" whole, here as in the name above.
    if (!url.isEmpty()) QCOMPARE(opened_[0].toString(QUrl::FullyEncoded), "file://" + url.replace("SCANS/", f->scans));
    if (notice.isEmpty()) {
      QVERIFY(f->dialogs.shown.isEmpty());
    } else {
      QCOMPARE(f->dialogs.shown.size(), 1);
      // Only the start is compared, so the message may go on after the expected text.
      QVERIFY2(f->dialogs.shown[0].text.startsWith(notice.replace("SCANS/", f->scans)),
               qPrintable(f->dialogs.shown[0].text));
    }
  }

  // Deleting an experience sets its document aside, beside any set aside
  // before under the same name; a document it does not own stays.
  void deleteSetsTheDocumentAside() {
    // Both records have an empty file name, so the document to set aside must be found from the
    // record number, as scanFileName builds it.
    const qint64 first = f->add({"2001/01/01", "Own scan", {}, {}});
    f->add({"2002/01/01", "Keeps going", {}, {}});
    const QString own = f->scanFile(experiences::scanFileName(first), "the first scan");
    const QString other = f->scanFile(QStringLiteral("Scan2.Pdf"), "the second scan");
    // Takes the name Deleted/Scan1.Pdf in advance, which forces the newly deleted document to
    // become "Scan1 (2).Pdf" and shows that nothing is overwritten.
    f->scanFile(QStringLiteral("Deleted/") + experiences::scanFileName(first), "set aside before");
    ListWindow* list = f->startList();
    QVERIFY(list);
    // Queued before the trigger, so the answer is ready when the delete asks for confirmation.
    f->sink.answers << Answer::Yes;
    list->trigger(ListWindow::Action::Delete);
    QTRY_COMPARE(ExperiencesFixture::shown(list, 2), QStringList{"Keeps going"});
    QVERIFY(!QFile::exists(own));
    QCOMPARE(ExperiencesFixture::contents(f->scans + "Deleted/Scan1 (2).Pdf"), QByteArray("the first scan"));
    QCOMPARE(ExperiencesFixture::contents(f->scans + "Deleted/Scan1.Pdf"), QByteArray("set aside before"));
    QCOMPARE(ExperiencesFixture::contents(other), QByteArray("the second scan"));
    QVERIFY(f->dialogs.shown.isEmpty());
  }
};

QTEST_MAIN(TestPersExpList)
#include "test_persexplist.moc"
