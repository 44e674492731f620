// Scanner profiles: which scanner, at what resolution, in which colour mode
// and from which source a scan is made, kept by name in "Quillmere.ini" in
// the working folder.
//
// There is always a profile called "Default" (the first scanner SANE lists,
// 150 dots per inch, colour, flatbed): the scan window's "Start scan with
// default scanner profile" uses it, and it cannot be removed. One profile is
// the active one, used by "Start Scan" and by the command line. A file that
// is missing or unreadable gives the default profile alone; values that are
// not understood fall back to the default's. A profile's job from the
// feeder scans every page the feeder holds, from the flatbed one page.
#pragma once

#include <QList>
#include <QString>

#include "data/Status.h"
#include "platform/Scanner.h"

namespace vs::platform {

struct ScanProfile {
  QString name = QStringLiteral("Default");
  QString device;  // empty: the first scanner there is
  int resolution = 150;
  ScanMode mode = ScanMode::Color;
  ScanSource source = ScanSource::Flatbed;

  ScanJob job(const QString& pdfPath) const;
};

class ScanProfiles {
 public:
  static inline const QString kDefaultName = QStringLiteral("Default");
  static QString fileName(const QString& folder);  // folder + "/Quillmere.ini"

  static ScanProfiles load(const QString& folder);
  // IO naming the file when it cannot be written.
  Status save(const QString& folder) const;

  QList<ScanProfile> profiles{ScanProfile{}};  // the default first
  QString active = kDefaultName;

  const ScanProfile& defaultProfile() const { return profiles.front(); }
  // The active profile; the default when none has its name.
  const ScanProfile& activeProfile() const;
  int indexOf(const QString& name) const;  // -1: none (names in any case)
};

// The words of the setup window and the command line for modes and sources.
QString modeName(ScanMode mode);
QString sourceName(ScanSource source);

}  // namespace vs::platform
