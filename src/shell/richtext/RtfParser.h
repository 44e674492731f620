// RtfParser: the RTF reader's parser state (internal to the reader).
//
// The parser walks the lexer's tokens keeping a stack of group states (the
// destination the group's text goes to, its character and paragraph
// properties, its \uc count) and the tables read so far (fonts, colours,
// lists, list overrides), and hands document text to the RtfBuilder.
// RtfReader.cpp holds the token loop, groups, destinations and text;
// RtfReaderWords.cpp the control words and symbols; RtfReaderTables.cpp the
// tables, whose cells are kept until the outermost table ends.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <vector>

#include "shell/richtext/RtfBuilder.h"
#include "shell/richtext/RtfLexer.h"
#include "shell/richtext/RtfReader.h"
#include "shell/richtext/RtfWords.h"

class QTextDocument;

namespace vs::rtf::detail {

enum class Dest : unsigned char {
  Text,
  Skip,
  FontTable,
  FontAlt,
  ColorTable,
  ListTable,
  List,
  ListLevel,
  LevelText,
  OverrideTable,
  Override,
  Pict,
  PnText,
  Pn,
  PnBefore,
  Upr,
  Shape,      // \shpinst: only its text (\shptxt) and picture (pib) are shown
  ShapeName,  // \sn: the name of a shape property
};

struct State {
  Dest dest = Dest::Text;
  bool opensDest = false;
  bool note = false;  // document text of a footnote, shown after the body
  int uc = 1;
  CharProps ch;
  ParaProps para;
};

// A table being read at one nesting level: its rows so far, the row and the
// cell being read.
struct OpenTable {
  std::shared_ptr<RtfTable> table = std::make_shared<RtfTable>();
  RtfRow row;
  RtfCell cell;
  // What the table's column grid will be: the cell edges of its rows (while
  // they make at most kMaxTableColumns columns), its cells, its widest row.
  std::vector<int> edges;
  qsizetype cells = 0, widest = 0;
};

struct ListLevel {
  int nfc = 0;
  int start = 1;  // \levelstartat
  QString text;
};

constexpr int kMaxTwips = 100'000;
constexpr int kMaxTabs = 64;
constexpr int kMaxTableEntries = 4096;
constexpr int kMaxListStart = 32767;
// Pictures wider or higher than this many pixels are not shown.
constexpr int kMaxPictureSide = 32767;
// Past this many runs and paragraphs held back, footnotes go on in the body.
constexpr size_t kMaxNoteEvents = 100'000;
constexpr int kMaxItap = 1000;

int clampTwips(int v);
QTextListFormat::Style bulletStyle(QStringView text);
// Word's number formats (\\levelnfc); 255 ("no number") gives ListStyleUndefined.
QTextListFormat::Style nfcStyle(int nfc, QStringView text);
// A BMP file from the packed device-independent bitmap of a \dibitmap
// picture; empty when the data is not one.
QByteArray bmpFile(const QByteArray& dib);

class Parser {
 public:
  Parser(QStringView in, QTextDocument* doc) : lexer_(in), builder_(doc), doc_(doc) {
    stack_.reserve(64);
    stack_.emplace_back();
    builder_.setFonts(&fonts_);
    builder_.setColors(&colors_);
  }

  void run();

 private:
  State& top() { return stack_.back(); }
  const State& top() const { return stack_.back(); }
  void openGroup();
  void closeGroup();
  void endDestination(const State& closed);
  void onWord(const RtfToken& t);
  bool onDestination(Word w);
  void onSymbol(char16_t c);
  void onText(QStringView text);
  void onPictData(QStringView text);
  void put(QStringView text);
  void put(char16_t c) { put(QStringView(&c, 1)); }
  void flushBytes();
  // Collects a byte of 8-bit text; awaitsTrailByte() tells when the bytes end
  // in the lead byte of a double-byte character, whose second byte may come
  // as a plain or escaped ASCII character.
  void addByte(char16_t b);
  bool awaitsTrailByte() const { return leadPending_ && !bytes_.isEmpty(); }
  int codePage() const;
  void commitFont();
  void endParagraph();
  bool paragraphHasContent() const;
  ListRef listFor(const ParaProps& p) const;
  // Tables (RtfReaderTables.cpp). The table level of a paragraph: 0 outside
  // tables, else its nesting, at most kMaxTableDepth.
  static int tableLevel(const ParaProps& p);
  // The cell document content at the given level goes to, the tables up to it
  // opened and those deeper ended; level 0 (the body) ends every table.
  RtfCell* cellAt(int level);
  void endTables(size_t keep);
  void endCell(int level);
  void pushCell(OpenTable& t);
  void endRow(int level);
  // Whether the row, added to the table, would make its column grid too large
  // for the cells that fill it (kMaxPlacesPerCell): then the row starts a new
  // table, so that what a table costs stays in proportion to its text.
  static bool widensTooMuch(OpenTable& t, const RtfRow& row);
  void startTable(int level);
  // The row definition the table words of the current paragraph change; null
  // for a paragraph nested deeper than tables are kept.
  RowDef* rowDef();
  void onTableWord(Word w, int p);
  // Spaces between a table's rows: dropped when the table goes on, put into
  // the paragraph after it otherwise.
  bool holdSpace(QStringView text, const CharProps& ch);
  void releaseSpace();
  // Document text outside footnotes, to the body or to a table's cell.
  void bodyText(QStringView text, const CharProps& ch, const ParaProps& para);
  void bodyParagraph(const ParaProps& para);
  void bodyImage(const QImage& image, QSizeF size, const CharProps& ch, const ParaProps& para);
  static void addText(std::vector<ContentEvent>& to, QStringView text, const CharProps& ch);
  void insertPicture();
  void appendText(QStringView text, const State& s);
  void endNoteParagraph(const ParaProps& para);
  void finish();
  void setDefaultFont();
  ListLevel* currentLevel() { return level_ >= 0 && level_ < list_.size() ? &list_[level_] : nullptr; }

  RtfLexer lexer_;
  RtfBuilder builder_;
  QTextDocument* doc_;
  std::vector<State> stack_;
  int overflow_ = 0;
  bool ignorable_ = false;
  bool rootClosed_ = false;
  int skipUnits_ = 0;
  QByteArray bytes_;
  int bytesCodePage_ = 1252;
  bool leadPending_ = false;
  int docCodePage_ = 1252;
  int deff_ = -1;

  QHash<int, RtfFont> fonts_;
  int fontIndex_ = -1;
  RtfFont font_;
  QList<QColor> colors_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorGiven_ = false;

  QHash<int, QList<ListLevel>> lists_;  // by \listid
  QList<ListLevel> list_;
  int listId_ = 0;
  int level_ = -1;             // index in list_ of the \listlevel being read; -1: dropped
  QHash<int, int> overrides_;  // \ls to \listid
  int overrideListId_ = 0, overrideLs_ = 0;
  // Start numbers an override gives its levels (\lfolevel\listoverridestartat\levelstartatN):
  // by \ls * 16 + level, and those of the override being read.
  QHash<qint64, int> overrideStarts_;
  QList<QPair<int, int>> lfoStarts_;
  int lfoLevel_ = -1;
  bool lfoStartAt_ = false;

  QString pnText_;    // \pntext / \listtext of the current paragraph
  QString pnBullet_;  // \pntxtb of the \pn being read
  int pnLevel_ = 0, pnStyle_ = 0, pnStart_ = 1;

  // Footnotes: their text goes after the body, in their order, each starting a
  // paragraph of its own; \chftn shows the footnote's number.
  std::vector<ContentEvent> notes_;
  int noteCount_ = 0;
  bool noteHasContent_ = false;

  QString shapeProperty_;  // the \sn of the shape property being read

  std::vector<OpenTable> tables_;  // by level, the outermost first
  RowDef defs_[kMaxTableDepth];    // the row definition in force at each level
  CellDef cellDef_;                // the cell definition being read, up to its \cellx
  int borderSide_ = -1;            // the cell border \brdr words describe; -1: none of a cell
  QString heldSpace_;
  CharProps heldProps_;

  QByteArray pict_;
  int pictKind_ = 0;  // 1 png, 2 jpeg, 3 other, 4 device-independent bitmap
  int picw_ = 0, pich_ = 0, picwGoal_ = 0, pichGoal_ = 0, scaleX_ = 100, scaleY_ = 100;
  int nibble_ = -1;
  int tabType_ = QTextOption::LeftTab;
};

}  // namespace vs::rtf::detail
