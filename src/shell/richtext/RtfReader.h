// RtfReader: RTF markup into a QTextDocument (the parser behind readRtf()).
//
// The markup is read as 16-bit units (see RtfLexer). Groups nest at most
// kMaxDepth deep; deeper groups are skipped whole. Pictures keep at most
// kMaxPictureBytes of data. The document is cleared first; its undo history
// is left off while reading and restored after.
#pragma once

#include <QStringView>

class QTextDocument;

namespace vs::rtf {

inline constexpr int kMaxDepth = 400;
inline constexpr qsizetype kMaxPictureBytes = 32 * 1024 * 1024;

void readRtfMarkup(QStringView markup, QTextDocument* doc);

}  // namespace vs::rtf
