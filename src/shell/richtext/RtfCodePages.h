// Code pages for RTF: decoding the 8-bit bytes of \'hh escapes and of raw text.
//
// The single-byte Windows code pages (874, 1250-1258), the DOS pages 437 and
// 850 and Mac Roman are decoded from our own tables; double-byte pages (932,
// 936, 949, 950, 1361) through QStringDecoder when the Qt build carries ICU,
// otherwise their bytes become U+FFFD; 65001 is UTF-8. Unknown code pages
// decode as 1252.
// codePageForCharset() maps a font's \fcharset to the code page its bytes are
// in (0 when the charset has none of its own, e.g. DEFAULT or SYMBOL).
#pragma once

#include <QByteArrayView>
#include <QString>

namespace vs::rtf {

inline constexpr int kUtf8CodePage = 65001;

// The 128 characters of bytes 0x80-0xFF in a single-byte code page, or nullptr.
const char16_t* upperHalf(int codePage);
// Code page of an RTF font charset; 0 when the document code page applies.
int codePageForCharset(int charset);
// True for the double-byte code pages, whose lead bytes take a second byte.
bool isDoubleByte(int codePage);
// True when b starts a two-byte character in the double-byte code page.
bool isLeadByte(int codePage, unsigned char b);
// Appends the bytes, decoded in the code page, to out.
void appendDecoded(QString& out, QByteArrayView bytes, int codePage);
// The byte of c in code page 1252, or -1 when 1252 has no such character.
int toCp1252(char16_t c);

}  // namespace vs::rtf
