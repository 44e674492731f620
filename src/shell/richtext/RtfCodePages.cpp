/*
 * Turns the 8-bit bytes of RTF text into QString characters and finds the 1252 byte of a
 * character. A font's charset picks a page, and appendDecoded() sends the bytes down one of three
 * paths: UTF-8, a Qt decoder for double-byte pages, or a 128-entry table for the upper half of a
 * single-byte page. isLeadByte() has to know the same pages as isDoubleByte(), since a caller that
 * collects bytes needs both to tell where a character ends.
 */
#include "shell/richtext/RtfCodePages.h"

#include <QHash>
#include <QStringDecoder>

namespace vs::rtf {

int codePageForCharset(int charset) {
  switch (charset) {
    case 0:
      return 1252;  // ANSI
    case 77:
      return 10000;  // Mac Roman
    case 128:
      return 932;  // Shift JIS
    case 129:
      return 949;  // Hangul
    case 130:
      return 1361;  // Johab
    case 134:
      return 936;  // GB2312
    case 136:
      return 950;  // Big5
    case 161:
      return 1253;  // Greek
    case 162:
      return 1254;  // Turkish
    case 163:
      return 1258;  // Vietnamese
    case 177:
      return 1255;  // Hebrew
    case 178:
      return 1256;  // Arabic
    case 186:
      return 1257;  // Baltic
    case 204:
      return 1251;  // Cyrillic
    case 222:
      return 874;  // Thai
    case 238:
      return 1250;  // Eastern European
    case 254:
      return 437;  // PC 437
    case 255:
      return 850;  // OEM
    default:
      return 0;  // DEFAULT (1), SYMBOL (2) and the rest
  }
}

bool isDoubleByte(int codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

bool isLeadByte(int codePage, unsigned char b) {
  switch (codePage) {
    case 932:
      return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 1361:
      return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xF9);
    case 936:
    case 949:
    case 950:
      return b >= 0x81 && b <= 0xFE;
    default:
      return false;
  }
}

namespace {

const char* icuName(int codePage) {
  switch (codePage) {
    case 932:
      return "Shift_JIS";
    case 936:
      return "GBK";
    case 949:
      return "windows-949";
    case 950:
      return "Big5";
    case 1361:
      return "Johab";
    default:
      return nullptr;
  }
}

void appendDoubleByte(QString& out, QByteArrayView bytes, int codePage) {
  const char* name = icuName(codePage);
  QStringDecoder decoder(name ? name : "windows-1252");
  // Without a converter for the page, ASCII bytes are kept and each other byte gives one U+FFFD,
  // so a two-byte character can come out as two marks, or as a mark and a letter.
  if (!decoder.isValid()) {
    for (char b : bytes) out += static_cast<unsigned char>(b) < 0x80 ? QChar(b) : QChar(0xFFFD);
    return;
  }
  out += decoder.decode(bytes);
}

}  // namespace

void appendDecoded(QString& out, QByteArrayView bytes, int codePage) {
  if (codePage == kUtf8CodePage) {
    out += QString::fromUtf8(bytes);
    return;
  }
  if (isDoubleByte(codePage)) return appendDoubleByte(out, bytes, codePage);
  const char16_t* upper = upperHalf(codePage);
  if (!upper) upper = upperHalf(1252);
  for (char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    // NUL bytes give no character. The table starts at byte 0x80, so 0xE9 reads upper[0x69].
    if (u == 0) continue;
    out += QChar(u < 0x80 ? char16_t(u) : upper[u - 0x80]);
  }
}

int toCp1252(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  // Built once, on first use, from the 32 places where 1252 differs from Latin-1: U+20AC is at
  // index 0 and gives 0x80.
  static const QHash<char16_t, int> reverse = [] {
    QHash<char16_t, int> map;
    const char16_t* upper = upperHalf(1252);
    for (int i = 0; i < 0x20; ++i)
      if (upper[i] != 0xFFFD) map.insert(upper[i], 0x80 + i);
    return map;
  }();
  return reverse.value(c, -1);
}

}  // namespace vs::rtf
