// The scan window from the keyboard, on a real X server without a window
// manager: Alt+S on the experience form opens it with the keyboard on
// "Start Scan", Enter scans, the keyboard then goes to Close, Escape closes
// it and the form has the keyboard back, showing the record's document.
#include <QMdiArea>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ExperiencesFixture.h"
#include "shell/Frame.h"
#include "support/PrivateX.h"
#include "support/ScriptedScanner.h"

using namespace vs;
using vs::test::ExperiencesFixture;

class TestScanKeys : public QObject {
  Q_OBJECT

  std::unique_ptr<ExperiencesFixture> f;
  std::unique_ptr<Frame> frame;

 private slots:
  void init() {
    f = std::make_unique<ExperiencesFixture>();
    f->add({"2008/03/16", "Stored", {}, {}});
    frame = std::make_unique<Frame>(f->env, nullptr);
    frame->resize(1200, 850);
    frame->show();
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    platform::setScansFolder(f->scans);  // the frame sets its own
  }
  void cleanup() {
    frame->close();
    frame.reset();
    f->env.area = nullptr;
    f.reset();
  }

  void scanFromTheKeyboard() {
    test::ScriptedScanner scanner;
    ListWindow* list = f->startList();
    QVERIFY(list);
    FormWindow* form = ExperiencesFixture::openForm(list, ListWindow::Action::Change);
    QVERIFY(form);
    QTRY_VERIFY(form->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    ScanWindow* w = nullptr;
    QTRY_VERIFY((w = ExperiencesFixture::scanWindow()));
    QTRY_COMPARE(QApplication::focusWidget(), w->startButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(scanner.requests.size(), 1);
    QTRY_VERIFY(!w->scanning());
    QTRY_COMPARE(QApplication::focusWidget(), ExperiencesFixture::buttonNamed(w, "close"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!ExperiencesFixture::scanWindow());
    QTRY_VERIFY(form->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(ExperiencesFixture::entry(form, PER::FileName)->text(), f->scans + "Scan1.Pdf");
    QVERIFY(QFile::exists(f->scans + "Scan1.Pdf"));
  }
};

int main(int argc, char** argv) { return vs::test::runOnPrivateX<TestScanKeys>(argc, argv); }

#include "test_scankeys.moc"
