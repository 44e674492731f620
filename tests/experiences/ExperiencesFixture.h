// Shared fixture of the experiences tests: a fresh working folder with the
// experiences procedures defined and a scans folder of its own inside it,
// scripted answers, a second store context that plays "another window" to
// add experiences, and helpers to open the windows and to give SANE its
// test backend.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Resources.h"
#include "data/Dates.h"
#include "data/Fields.h"
#include "experiences/Experiences.h"
#include "platform/Fonts.h"
#include "platform/ScansFolder.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"
#include "shell/windows/ScanWindow.h"
#include "support/ContextFixture.h"

namespace vs::test {

struct Experience {
  QString date;  // "2008/03/16"; empty: none
  QString particulars;
  QString fileName;
  QString memo;
};

inline void registerExperiencesOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  initResources();
  platform::registerFontSubstitutes();
  experiences::registerProcedures();
}

// SANE with only its test backend, set up once a process (SANE reads its
// folder once); `conf` lines go to the backend's test.conf, read at every
// scan.
class SaneTestBackend {
 public:
  SaneTestBackend() {
    QFile dll(dir_.filePath(QStringLiteral("dll.conf")));
    if (dll.open(QIODevice::WriteOnly)) dll.write("test\n");
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(dir_.path()));
    configure({});
  }
  void configure(const QStringList& conf) {
    QFile test(dir_.filePath(QStringLiteral("test.conf")));
    if (test.open(QIODevice::WriteOnly | QIODevice::Truncate))
      test.write((QStringList{"number_of_devices 1", "tl_x 0.0", "tl_y 0.0", "br_x 80.0", "br_y 100.0"} + conf)
                     .join(u'\n')
                     .toUtf8() +
                 '\n');
  }
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

class ExperiencesFixture : public ContextFixture {
 public:
  ExperiencesFixture() {
    registerExperiencesOnce();
    scans = dir.file(QStringLiteral("Scans")) + QLatin1Char('/');
    platform::setScansFolder(scans);
  }
  ~ExperiencesFixture() { platform::setScansFolder({}); }

  qint64 add(const Experience& e) {
    FileManager& f = other->file(PER::File);
    f.prime();
    RecordBuffer& r = f.record();
    qint64 day = 0;
    dates::parseEntry(e.date, &day);
    r.set(PER::Date, day);
    r.set(PER::Particulars, e.particulars);
    r.set(PER::FileName, e.fileName);
    r.setRaw(PER::Memo.index, e.memo);
    f.insert();
    return r.number(PER::RecNumber);
  }
  RecordBuffer stored(qint64 recno) {
    FileManager& f = other->file(PER::File);
    if (!f.fetchRecord(recno)) f.record().clear();
    return f.record();
  }
  // A file in the scans folder with these bytes.
  QString scanFile(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(scans + name).absolutePath());
    QFile file(scans + name);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return scans + name;
  }
  static QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
  }

  ListWindow* startList() {
    Procedures::start(env, QStringLiteral("PersonalExperienceNotes"), 25000);
    ListWindow* w = window<ListWindow>(QStringLiteral("PersonalExperienceNotes"));
    if (w) (void)QTest::qWaitForWindowExposed(w);
    return w;
  }
  // The list's form for an action on the highlighted row.
  static FormWindow* openForm(ListWindow* list, ListWindow::Action action) {
    list->trigger(action);
    return window<FormWindow>(QStringLiteral("UpdPersExp"));
  }
  static ScanWindow* scanWindow() { return window<ScanWindow>(QStringLiteral("WnScan2PDF")); }
  static QLineEdit* entry(QWidget* w, FieldRef field) { return w->findChild<QLineEdit*>(field.name()); }
  static QPushButton* buttonNamed(QWidget* w, const QString& name) { return w->findChild<QPushButton*>(name); }

  QString scans;
};

}  // namespace vs::test
