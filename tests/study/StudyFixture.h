// Shared fixture of the study and events tests: a fresh working folder with
// the notes (for the book lookups), study and events procedures defined,
// scripted answers, an environment for contexts (no frame: windows are
// top-level), a second store context that adds and reads records as
// "another window" would, and the PDF text of a report run.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "Resources.h"
#include "data/Dates.h"
#include "data/Fields.h"
#include "events/Events.h"
#include "notes/Notes.h"
#include "platform/Fonts.h"
#include "shell/windows/BrowseModel.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"
#include "study/Study.h"
#include "support/ContextFixture.h"

namespace vs::test {

struct Study {
  QString date;  // "2015/12/24"; empty: no date
  QString book;
  QString chapt;
  QString verses;
  QString notes;
  int flag = -1;  // the stored notes flag; -1: as the form would set it
};

struct Event {
  QString date;
  QString occasion;
  QString memo;
};

inline qint64 day(const QString& text) {
  qint64 d = 0;
  if (!dates::parseEntry(text, &d)) qFatal("not a date: %s", qPrintable(text));
  return d;
}

inline void registerOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  initResources();
  platform::registerFontSubstitutes();
  notes::registerProcedures();
  study::registerProcedures();
  events::registerProcedures();
}

class StudyFixture : public ContextFixture {
 public:
  StudyFixture() { registerOnce(); }

  qint64 addStudy(const Study& s) {
    FileManager& f = other->file(BST::File);
    f.prime();
    RecordBuffer& r = f.record();
    r.set(BST::Date, day(s.date));
    r.set(BST::Weekday, dates::weekdayName(day(s.date)));
    r.set(BST::Book, s.book);
    r.set(BST::Chapt, s.chapt);
    r.set(BST::Verses, s.verses);
    r.set(BST::Notes, s.notes);
    r.set(BST::NoieCounter, s.flag >= 0 ? s.flag : (s.notes.trimmed().isEmpty() ? 0 : 1));
    f.insert();
    return r.number(BST::RecNumber);
  }
  qint64 addEvent(const Event& e) {
    FileManager& f = other->file(CPR::File);
    f.prime();
    RecordBuffer& r = f.record();
    r.set(CPR::Date, day(e.date));
    r.set(CPR::Weekday, dates::weekdayName(day(e.date)));
    r.set(CPR::Occasion, e.occasion);
    r.set(CPR::Memeo, e.memo);
    f.insert();
    return r.number(CPR::RecNumber);
  }
  // A stored record, memos included (blank when there is none).
  RecordBuffer stored(FileId file, qint64 recno) {
    FileManager& f = other->file(file);
    if (!f.fetchRecord(recno)) f.record().clear();
    return f.record();
  }

  template <class W>
  W* start(const QString& procedure) {
    Procedures::start(env, procedure, 25000);
    W* w = window<W>(procedure);
    if (w) (void)QTest::qWaitForWindowExposed(w);
    return w;
  }

  static QPushButton* buttonNamed(QWidget* w, const QString& name) { return w->findChild<QPushButton*>(name); }
  static QLineEdit* entry(FormWindow* form, FieldRef field) { return qobject_cast<QLineEdit*>(form->control(field)); }
  static QString shownText(FormWindow* form, FieldRef field) {
    auto* label = qobject_cast<QLabel*>(form->control(field));
    return label ? label->text().trimmed() : QString();
  }
  // Types into an entry as a user does: the focus into it, its text
  // selected and replaced.
  static void type(QLineEdit* e, const QString& text) {
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
    QTest::keyClicks(e, text);
  }
};

}  // namespace vs::test
