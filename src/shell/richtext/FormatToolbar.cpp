/*
 * Builds two rows of formatting controls from kControlSpecs and keeps them in step with one bound
 * editor. The controls are built once; bind then swaps editors, and connectEditor routes the
 * editor's signals to refresh, which reads the format at the cursor into the controls, and to
 * updateEnabled, which decides what can be used. In the other direction, a click or list choice
 * runs a handler that changes the editor. The handlers listen to signals that setting a control
 * from code does not raise, so refresh never alters the text.
 */
#include "shell/richtext/FormatToolbar.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/richtext/FormatControls.h"
#include "shell/richtext/MemoEditor.h"

namespace vs {

namespace {

using C = FormatToolbar::Control;

QComboBox* makeList(const QString& tip, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setToolTip(tip);
  box->setAccessibleName(tip);
  // Keyboard focus stays in the editor, so the user can keep typing after picking a value.
  box->setFocusPolicy(Qt::NoFocus);
  // The width follows the minimum contents length set in build, not the longest item, so one long
  // font name cannot stretch the toolbar.
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumWidth(36);  // the lists give way first when the toolbar is narrow
  return box;
}

QIcon swatch(QRgb rgb, bool automatic) {
  QPixmap pm(12, 12);
  pm.fill(automatic ? Qt::transparent : QColor(rgb));
  return QIcon(pm);
}

// Values are stored as item data because they differ from the positions: Black is value 1 at index
// 0, Automatic is value 0 at index 16. Look entries up with findData.
void fillColors(QComboBox* box) {
  for (int v = 1; v <= 16; ++v) box->addItem(swatch(kColors[v - 1].rgb, false), QLatin1String(kColors[v - 1].name), v);
  box->addItem(swatch(0, true), QStringLiteral("Automatic"), 0);
}

// Removes one character property from the selection (or from the caret's
// format when nothing is selected).
void clearCharProperty(MemoEditor* editor, int property) {
  // Merging a format cannot remove a property, since one that the merged format lacks is left
  // untouched. The selected runs are therefore rewritten with full formats that no longer hold it.
  QTextCursor cursor = editor->textCursor();
  if (!cursor.hasSelection()) {
    QTextCharFormat format = editor->currentCharFormat();
    format.clearProperty(property);
    editor->setCurrentCharFormat(format);
    return;
  }
  struct Run {
    int start, end;
    QTextCharFormat format;
  };
  // Collected before any change, because rewriting formats can split or join the fragments being
  // iterated.
  QList<Run> runs;
  const int start = cursor.selectionStart(), end = cursor.selectionEnd();
  for (QTextBlock b = editor->document()->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      // Clips the fragment to the selection. With 5 to 12 selected, fragments 0-8 and 8-20 give
      // runs 5-8 and 8-12; a fragment outside gives s >= e and is dropped.
      const int s = qMax(start, f.position()), e = qMin(end, f.position() + f.length());
      if (s < e) runs.append({s, e, f.charFormat()});
    }
  }
  cursor.beginEditBlock();
  for (Run& r : runs) {
    QTextCursor range(editor->document());
    range.setPosition(r.start);
    range.setPosition(r.end, QTextCursor::KeepAnchor);
    r.format.clearProperty(property);
    range.setCharFormat(r.format);
  }
  cursor.endEditBlock();
}

}  // namespace

FormatToolbar::FormatToolbar(QWidget* parent) : QWidget(parent) {
  // updateEnabled dereferences the controls, so they must exist first.
  build();
  updateEnabled();
  // Paste depends on the clipboard, which can change without any editor signal.
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &FormatToolbar::updateEnabled);
}

FormatToolbar::~FormatToolbar() {
  if (dialog_) delete dialog_.data();
}

void FormatToolbar::build() {
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(2);
  QHBoxLayout* row[2] = {new QHBoxLayout, new QHBoxLayout};
  for (QHBoxLayout* r : row) {
    r->setSpacing(1);
    rows->addLayout(r);
  }

  auto* alignment = new QWidget(this);
  alignment->setObjectName(QStringLiteral("Alignment"));
  auto* alignLayout = new QHBoxLayout(alignment);
  alignLayout->setContentsMargins(0, 0, 0, 0);
  alignLayout->setSpacing(1);
  alignGroup_ = new QButtonGroup(this);
  alignGroup_->setExclusive(true);
  controls_[int(C::Alignment)] = alignment;

  for (const ControlSpec& spec : kControlSpecs) {
    const QString tip = QString::fromLatin1(spec.tip);
    QWidget* widget = nullptr;
    if (spec.kind == ControlKind::List) {
      widget = makeList(tip, this);
    } else {
      auto* b = new QToolButton(spec.kind == ControlKind::Radio ? alignment : this);
      b->setToolTip(tip);
      b->setAccessibleName(tip);
      b->setText(QString::fromLatin1(spec.glyph));
      b->setIcon(controlIcon(spec.id));
      b->setAutoRaise(true);
      b->setIconSize(QSize(16, 16));
      b->setFixedSize(22, 22);
      b->setFocusPolicy(Qt::NoFocus);
      b->setCheckable(spec.kind != ControlKind::Button);
      if (spec.kind == ControlKind::Radio) {
        // The button id is the control's enum value, which the idClicked handler casts back.
        alignGroup_->addButton(b, int(spec.id));
        alignLayout->addWidget(b);
      }
      widget = b;
    }
    widget->setObjectName(QString::fromLatin1(spec.tip));
    controls_[int(spec.id)] = widget;
    if (spec.kind != ControlKind::Radio) row[spec.row]->addWidget(widget);
    // The alignment group goes in right after Indents, matching its place in the table; its
    // buttons join its own layout on later passes.
    if (spec.id == C::Indents) row[0]->addWidget(alignment);
  }
  row[0]->addStretch();
  row[1]->addStretch();

  QComboBox* styles = list(C::BulletStyle);
  // Added in value order, so value v sits at index v - 1; refresh relies on that.
  for (int v = 1; v <= 6; ++v) styles->addItem(QLatin1String(kBulletStyles[v - 1].name), v);
  styles->setMinimumContentsLength(10);
  QComboBox* fonts = list(C::FontName);
  fonts->addItems(QFontDatabase::families());
  fonts->setMinimumContentsLength(12);
  QComboBox* sizes = list(C::FontSize);
  for (int s : kFontSizes) sizes->addItem(QString::number(s), s);
  sizes->setMinimumContentsLength(2);
  QComboBox* charsets = list(C::FontCharset);
  for (const CharsetSpec& cs : kCharsets) charsets->addItem(QLatin1String(cs.name), cs.charset);
  charsets->setMinimumContentsLength(7);
  // Only the colour lists show pictures; the others keep no room for one,
  // which leaves the colour lists room for their longest colour.
  for (C c : {C::BulletStyle, C::FontName, C::FontSize, C::FontCharset}) list(c)->setIconSize(QSize(0, 0));
  for (C c : {C::FontColor, C::Highlight}) {
    fillColors(list(c));
    // As wide as the longest colour ("Automatic") in the font in use.
    list(c)->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  }

  connect(button(C::New), &QAbstractButton::clicked, this, &FormatToolbar::newText);
  connect(button(C::Open), &QAbstractButton::clicked, this, &FormatToolbar::openFile);
  connect(button(C::Save), &QAbstractButton::clicked, this, &FormatToolbar::saveFile);
  connect(button(C::Print), &QAbstractButton::clicked, this, &FormatToolbar::print);
  connect(button(C::Find), &QAbstractButton::clicked, this, [this] { showFind(false); });
  connect(button(C::FindReplace), &QAbstractButton::clicked, this, [this] { showFind(true); });
  // The editor is looked up at click time, so these connections stay valid when bind changes it.
  connect(button(C::Cut), &QAbstractButton::clicked, this, [this] {
    if (editor_) editor_->cut();
  });
  connect(button(C::Copy), &QAbstractButton::clicked, this, [this] {
    if (editor_) editor_->copy();
  });
  connect(button(C::Paste), &QAbstractButton::clicked, this, [this] {
    if (editor_) editor_->paste();
  });
  connect(button(C::Undo), &QAbstractButton::clicked, this, [this] {
    if (editor_) editor_->undo();
  });
  connect(button(C::Redo), &QAbstractButton::clicked, this, [this] {
    if (editor_) editor_->redo();
  });
  connect(button(C::TabStops), &QAbstractButton::clicked, this, &FormatToolbar::showTabStops);
  connect(button(C::Indents), &QAbstractButton::clicked, this, &FormatToolbar::showIndents);
  // idClicked comes from clicks, not from setChecked, so refresh can move the checked button
  // without applying an alignment.
  connect(alignGroup_, &QButtonGroup::idClicked, this, [this](int id) {
    switch (C(id)) {
      case C::AlignCenter:
        setAlignment(Qt::AlignHCenter);
        break;
      case C::AlignRight:
        setAlignment(Qt::AlignRight);
        break;
      case C::AlignJustify:
        setAlignment(Qt::AlignJustify);
        break;
      default:
        setAlignment(Qt::AlignLeft);
        break;
    }
  });
  connect(button(C::Bullets), &QAbstractButton::clicked, this, &FormatToolbar::setBullets);
  // activated reports a user's choice, even of the entry already shown, and stays silent on
  // setCurrentIndex. Choosing the shown size again thus evens out a selection of mixed sizes.
  connect(styles, &QComboBox::activated, this, &FormatToolbar::applyBulletStyle);
  connect(fonts, &QComboBox::activated, this, &FormatToolbar::applyFontName);
  connect(sizes, &QComboBox::activated, this, &FormatToolbar::applyFontSize);
  connect(charsets, &QComboBox::activated, this, &FormatToolbar::applyCharset);
  connect(list(C::FontColor), &QComboBox::activated, this, [this] { applyColor(false); });
  connect(list(C::Highlight), &QComboBox::activated, this, [this] { applyColor(true); });
  // A toggle merges a format holding one property, so font, size and colour stay as they are.
  // apply is captured by value because it is used after build has returned.
  auto style = [this](C c, auto apply) {
    connect(button(c), &QAbstractButton::clicked, this, [this, apply](bool on) {
      if (!editor_) return;
      QTextCharFormat f;
      apply(f, on);
      editor_->mergeCurrentCharFormat(f);
    });
  };
  style(C::Bold, [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
  style(C::Italic, [](QTextCharFormat& f, bool on) { f.setFontItalic(on); });
  style(C::Underline, [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); });
}

MemoEditor* FormatToolbar::editor() const { return editor_; }
QDialog* FormatToolbar::openDialog() const { return dialog_; }
QWidget* FormatToolbar::control(Control c) const { return controls_[int(c)]; }
// Null for a control that is not a list, and callers use the result unchecked, so pass ids of kind
// List.
QComboBox* FormatToolbar::list(Control c) const { return qobject_cast<QComboBox*>(controls_[int(c)]); }
QAbstractButton* FormatToolbar::button(Control c) const { return qobject_cast<QAbstractButton*>(controls_[int(c)]); }

// Old connections go first, so the previous editor no longer drives the controls and binding the
// same editor twice does not double them. Null unbinds.
void FormatToolbar::bind(MemoEditor* editor) {
  for (const auto& c : editorConnections_) disconnect(c);
  editorConnections_.clear();
  if (dialog_) dialog_->close();
  editor_ = editor;
  if (editor_) connectEditor();
  refresh();
  // Needed besides refresh, which returns at once without an editor; in that case this call
  // disables the controls.
  updateEnabled();
}

void FormatToolbar::connectEditor() {
  MemoEditor* e = editor_;
  // Changes of position, format or text re-read the formats; changes of availability just update
  // what is enabled. The handles are kept so that bind can disconnect them.
  editorConnections_ << connect(e, &QTextEdit::cursorPositionChanged, this, &FormatToolbar::refresh)
                     << connect(e, &QTextEdit::currentCharFormatChanged, this, &FormatToolbar::refresh)
                     << connect(e, &QTextEdit::textChanged, this, &FormatToolbar::refresh)
                     << connect(e, &QTextEdit::undoAvailable, this, &FormatToolbar::updateEnabled)
                     << connect(e, &QTextEdit::redoAvailable, this, &FormatToolbar::updateEnabled)
                     << connect(e, &QTextEdit::copyAvailable, this, &FormatToolbar::updateEnabled)
                     << connect(e, &MemoEditor::readOnlyChanged, this, &FormatToolbar::updateEnabled)
                     << connect(e, &QObject::destroyed, this, [this] { bind(nullptr); });
}

void FormatToolbar::setViewMode(bool on) {
  viewMode_ = on;
  updateEnabled();
}

void FormatToolbar::updateEnabled() {
  // A read-only editor takes no format at all; view mode keeps the styles.
  const bool bound = editor_ != nullptr && !editor_->isReadOnly();
  const bool edits = bound && !viewMode_;
  for (const ControlSpec& spec : kControlSpecs) control(spec.id)->setEnabled(spec.lockedInView ? edits : bound);
  control(C::Alignment)->setEnabled(bound);
  // In view mode Undo to Paste are already off through lockedInView, so nothing is left to refine.
  if (!edits) return;
  QTextDocument* doc = editor_->document();
  const bool selection = editor_->textCursor().hasSelection();
  control(C::Undo)->setEnabled(doc->isUndoAvailable());
  control(C::Redo)->setEnabled(doc->isRedoAvailable());
  control(C::Cut)->setEnabled(selection);
  control(C::Copy)->setEnabled(selection);
  control(C::Paste)->setEnabled(editor_->canPaste());
}

void FormatToolbar::refresh() {
  // refreshing_ drops calls that come back in while the controls are being set.
  if (!editor_ || refreshing_) return;
  refreshing_ = true;
  const QTextCursor cursor = editor_->textCursor();
  const QTextCharFormat format = editor_->currentCharFormat();
  // Fills what the text leaves unset from the document's default font: text without a size in a 10
  // point document shows 10.
  const QFont font = format.font().resolve(editor_->document()->defaultFont());

  button(C::Bold)->setChecked(font.bold());
  button(C::Italic)->setChecked(font.italic());
  button(C::Underline)->setChecked(font.underline());

  QComboBox* fonts = list(C::FontName);
  int at = fonts->findText(font.family(), Qt::MatchFixedString);
  // A family missing from the list is added in alphabetical place so that it can be shown, and
  // stays there. With Arial, Courier and Times listed, Georgia goes in at index 2. An empty family
  // keeps at = -1, which blanks the list.
  if (at < 0 && !font.family().isEmpty()) {
    at = 0;
    while (at < fonts->count() && fonts->itemText(at).compare(font.family(), Qt::CaseInsensitive) < 0) ++at;
    fonts->insertItem(at, font.family());
  }
  fonts->setCurrentIndex(at);
  // 10.5 rounds to 11 and shows as 11. A size not listed, such as 13, gives index -1, which blanks
  // the list rather than showing a wrong size.
  list(C::FontSize)->setCurrentIndex(list(C::FontSize)->findData(qRound(font.pointSizeF())));
  const QVariant charset = format.property(kFontCharsetProperty);
  list(C::FontCharset)->setCurrentIndex(list(C::FontCharset)->findData(charset.isValid() ? charset.toInt() : 0));
  // A colour outside the sixteen comes back as -1, matches no entry and blanks the list.
  list(C::FontColor)->setCurrentIndex(list(C::FontColor)->findData(colorValue(format, QTextFormat::ForegroundBrush)));
  list(C::Highlight)->setCurrentIndex(list(C::Highlight)->findData(colorValue(format, QTextFormat::BackgroundBrush)));

  const Qt::Alignment a = cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
  C align = C::AlignLeft;
  if (a & Qt::AlignHCenter)
    align = C::AlignCenter;
  else if (a & Qt::AlignJustify)
    align = C::AlignJustify;
  else if (a & (Qt::AlignRight | Qt::AlignTrailing))
    align = C::AlignRight;
  // The exclusive group unchecks the previous button by itself.
  button(align)->setChecked(true);

  const QTextList* textList = cursor.currentList();
  button(C::Bullets)->setChecked(textList != nullptr);
  if (textList) {
    const int value = bulletValue(textList->format().style());
    // Outside a list, or with an unlisted style, the earlier choice stays and is what setBullets
    // applies next.
    if (value) list(C::BulletStyle)->setCurrentIndex(value - 1);
  }
  refreshing_ = false;
  updateEnabled();
}

void FormatToolbar::setAlignment(Qt::Alignment a) {
  if (!editor_) return;
  editor_->setAlignment(a);
  refresh();
}

void FormatToolbar::setBullets(bool on) {
  if (!editor_) return;
  QTextCursor cursor = editor_->textCursor();
  // Joins the edits, including the nested block in applyToSelectedBlocks, into one undo step.
  cursor.beginEditBlock();
  if (on) {
    QTextListFormat format;
    format.setStyle(bulletStyle(list(C::BulletStyle)->currentData().toInt()));
    // An unindented paragraph gives a list indent of 1, one at indent 2 gives 3.
    format.setIndent(qMax(1, cursor.blockFormat().indent() + 1));
    cursor.createList(format);
  } else {
    applyToSelectedBlocks(cursor, [](QTextBlockFormat& f) {
      // Index -1 takes the paragraph out of its list. Resetting the indent also drops one it had
      // before the list.
      f.setObjectIndex(-1);
      f.setIndent(0);
    });
  }
  cursor.endEditBlock();
  refresh();
}

void FormatToolbar::applyBulletStyle() {
  if (!editor_) return;
  QTextCursor cursor = editor_->textCursor();
  // Inside a list, the list's own format changes, so its items outside the selection change style
  // too and the indent is kept. Elsewhere, picking a style starts a list.
  if (QTextList* textList = cursor.currentList()) {
    QTextListFormat format = textList->format();
    format.setStyle(bulletStyle(list(C::BulletStyle)->currentData().toInt()));
    textList->setFormat(format);
    refresh();
  } else {
    setBullets(true);
  }
}

void FormatToolbar::applyFontName() {
  if (!editor_) return;
  QTextCharFormat f;
  f.setFontFamilies(QStringList{list(C::FontName)->currentText()});
  editor_->mergeCurrentCharFormat(f);
}

void FormatToolbar::applyFontSize() {
  if (!editor_) return;
  QTextCharFormat f;
  f.setFontPointSize(list(C::FontSize)->currentData().toInt());
  editor_->mergeCurrentCharFormat(f);
}

void FormatToolbar::applyCharset() {
  if (!editor_) return;
  const int charset = list(C::FontCharset)->currentData().toInt();
  if (charset == 0) {  // ANSI is the charset of text without one
    clearCharProperty(editor_, kFontCharsetProperty);
  } else {
    QTextCharFormat f;
    f.setProperty(kFontCharsetProperty, charset);
    editor_->mergeCurrentCharFormat(f);
  }
  refresh();
}

void FormatToolbar::applyColor(bool highlight) {
  if (!editor_) return;
  QComboBox* box = list(highlight ? C::Highlight : C::FontColor);
  const int value = box->currentData().toInt();
  const int property = highlight ? QTextFormat::BackgroundBrush : QTextFormat::ForegroundBrush;
  // Automatic removes the brush instead of setting a colour, so the text follows the default
  // again.
  if (value == 0) {
    clearCharProperty(editor_, property);
  } else {
    QTextCharFormat f;
    // Values 1 to 16 index the table one lower: Red is 10, taken from kColors[9], and colorValue
    // maps the brush back to 10.
    f.setProperty(property, QBrush(QColor(kColors[value - 1].rgb)));
    editor_->mergeCurrentCharFormat(f);
  }
  refresh();
}

}  // namespace vs
