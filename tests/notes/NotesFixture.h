// Shared fixture of the notes tests: a fresh working folder with the notes
// procedures defined, scripted answers, an environment for contexts (no
// frame: windows are top-level), a second store context that plays "another
// window" to add notes and books, and helpers to find what a procedure
// opened and what a pane shows.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>

#include "Resources.h"
#include "data/Fields.h"
#include "data/Store.h"
#include "notes/Notes.h"
#include "platform/Fonts.h"
#include "shell/richtext/MemoEditor.h"
#include "shell/richtext/RichText.h"
#include "shell/windows/BrowseView.h"
#include "shell/windows/Context.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"
#include "support/ContextFixture.h"

namespace vs::test {

// A memo of RTF whose `bold` part (if any) is bold.
inline QString rtfWithBold(const QString& text, const QString& bold = {}) {
  QTextDocument doc;
  QTextCursor c(&doc);
  c.insertText(text);
  if (!bold.isEmpty()) {
    QTextCursor b = doc.find(bold);
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    b.mergeCharFormat(f);
  }
  return rtf::writeRtf(doc);
}

// The text of a document's bold fragments, joined by "|".
inline QString boldParts(const QTextDocument& doc) {
  QStringList out;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().fontWeight() >= QFont::Bold) out << it.fragment().text();
  return out.join(u'|');
}

struct Note {
  QString book;
  qint64 chap = 0;
  QString verse;
  QString notes;
  QString crossRef;
};

inline void registerOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  initResources();
  platform::registerFontSubstitutes();
  notes::registerProcedures();
}

class NotesFixture : public ContextFixture {
 public:
  NotesFixture() { registerOnce(); }

  qint64 addNote(const Note& n) {
    FileManager& f = other->file(PNO::File);
    f.prime();
    RecordBuffer& r = f.record();
    r.set(PNO::Book, n.book);
    r.set(PNO::Chap, n.chap);
    r.set(PNO::Verse, n.verse);
    r.setRaw(PNO::Notes.index, n.notes);
    r.setRaw(PNO::CrossRef.index, n.crossRef);
    f.insert();
    return r.number(PNO::RecNumber);
  }
  // A stored note, memos included (blank when there is none).
  RecordBuffer stored(qint64 recno) {
    FileManager& f = other->file(PNO::File);
    if (!f.fetchRecord(recno)) f.record().clear();
    return f.record();
  }
  qint64 noteCount() {
    qint64 n = -1;
    other->file(PNO::File).count(nullptr, &n);
    return n;
  }

  ListWindow* startList() {
    Procedures::start(env, QStringLiteral("BrowsePNotas"), 50000);
    ListWindow* w = window<ListWindow>(QStringLiteral("BrowsePNotas"));
    if (w) (void)QTest::qWaitForWindowExposed(w);
    return w;
  }

  static MemoEditor* pane(ListWindow* list, FieldRef memo) { return list->findChild<MemoEditor*>(memo.name()); }
  static QString paneText(ListWindow* list, FieldRef memo) { return pane(list, memo)->toPlainText(); }
};

}  // namespace vs::test
