// The RTF reader's control words and control symbols.
#include <QFont>

#include "shell/richtext/RtfCodePages.h"
#include "shell/richtext/RtfParser.h"

namespace vs::rtf::detail {

// Turns control words and control symbols into text or into changes of the parser's state. A word
// is looked up once and goes to onDestination, to onTableWord or through the switch here, and a
// word without a case does nothing. Character and paragraph words change the state that top()
// returns, so text put later takes them up. Words for fonts, colours, pictures and old-style
// numbering mostly gather values in members of the parser, and many count only in their own
// destination. Parameters come straight from the markup, so most are clamped before they are
// stored.
void Parser::onWord(const RtfToken& t) {
  const Word w = lookupWord(t.text);
  if (isDestination(w)) {
    onDestination(w);
    return;
  }
  if (isTableWord(w)) return onTableWord(w, t.param);
  State& s = top();
  const int p = t.param;
  // A toggle word is on without a parameter or with a nonzero one: \b and \b1 switch bold on, \b0
  // switches it off.
  const bool on = !t.hasParam || p != 0;
  CharProps& ch = s.ch;
  ParaProps& para = s.para;
  switch (w) {
    case Word::Ansicpg:
      // A code page that none of these tests accepts leaves the one already in force.
      if (upperHalf(p) || isDoubleByte(p) || p == kUtf8CodePage) docCodePage_ = p;
      break;
    case Word::Ansi:
      docCodePage_ = 1252;
      break;
    case Word::Mac:
      docCodePage_ = 10000;
      break;
    case Word::Pc:
      docCodePage_ = 437;
      break;
    case Word::Pca:
      docCodePage_ = 850;
      break;
    case Word::Deff:
      deff_ = p;
      // Text that comes before any \f uses the default font too, so the current state takes it at
      // once, not only at the next \plain.
      ch.font = p;
      builder_.setDefaultFont(p);
      break;
    case Word::Uc:
      s.uc = std::clamp(p, 0, 16);
      break;
    case Word::U: {
      const int unit = p < 0 ? p + 65536 : p;
      // QTextDocument takes U+2029 as a paragraph break and U+FFFC as the place of an object, so
      // neither may enter as text. The first becomes a line break within the paragraph; the second
      // is dropped, as are control characters other than the tab.
      if (unit == 0x2029)
        put(char16_t(0x2028));
      else if ((unit >= 0x20 && unit != 0xFFFC) || unit == '\t')
        put(char16_t(unit));
      // The fallback text for older readers follows even when the unit was dropped, so the skip is
      // set in either case.
      skipUnits_ = s.uc;
      break;
    }
    case Word::F:
      if (s.dest == Dest::FontTable) {
        // Within the font table \f begins the next entry. The one gathered so far must be
        // committed while fontIndex_ still holds its number.
        commitFont();
        fontIndex_ = p;
      } else {
        ch.font = p;
      }
      break;
    case Word::Fcharset:
      if (s.dest == Dest::FontTable) font_.charset = std::clamp(p, 0, 255);
      break;
    case Word::Fnil:
      font_.styleHint = -1;
      break;
    case Word::Froman:
      font_.styleHint = QFont::Serif;
      break;
    case Word::Fswiss:
      font_.styleHint = QFont::SansSerif;
      break;
    case Word::Fmodern:
      font_.styleHint = QFont::TypeWriter;
      break;
    case Word::Fscript:
      font_.styleHint = QFont::Cursive;
      break;
    case Word::Fdecor:
      font_.styleHint = QFont::Decorative;
      break;
    case Word::Ftech:
      font_.styleHint = -1;
      break;
    case Word::Red:
      red_ = std::clamp(p, 0, 255);
      // Set for a zero as well, so black written as \red0\green0\blue0 differs from an entry that
      // names no colour.
      colorGiven_ = true;
      break;
    case Word::Green:
      green_ = std::clamp(p, 0, 255);
      colorGiven_ = true;
      break;
    case Word::Blue:
      blue_ = std::clamp(p, 0, 255);
      colorGiven_ = true;
      break;
    case Word::Levelnfc:
      if (ListLevel* level = currentLevel(); level && s.dest == Dest::ListLevel) level->nfc = p;
      break;
    case Word::Levelstartat:
      // The word serves both the list table and the overrides. In an override it counts only after
      // \listoverridestartat for the same \lfolevel, and only for levels 0 to 8.
      if (ListLevel* level = currentLevel(); level && s.dest == Dest::ListLevel) {
        level->start = std::clamp(p, 0, kMaxListStart);
      } else if (s.dest == Dest::Override && lfoStartAt_ && lfoLevel_ >= 0 && lfoLevel_ < 9 && lfoStarts_.size() < 9) {
        lfoStarts_.append({lfoLevel_, std::clamp(p, 0, kMaxListStart)});
      }
      break;
    case Word::Lfolevel:
      if (s.dest == Dest::Override) {
        // An override's levels carry no number, so they are counted as they come. Each must ask
        // for its own start value again.
        ++lfoLevel_;
        lfoStartAt_ = false;
      }
      break;
    case Word::Listoverridestartat:
      if (s.dest == Dest::Override) lfoStartAt_ = true;
      break;
    case Word::Pnstart:
      if (s.dest == Dest::Pn) pnStart_ = std::clamp(p, 0, kMaxListStart);
      break;
    case Word::Listid:
      if (s.dest == Dest::List) listId_ = p;
      if (s.dest == Dest::Override) overrideListId_ = p;
      break;
    case Word::Ls:
      if (s.dest == Dest::Override)
        overrideLs_ = p;
      else
        para.ls = std::max(p, 0);
      break;
    case Word::Ilvl:
      para.ilvl = std::clamp(p, 0, 8);
      break;
    case Word::Pngblip:
      pictKind_ = 1;
      break;
    case Word::Jpegblip:
      pictKind_ = 2;
      break;
    case Word::Otherblip:
      pictKind_ = 3;
      break;
    case Word::Dibitmap:
      pictKind_ = 4;
      break;
    case Word::Picw:
      picw_ = std::clamp(p, 0, kMaxTwips);
      break;
    case Word::Pich:
      pich_ = std::clamp(p, 0, kMaxTwips);
      break;
    case Word::Picwgoal:
      picwGoal_ = std::clamp(p, 0, kMaxTwips);
      break;
    case Word::Pichgoal:
      pichGoal_ = std::clamp(p, 0, kMaxTwips);
      break;
    case Word::Picscalex:
      // At least 1, so a zero or negative scale can't reduce the picture to nothing.
      scaleX_ = std::clamp(p, 1, 1000);
      break;
    case Word::Picscaley:
      scaleY_ = std::clamp(p, 1, 1000);
      break;
    case Word::Pnlvl:
      if (s.dest == Dest::Pn) pnLevel_ = std::clamp(p, 1, 9);
      break;
    case Word::Pnlvlblt:
      // Values 10 to 12 lie above the range of \pnlvl (1 to 9), so pnLevel_ alone tells the four
      // words apart.
      if (s.dest == Dest::Pn) pnLevel_ = 10;
      break;
    case Word::Pnlvlbody:
      if (s.dest == Dest::Pn) pnLevel_ = 11;
      break;
    case Word::Pnlvlcont:
      if (s.dest == Dest::Pn) pnLevel_ = 12;
      break;
    case Word::Pndec:
      pnStyle_ = QTextListFormat::ListDecimal;
      break;
    case Word::Pnlcltr:
      pnStyle_ = QTextListFormat::ListLowerAlpha;
      break;
    case Word::Pnucltr:
      pnStyle_ = QTextListFormat::ListUpperAlpha;
      break;
    case Word::Pnlcrm:
      pnStyle_ = QTextListFormat::ListLowerRoman;
      break;
    case Word::Pnucrm:
      pnStyle_ = QTextListFormat::ListUpperRoman;
      break;
    case Word::Plain:
      ch = CharProps();
      ch.font = deff_;
      break;
    case Word::B:
      ch.bold = on;
      break;
    case Word::I:
      ch.italic = on;
      break;
    case Word::Ul:
      ch.underline = on;
      break;
    case Word::Ulnone:
      ch.underline = false;
      break;
    case Word::Strike:
      ch.strike = on;
      break;
    case Word::Fs:
      // The size is in half points: \fs without a number means 24, or 12 points.
      ch.halfPoints = t.hasParam ? std::clamp(p, 2, 3276) : 24;
      break;
    case Word::Cf:
      ch.foreground = std::clamp(p, 0, kMaxTableEntries);
      break;
    case Word::Highlight:
    case Word::Cb:
      ch.background = std::clamp(p, 0, kMaxTableEntries);
      break;
    case Word::Super:
      // Super- and subscript share one field: the later word wins, and \super0 ends a subscript
      // too.
      ch.vertical = on ? QTextCharFormat::AlignSuperScript : 0;
      break;
    case Word::Sub:
      ch.vertical = on ? QTextCharFormat::AlignSubScript : 0;
      break;
    case Word::Nosupersub:
      ch.vertical = 0;
      break;
    // Raised and lowered text (\upN, \dnN in half points) shows as super- and subscript.
    case Word::Up:
      ch.vertical = (!t.hasParam || p > 0) ? QTextCharFormat::AlignSuperScript : 0;
      break;
    case Word::Dn:
      ch.vertical = (!t.hasParam || p > 0) ? QTextCharFormat::AlignSubScript : 0;
      break;
    case Word::Pard:
      // This also clears \intbl, \itap and \ls. A table paragraph must give \intbl again after
      // \pard, or its text goes to the body and ends the open tables.
      para = ParaProps();
      break;
    case Word::Par:
      if (s.dest == Dest::Text) endParagraph();
      break;
    case Word::Line:
      if (s.dest == Dest::Text) put(char16_t(0x2028));
      break;
    case Word::Tab:
      put(u'\t');
      break;
    case Word::Ql:
      para.align = 0;
      break;
    case Word::Qc:
      para.align = 1;
      break;
    case Word::Qr:
      para.align = 2;
      break;
    case Word::Qj:
      para.align = 3;
      break;
    case Word::Li:
      para.leftTwips = clampTwips(p);
      break;
    case Word::Ri:
      para.rightTwips = clampTwips(p);
      break;
    case Word::Fi:
      para.firstTwips = clampTwips(p);
      break;
    case Word::Sb:
      para.beforeTwips = std::clamp(p, 0, kMaxTwips);
      break;
    case Word::Sa:
      para.afterTwips = std::clamp(p, 0, kMaxTwips);
      break;
    case Word::Tqr:
      tabType_ = QTextOption::RightTab;
      break;
    case Word::Tqc:
      tabType_ = QTextOption::CenterTab;
      break;
    case Word::Tqdec:
      tabType_ = QTextOption::DelimiterTab;
      break;
    case Word::Tx:
      if (para.tabs.size() < kMaxTabs) para.tabs.append({std::clamp(p, 0, kMaxTwips), tabType_});
      // An alignment word holds for the next \tx only: \tqr\tx1440\tx2880 makes a right tab at
      // 1440 and a left one at 2880.
      tabType_ = QTextOption::LeftTab;
      break;
    case Word::Intbl:
      para.inTable = true;
      break;
    case Word::Itap:
      // Not cut to kMaxTableDepth here, since onTableWord compares the level with that limit to
      // turn deeper cells into tabs.
      para.itap = std::clamp(p, 0, kMaxItap);
      break;
    case Word::Chftn:
      // The mark in the body comes before its note is counted, the one inside the note after: with
      // two notes read, the body shows 3.
      if (s.dest == Dest::Text) put(QString::number(s.note ? noteCount_ : noteCount_ + 1));
      break;
    case Word::Emdash:
      put(char16_t(0x2014));
      break;
    case Word::Endash:
      put(char16_t(0x2013));
      break;
    case Word::Bullet:
      put(char16_t(0x2022));
      break;
    case Word::Lquote:
      put(char16_t(0x2018));
      break;
    case Word::Rquote:
      put(char16_t(0x2019));
      break;
    case Word::Ldblquote:
      put(char16_t(0x201C));
      break;
    case Word::Rdblquote:
      put(char16_t(0x201D));
      break;
    case Word::Emspace:
      put(char16_t(0x2003));
      break;
    case Word::Enspace:
      put(char16_t(0x2002));
      break;
    case Word::Qmspace:
      put(char16_t(0x2005));
      break;
    case Word::Zwj:
      put(char16_t(0x200D));
      break;
    case Word::Zwnj:
      put(char16_t(0x200C));
      break;
    default:
      break;
  }
}

void Parser::onSymbol(char16_t c) {
  switch (c) {
    case '\\':
    case '{':
    case '}':
      // In double-byte code pages the second byte of a character can equal a backslash or brace,
      // as in Shift-JIS 0x95 0x5C. After a lead byte the symbol therefore completes that
      // character.
      if (awaitsTrailByte())
        addByte(c);
      else
        put(c);
      break;
    case '~':
      put(char16_t(0xA0));
      break;
    case '-':
      put(char16_t(0xAD));
      break;
    case '_':
      put(char16_t(0x2011));
      break;
    // A backslash before a line feed means the same as \par.
    case '\n':
      if (top().dest == Dest::Text) endParagraph();
      break;
    case '*':
      ignorable_ = true;
      break;
    default:
      break;
  }
}

}  // namespace vs::rtf::detail
