// The formatting toolbar's own dialogs: Find / Find and Replace, Tab stops
// and Paragraph indents.
//
// None runs an event loop of its own: the toolbar shows them with open() or
// show() and acts on their signals. Distances are shown in centimetres and
// handed over in document units (kUnitsPerCm), the units QTextBlockFormat
// margins and tab positions are in.
#pragma once

#include <QDialog>
#include <QList>
#include <QTextDocument>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vs {

// Document units per centimetre (96 units an inch).
inline constexpr double kUnitsPerCm = 96.0 / 2.54;

class FindReplaceDialog : public QDialog {
  Q_OBJECT

 public:
  FindReplaceDialog(bool replace, const QString& initial, QWidget* parent);
  QString findText() const;
  QString replaceText() const;
  QTextDocument::FindFlags flags() const;
  void setFindText(const QString& text);
  void setReplaceText(const QString& text);

 signals:
  void findNext(const QString& text, QTextDocument::FindFlags flags);
  void replaceNext(const QString& text, const QString& with, QTextDocument::FindFlags flags);
  void replaceAll(const QString& text, const QString& with, QTextDocument::FindFlags flags);

 private:
  QLineEdit* find_;
  QLineEdit* replace_ = nullptr;
  QCheckBox* matchCase_;
  QCheckBox* wholeWord_;
};

class TabStopsDialog : public QDialog {
  Q_OBJECT

 public:
  TabStopsDialog(const QList<qreal>& positions, QWidget* parent);
  // Sorted positions in document units.
  QList<qreal> positions() const { return positions_; }
  // Adds or removes a stop at a distance in centimetres (the "Set" and
  // "Clear" buttons, for the distance in the entry).
  void setStop(double cm);
  void clearStop(double cm);
  void clearAll();

 private:
  void showList();

  QList<qreal> positions_;
  QDoubleSpinBox* entry_;
  QListWidget* list_;
};

class IndentsDialog : public QDialog {
  Q_OBJECT

 public:
  struct Indents {
    qreal left = 0, right = 0, firstLine = 0;  // document units
  };
  IndentsDialog(const Indents& indents, QWidget* parent);
  Indents indents() const;
  void setIndents(const Indents& indents);

 private:
  QDoubleSpinBox* left_;
  QDoubleSpinBox* right_;
  QDoubleSpinBox* firstLine_;
};

}  // namespace vs
