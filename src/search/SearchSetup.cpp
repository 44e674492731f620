/*
 * Turns stored RTF memos into plain text through a temporary QTextDocument, returns other text
 * unchanged, and sets this extractor before the index starts following writes.
 */
#include "search/SearchSetup.h"

#include <QTextDocument>

#include "data/Store.h"
#include "search/SearchIndex.h"
#include "shell/richtext/RichText.h"

namespace vs::search {

void installSearch(MessageSink& sink) {
  setTextExtractor([](const QString& stored) {
    if (!rtf::isRtf(stored)) return stored;
    QTextDocument doc;
    rtf::readRtf(stored, &doc);
    return rtf::writePlainText(doc);
  });
  followStore(sink);
}

}  // namespace vs::search
