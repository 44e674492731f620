/*
 * Cuts RTF markup into tokens in one forward pass. next() looks at one character and either takes
 * a brace itself or hands over to readControl() or readText(), which leave pos_ just after what
 * they took. Token text is a view into the input, not a copy, so the input must outlive the
 * tokens.
 */
#include "shell/richtext/RtfLexer.h"

namespace vs::rtf {

namespace {

bool isLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char16_t c) { return c >= '0' && c <= '9'; }

RtfToken token(RtfToken::Kind kind) {
  RtfToken t;
  t.kind = kind;
  return t;
}

int hexValue(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

RtfToken RtfLexer::next() {
  while (pos_ < in_.size()) {
    const char16_t c = in_[pos_].unicode();
    if (c == '{') {
      ++pos_;
      return token(RtfToken::GroupOpen);
    }
    if (c == '}') {
      ++pos_;
      return token(RtfToken::GroupClose);
    }
    if (c == '\\') return readControl();
    if (c == '\r' || c == '\n') {
      ++pos_;
      continue;
    }
    return readText();
  }
  return token(RtfToken::End);
}

RtfToken RtfLexer::readText() {
  const qsizetype start = pos_;
  // next() has ruled out the stop characters at pos_, so a run holds at least one character and
  // the token loop moves on.
  while (pos_ < in_.size()) {
    const char16_t c = in_[pos_].unicode();
    if (c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n') break;
    ++pos_;
  }
  RtfToken t = token(RtfToken::Text);
  t.text = in_.mid(start, pos_ - start);
  return t;
}

RtfToken RtfLexer::readControl() {
  ++pos_;  // the backslash
  if (pos_ >= in_.size()) return token(RtfToken::End);
  const char16_t c = in_[pos_].unicode();
  if (!isLetter(c)) {
    ++pos_;
    RtfToken t = token(RtfToken::Symbol);
    // A backslash before CR LF gives one '\n': the CR is taken here and next() drops the LF.
    t.symbol = (c == '\r') ? u'\n' : c;
    if (c == '\'') {
      int value = 0, digits = 0;
      // One digit is enough: \'e9 gives 14 * 16 + 9 = 233, \'4 before a space gives 4.
      while (digits < 2 && pos_ < in_.size() && hexValue(in_[pos_].unicode()) >= 0) {
        value = value * 16 + hexValue(in_[pos_].unicode());
        ++pos_;
        ++digits;
      }
      t.symbol = 0;  // a lone \' is dropped as an unknown symbol
      if (digits > 0) {
        t.kind = RtfToken::Hex;
        t.symbol = char16_t(value);
      }
    }
    return t;
  }
  const qsizetype start = pos_;
  while (pos_ < in_.size() && isLetter(in_[pos_].unicode())) ++pos_;
  RtfToken t = token(RtfToken::Word);
  t.text = in_.mid(start, std::min<qsizetype>(pos_ - start, kMaxWordLength));
  bool negative = false;
  // A minus with no digit after it stays in the input as text.
  if (pos_ < in_.size() && in_[pos_] == u'-' && pos_ + 1 < in_.size() && isDigit(in_[pos_ + 1].unicode())) {
    negative = true;
    ++pos_;
  }
  long long value = 0;
  while (pos_ < in_.size() && isDigit(in_[pos_].unicode())) {
    t.hasParam = true;
    // Digits past the limit are consumed but no longer counted, so the value can't overflow.
    if (value <= kMaxParam) value = value * 10 + (in_[pos_].unicode() - '0');
    ++pos_;
  }
  if (value > kMaxParam) value = kMaxParam;
  t.param = static_cast<int>(negative ? -value : value);
  // One space ends the word and is not text; \bin data starts right after it.
  if (pos_ < in_.size() && in_[pos_] == u' ') ++pos_;
  if (t.text == u"bin" && t.hasParam) {
    const qsizetype length = std::clamp<qsizetype>(t.param, 0, in_.size() - pos_);
    t.kind = RtfToken::Binary;
    t.text = in_.mid(pos_, length);
    pos_ += length;
  }
  return t;
}

}  // namespace vs::rtf
