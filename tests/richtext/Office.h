// LibreOffice and pandoc for the rich-text tests: converting files with
// them, and reading what LibreOffice made of a table.
//
// Both programs are Debian packages that scripts/setup installs; a test that
// needs one fails when it is missing, since CI runs every test.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTextDocument;

namespace vs::test {

// soffice --headless --convert-to FILTER --outdir OUTDIR FILE (with the
// extra arguments before FILE, e.g. an --infilter) in a profile of its own
// under profileDir. True when the program ran and succeeded.
bool sofficeConvert(const QString& file, const QString& filter, const QString& outDir, const QString& profileDir,
                    const QStringList& extra = {});
// pandoc's output for the arguments (input file included); empty on failure.
QString pandoc(const QStringList& args);
// A part of a zipped ODF document (content.xml, styles.xml).
QByteArray odfPart(const QString& odt, const char* name);
// The lines of a text file that LibreOffice wrote (UTF-8, its BOM dropped).
QStringList textLines(const QString& path);

// A table of an ODF text document: its text as RtfFacts' textOf() shows a
// table ([a|b/c|d], < and ^ where spanned cells cover a place) and its
// column widths in twips.
struct OdfTable {
  QString text;
  QList<int> widths;
};
// Every table of the document, nested ones after the table holding them.
QList<OdfTable> odfTables(const QString& odt);

// The lines LibreOffice's text export gives for what the document holds:
// a line for each paragraph, a table cell's paragraphs on lines of their
// own, row by row, and an empty line where a cell above covers a place. The
// empty paragraph Qt keeps before a table that starts a frame has none.
QStringList officeTextLines(const QTextDocument& doc);

// How a program's text output labels list items: for each item text, the
// label before it on its line ("bullet" for any bullet sign) and the spaces
// it is indented by; an item text not found gets the label "missing".
struct ItemLabel {
  QString label;
  int indent = -1;
  bool operator==(const ItemLabel&) const = default;
};
QList<ItemLabel> itemLabels(const QString& text, const QStringList& items);
// For QCOMPARE's messages.
char* toString(const ItemLabel& l);

// Bullet and numbered lists interleaved with paragraphs and with each other,
// nested three deep, and lists that start at 5: the item texts, the labels
// the program gives them ("bullet" for bullets) and their nesting levels.
struct ListCase {
  QStringList items, labels;
  QList<int> levels;
};
ListCase fillLists(QTextDocument* doc);

}  // namespace vs::test
