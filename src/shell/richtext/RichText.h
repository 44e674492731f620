// Rich text: our RTF reader and writer over QTextDocument.
//
// Memos edited with the rich-text editor hold RTF markup. readRtf() fills a
// document from RTF (or from plain text, when the memo does not start with
// "{\rtf"); it never fails outright: broken or hostile input gives as much
// text as can be recovered. writeRtf() gives RTF that WordPad, Word and
// LibreOffice read, and that readRtf() reads back to the same text and
// formatting.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace vs::rtf {

// True when the text is RTF markup (starts with "{\rtf", leading blanks allowed).
bool isRtf(const QString& text);
// Replaces the document's content with the memo's text, RTF or plain.
void readRtf(const QString& memo, QTextDocument* doc);
void readRtf(const QByteArray& bytes, QTextDocument* doc);
// The document as RTF; every character outside code page 1252 as \uN?, so the
// result is plain ASCII.
QString writeRtf(const QTextDocument& doc);

}  // namespace vs::rtf
