// RtfLexer: splits RTF markup into tokens.
//
// The input is a string of 16-bit units: bytes of an RTF file widened one to
// one (Latin-1), or a memo string. Tokens are group braces, control words with
// their optional numeric parameter, control symbols, \'hh bytes, runs of text
// and \binN data. The lexer never reads past the end: a truncated word, hex
// escape or \bin gives what is there. Parameters are clamped to +-kMaxParam,
// control words to kMaxWordLength letters, and \binN to the remaining input.
// CR and LF in text are dropped (RTF ignores them); "\" before CR or LF is
// reported as the symbol '\n' (a paragraph mark).
#pragma once

#include <QStringView>

namespace vs::rtf {

struct RtfToken {
  enum Kind { End, GroupOpen, GroupClose, Word, Symbol, Hex, Text, Binary };
  Kind kind = End;
  QStringView text;  // the word's name, the text run, or the \bin data
  int param = 0;
  bool hasParam = false;
  char16_t symbol = 0;  // for Symbol; the byte for Hex
};

class RtfLexer {
 public:
  static constexpr int kMaxParam = 1'000'000'000;
  static constexpr int kMaxWordLength = 32;

  explicit RtfLexer(QStringView input) : in_(input) {}
  RtfToken next();
  bool atEnd() const { return pos_ >= in_.size(); }

 private:
  RtfToken readControl();
  RtfToken readText();

  QStringView in_;
  qsizetype pos_ = 0;
};

}  // namespace vs::rtf
