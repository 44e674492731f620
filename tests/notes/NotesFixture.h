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
#include "shell/richtext/MemoEditor.h"
#include "shell/richtext/RichText.h"
#include "shell/windows/BrowseView.h"
#include "shell/windows/Context.h"
#include "shell/windows/DialogUnits.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"
#include "support/Scripted.h"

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
  registerFontSubstitutes();
  notes::registerProcedures();
}

class NotesFixture {
 public:
  NotesFixture() {
    registerOnce();
    env.store.folder = dir.path();
    env.sink = &sink;
    ini = std::make_unique<QSettings>(dir.file(QStringLiteral("Vellumstone.INI")), QSettings::IniFormat);
    env.ini = ini.get();
    other = std::make_unique<StoreContext>(env.store, otherSink);
  }
  ~NotesFixture() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows << w;
    for (const QPointer<QWidget>& w : windows)
      if (w && w->isVisible()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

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
  void addBooks(FileId file, const QStringList& names) {
    FileManager& f = other->file(file);
    for (const QString& name : names) {
      f.prime();
      f.record().set(1, name);
      f.insert();
    }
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

  // The visible window of a kind with a procedure's name, top-level or in an
  // MDI area.
  template <class W>
  static W* window(const QString& procedure) {
    for (QWidget* w : QApplication::allWidgets())
      if (auto* k = qobject_cast<W*>(w); k && k->objectName() == procedure && k->isVisible()) return k;
    return nullptr;
  }
  template <class W>
  static W* visible() {
    for (QWidget* w : QApplication::allWidgets())
      if (auto* k = qobject_cast<W*>(w); k && k->isVisible()) return k;
    return nullptr;
  }

  static MemoEditor* pane(ListWindow* list, FieldRef memo) { return list->findChild<MemoEditor*>(memo.name()); }
  static QString paneText(ListWindow* list, FieldRef memo) { return pane(list, memo)->toPlainText(); }
  // A column's texts of the rows shown, and of the highlighted row.
  static QStringList shown(ListWindow* list, int column = 1) {
    QStringList out;
    QAbstractItemModel* m = list->view()->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, column).data().toString().trimmed();
    return out;
  }
  static QString highlighted(ListWindow* list, int column = 1) {
    QAbstractItemModel* m = list->view()->model();
    const int r = list->view()->currentIndex().row();
    return r < 0 ? QString() : m->index(r, column).data().toString().trimmed();
  }

  TempWorkdir dir;
  ScriptedSink sink;
  ScriptedSink otherSink;
  ScriptedDialogs dialogs;
  Environment env;
  std::unique_ptr<QSettings> ini;
  std::unique_ptr<StoreContext> other;
};

}  // namespace vs::test
