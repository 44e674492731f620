// FormatToolbar: the formatting toolbar of one memo editor.
//
// Twenty-eight controls in two rows: file and edit buttons, tab stops,
// indents, alignment, bullets and the bullet style on the first row; font
// name, size, character set, bold, italic, underline, font colour and
// highlight on the second. bind() attaches it to one MemoEditor (or to none);
// the controls act on that editor only and show the state of the text at its
// caret, following every caret move. No control takes the focus by Tab or
// click, so the editor keeps it.
//
// Every answer a person gives (file names, the printer, "Text is changed",
// "Search") goes through vs::platform::dialogs(). Find, Find and Replace, Tab
// stops and Paragraph indents open small dialogs of our own without a nested
// event loop; find(), replaceNext() and replaceAll() are what those dialogs
// call and may be called directly.
//
// setViewMode(true) disables the controls that change the text's content or
// its typeface (New to Paragraph indents, bullet style, font name, size,
// character set, font colour and highlight); alignment, bullets and the
// styles stay usable, as the view-mode forms want. While the bound editor is
// read-only every control is disabled.
#pragma once

#include <QPointer>
#include <QTextDocument>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QDialog;

namespace vs {

class MemoEditor;

class FormatToolbar : public QWidget {
  Q_OBJECT

 public:
  enum class Control {
    New,
    Open,
    Save,
    Print,
    Find,
    FindReplace,
    Cut,
    Copy,
    Paste,
    Undo,
    Redo,
    TabStops,
    Indents,
    Alignment,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    Bullets,
    BulletStyle,
    FontName,
    FontSize,
    FontCharset,
    Bold,
    Italic,
    Underline,
    FontColor,
    Highlight,
  };
  // Alignment is the group that holds the four alignment radio buttons.
  static constexpr int kControlCount = 28;

  explicit FormatToolbar(QWidget* parent = nullptr);
  ~FormatToolbar() override;

  void bind(MemoEditor* editor);
  MemoEditor* editor() const;

  void setViewMode(bool on);
  bool isViewMode() const { return viewMode_; }

  // The control's widget: a QAbstractButton for buttons and checks, a
  // QComboBox for the drop lists.
  QWidget* control(Control c) const;
  QComboBox* list(Control c) const;
  QAbstractButton* button(Control c) const;

  // Searches forward from the caret (wrapping once to the start); selects the
  // match, or shows "Search" / "\"text\" not found." and returns false.
  bool find(const QString& text, QTextDocument::FindFlags flags = {});
  // Replaces the selection when it is the searched text, then finds the next.
  bool replaceNext(const QString& text, const QString& with, QTextDocument::FindFlags flags = {});
  // Replaces every occurrence as one undo step; a miss is told like find's.
  int replaceAll(const QString& text, const QString& with, QTextDocument::FindFlags flags = {});

  // The actions behind the buttons (also reachable for forms and tests).
  void newText();
  void openFile();
  void saveFile();
  void print();

  // Our own dialogs while open (null otherwise): Find, Find and Replace, Tab
  // stops, Paragraph indents.
  QDialog* openDialog() const;

 private:
  void build();
  void connectEditor();
  void refresh();
  void updateEnabled();
  // Asks "Text is changed" when file text would be lost; false stops the action.
  bool confirmReplace();
  void showDialog(QDialog* dialog);
  void showFind(bool replace);
  void showTabStops();
  void showIndents();
  void setAlignment(Qt::Alignment a);
  void setBullets(bool on);
  void applyBulletStyle();
  void applyFontName();
  void applyFontSize();
  void applyCharset();
  void applyColor(bool highlight);
  void notFound(const QString& text);

  QPointer<MemoEditor> editor_;
  QList<QMetaObject::Connection> editorConnections_;
  QWidget* controls_[kControlCount] = {};
  QButtonGroup* alignGroup_ = nullptr;
  QPointer<QDialog> dialog_;
  bool viewMode_ = false;
  bool refreshing_ = false;
};

}  // namespace vs
