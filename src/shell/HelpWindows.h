// The help windows and About.
//
// The help family is one table: each member names its procedure, the window
// whose Help button opens it, its title and its lines (kept as the windows
// show them, trailing spaces included). Every member is the same pop-up card
// (CardWindow): no title text, near-white with a blue line along each edge,
// Verdana 10 in blue, the title in bold at the top, one line every nine
// dialog units, the red hint "Click inside this window to close it" at the
// bottom. The card is 360 dialog units wide, wider when a line needs it, and
// as high as its lines need (at least 100). It closes at the first click in
// it or elsewhere, keeps its position in the INI section of its procedure,
// and several may be open at once, each on a context of its own.
//
// About is a card too: the program's name, its notices and licence, a cross
// and "&Close"; it closes on "&Close" and when it loses the focus, and keeps
// its position in the INI section "About".
#pragma once

#include <QString>
#include <vector>

#include "shell/windows/DialogConfig.h"

namespace vs {

struct HelpText {
  const char16_t* procedure;  // "hPersonalNotes"
  const char16_t* window;     // the procedure whose Help button opens it
  const char16_t* title;
  std::vector<const char16_t*> lines;
};

const std::vector<HelpText>& helpTexts();
// The member of a procedure, or nullptr.
const HelpText* helpText(const QString& procedure);

inline constexpr char16_t kHelpHint[] = u"Click inside this window to close it";

// The card of a member (needs a QGuiApplication: the width is measured).
CardConfig helpCardConfig(const HelpText& help);
CardConfig aboutConfig();

// Defines the fourteen help procedures and About in the starter's table.
void registerHelpProcedures();

}  // namespace vs
