/*
 * Builds a document through one cursor from runs, pictures and paragraph ends handed over in
 * reading order. Runs with equal properties gather in pending_ until flush() inserts them, so
 * whatever formats or leaves the current block flushes first. A paragraph's format is applied when
 * it ends, to the block the cursor is still in; the end merely sets blockPending_, and the next
 * content opens the new block. The constructor opens the edit block that finish() closes, so
 * finish() has to be the last call.
 */
#include "shell/richtext/RtfBuilder.h"

#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>

#include "shell/richtext/RichText.h"

namespace vs::rtf {

namespace {

constexpr qreal kTwipsPerPixel = 15.0;  // 1440 twips an inch, 96 pixels an inch
constexpr int kMaxListItems = 1000;
constexpr int kDefaultHalfPoints = 24;  // text without \fs

qreal pixels(int twips) { return twips / kTwipsPerPixel; }

Qt::Alignment alignmentOf(int align) {
  switch (align) {
    case 1:
      return Qt::AlignHCenter;
    case 2:
      return Qt::AlignRight;
    case 3:
      return Qt::AlignJustify;
    default:
      return Qt::AlignLeft;
  }
}

}  // namespace

// One edit block for the whole reading: outside one, every insertion would lay
// out its paragraph again to place the cursor, which is quadratic in its length.
RtfBuilder::RtfBuilder(QTextDocument* doc) : doc_(doc), cursor_(doc) { cursor_.beginEditBlock(); }

QColor RtfBuilder::color(int index) const {
  // An invalid colour stands for automatic and for indexes outside the table; charFormat() then
  // leaves the property unset.
  if (!colors_ || index <= 0 || index >= colors_->size()) return {};
  return colors_->at(index);
}

QTextCharFormat RtfBuilder::charFormat(const CharProps& p) {
  // Only the last format is kept, and only the run's properties are compared. The font table,
  // colour table and default font must therefore be set before the first run that uses them.
  if (cacheValid_ && cachedProps_ == p) return cachedFormat_;
  QTextCharFormat f;
  if (p.bold) f.setFontWeight(QFont::Bold);
  if (p.italic) f.setFontItalic(true);
  if (p.underline) f.setFontUnderline(true);
  if (p.strike) f.setFontStrikeOut(true);
  // Half points allow sizes such as 10.5, given as 21.
  f.setFontPointSize((p.halfPoints > 0 ? p.halfPoints : kDefaultHalfPoints) / 2.0);
  if (p.vertical) f.setVerticalAlignment(QTextCharFormat::VerticalAlignment(p.vertical));
  if (const QColor c = color(p.foreground); c.isValid()) f.setForeground(c);
  if (const QColor c = color(p.background); c.isValid()) f.setBackground(c);
  if (fonts_) {
    const auto it = fonts_->constFind(p.font);
    if (it != fonts_->constEnd()) {
      // Text in the default font gets no family of its own, so it follows the document's default
      // font.
      if (p.font != defaultFont_ && !it->name.isEmpty()) {
        QStringList families{it->name};
        if (!it->altName.isEmpty()) families << it->altName;
        f.setFontFamilies(families);
        if (it->styleHint >= 0) f.setFontStyleHint(QFont::StyleHint(it->styleHint));
      }
      if (it->charset > 1) f.setProperty(kFontCharsetProperty, it->charset);
    }
  }
  cachedProps_ = p;
  cachedFormat_ = f;
  cacheValid_ = true;
  return f;
}

void RtfBuilder::flush() {
  if (pending_.isEmpty()) return;
  cursor_.insertText(pending_, charFormat(pendingProps_));
  pending_.clear();
}

void RtfBuilder::startContent() {
  if (blockPending_) {
    flush();
    // Empty formats keep the new block from inheriting the margins and list of the paragraph
    // before it.
    cursor_.insertBlock(QTextBlockFormat(), QTextCharFormat());
    blockPending_ = false;
  }
  blockHasContent_ = true;
}

void RtfBuilder::appendText(QStringView text, const CharProps& props) {
  if (text.isEmpty()) return;
  startContent();
  if (props != pendingProps_) {
    flush();
    pendingProps_ = props;
  }
  pending_ += text;
}

void RtfBuilder::appendImage(const QImage& image, QSizeF size, const CharProps& props) {
  startContent();
  // Text gathered so far stands before the picture, so it has to be inserted first.
  flush();
  // The counter gives each picture its own resource name; a repeated name would replace the
  // earlier image.
  const QString name = QStringLiteral("vsrtf-image:%1").arg(++images_);
  doc_->addResource(QTextDocument::ImageResource, QUrl(name), image);
  QTextImageFormat f;
  f.merge(charFormat(props));
  f.setName(name);
  f.setWidth(size.width());
  f.setHeight(size.height());
  cursor_.insertImage(f);
}

void RtfBuilder::applyParagraph(const ParaProps& p, const ListRef& list, const QString& leading) {
  QTextBlockFormat f;
  if (p.align) f.setAlignment(alignmentOf(p.align));
  qreal left = pixels(p.leftTwips);
  // Qt indents list items by itself, so that share is taken off the margin. With an indent width
  // of 40 and level 1, 720 twips are 48 pixels and leave 8; 360 twips are 24 pixels and leave 0
  // rather than a negative margin.
  if (!list.key.isEmpty()) left = std::max<qreal>(0, left - list.indent * doc_->indentWidth());
  if (left != 0) f.setLeftMargin(left);
  if (p.rightTwips) f.setRightMargin(pixels(p.rightTwips));
  if (p.firstTwips && list.key.isEmpty()) f.setTextIndent(pixels(p.firstTwips));
  if (p.beforeTwips) f.setTopMargin(pixels(p.beforeTwips));
  if (p.afterTwips) f.setBottomMargin(pixels(p.afterTwips));
  if (!p.tabs.isEmpty()) {
    QList<QTextOption::Tab> tabs;
    for (const TabStopProps& t : p.tabs) tabs << QTextOption::Tab(pixels(t.twips), QTextOption::TabType(t.type));
    f.setTabPositions(tabs);
  }
  // Set before the paragraph joins a list: membership is part of the block format, which this call
  // replaces as a whole.
  cursor_.setBlockFormat(f);
  if (!leading.isEmpty()) {
    // A cursor of its own writes at the block's start, while cursor_ stays behind the paragraph's
    // text.
    QTextCursor start(cursor_.block());
    start.insertText(leading);
  }
  if (list.key.isEmpty()) {
    // Forgetting the key makes a list-less paragraph end a \pn run, so the same key afterwards
    // starts a new list.
    lastListKey_.clear();
    return;
  }
  // A \pn list runs over consecutive paragraphs only; a \listtable list
  // continues its numbering wherever its \ls appears again.
  if (list.key.startsWith(u'p') && lastListKey_ != list.key) lists_.remove(list.key);
  lastListKey_ = list.key;
  // Qt renumbers a whole list on every item added, so a list of n items costs
  // n squared: past kMaxListItems items the paragraphs go on in a new list.
  QTextList* existing = lists_.value(list.key);
  if (existing && existing->count() < kMaxListItems) {
    existing->add(cursor_.block());
    return;
  }
  QTextListFormat lf;
  lf.setStyle(list.style);
  lf.setIndent(list.indent);
  // The numbering goes on where the list split off ends.
  const int start = existing ? listStart(*existing) + existing->count() : list.start;
  // A list from 1 that is split after 1000 items goes on at 1001.
  if (start != 1) {
    lf.setProperty(kListStartProperty, start);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // Qt numbers its own display from this value, while listStart() reads the property above.
    lf.setStart(start);
#endif
  }
  // Replaces the entry of a full list, so later paragraphs with this key join the new one.
  lists_.insert(list.key, cursor_.createList(lf));
}

void RtfBuilder::endParagraph(const ParaProps& props, const ListRef& list, const QString& leading) {
  flush();
  // A second end with nothing in between is a real empty paragraph: its block is opened here so
  // that it can take the format.
  if (blockPending_) startContent();
  applyParagraph(props, list, leading);
  blockPending_ = true;
  blockHasContent_ = false;
}

void RtfBuilder::closeParagraph(const ParaProps& props, const ListRef& list, const QString& leading) {
  flush();
  // A paragraph that has already ended keeps the format it got then; the properties passed here
  // are not used.
  if (!blockPending_) applyParagraph(props, list, leading);
  flush();
  blockPending_ = true;
  blockHasContent_ = false;
}

// Kept content takes the same calls as direct input, so runs are joined and blocks opened by the
// same rules.
void RtfBuilder::replay(const std::vector<ContentEvent>& events) {
  for (const ContentEvent& e : events) {
    switch (e.kind) {
      case ContentEvent::Text:
        appendText(e.text, e.ch);
        break;
      case ContentEvent::Paragraph:
        endParagraph(e.para, e.list, e.text);
        break;
      case ContentEvent::Image:
        appendImage(e.image, e.size, e.ch);
        break;
      case ContentEvent::Table:
        if (e.table) appendTable(*e.table);
        break;
    }
  }
}

void RtfBuilder::finish(const ParaProps& props, const ListRef& list, const QString& leading) {
  closeParagraph(props, list, leading);
  // Matches the constructor's beginEditBlock(); the pending text must be in the document before
  // this.
  cursor_.endEditBlock();
}

}  // namespace vs::rtf
