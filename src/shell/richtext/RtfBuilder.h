// RtfBuilder: puts what the RTF reader understood into a QTextDocument.
//
// The reader hands over text runs with their character properties, pictures,
// and the end of each paragraph with its paragraph properties and list; the
// builder turns the properties into Qt formats (cached, since runs repeat the
// same properties), keeps one QTextList per RTF list and level, and leaves out
// the empty paragraph a final \par would otherwise add. Lengths are converted
// from twips to the document's pixels (96 per inch). finish() must be called
// once at the end.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextListFormat>

class QTextDocument;
class QTextList;

namespace vs::rtf {

struct RtfFont {
  QString name;
  QString altName;
  int charset = -1;    // -1: not given
  int styleHint = -1;  // QFont::StyleHint; -1: not given (\fnil)
};

struct CharProps {
  bool bold = false, italic = false, underline = false, strike = false;
  int halfPoints = 0;  // 0: not given
  int font = -1;
  int foreground = 0, background = 0;  // colour table indexes; 0 is automatic
  int vertical = 0;                    // QTextCharFormat::VerticalAlignment
  bool operator==(const CharProps&) const = default;
};

struct TabStopProps {
  int twips = 0;
  int type = 0;  // QTextOption::TabType
};

struct ParaProps {
  int align = 0;  // 0 left, 1 centre, 2 right, 3 justify
  int leftTwips = 0, rightTwips = 0, firstTwips = 0, beforeTwips = 0, afterTwips = 0;
  QList<TabStopProps> tabs;
  bool inTable = false;
  int ls = 0, ilvl = 0;  // \listtable list (0: none) and level
  int pnLevel = 0;       // \pn outline level 1-9, 10 bullet, 11 body, 12 continue; 0: none
  int pnStyle = 0;       // QTextListFormat::Style for \pn lists
  int pnStart = 1;       // \pnstart: the number a \pn list counts from
};

// A paragraph's list: which list (key) at which nesting level and style.
struct ListRef {
  QString key;  // empty: not in a list
  QTextListFormat::Style style = QTextListFormat::ListDisc;
  int indent = 1;
  int start = 1;  // the number a new list counts from
};

class RtfBuilder {
 public:
  explicit RtfBuilder(QTextDocument* doc);

  void setFonts(const QHash<int, RtfFont>* fonts) { fonts_ = fonts; }
  void setColors(const QList<QColor>* colors) { colors_ = colors; }
  void setDefaultFont(int font) { defaultFont_ = font; }

  void appendText(QStringView text, const CharProps& props);
  void appendImage(const QImage& image, QSizeF size, const CharProps& props);
  // A table cell ended: the next text of the paragraph follows after a tab.
  void endCell() { ++cellsPending_; }
  // Ends the paragraph; leading is list number text a list-less paragraph shows.
  void endParagraph(const ParaProps& props, const ListRef& list, const QString& leading);
  // Ends the last paragraph (if it has content) and flushes everything.
  void finish(const ParaProps& props, const ListRef& list, const QString& leading);
  // True while the last paragraph has not been ended.
  bool paragraphOpen() const { return !blockPending_; }
  // True when text or a picture went into the last paragraph since it began.
  bool paragraphHasContent() const { return !blockPending_ && blockHasContent_; }

 private:
  void flush();
  void startContent();
  void applyParagraph(const ParaProps& props, const ListRef& list, const QString& leading);
  QTextCharFormat charFormat(const CharProps& props);
  QColor color(int index) const;

  QTextDocument* doc_;
  QTextCursor cursor_;
  const QHash<int, RtfFont>* fonts_ = nullptr;
  const QList<QColor>* colors_ = nullptr;
  int defaultFont_ = -1;

  QString pending_;
  CharProps pendingProps_;
  CharProps cachedProps_;
  QTextCharFormat cachedFormat_;
  bool cacheValid_ = false;

  bool blockPending_ = false;  // a \par ended the last block; the next content opens one
  bool blockHasContent_ = false;
  int cellsPending_ = 0;
  int images_ = 0;
  QHash<QString, QTextList*> lists_;
  QString lastListKey_;
};

}  // namespace vs::rtf
