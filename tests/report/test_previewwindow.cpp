// The report preview as a person uses it: the "Z&oom:" list typed into,
// "Pa&ges to Print..." answered, the toolbar, and pages that cannot be read
// back from the page store. Real windows under the offscreen platform over
// a real page store; only the message boxes are scripted.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "ReportWorld.h"
#include "Resources.h"
#include "shell/report/PageStore.h"
#include "shell/report/PreviewWindow.h"
#include "shell/report/ReportLayout.h"
#include "support/Scripted.h"

using namespace vs;
using namespace vs::report;

namespace {

constexpr int kPages = 5;

// A page with its text over ruled lines, enough of them that each page
// takes more room in the store's file than the file reads ahead: a page
// shown later is read from the file, not from what an earlier read brought.
Page pageWith(const QString& text) {
  Page page;
  Primitive p;
  p.kind = Primitive::Kind::Text;
  p.rect = QRectF(units(1), units(1), units(4), units(0.3));
  p.text = text;
  p.font.setPixelSize(int(units(0.15)));
  page.prims.push_back(p);
  for (int i = 0; i < 1000; ++i) {
    Primitive rule;
    rule.kind = Primitive::Kind::Line;
    const double y = units(1.5) + i * units(0.009);
    rule.line = QLineF(units(1), y, units(7), y);
    page.prims.push_back(rule);
  }
  return page;
}

}  // namespace

class TestPreviewWindow : public QObject {
  Q_OBJECT

  QTemporaryDir scratch_;  // where the page store keeps its file
  std::unique_ptr<test::ScriptedDialogs> dialogs_;
  std::shared_ptr<PageStore> store_;
  std::unique_ptr<PreviewWindow> preview_;

  QComboBox* zoomBox() const { return preview_->findChild<QComboBox*>(); }
  QWidget* pageView() const { return preview_->findChild<QScrollArea*>()->widget(); }
  QStringList notices() const {
    QStringList out;
    for (const auto& s : dialogs_->shown)
      if (s.kind == u"notice") out << s.title + u'|' + s.text;
    return out;
  }
  QDialog* pagesDialog() const {
    for (QDialog* d : preview_->findChildren<QDialog*>())
      if (d->isVisible()) return d;
    return nullptr;
  }
  // "Pa&ges to Print..." answered with `typed` and OK, as typed by hand.
  QDialog* answerPagesToPrint(const QString& typed) {
    QDialog* dialog = pagesDialog();
    if (!dialog) {
      preview_->action(QStringLiteral("Pa&ges to Print..."))->trigger();
      dialog = pagesDialog();
    }
    if (!dialog) return nullptr;
    auto* edit = dialog->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, typed);
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    return dialog;
  }

 private slots:
  void initTestCase() {
    initResources();
    QVERIFY(scratch_.isValid());
  }

  void init() {
    dialogs_ = std::make_unique<test::ScriptedDialogs>();
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(QFileInfo(scratch_.path()).canonicalFilePath()));
    store_ = std::make_shared<PageStore>(QSizeF(units(kPaperWidth), units(kPaperHeight)));
    const Status begun = store_->begin();
    qputenv("TMPDIR", saved);
    QVERIFY2(begun.isOk(), qPrintable(begun.text()));
    for (int i = 1; i <= kPages; ++i) store_->add(pageWith(QStringLiteral("Page text %1").arg(i)));
    preview_ = std::make_unique<PreviewWindow>(store_, QStringLiteral("Save As PDF"));
    preview_->resize(800, 600);
    preview_->show();
    QVERIFY(QTest::qWaitForWindowExposed(preview_.get()));
  }

  void cleanup() {
    preview_.reset();
    store_.reset();
    dialogs_.reset();
  }

  // Escape leaves the preview without printing, wherever its focus is.
  void escapeLeavesThePreview_data() {
    QTest::addColumn<bool>("inZoomBox");
    QTest::newRow("pages") << false;
    QTest::newRow("zoom box") << true;
  }
  void escapeLeavesThePreview() {
    QFETCH(bool, inZoomBox);
    QSignalSpy exit(preview_.get(), &PreviewWindow::exitRequested);
    preview_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(preview_.get()));
    QWidget* at = inZoomBox ? static_cast<QWidget*>(zoomBox()) : pageView();
    at->setFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : at, Qt::Key_Escape);
    QCOMPARE(exit.count(), 1);
    QTRY_VERIFY(!preview_->isVisible());
    QVERIFY(dialogs_->shown.isEmpty());
  }

  // A value typed into "Z&oom:" takes effect with Enter; what is no zoom
  // leaves the zoom as it was and the list shows it again. The list's items
  // do not complete what is typed ("30" is not "300% Zoom").
  void typedZoomTakesEffectOnEnter_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QString>("shown");
    QTest::newRow("number") << "150" << 150.0 << "150%";
    QTest::newRow("percentage") << "120%" << 120.0 << "120%";
    QTest::newRow("prefix of an item") << "30" << 30.0 << "30%";
    QTest::newRow("an item's text") << "200% zoom" << 200.0 << "200% Zoom";
    QTest::newRow("not a number") << "big" << 75.0 << "75% Zoom";
    QTest::newRow("too small") << "5" << 75.0 << "75% Zoom";
    QTest::newRow("too large") << "5000%" << 75.0 << "75% Zoom";
    QTest::newRow("nothing") << "" << 75.0 << "75% Zoom";
  }
  void typedZoomTakesEffectOnEnter() {
    QFETCH(QString, typed);
    QFETCH(double, zoom);
    preview_->action(QStringLiteral("75% Zoom"))->trigger();
    const int width75 = pageView()->width();
    QComboBox* box = zoomBox();
    preview_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(preview_.get()));
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(preview_->zoom(), zoom);
    QTEST(box->currentText(), "shown");
    // The pages are laid out at that zoom.
    QCOMPARE(pageView()->width() == width75, zoom == 75.0);
  }

  // A range with none of the report's pages is refused with a message and
  // the question stays open; nothing chosen before is lost, and every page
  // is never printed in place of the ones asked for.
  void pagesToPrintMatchingNoPageIsRefused_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("past the last page") << "9-12";
    QTest::newRow("page 0") << "0";
    QTest::newRow("one past the end") << QString::number(kPages + 1);
    QTest::newRow("not a page number") << "first";
  }
  void pagesToPrintMatchingNoPageIsRefused() {
    QFETCH(QString, typed);
    QDialog* dialog = answerPagesToPrint(QStringLiteral("2,4"));
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(preview_->pagesToPrint(), (QList<int>{2, 4}));

    dialog = answerPagesToPrint(typed);
    QVERIFY(dialog);
    QCOMPARE(notices().size(), 1);
    QCOMPARE(notices()[0], QStringLiteral("Pages to Print|There are no pages to print in \"%1\". The report's "
                                          "pages are 1 to %2.")
                               .arg(typed)
                               .arg(kPages));
    QVERIFY(dialog->isVisible());
    QCOMPARE(preview_->pagesToPrint(), (QList<int>{2, 4}));

    // Corrected in the same question, it is taken.
    QCOMPARE(answerPagesToPrint(QStringLiteral("3-9")), dialog);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(preview_->pagesToPrint(), (QList<int>{3, 4, 5}));
    QCOMPARE(notices().size(), 1);
  }

  // A page the store cannot read back is not passed off as a blank page:
  // the person is told once, however often the preview paints, and the
  // preview goes on working.
  void unreadablePageIsToldOnce() {
    if (!QFileInfo::exists(QStringLiteral("/proc/self/fd"))) QSKIP("needs /proc to reach the scratch file");
    QTRY_VERIFY(preview_->paintedPages() > 0);
    const QString held = test::openFileIn(scratch_.path());
    QVERIFY(!held.isEmpty());
    QFile wipe(held);
    QVERIFY(wipe.open(QIODevice::WriteOnly | QIODevice::Truncate));
    wipe.close();

    // Page 1 was read before and is still right: no message for it.
    pageView()->repaint();
    QCoreApplication::processEvents();
    QCOMPARE(notices(), QStringList());

    preview_->setPage(3);
    pageView()->repaint();
    QTRY_COMPARE(notices().size(), 1);
    QVERIFY2(notices()[0].startsWith(QStringLiteral("Report Preview|")), qPrintable(notices()[0]));
    QVERIFY2(notices()[0].contains(QStringLiteral("could not be read back")), qPrintable(notices()[0]));

    for (int page : {4, 5, 2}) {
      preview_->setPage(page);
      pageView()->repaint();
      QCoreApplication::processEvents();
    }
    preview_->action(QStringLiteral("200% Zoom"))->trigger();
    pageView()->repaint();
    QCoreApplication::processEvents();
    QCOMPARE(notices().size(), 1);
    QVERIFY(preview_->isVisible());
    QCOMPARE(preview_->page(), 2);
    QCOMPARE(preview_->zoom(), 200.0);
  }

  // The toolbar's print tool shows a printer, not the save icon.
  void printToolShowsAPrinter() {
    auto* tool = preview_->findChild<QToolBar*>(QStringLiteral("PreviewToolbar"));
    QVERIFY(tool);
    QAction* print = preview_->findChild<QAction*>(QStringLiteral("PrintTool"));
    QVERIFY(print);
    const QIcon printer(QStringLiteral(":/icons/waprint.svg"));
    const QImage want = printer.pixmap(16, 16).toImage();
    QVERIFY(!want.isNull());
    QCOMPARE(print->icon().pixmap(16, 16).toImage(), want);
    QVERIFY(want != QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(16, 16).toImage());
  }
};

QTEST_MAIN(TestPreviewWindow)
#include "test_previewwindow.moc"
