// Shared fixture of the text reference tests: a fresh working folder with
// the book lookups and the text reference procedures defined, and helpers
// to add references through a second context and read them back.
#pragma once

#include <QTest>

#include "Resources.h"
#include "data/Fields.h"
#include "notes/Notes.h"
#include "platform/Fonts.h"
#include "shell/richtext/MemoEditor.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"
#include "support/ContextFixture.h"
#include "textrefs/TextRefs.h"

namespace vs::test {

struct TextRef {
  QString keywords = {};
  QString book = {};
  qint64 chapt = 0;
  QString verse = {};
  QString text = {};  // RTF or plain
};

class TextRefsFixture : public ContextFixture {
 public:
  TextRefsFixture() {
    static const bool registered = [] {
      initResources();
      platform::registerFontSubstitutes();
      notes::registerProcedures();  // the book lookups
      textrefs::registerProcedures();
      return true;
    }();
    Q_UNUSED(registered);
  }

  // Added as another window would, with no key record.
  qint64 addRef(const TextRef& t) {
    FileManager& f = other->file(TER::File);
    f.prime();
    RecordBuffer& r = f.record();
    r.set(TER::Keywords, t.keywords);
    r.set(TER::Book, t.book);
    r.set(TER::Chapt, t.chapt);
    r.set(TER::Verse, t.verse);
    r.setRaw(TER::Text.index, t.text);
    f.insert();
    return r.number(TER::RecNumber);
  }
  RecordBuffer stored(qint64 recno) {
    FileManager& f = other->file(TER::File);
    if (!f.fetchRecord(recno)) f.record().clear();
    return f.record();
  }

  ListWindow* startList() {
    Procedures::start(env, QStringLiteral("TextReferences"), 25000);
    ListWindow* w = window<ListWindow>(QStringLiteral("TextReferences"));
    if (w) (void)QTest::qWaitForWindowExposed(w);
    return w;
  }
  static FormWindow* form() {
    FormWindow* w = window<FormWindow>(QStringLiteral("UpdTextReferences"));
    if (w) {
      w->activateWindow();
      (void)QTest::qWaitForWindowActive(w);
    }
    return w;
  }
};

}  // namespace vs::test
