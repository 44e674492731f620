// F6 on a real X server without a window manager: from the list and from
// the buttons the Tab key reaches, the key toggles the highlighted
// contact's stored tag, and the focus stays where it was.

#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ContactsFixture.h"
#include "support/PrivateX.h"

using namespace vs;
using vs::test::ContactsFixture;

class TestContactsKeys : public QObject {
  Q_OBJECT

  std::unique_ptr<ContactsFixture> f;

 private slots:
  void init() { f = std::make_unique<ContactsFixture>(); }
  void cleanup() { f.reset(); }

  void f6FromWhereTabLeadsTheFocus() {
    f->add({"Adams", {}, {}, "a@example.org", {}});
    const qint64 brown = f->add({"Brown", {}, {}, {}, {}});
    ListWindow* list = f->startList();
    QVERIFY(list);
    list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list));
    QTRY_COMPARE(QApplication::focusWidget(), list->view());
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QCOMPARE(f->tagOf(brown), QStringLiteral(">"));
    // Tab by Tab through the window's controls: F6 works from each.
    for (int i = 0; i < 4; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focus = QApplication::focusWidget();
      QVERIFY(focus && list->isAncestorOf(focus));
      QVERIFY(focus != list->view());
      QTest::keyClick(focus, Qt::Key_F6);
      QCOMPARE(f->tagOf(brown), i % 2 ? QStringLiteral(">") : QString());
      QCOMPARE(QApplication::focusWidget(), focus);
    }
    QCOMPARE(ContactsFixture::highlighted(list, 2), QStringLiteral("Brown"));
  }
};

// A private X server for this test; the program's windows use it.
int main(int argc, char** argv) { return vs::test::runOnPrivateX<TestContactsKeys>(argc, argv); }

#include "test_contactskeys.moc"
