// TextReferences and UpdTextReferences on real windows: record order and
// the key words cut in the list and whole on the form, the key record after
// a save, the text pane following the highlight and taking no typing, the
// book lookups and where the focus goes after them, view mode.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTextBlock>

#include "TextRefsFixture.h"
#include "shell/richtext/FormatToolbar.h"
#include "shell/richtext/RichText.h"
#include "shell/windows/BrowseModel.h"
#include "shell/windows/RichMemoField.h"

using namespace vs;
using vs::test::TextRef;
using vs::test::TextRefsFixture;

namespace {

const QString kLongKeywords = QStringLiteral("Righteousness by faith alone!");  // 29: the first 25 show
const QString kLongKeywords30 = kLongKeywords + QStringLiteral("?");

QString rtfText(const QString& text) {
  QTextDocument doc;
  doc.setPlainText(text);
  return rtf::writeRtf(doc);
}

}  // namespace

class TestTextReferences : public QObject {
  Q_OBJECT

  std::unique_ptr<TextRefsFixture> f;

  static QLineEdit* entry(FormWindow* form, FieldRef field) { return form->findChild<QLineEdit*>(field.name()); }
  static MemoEditor* textPane(ListWindow* list) { return list->findChild<MemoEditor*>(TER::Text.name()); }

 private slots:
  void init() { f = std::make_unique<TextRefsFixture>(); }
  void cleanup() { f.reset(); }

  // In record order; the key words cut to 25 characters; clicking the "Key
  // Words" header re-sorts by them.
  void listOrderAndKeyWordsCut() {
    f->addRef({QStringLiteral("Love"), QStringLiteral("John"), 3, QStringLiteral("16")});
    f->addRef({kLongKeywords30, QStringLiteral("Romans"), 1, QStringLiteral("17")});
    f->addRef({QStringLiteral("Faith"), QStringLiteral("Hebrews"), 11, QStringLiteral("1")});
    ListWindow* list = f->startList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Text References"));
    QCOMPARE(list->view()->font().pointSize(), 12);
    const QStringList cut{QStringLiteral("Love"), kLongKeywords.left(25), QStringLiteral("Faith")};
    QCOMPARE(TextRefsFixture::shown(list, 1), cut);
    QCOMPARE(TextRefsFixture::shown(list, 2), (QStringList{"John", "Romans", "Hebrews"}));
    QCOMPARE(TextRefsFixture::shown(list, 3), (QStringList{"3", "1", "11"}));

    list->headerClicked(1, Qt::NoModifier);
    QCOMPARE(TextRefsFixture::shown(list, 1), (QStringList{"Faith", "Love", kLongKeywords.left(25)}));

    // The form shows the key words whole.
    QTest::keyClick(list->view(), Qt::Key_End);
    list->trigger(ListWindow::Action::Change);
    FormWindow* form = TextRefsFixture::form();
    QVERIFY(form);
    QCOMPARE(entry(form, TER::Keywords)->text(), kLongKeywords30);
    QCOMPARE(entry(form, TER::Keywords)->maxLength(), 30);
    form->reject();
  }

  // The key record is the record number once the form has saved, for a new
  // reference and for one stored without it; a form closed without saving
  // leaves it and asks nothing (the copy is no change of the user's).
  void keyRecordIsTheRecordNumber_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("save");
    QTest::newRow("insert") << int(ListWindow::Action::Insert) << true;
    QTest::newRow("change") << int(ListWindow::Action::Change) << true;
    QTest::newRow("change, cancelled") << int(ListWindow::Action::Change) << false;
  }
  void keyRecordIsTheRecordNumber() {
    QFETCH(int, action);
    QFETCH(bool, save);
    f->addRef({QStringLiteral("Grace"), QStringLiteral("Ephesians"), 2, QStringLiteral("8")});
    f->addRef({QStringLiteral("Peace"), QStringLiteral("Philippians"), 4, QStringLiteral("7")});
    QCOMPARE(f->stored(2).value(TER::KeyRecord).toDouble(), 0.0);
    ListWindow* list = f->startList();
    QVERIFY(list);
    QTest::keyClick(list->view(), Qt::Key_End);
    list->trigger(ListWindow::Action(action));
    FormWindow* form = TextRefsFixture::form();
    QVERIFY(form);
    const qint64 recno = form->record().number(TER::RecNumber);
    QCOMPARE(recno, action == int(ListWindow::Action::Insert) ? 3 : 2);
    if (action == int(ListWindow::Action::Insert)) QTest::keyClicks(entry(form, TER::Keywords), "Hope");
    if (save)
      QTest::mouseClick(form->okButton(), Qt::LeftButton);
    else
      QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    QVERIFY(!TextRefsFixture::form());
    QVERIFY(f->sink.shown.isEmpty());
    QCOMPARE(f->stored(recno).value(TER::KeyRecord).toDouble(), save ? double(recno) : 0.0);
  }

  // The text beside the list follows the highlight, formatted; it is a
  // display: typing there changes neither it nor the stored text.
  void textPaneFollowsTheHighlight() {
    QTextDocument bold;
    QTextCursor c(&bold);
    QTextCharFormat b;
    b.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("For God so loved the world"), b);
    f->addRef({QStringLiteral("Love"), QStringLiteral("John"), 3, QStringLiteral("16"), rtf::writeRtf(bold)});
    f->addRef({QStringLiteral("Faith"), QStringLiteral("Hebrews"), 11, QStringLiteral("1"),
               rtfText(QStringLiteral("Now faith is the substance"))});
    ListWindow* list = f->startList();
    QVERIFY(list);
    MemoEditor* pane = textPane(list);
    QVERIFY(pane);
    QCOMPARE(pane->toPlainText(), QStringLiteral("For God so loved the world"));
    QVERIFY(pane->document()->begin().begin().fragment().charFormat().fontWeight() >= QFont::Bold);
    QTest::keyClick(list->view(), Qt::Key_Down);
    QCOMPARE(pane->toPlainText(), QStringLiteral("Now faith is the substance"));

    QVERIFY(pane->isReadOnly());
    pane->setFocus();
    QTest::keyClicks(pane, "typed");
    QCOMPARE(pane->toPlainText(), QStringLiteral("Now faith is the substance"));
    QTest::keyClick(list->view(), Qt::Key_Up);
    QTest::keyClick(list->view(), Qt::Key_Down);
    QCOMPARE(pane->toPlainText(), QStringLiteral("Now faith is the substance"));
    QVERIFY(!f->stored(2).text(TER::Text).contains(QLatin1String("typed")));
  }

  // A chosen book replaces the typed text and the focus goes on: to "NT"
  // after "OT", to the chapter after "NT"; a cancelled lookup leaves the
  // typed text and puts the focus back on its button.
  void bookLookups_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("focus");
    QTest::newRow("OT chosen") << "ot" << true << "Psalms"
                               << "nt";
    QTest::newRow("NT chosen") << "nt" << true << "John"
                               << "TER:Chapt";
    QTest::newRow("NT cancelled") << "nt" << false << "Jo"
                                  << "nt";
    QTest::newRow("OT cancelled") << "ot" << false << "Jo"
                                  << "ot";
  }
  void bookLookups() {
    QFETCH(QString, button);
    QFETCH(bool, choose);
    f->addBooks(FileId::OTBooks, {"Genesis", "Psalms", "Isaiah"});
    f->addBooks(FileId::NTBooks, {"Matthew", "John", "Acts"});
    ListWindow* list = f->startList();
    QVERIFY(list);
    list->trigger(ListWindow::Action::Insert);
    FormWindow* form = TextRefsFixture::form();
    QVERIFY(form);
    QLineEdit* bookEntry = entry(form, TER::Book);
    QVERIFY(bookEntry->hasFocus());
    QTest::keyClicks(bookEntry, "Jo");
    QTest::mouseClick(form->findChild<QPushButton*>(button), Qt::LeftButton);
    ListWindow* lookup = TextRefsFixture::window<ListWindow>(button == "ot" ? QStringLiteral("OTBookLookup")
                                                                            : QStringLiteral("NTBookLookup"));
    QVERIFY(lookup);
    QVERIFY(!form->isEnabled());
    if (choose) {
      QTest::keyClick(lookup->view(), Qt::Key_Home);
      QTest::keyClick(lookup->view(), Qt::Key_Down);
      QTest::keyClick(lookup->view(), Qt::Key_Return);
    } else {
      QTest::keyClick(lookup->view(), Qt::Key_Escape);
    }
    QTRY_VERIFY(form->isEnabled());
    QTEST(bookEntry->text(), "book");
    QTEST(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), "focus");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QFETCH(QString, book);
    QCOMPARE(f->stored(1).text(TER::Book), book);
  }

  // View: the entries, the editor and all of its toolbar are locked, as are
  // the lookups and Help; OK saves nothing.
  void viewModeLocksTheForm() {
    const qint64 n = f->addRef({QStringLiteral("Grace"), QStringLiteral("Ephesians"), 2, QStringLiteral("8"),
                                rtfText(QStringLiteral("By grace are ye saved"))});
    Context ctx(f->env, QStringLiteral("view"), 25000);
    ctx.file(TER::File).open();
    QVERIFY(ctx.file(TER::File).fetchRecord(n));
    ctx.callRequest = Request::View;
    int response = -1;
    Procedures::call(ctx, QStringLiteral("UpdTextReferences"), nullptr, {},
                     [&ctx, &response] { response = int(ctx.callResponse); });
    FormWindow* form = TextRefsFixture::form();
    QVERIFY(form);
    const auto closeIt = qScopeGuard([&] {
      if (TextRefsFixture::form()) form->reject();
    });
    QCOMPARE(form->windowTitle(), QStringLiteral("View Record"));
    for (FieldRef field : {TER::Book, TER::Verse, TER::Keywords}) QVERIFY(entry(form, field)->isReadOnly());
    QVERIFY(form->findChild<QSpinBox*>(TER::Chapt.name())->isReadOnly());
    auto* editor = form->findChild<MemoEditor*>(TER::Text.name());
    QVERIFY(editor->isReadOnly());
    FormatToolbar* bar = toolbarOf(editor);
    QVERIFY(bar);
    for (auto tool : {FormatToolbar::Control::New, FormatToolbar::Control::Bold, FormatToolbar::Control::AlignCenter,
                      FormatToolbar::Control::Bullets, FormatToolbar::Control::Underline})
      QVERIFY2(!bar->control(tool)->isEnabled(), qPrintable(QString::number(int(tool))));
    for (const char* name : {"ot", "nt", "help"}) QVERIFY2(!form->findChild<QPushButton*>(name)->isEnabled(), name);

    editor->setFocus();
    QTest::keyClicks(editor, "typed ");
    QCOMPARE(editor->toPlainText(), QStringLiteral("By grace are ye saved"));
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(response, int(Response::Cancelled));
    QCOMPARE(f->stored(n).value(TER::KeyRecord).toDouble(), 0.0);  // nothing saved
  }
};

QTEST_MAIN(TestTextReferences)
#include "test_textreferences.moc"
