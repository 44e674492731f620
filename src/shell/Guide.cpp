/*
 * Produces the PDF user guide by running the program's own windows on an empty scratch folder and
 * photographing them. Each chapter is collected as rich text, turned to RTF and paginated
 * separately, and the contents list is then laid out from the page counts. The joined pages are
 * numbered, rendered to a scratch PDF and finished with document information and bookmarks before
 * taking the target's name. The order is fixed: page numbers need the chapters' page counts, and
 * the totals need the joined set. A separate function copies a ready-made guide into a working
 * folder that has none.
 */
#include "shell/Guide.h"

#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <cstdio>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "Resources.h"
#include "data/Fields.h"
#include "platform/Dialogs.h"
#include "shell/Frame.h"
#include "shell/FrameMenu.h"
#include "shell/HelpWindows.h"
#include "shell/report/PdfOutput.h"
#include "shell/report/PreRenderer.h"
#include "shell/richtext/RichText.h"
#include "shell/windows/Context.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"

namespace vs {

namespace {

using report::units;

// The page: A4, a body of 6.45 by 9.8 inches, a running title above it
// and the page number below it.
constexpr double kLeft = 0.9, kTop = 0.95, kWidth = 6.45, kHeight = 9.8;
// The widest picture, in the document's 96-dpi pixels (the body is 619).
constexpr int kPictureWidth = 600;
const QString kFamily = QStringLiteral("Verdana");
// The layout's box reads its text from the local of this name and paginate() sets it, so both must
// use this constant.
const QString kChapterLocal = QStringLiteral("LOC:Chapter");

// Windows without a help window of their own: what the guide says of them.
struct OwnText {
  const char* procedure;
  std::vector<const char*> paragraphs;
};
// Consulted for a chapter only when no help text matched its windows. The static table also keeps
// the pointers returned by ownText() valid.
const std::vector<OwnText>& ownTexts() {
  static const std::vector<OwnText> kTexts = {
      {"Setup",
       {"This system is dependant on the System Setup. First enter the system setup before you use this system!",
        "The System Setup holds one record: your surname, name and address, the name of your outgoing mail server "
        "and your e-mail address. Click on the Change button to edit it; the Insert and Delete buttons only tell "
        "you that the record can be neither added nor deleted.",
        "When you close the window with its Close button, the system offers to exit and restart, so that the new "
        "settings take effect. Answer No to carry on working. A form with changes that you keep open calls the "
        "restart off."}},
  };
  return kTexts;
}

// Returns null for a procedure without an entry; the name must match exactly, including case.
const OwnText* ownText(const QString& procedure) {
  for (const OwnText& t : ownTexts())
    if (procedure == QLatin1String(t.procedure)) return &t;
  return nullptr;
}

// Answers every message with its default and cancels every dialog: nobody
// is there to answer while the pictures are taken.
class QuietSink : public MessageSink {
 public:
  Answer show(const Message& m) override { return m.defaultAnswer; }
};

class QuietDialogs : public platform::Dialogs {
 public:
  Answer message(QWidget*, const Message& m) override { return m.defaultAnswer; }
  void notice(QWidget*, const QString&, const QString&) override {}
  // Returning the caller's own default keeps a question from holding up the run.
  Answer question(QWidget*, const QString&, const QString&, bool yesDefault) override {
    return yesDefault ? Answer::Yes : Answer::No;
  }
  QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  bool printer(QWidget*, QPrinter*) override { return false; }
  void printSetup(QWidget*) override {}
};

// Drops the mnemonic marks, so "&Bible Notes" becomes the chapter title "Bible Notes".
QString plainMenuText(const char* text) {
  QString t = QString::fromUtf8(text);
  t.remove(u'&');
  return t;
}

// Joins the help window's short lines into one paragraph that can wrap to the page width.
// simplified() collapses runs of blanks, so empty or indented lines leave no gaps.
QString joinedLines(const HelpText& help) {
  QStringList lines;
  for (const char16_t* l : help.lines) lines << QString::fromUtf16(l);
  return lines.join(u' ').simplified();
}

// One chapter's text as a rich-text document, written as RTF for the box.
class ChapterText {
 public:
  ChapterText() : cursor_(&doc_) {}

  void heading(const QString& text, double points) {
    QTextBlockFormat b;
    // The first heading gets no top margin so that the chapter starts at the top of the body. This
    // must be read before block() runs, since block() clears first_.
    b.setTopMargin(first_ ? 0 : 12);
    b.setBottomMargin(6);
    QTextCharFormat c = font(points, true);
    block(b, c);
    cursor_.insertText(text, c);
  }
  void paragraph(const QString& text) {
    QTextBlockFormat b;
    b.setBottomMargin(6);
    QTextCharFormat c = font(10, false);
    block(b, c);
    cursor_.insertText(text, c);
  }
  // A line with a right-aligned page number at the box's right edge.
  void contentsLine(const QString& title, int page) {
    QTextBlockFormat b;
    b.setBottomMargin(4);
    // The body is 6.45 * 96 = 619.2 pixels wide, so the tab stands at 617.2, just inside the right
    // edge. The number is right-aligned at that stop, which lines up one-digit and two-digit
    // pages.
    b.setTabPositions({QTextOption::Tab(kWidth * 96 - 2, QTextOption::RightTab)});
    QTextCharFormat c = font(11, false);
    block(b, c);
    cursor_.insertText(title + u'\t' + QString::number(page), c);
  }
  void picture(const QImage& image) {
    QTextBlockFormat b;
    b.setAlignment(Qt::AlignHCenter);
    b.setTopMargin(4);
    b.setBottomMargin(8);
    block(b, font(10, false));
    // The counter gives each picture its own name within the document; the image format below
    // finds the picture by that name, and a repeated name would replace the earlier resource.
    const QString name = QStringLiteral("guide-picture-%1").arg(++pictures_);
    doc_.addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    // Only pictures that are too wide are scaled, both sides by the same factor. An image of 900
    // by 560 pixels is shown at 600 by about 373, while one of 400 keeps its size.
    const double scale = image.width() > kPictureWidth ? double(kPictureWidth) / image.width() : 1.0;
    f.setWidth(image.width() * scale);
    f.setHeight(image.height() * scale);
    cursor_.insertImage(f);
  }
  QString rtf() const { return rtf::writeRtf(doc_); }

 private:
  static QTextCharFormat font(double points, bool bold) {
    QTextCharFormat c;
    c.setFontFamilies({kFamily});
    c.setFontPointSize(points);
    c.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return c;
  }
  // A new QTextDocument already holds one empty block. The first call formats that block instead
  // of inserting another, which would leave a blank line above the chapter's heading.
  void block(const QTextBlockFormat& b, const QTextCharFormat& c) {
    if (first_) {
      cursor_.setBlockFormat(b);
      cursor_.setBlockCharFormat(c);
      first_ = false;
    } else {
      cursor_.insertBlock(b, c);
    }
  }

  // Must stay declared before cursor_, whose initializer attaches it to this document.
  QTextDocument doc_;
  QTextCursor cursor_;
  bool first_ = true;
  int pictures_ = 0;
};

// Filled in two stages: title, procedure and RTF while the windows are visited, pages only once
// all chapters exist. The procedure is empty for the introduction and the closing chapter, which
// belong to no single window.
struct Chapter {
  QString title;
  QString procedure;
  QString rtf;
  report::PageSet pages;
};

// The visible top-level windows.
QSet<QWidget*> windowsShown() {
  QSet<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) out.insert(w);
  return out;
}

// Lets windows finish opening, painting and closing without an event loop of their own.
// processEvents() does not deliver deferred deletions here, so they are sent explicitly; several
// rounds are run because handling one event may post others.
void settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Starts a procedure on the scratch folder and takes a picture of the window
// it opens; the window is closed again. A null image: it opened none.
QImage pictureOf(Environment& env, const MenuEntry& entry, QString* caption, QString* formProcedure) {
  // The snapshot must be taken before the start, as the new windows are recognised by their
  // absence from it.
  const QSet<QWidget*> before = windowsShown();
  Procedures::start(env, QString::fromUtf8(entry.procedure), entry.stack);
  settle();
  // Guarded pointers, because closing one window may delete another that is still in the list.
  QList<QPointer<QWidget>> opened;
  QWidget* window = nullptr;
  for (QWidget* w : windowsShown()) {
    if (before.contains(w)) continue;
    opened << w;
    // Any new window will do at first, but one whose object name is the procedure's takes its
    // place. The set has no defined order, so without the name the choice among several windows
    // would be arbitrary.
    if (!window || w->objectName() == QLatin1String(entry.procedure)) window = w;
  }
  QImage image;
  if (window) {
    image = window->grab().toImage();
    *caption = window->windowTitle();
    // A list window names the procedure of its update form, which lets the chapter include that
    // form's help text too. For other windows the caller's string stays as it was.
    if (auto* list = qobject_cast<ListWindow*>(window)) *formProcedure = list->config().formProcedure;
  }
  for (const QPointer<QWidget>& w : opened)
    if (w) w->close();
  // Deferred deletions run here, so the closed windows are gone before the next procedure is
  // started and the next snapshot taken.
  settle();
  return image;
}

// The inner block destroys the frame before the function goes on; the image is a copy and outlives
// it.
QImage pictureOfFrame(Environment& env) {
  QImage image;
  {
    Frame frame(env, nullptr);
    frame.resize(900, 560);
    frame.show();
    settle();
    image = frame.grab().toImage();
    frame.close();
  }
  // The environment is used again for the chapters' windows, so it must not keep pointers to the
  // destroyed frame and its MDI area. With no area set, those windows can be found among the
  // top-level ones.
  env.area = nullptr;
  env.frame = nullptr;
  settle();
  return image;
}

// Distances are in inches. The header runs from 0.45 to 0.70, clear of the body, which starts at
// 0.95 and ends at 0.95 + 9.8 = 10.75. The page numbers are not part of the layout, because the
// total is unknown until all sets are joined.
report::PageLayout guideLayout() {
  report::PageLayout l;
  l.name = QString::fromLatin1(kGuideTitle);
  l.font = {kFamily, 10};
  l.bodyLeft = kLeft;
  l.bodyTop = kTop;
  l.bodyWidth = kWidth;
  l.bodyHeight = kHeight;
  l.header.left = kLeft;
  l.header.top = 0.45;
  l.header.width = kWidth;
  l.header.height = 0.25;
  l.header.items = {report::Item::label(0, 0, kWidth, 0.2, QString::fromLatin1(kGuideTitle))
                        .withFont({kFamily, 8, false, true})
                        .rightAligned()};
  l.header.items.push_back(report::Item::hline(0, 0.22, kWidth));
  l.detail.width = kWidth;
  l.detail.height = 0.2;
  // The whole chapter is the content of this one box; the rich flag marks the local's text as RTF
  // rather than plain text.
  report::Item box = report::Item::boxOfLocal(0, 0, kWidth, 0.2, kChapterLocal);
  box.rich = true;
  l.detail.items = {box};
  return l;
}

// Runs a report with a single detail for one RTF text, so each chapter gets its own page set and
// begins on a new page. The record buffer is only a placeholder the call requires; the text
// travels in the local.
report::PageSet paginate(const report::PageLayout& layout, const QString& rtf) {
  report::PreRenderer renderer(layout, report::Stamps::at(QDateTime::currentDateTime()));
  Locals locals;
  locals.set(kChapterLocal, rtf);
  renderer.addDetail(RecordBuffer(SET::File), locals);
  return renderer.finish();
}

// "Page n of m" at the foot of every page.
void numberPages(report::PageSet& set) {
  QFont font(kFamily);
  // Eight points are 8/72 of an inch, converted here to the report's units because the page is
  // drawn in those rather than in points.
  font.setPixelSize(qRound(8 * report::kUnitsPerInch / 72.0));
  const int total = set.count();
  for (int i = 0; i < total; ++i) {
    report::Primitive p;
    p.kind = report::Primitive::Kind::Text;
    // The line starts at 0.95 + 9.8 + 0.25 = 11.0 inches, a quarter inch below the body, and spans
    // the body's width so that centring follows the text.
    p.rect = QRectF(units(kLeft), units(kTop + kHeight + 0.25), units(kWidth), units(0.2));
    p.font = font;
    p.flags = Qt::AlignHCenter | Qt::AlignVCenter;
    p.text = QStringLiteral("Page %1 of %2").arg(i + 1).arg(total);
    set.pages[size_t(i)].prims.push_back(p);
  }
}

// The document information and one bookmark per chapter, at its heading;
// the viewer opens with the bookmarks shown.
Status finishPdf(const QString& rendered, const std::vector<GuideChapter>& chapters, const QString& path) {
  const QFileInfo target(path);
  // The temporary file lies in the target's own folder because rename() works only within one file
  // system. Until auto-removal is switched off, every return deletes it.
  QTemporaryFile out(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
  if (!out.open())
    return Status::error(Status::IO, QStringLiteral("Cannot write in %1: %2")
                                         .arg(QDir::toNativeSeparators(target.absolutePath()), out.errorString()));
  // Closing keeps the name reserved and the file on disk, so that qpdf can open it by name and
  // write it.
  out.close();
  try {
    QPDF pdf;
    const QByteArray inName = QFile::encodeName(rendered);
    pdf.processFile(inName.constData());
    auto text = [](const QString& s) { return QPDFObjectHandle::newUnicodeString(s.toStdString()); };
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    // An existing information dictionary is kept and only the three keys below are replaced. A new
    // one must be an indirect object, as PDF requires for the trailer's /Info.
    if (!info.isDictionary()) {
      info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
      pdf.getTrailer().replaceKey("/Info", info);
    }
    info.replaceKey("/Title", text(QString::fromLatin1(kGuideTitle)));
    info.replaceKey("/Subject", text(QStringLiteral("The user guide of Vellumstone")));
    info.replaceKey("/Producer", text(QString::fromLatin1(report::kPdfCreator)));
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    std::vector<QPDFObjectHandle> items;
    // PDF measures from the bottom of the page in points, while the layout measures from the top
    // in inches. On a page 11.69 inches high this gives (11.69 - 0.95) * 72, about 773 points.
    const double top = (report::kPaperHeight - kTop) * 72.0;
    for (const GuideChapter& c : chapters) {
      // Chapter pages count from 1 and the vector from 0. An entry pointing outside the document
      // gets no bookmark instead of a bad index.
      if (c.page < 1 || c.page > int(pages.size())) continue;
      QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
      item.replaceKey("/Title", text(c.title));
      item.replaceKey("/Parent", outlines);
      QPDFObjectHandle dest = QPDFObjectHandle::newArray();
      dest.appendItem(pages[size_t(c.page - 1)].getObjectHandle());
      dest.appendItem(QPDFObjectHandle::newName("/XYZ"));
      dest.appendItem(QPDFObjectHandle::newReal(0.0, 1));
      dest.appendItem(QPDFObjectHandle::newReal(top, 1));
      // A null zoom leaves the reader's current magnification unchanged when a bookmark is
      // followed.
      dest.appendItem(QPDFObjectHandle::newNull());
      item.replaceKey("/Dest", dest);
      // Outline entries form a doubly linked list, so each new item is tied to the one before it;
      // the outline root needs just the first and the last.
      if (!items.empty()) {
        item.replaceKey("/Prev", items.back());
        items.back().replaceKey("/Next", item);
      }
      items.push_back(item);
    }
    if (!items.empty()) {
      outlines.replaceKey("/First", items.front());
      outlines.replaceKey("/Last", items.back());
      // A positive count is the number of entries visible when opened; the list is flat, so that
      // is all of them.
      outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(qint64(items.size())));
      pdf.getRoot().replaceKey("/Outlines", outlines);
      pdf.getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
    }
    const QByteArray outName = QFile::encodeName(out.fileName());
    QPDFWriter writer(pdf, outName.constData());
    // Streams are copied as they are, so pictures and page contents are not recompressed.
    writer.setStreamDataMode(qpdf_s_preserve);
    writer.write();
  } catch (const std::exception& e) {
    return Status::error(Status::IO, QStringLiteral("The PDF file %1 could not be written: %2")
                                         .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(e.what())));
  }
  // QTemporaryFile creates its file for the owner alone; the finished guide has to be readable by
  // other users as well.
  out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  // The rename replaces an existing guide in one step, so a reader finds either the old file or
  // the complete new one.
  if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
    return Status::error(Status::IO,
                         QStringLiteral("The PDF file %1 could not be written").arg(QDir::toNativeSeparators(path)));
  // The temporary name no longer exists after the rename, so there is nothing left for the
  // destructor to remove.
  out.setAutoRemove(false);
  return Status::ok();
}

}  // namespace

// Needs a running QApplication, as it opens real windows. The target is touched only by the last
// step, so an earlier failure leaves an existing guide as it was.
Status writeGuide(const QString& path, std::vector<GuideChapter>* chaptersOut) {
  initResources();
  QTemporaryDir scratch;
  if (!scratch.isValid()) return Status::error(Status::IO, QStringLiteral("No scratch folder for the guide"));
  QuietSink sink;
  QuietDialogs dialogs;
  // Declared after the dialogs object it refers to, so it is destroyed first and the replacement
  // never outlives that object.
  const platform::ScopedDialogs quiet(&dialogs);
  Environment env;
  env.store.folder = scratch.path();
  // The pictures are of empty files in the scratch folder, never of the
  // records on the office's database server.
  env.store.database = QString::fromLatin1(kFilesDatabase);
  env.sink = &sink;

  std::vector<Chapter> chapters;
  {
    ChapterText intro;
    intro.heading(QStringLiteral("Introduction"), 16);
    intro.paragraph(QStringLiteral(
        "Vellumstone keeps your Bible study and church records: notes on Bible verses, a Bible study schedule, "
        "religious events, text references, sermons, contacts and personal notes with scanned documents. They "
        "are kept in record files in the working folder and worked on in the main window below."));
    intro.picture(pictureOfFrame(env));
    intro.paragraph(QStringLiteral(
        "Each entry of the menu bar opens a window of its own; choose an entry twice and two windows open. The "
        "windows of the records list them on the left with buttons below: Insert, Change and Delete open the "
        "update window of a record, and the Help button shows a help window about the window. A help window "
        "closes at the first click, inside it or elsewhere."));
    intro.paragraph(QStringLiteral(
        "The Help menu shows the About window and opens this guide. The chapters below follow the menu bar; "
        "each shows its window and the help texts of the window and of its update window."));
    chapters.push_back({QStringLiteral("Introduction"), {}, intro.rtf(), {}});
  }
  for (const MenuEntry& e : frameMenu()) {
    // Only bar entries that start a procedure become chapters. "&File" is skipped as a menu, and
    // "&Find in All Records..." because it is an item inside one.
    if (!e.onBar || e.action != MenuAction::Start) continue;
    const QString procedure = QString::fromUtf8(e.procedure);
    if (!Procedures::isDefined(procedure)) continue;
    QString caption, form;
    const QImage image = pictureOf(env, e, &caption, &form);
    if (image.isNull()) continue;  // a procedure without a window of its own
    const QString title = plainMenuText(e.text);
    ChapterText text;
    text.heading(title, 16);
    text.paragraph(QStringLiteral("The menu bar's entry \"%1\" opens the window \"%2\".").arg(title, caption));
    text.picture(image);
    bool said = false;
    for (const HelpText& h : helpTexts()) {
      const QString window = QString::fromUtf16(h.window);
      // Takes the help of the window itself and of its update form. The form is empty for windows
      // that are not lists, and the test keeps an empty name from matching anything.
      if (window != procedure && (form.isEmpty() || window != form)) continue;
      text.heading(QString::fromUtf16(h.title), 11);
      text.paragraph(joinedLines(h));
      said = true;
    }
    // The built-in text is a fallback: a single matching help text is enough to leave it out.
    if (const OwnText* own = ownText(procedure); own && !said)
      for (const char* p : own->paragraphs) text.paragraph(QString::fromUtf8(p));
    chapters.push_back({title, procedure, text.rtf(), {}});
  }
  {
    ChapterText help;
    help.heading(QStringLiteral("Help Windows and About"), 16);
    help.paragraph(QStringLiteral(
        "The Help button of a window opens its help window in front of it. It has no buttons: a click anywhere "
        "in it closes it, and so does a click into another window, which then acts there as well. Pressing Help "
        "again opens it anew. Each help window opens where you last left it."));
    help.paragraph(QStringLiteral(
        "\"About\" in the Help menu shows the program's name, its notices and its licence; its Close button, or a "
        "click into another window, closes it. \"Read Help File\" opens this guide, Bible.Pdf in the working "
        "folder, in the program your desktop opens PDF files with."));
    chapters.push_back({QStringLiteral("Help Windows and About"), {}, help.rtf(), {}});
  }

  const report::PageLayout layout = guideLayout();
  // Chapters are paginated before the contents, which need each chapter's page count.
  for (Chapter& c : chapters) c.pages = paginate(layout, c.rtf);

  // The contents come first; the chapters' pages follow its own.
  std::vector<GuideChapter> listed;
  report::PageSet contents;
  int contentsPages = 1;
  // The contents' own length shifts every chapter, so one page is assumed and the list is laid out
  // again if it came out longer. With chapters of 3 and 2 pages, one contents page puts them on
  // pages 2 and 5; two contents pages would move them to 3 and 6.
  for (int attempt = 0; attempt < 3; ++attempt) {
    listed.clear();
    listed.push_back({QStringLiteral("Contents"), {}, 1});
    int page = contentsPages + 1;
    for (const Chapter& c : chapters) {
      listed.push_back({c.title, c.procedure, page});
      page += std::max(1, c.pages.count());
    }
    ChapterText toc;
    toc.heading(QStringLiteral("Contents"), 16);
    // Starts at 1 because entry 0 is the contents page itself. It stays in the list for the
    // bookmarks but is not printed as a line.
    for (size_t i = 1; i < listed.size(); ++i) toc.contentsLine(listed[i].title, listed[i].page);
    contents = paginate(layout, toc.rtf());
    if (contents.count() == contentsPages) break;
    contentsPages = contents.count();
  }

  // The pages must be joined in the order in which they were listed, or the printed numbers and
  // bookmarks would point elsewhere. They are moved, so the single sets are spent afterwards.
  report::PageSet all;
  all.paper = contents.paper;
  for (report::Page& p : contents.pages) all.pages.push_back(std::move(p));
  for (Chapter& c : chapters)
    for (report::Page& p : c.pages.pages) all.pages.push_back(std::move(p));
  numberPages(all);

  // The intermediate PDF lives in the scratch folder and disappears with it when the function
  // returns.
  const QString rendered = QDir(scratch.path()).filePath(QStringLiteral("guide.pdf"));
  if (Status s = report::writePdf(all, QStringLiteral("Guide"), rendered); !s) return s;
  if (Status s = finishPdf(rendered, listed, path); !s) return s;
  // The list includes the "Contents" entry on page 1, and is handed over only when the file is in
  // place.
  if (chaptersOut) *chaptersOut = listed;
  return Status::ok();
}

// An existing guide is left alone. Otherwise the first source found is used, the program's own
// folder before the shared one, and the function ends after that single try whether or not it
// worked; nothing is reported.
void provideGuide(const QString& folder) {
  const QString target = QDir(folder).filePath(QStringLiteral("Bible.Pdf"));
  if (QFileInfo::exists(target)) return;
  const QDir bin(QCoreApplication::applicationDirPath());
  for (const QString& source :
       {bin.filePath(QStringLiteral("Bible.Pdf")), bin.filePath(QStringLiteral("../share/vellumstone/Bible.Pdf"))}) {
    if (!QFileInfo(source).isFile()) continue;
    // Under a temporary name first, so a half-copied file is never taken
    // for the guide.
    const QString part = target + QStringLiteral(".part");
    // QFile::copy() refuses to overwrite, so a part file left by an interrupted run would block
    // the copy.
    QFile::remove(part);
    if (QFile::copy(source, part)) {
      QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
      // Unlike a rename, link() fails if the target exists, so a guide that appeared since the
      // check above is not overwritten.
      if (::link(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(part);
        return;
      }
    }
    // After a successful link the file has two names, and removing this one leaves the guide.
    // After a failed copy it clears whatever was written.
    QFile::remove(part);
    return;
  }
}

}  // namespace vs
