// Shared fixture of the sermon tests: a fresh working folder with the sermon
// procedures defined, and helpers to add sermons through a second context
// and read them back.
#pragma once

#include <QTest>

#include "Resources.h"
#include "data/Dates.h"
#include "data/Fields.h"
#include "platform/Fonts.h"
#include "sermons/Sermons.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"
#include "support/ContextFixture.h"

namespace vs::test {

// The empty defaults let a test name the leading fields only, as in {date, theme}.
struct Sermon {
  QDate date = {};
  QString theme = {};
  QString readings = {};
  QString hymns = {};
  QString sermon = {};  // RTF or plain
};

// Sermons are written and read through the other context, while the windows under test run on env.
class SermonsFixture : public ContextFixture {
 public:
  SermonsFixture() {
    // A static's initialiser runs once in a process, so the registering is not repeated when each
    // test builds its own fixture.
    static const bool registered = [] {
      initResources();
      platform::registerFontSubstitutes();
      sermons::registerProcedures();
      return true;
    }();
    Q_UNUSED(registered);
  }

  qint64 addSermon(const Sermon& s) {
    FileManager& f = other->file(SER::File);
    f.prime();
    RecordBuffer& r = f.record();
    r.set(SER::Date, dates::fromDate(s.date));
    r.set(SER::Theme, s.theme);
    r.setRaw(SER::Readings.index, s.readings);
    r.setRaw(SER::Hymns.index, s.hymns);
    r.setRaw(SER::Sermon.index, s.sermon);
    f.insert();
    // r is the file's own buffer, which insert() leaves with the new record's number.
    return r.number(SER::RecNumber);
  }
  // Returns a copy; a number with no record gives a cleared buffer.
  RecordBuffer stored(qint64 recno) {
    FileManager& f = other->file(SER::File);
    if (!f.fetchRecord(recno)) f.record().clear();
    return f.record();
  }

  // Null when no list window came up, so callers check the result first.
  ListWindow* startList() {
    Procedures::start(env, QStringLiteral("Sermons"), 25000);
    ListWindow* w = window<ListWindow>(QStringLiteral("Sermons"));
    if (w) (void)QTest::qWaitForWindowExposed(w);
    return w;
  }
  static FormWindow* form() {
    FormWindow* w = window<FormWindow>(QStringLiteral("UpdSermons"));
    if (w) {
      w->activateWindow();
      (void)QTest::qWaitForWindowActive(w);
    }
    return w;
  }
};

}  // namespace vs::test
