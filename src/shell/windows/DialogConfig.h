// DialogConfig and CardConfig: the settings of the two small window kinds
// that edit or show no record of their own.
//
// A dialog (DialogWindow) edits local values (`Loc:StartDate`), not a
// record: each local is an entry with a picture ("@D10" dates, "@S30" text),
// a prompt and, for a date, the calendar button beside it. Every local starts
// blank each time the dialog opens. OK hands the values, in the order of
// `locals`, to `okProcedure`, called on the dialog's context (the dialog
// waits for it and then closes, answering completed); without one, OK just
// closes answering completed, and the values are what values() held. Cancel
// closes answering cancelled. With `closeOnFocusLoss`, the dialog closes as
// Cancel does when a window of another context takes the focus (the windows
// the dialog itself opens, its calendar and its okProcedure's, keep it).
//
// A card (CardWindow) is a pop-up note: fixed texts, pictures and
// optionally one memo of the caller's record shown read-only. It closes on a
// left press, left double-click or right press anywhere in it, on its close
// button, and as soon as another window takes the focus; the click that
// took the focus acts in that window. It answers nothing and writes nothing.
#pragma once

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

#include "data/Dictionary.h"
#include "shell/windows/WindowConfig.h"

namespace vs {

// One local value of a dialog and its entry.
struct LocalConfig {
  QString name;  // "Loc:StartDate"
  QString prompt;
  DluRect promptRect;
  QString picture;  // "@D10": a date (a day number); "@Sn": text of n characters
  QString tip;
  DluRect rect;
  ButtonConfig dateButton;  // the calendar beside a date entry ("...")
  LookConfig look, promptLook;
};

struct DialogConfig {
  QString procedure;  // "GetBibleStudyDateRange"; also the INI section
  QString caption;
  QString icon;
  DluSize size;
  FontConfig font;
  bool resizable = false;

  std::vector<LocalConfig> locals;  // in tab order, before OK and Cancel
  std::vector<TextConfig> texts;
  std::vector<PictureConfig> pictures;
  ButtonConfig ok, cancel;
  QString okProcedure;  // "PrintBibleStudy"; called with the values
  bool closeOnFocusLoss = true;
};

// A memo of the caller's record shown on a card, read-only.
struct CardMemoConfig {
  FieldRef field;
  DluRect rect;
  bool richText = false;  // the rich-text display, else a plain text box
  LookConfig look;
};

struct CardConfig {
  QString procedure;  // "hBibleStudy"; also the INI section of its position
  QString caption;    // may be empty: a window without title text
  QString icon;
  DluSize size;
  FontConfig font;
  QColor background;
  QColor border;               // a line along each edge; invalid: none
  std::optional<FileId> file;  // opened while the card is up (its memo's file)

  std::vector<TextConfig> texts;  // title, lines, hint
  std::vector<PictureConfig> pictures;
  std::optional<CardMemoConfig> memo;
  ButtonConfig close;        // "&Close"; any click closes the card anyway
  bool closeOnClick = true;  // false: only its close button and the loss of the focus close it
};

}  // namespace vs
