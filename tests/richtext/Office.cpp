/*
 * Runs soffice, pandoc and unzip as child processes and brings documents into plain lists that
 * tests can compare. Tables of an ODF file become a short text notation with their column widths,
 * read in one pass over content.xml. fillLists() builds a document with lists and records the
 * labels it should show, in the same form in which itemLabels() reads them out of converted text.
 * officeTextLines() does for a QTextDocument what textLines() does for a text file.
 */
#include "Office.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QXmlStreamReader>
#include <functional>
#include <map>

#include "shell/richtext/RichText.h"

namespace vs::test {

// The profile folder is passed as a file URL, which keeps the run apart from the user's own
// profile. Extra options go in before the file name. True means that the program started, ended
// within three minutes and reported success; whether the output file exists is left to the caller.
bool sofficeConvert(const QString& file, const QString& filter, const QString& outDir, const QString& profileDir,
                    const QStringList& extra) {
  QProcess soffice;
  QStringList args{"-env:UserInstallation=" + QUrl::fromLocalFile(profileDir).toString(),
                   "--headless",
                   "--convert-to",
                   filter,
                   "--outdir",
                   outDir};
  soffice.start("soffice", args + extra + QStringList{file});
  return soffice.waitForFinished(180000) && soffice.exitStatus() == QProcess::NormalExit && soffice.exitCode() == 0;
}

// Gives a null string when pandoc can't be started, takes over a minute or ends with an error
// code.
QString pandoc(const QStringList& args) {
  QProcess p;
  p.start("pandoc", args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// With -p, unzip writes the part to its standard output, so no file is unpacked. The exit code
// isn't looked at: a part that isn't in the archive comes back as empty bytes.
QByteArray odfPart(const QString& odt, const char* name) {
  QProcess unzip;
  unzip.start("unzip", {"-p", odt, name});
  unzip.waitForFinished(30000);
  return unzip.readAllStandardOutput();
}

// Drops a byte order mark, the carriage returns and one final line end, so "a\r\nb\r\n" gives "a"
// and "b". A file that can't be opened gives an empty list, an empty file one empty line.
QStringList textLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(f.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.remove('\r');
  if (text.endsWith('\n')) text.chop(1);
  return text.split('\n');
}

namespace {

// An inch is 1440 twips, so "1in", "2.54cm", "25.4mm" and "72pt" all give 1440. Another unit or no
// value gives -1.
int twipsOf(QStringView length) {
  if (length.endsWith(u"in")) return qRound(length.chopped(2).toDouble() * 1440);
  if (length.endsWith(u"cm")) return qRound(length.chopped(2).toDouble() * 1440 / 2.54);
  if (length.endsWith(u"mm")) return qRound(length.chopped(2).toDouble() * 144 / 2.54);
  if (length.endsWith(u"pt")) return qRound(length.chopped(2).toDouble() * 20);
  return -1;
}

// Each read method is entered on a start element and returns after consuming its end, which keeps
// the single reader in step through nested tables.
class OdfReader {
 public:
  explicit OdfReader(const QByteArray& xml) : r_(xml) {}

  QList<OdfTable> run() {
    while (!r_.atEnd()) {
      r_.readNext();
      if (!r_.isStartElement()) continue;
      if (r_.name() == u"table-column-properties") {
        // The properties stand inside their style element, so style_ still holds the name they
        // belong to.
        columnWidths_.insert(style_, twipsOf(r_.attributes().value("style:column-width")));
      } else if (r_.name() == u"style") {
        style_ = r_.attributes().value("style:name").toString();
      } else if (r_.name() == u"table") {
        readTable();
      }
    }
    // Widths are filled in after the whole pass, so it doesn't matter whether a style came before
    // its table. A style without a width gives -1.
    for (int i = 0; i < tables_.size(); ++i)
      for (const QString& style : columnStyles_[i]) tables_[i].widths << columnWidths_.value(style, -1);
    return tables_;
  }

 private:
  // Collects text through nested spans and links by counting open elements until the paragraph's
  // own end.
  QString readParagraph() {
    QString text;
    for (int depth = 1; depth > 0 && !r_.atEnd();) {
      r_.readNext();
      if (r_.isCharacters()) {
        text += r_.text();
      } else if (r_.isEndElement()) {
        --depth;
      } else if (r_.isStartElement()) {
        if (r_.name() == u"note") {
          // Skipping also consumes the note's end element, so depth must not go up for it.
          r_.skipCurrentElement();
          continue;
        }
        // An absent count reads as 0 and stands for one space.
        if (r_.name() == u"s") text += QString(qMax(1, r_.attributes().value("text:c").toInt()), ' ');
        if (r_.name() == u"tab") text += '\t';
        if (r_.name() == u"line-break") text += QChar(QChar::LineSeparator);
        ++depth;
      }
    }
    return text;
  }

  // The paragraphs and tables of a cell (or list), in order.
  void readContent(QStringList& items) {
    while (r_.readNextStartElement()) {
      if (r_.name() == u"p" || r_.name() == u"h")
        items << readParagraph();
      else if (r_.name() == u"table")
        items << readTable();
      else if (r_.name() == u"list" || r_.name() == u"list-item" || r_.name() == u"list-header")
        readContent(items);
      else
        r_.skipCurrentElement();
    }
  }

  QString readTable() {
    // The place is taken before the rows are read, so an outer table comes before the ones nested
    // in it. An index is kept because nested tables append to the list and may move its elements.
    const qsizetype index = tables_.size();
    tables_.append(OdfTable());
    columnStyles_.append(QStringList());
    QStringList rows;
    std::map<std::pair<int, int>, QString> covered;  // (row, column) -> "<" or "^"
    int row = 0;
    // Calls itself because rows and columns may sit inside group elements; row counts on across
    // the groups.
    std::function<void()> readRows = [&] {
      while (r_.readNextStartElement()) {
        if (r_.name() == u"table-column") {
          const int repeat = qMax(1, r_.attributes().value("table:number-columns-repeated").toInt());
          for (int k = 0; k < repeat; ++k) columnStyles_[index] << r_.attributes().value("table:style-name").toString();
          r_.skipCurrentElement();
        } else if (r_.name() == u"table-columns" || r_.name() == u"table-header-rows" || r_.name() == u"table-rows") {
          readRows();
        } else if (r_.name() == u"table-row") {
          QStringList cells;
          int column = 0;
          while (r_.readNextStartElement()) {
            if (r_.name() == u"table-cell") {
              const int across = qMax(1, r_.attributes().value("table:number-columns-spanned").toInt());
              const int down = qMax(1, r_.attributes().value("table:number-rows-spanned").toInt());
              for (int dr = 0; dr < down; ++dr)
                for (int dc = 0; dc < across; ++dc)
                  if (dr || dc) covered[{row + dr, column + dc}] = dr && !dc ? "^" : "<";
              QStringList items;
              readContent(items);
              cells << items.join('\n');
            } else {
              const auto it = covered.find({row, column});
              cells << (it == covered.end() ? QString("<") : it->second);
              r_.skipCurrentElement();
            }
            ++column;
          }
          rows << cells.join('|');
          ++row;
        } else {
          r_.skipCurrentElement();
        }
      }
    };
    readRows();
    // Cells are joined by "|" and rows by "/", so two by two cells read "[a|b/c|d]". The text is
    // also returned, to stand inside the cell that holds a nested table.
    tables_[index].text = '[' + rows.join('/') + ']';
    return tables_[index].text;
  }

  QXmlStreamReader r_;
  QString style_;
  QHash<QString, int> columnWidths_;
  QList<OdfTable> tables_;
  // Runs parallel to tables_: one list of column style names for each table.
  QList<QStringList> columnStyles_;
};

}  // namespace

QList<OdfTable> odfTables(const QString& odt) { return OdfReader(odfPart(odt, "content.xml")).run(); }

namespace {

// Walks a frame in order and appends one entry per text block; other frames are flattened into the
// same list.
void frameLines(QTextFrame::iterator it, QStringList& lines) {
  bool first = true;
  for (; !it.atEnd(); ++it, first = false) {
    QTextFrame* f = it.currentFrame();
    auto* t = qobject_cast<QTextTable*>(f);
    if (!t && f) {
      frameLines(f->begin(), lines);
      continue;
    }
    if (!t) {
      QTextFrame::iterator next = it;
      ++next;
      const QTextBlock b = it.currentBlock();
      // An empty first block directly before a table is left out, as it holds no text of its own.
      // Length 1 is just the block's end mark.
      if (first && b.length() == 1 && !next.atEnd() && qobject_cast<QTextTable*>(next.currentFrame())) continue;
      lines << b.text().remove(QChar::ObjectReplacementCharacter).replace(QChar::LineSeparator, '\n');
      continue;
    }
    for (int r = 0; r < t->rows(); ++r) {
      for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell cell = t->cellAt(r, c);
        // A merged cell is read once, at its top left. Each further row it covers adds one empty
        // line, and the columns it covers add nothing.
        if (cell.row() == r && cell.column() == c)
          frameLines(cell.begin(), lines);
        else if (cell.column() == c)
          lines << QString();
      }
    }
  }
}

}  // namespace

// Takes the first line containing the item and splits what stands before it: "  1. NumOne" gives
// label "1." at indent 2. An item not found stays "missing" at -1. Item texts must therefore not
// occur in earlier lines.
QList<ItemLabel> itemLabels(const QString& text, const QStringList& items) {
  const QStringList lines = QString(text).remove(QChar(0xFEFF)).remove('\r').split('\n');
  QList<ItemLabel> labels;
  for (const QString& item : items) {
    ItemLabel found{"missing", -1};
    for (const QString& line : lines) {
      const qsizetype at = line.indexOf(item);
      if (at < 0) continue;
      const QString before = line.left(at);
      found.indent = 0;
      while (found.indent < before.size() && before[found.indent] == ' ') ++found.indent;
      found.label = before.trimmed();
      static const QStringList kBullets{"-", "*", "+", "\u2022", "\u25e6", "\u25aa", "\u25cf", "\u25cb", "\u25a0"};
      // Converters draw bullets with different signs, so they are brought to the one word that
      // fillLists() uses as well.
      if (kBullets.contains(found.label)) found.label = "bullet";
      break;
    }
    labels << found;
  }
  return labels;
}

// QTest picks this up to print labels when a comparison fails, and frees the returned copy itself.
char* toString(const ItemLabel& l) { return qstrdup(qPrintable(QString("%1 at %2").arg(l.label).arg(l.indent))); }

ListCase fillLists(QTextDocument* doc) {
  ListCase out;
  QTextCursor c(doc);
  c.insertText("Before lists.");
  QHash<QString, QTextList*> lists;
  auto item = [&](const QString& list, QTextListFormat::Style style, int indent, const QString& text, int start = 1) {
    // The empty formats keep the new block out of the list of the block before it.
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    c.insertText(text);
    if (QTextList* l = lists.value(list)) {
      // A known key continues its list, so the numbering goes on after whatever stood in between;
      // style, indent and start count only for the first item.
      l->add(c.block());
    } else {
      QTextListFormat f;
      f.setStyle(style);
      f.setIndent(indent);
      if (start != 1) f.setProperty(vs::rtf::kListStartProperty, start);
      lists.insert(list, c.createList(f));
    }
    QTextList* l = c.block().textList();
    out.items << text;
    const QString label = vs::rtf::listItemLabel(*l, c.block());
    out.labels << (label.isEmpty() ? "bullet" : label);
    out.levels << indent;
  };
  auto paragraph = [&](const QString& text) {
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    c.insertText(text);
  };
  using S = QTextListFormat;
  item("a", S::ListDecimal, 1, "NumOne");
  item("a", S::ListDecimal, 1, "NumTwo");
  item("a", S::ListDecimal, 1, "NumThree");
  paragraph("Between paragraph.");
  item("b", S::ListDisc, 1, "BulletOne");
  item("c", S::ListLowerAlpha, 2, "AlphaOne");
  item("c", S::ListLowerAlpha, 2, "AlphaTwo");
  item("d", S::ListCircle, 3, "DeepBullet");
  item("b", S::ListDisc, 1, "BulletTwo");
  paragraph("Again paragraph.");
  // Continues list "a" after a paragraph and other lists, so this item must be number 4 and not 1.
  item("a", S::ListDecimal, 1, "NumFour");
  item("a", S::ListDecimal, 1, "NumFive");
  item("e", S::ListSquare, 1, "OtherBullet");
  item("a", S::ListDecimal, 1, "NumSix");
  paragraph("Starts paragraph.");
  // Starts at 5, so the two items are numbered 5 and 6; the roman list after it starts at 5 on its
  // own.
  item("f", S::ListDecimal, 1, "FifthItem", 5);
  item("f", S::ListDecimal, 1, "SixthItem", 5);
  item("g", S::ListUpperRoman, 1, "RomanFive", 5);
  paragraph("After lists.");
  return out;
}

QStringList officeTextLines(const QTextDocument& doc) {
  QStringList lines;
  frameLines(doc.rootFrame()->begin(), lines);
  return lines;
}

}  // namespace vs::test
