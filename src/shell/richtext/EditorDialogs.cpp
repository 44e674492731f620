/*
 * Builds three editor dialogs: find and replace, tab stops, and paragraph indents. The find dialog
 * does no searching; its buttons emit the current entries and flags as signals and leave it open
 * for the next search. The other two show centimetres but hold or return lengths in document
 * units, converting with kUnitsPerCm in both directions. Displayed values are rounded to
 * hundredths, so a length that passes through an entry box can come back slightly changed.
 */
#include "shell/richtext/EditorDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vs {

namespace {

// The box limits what it is given as well as what is typed: a value of 60 is shown as 50.00.
QDoubleSpinBox* cmBox(double min, QWidget* parent) {
  auto* box = new QDoubleSpinBox(parent);
  box->setRange(min, 50.0);
  box->setDecimals(2);
  box->setSingleStep(0.25);
  box->setSuffix(QStringLiteral(" cm"));
  return box;
}

// Rounds to the two decimals the boxes and the list show, so 1.2345 cm becomes 1.23.
double toCm(qreal units) { return std::round(units / kUnitsPerCm * 100.0) / 100.0; }

}  // namespace

FindReplaceDialog::FindReplaceDialog(bool replace, const QString& initial, QWidget* parent) : QDialog(parent) {
  setWindowTitle(replace ? tr("Find and Replace") : tr("Find"));
  auto* form = new QFormLayout;
  find_ = new QLineEdit(initial, this);
  form->addRow(tr("Fi&nd what:"), find_);
  // Without replace this field is not created, which is why replaceText() and setReplaceText()
  // test the pointer.
  if (replace) {
    replace_ = new QLineEdit(this);
    form->addRow(tr("Re&place with:"), replace_);
  }
  matchCase_ = new QCheckBox(tr("Match &case"), this);
  wholeWord_ = new QCheckBox(tr("Match &whole word only"), this);
  form->addRow(matchCase_);
  form->addRow(wholeWord_);

  auto* buttons = new QVBoxLayout;
  auto* next = new QPushButton(tr("&Find Next"), this);
  // Enter in a text field starts the search.
  next->setDefault(true);
  buttons->addWidget(next);
  // The entries are read when the button is clicked, so each signal carries what the dialog shows
  // at that moment.
  connect(next, &QPushButton::clicked, this, [this] { emit findNext(findText(), flags()); });
  if (replace) {
    auto* one = new QPushButton(tr("&Replace"), this);
    auto* all = new QPushButton(tr("Replace &All"), this);
    buttons->addWidget(one);
    buttons->addWidget(all);
    connect(one, &QPushButton::clicked, this, [this] { emit replaceNext(findText(), replaceText(), flags()); });
    connect(all, &QPushButton::clicked, this, [this] { emit replaceAll(findText(), replaceText(), flags()); });
  }
  auto* close = new QPushButton(tr("Close"), this);
  buttons->addWidget(close);
  buttons->addStretch();
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(form, 1);
  layout->addLayout(buttons);
}

QString FindReplaceDialog::findText() const { return find_->text(); }
QString FindReplaceDialog::replaceText() const { return replace_ ? replace_->text() : QString(); }
void FindReplaceDialog::setFindText(const QString& text) { find_->setText(text); }
void FindReplaceDialog::setReplaceText(const QString& text) {
  if (replace_) replace_->setText(text);
}

// With neither box ticked the search ignores case and also matches inside words. The direction is
// not part of these flags: FindBackward is never set.
QTextDocument::FindFlags FindReplaceDialog::flags() const {
  QTextDocument::FindFlags f;
  if (matchCase_->isChecked()) f |= QTextDocument::FindCaseSensitively;
  if (wholeWord_->isChecked()) f |= QTextDocument::FindWholeWords;
  return f;
}

TabStopsDialog::TabStopsDialog(const QList<qreal>& positions, QWidget* parent)
    : QDialog(parent), positions_(positions) {
  setWindowTitle(tr("Tab stops"));
  std::sort(positions_.begin(), positions_.end());
  entry_ = cmBox(0.01, this);
  list_ = new QListWidget(this);
  auto* set = new QPushButton(tr("&Set"), this);
  auto* clear = new QPushButton(tr("C&lear"), this);
  auto* clearAllButton = new QPushButton(tr("Clear &All"), this);
  connect(set, &QPushButton::clicked, this, [this] { setStop(entry_->value()); });
  connect(clear, &QPushButton::clicked, this, [this] { clearStop(entry_->value()); });
  connect(clearAllButton, &QPushButton::clicked, this, &TabStopsDialog::clearAll);
  // List row n stands for positions_[n], which holds because each change is followed by
  // showList(). An emptied list has current row -1; the range check drops it, and the entry keeps
  // its value.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && row < positions_.size()) entry_->setValue(toCm(positions_.at(row)));
  });
  // Set and Clear change positions_ at once, and Cancel does not put the old stops back. The
  // dialog's result tells whether the positions are to be used.
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* side = new QVBoxLayout;
  side->addWidget(set);
  side->addWidget(clear);
  side->addWidget(clearAllButton);
  side->addStretch();
  auto* left = new QVBoxLayout;
  left->addWidget(entry_);
  left->addWidget(list_);
  auto* row = new QHBoxLayout;
  row->addLayout(left, 1);
  row->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(box);
  showList();
}

// Stops less than half a unit apart count as one, so setting a stop twice adds nothing. With a
// stop at 100 units, 100.4 is ignored and 100.5 is added.
void TabStopsDialog::setStop(double cm) {
  const qreal units = cm * kUnitsPerCm;
  for (qreal p : positions_)
    if (std::abs(p - units) < 0.5) return;
  positions_.append(units);
  // Sorted again because the new stop was appended at the end, and the list shows the stops in
  // this order.
  std::sort(positions_.begin(), positions_.end());
  showList();
}

void TabStopsDialog::clearStop(double cm) {
  const qreal units = cm * kUnitsPerCm;
  // Compared with the same tolerance as in setStop(), since an exact match would fail: choosing a
  // row puts a rounded value into the entry, up to 0.005 cm away from the stored position. Every
  // stop within the tolerance is removed, and no match leaves the stops as they were.
  positions_.removeIf([units](qreal p) { return std::abs(p - units) < 0.5; });
  showList();
}

void TabStopsDialog::clearAll() {
  positions_.clear();
  showList();
}

void TabStopsDialog::showList() {
  list_->clear();
  const QLocale locale;
  for (qreal p : positions_) list_->addItem(locale.toString(toCm(p), 'f', 2) + QStringLiteral(" cm"));
}

IndentsDialog::IndentsDialog(const Indents& indents, QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Paragraph indents"));
  left_ = cmBox(0, this);
  right_ = cmBox(0, this);
  // Only the first line may be negative, which lets it start to the left of the other lines as a
  // hanging indent.
  firstLine_ = cmBox(-50, this);
  auto* form = new QFormLayout;
  form->addRow(tr("&Left:"), left_);
  form->addRow(tr("&Right:"), right_);
  form->addRow(tr("&First line:"), firstLine_);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(box);
  // Comes after the boxes are created and given their ranges, since setIndents() writes straight
  // into them.
  setIndents(indents);
}

void IndentsDialog::setIndents(const Indents& indents) {
  left_->setValue(toCm(indents.left));
  right_->setValue(toCm(indents.right));
  firstLine_->setValue(toCm(indents.firstLine));
}

// Reads back what the boxes hold, not what was passed in. Even if nothing is edited, an indent of
// 1.234 cm returns as 1.23 cm, and one of 60 cm as 50 cm.
IndentsDialog::Indents IndentsDialog::indents() const {
  return {left_->value() * kUnitsPerCm, right_->value() * kUnitsPerCm, firstLine_->value() * kUnitsPerCm};
}

}  // namespace vs
