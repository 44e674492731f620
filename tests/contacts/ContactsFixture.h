// Shared fixture of the contacts tests: a fresh working folder with the
// contacts procedures defined, scripted answers, a second store context that
// plays "another window" to add, tag and read contacts, and a stand-in for
// the desktop that records the URLs handed to it.
#pragma once

#include <QList>
#include <QUrl>

#include "Resources.h"
#include "contacts/Contacts.h"
#include "data/Fields.h"
#include "platform/Desktop.h"
#include "platform/Fonts.h"
#include "shell/windows/FormWindow.h"
#include "support/ContextFixture.h"

namespace vs::test {

struct Contact {
  QString surname;
  QString name;
  QString tag;
  QString email;
  QString memo;
};

inline void registerContactsOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  initResources();
  platform::registerFontSubstitutes();
  contacts::registerProcedures();
}

class ContactsFixture : public ContextFixture {
 public:
  ContactsFixture()
      : opener_([this](const QUrl& u) {
          opened << u;
          return true;
        }) {
    registerContactsOnce();
  }

  qint64 add(const Contact& c) {
    FileManager& f = other->file(COT::File);
    f.prime();
    RecordBuffer& r = f.record();
    r.set(COT::Surname, c.surname);
    r.set(COT::Name, c.name);
    r.set(COT::Tag, c.tag);
    r.set(COT::Email, c.email);
    r.set(COT::Memo, c.memo);
    f.insert();
    return r.number(COT::RecNumber);
  }
  RecordBuffer stored(qint64 recno) {
    FileManager& f = other->file(COT::File);
    if (!f.fetchRecord(recno)) f.record().clear();
    return f.record();
  }
  QString tagOf(qint64 recno) { return stored(recno).text(COT::Tag); }
  void setTag(qint64 recno, const QString& tag) {
    FileManager& f = other->file(COT::File);
    f.fetchRecord(recno);
    f.record().set(COT::Tag, tag);
    f.update();
  }
  qint64 dataVersion() { return other->file(COT::File).dataVersion(); }

  ListWindow* startList() {
    Procedures::start(env, QStringLiteral("Contacts"), 25000);
    ListWindow* w = window<ListWindow>(QStringLiteral("Contacts"));
    if (w) (void)QTest::qWaitForWindowExposed(w);
    return w;
  }

  QList<QUrl> opened;  // what the desktop was asked to open

 private:
  platform::ScopedOpener opener_;
};

}  // namespace vs::test
