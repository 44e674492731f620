/*
 * Reads scanner profiles from an INI file in a folder, writes them back, and turns one into a scan
 * job. A loaded set starts with the default profile at index 0; entries of the file replace it
 * there or are appended after it. Names are compared in any letter case through indexOf(), on
 * which loading and the choice of the active profile both rest. Modes and sources have fixed keys
 * for the file and other words for display.
 */
#include "platform/ScanProfiles.h"

#include <QDir>
#include <QSettings>

namespace vs::platform {

namespace {

// How modes and sources are written in the file.
QString modeKey(ScanMode m) {
  switch (m) {
    case ScanMode::Color:
      return QStringLiteral("Color");
    case ScanMode::Gray:
      return QStringLiteral("Gray");
    case ScanMode::LineArt:
      return QStringLiteral("LineArt");
    case ScanMode::Device:
      break;
  }
  return QStringLiteral("Device");
}

QString sourceKey(ScanSource s) {
  switch (s) {
    case ScanSource::Flatbed:
      return QStringLiteral("Flatbed");
    case ScanSource::Feeder:
      return QStringLiteral("Feeder");
    case ScanSource::Device:
      break;
  }
  return QStringLiteral("Device");
}

ScanMode modeOf(const QString& key, ScanMode fallback) {
  // A mode missing from this list would be written by modeKey() but not read back. An absent entry
  // is an empty string, matches no key and gives the fallback.
  for (ScanMode m : {ScanMode::Device, ScanMode::Color, ScanMode::Gray, ScanMode::LineArt})
    if (key.compare(modeKey(m), Qt::CaseInsensitive) == 0) return m;
  return fallback;
}

ScanSource sourceOf(const QString& key, ScanSource fallback) {
  for (ScanSource s : {ScanSource::Device, ScanSource::Flatbed, ScanSource::Feeder})
    if (key.compare(sourceKey(s), Qt::CaseInsensitive) == 0) return s;
  return fallback;
}

}  // namespace

ScanJob ScanProfile::job(const QString& pdfPath) const {
  ScanJob j;
  j.device = device;
  j.resolution = resolution;
  j.mode = mode;
  j.source = source;
  // 0 lets the feeder run until it is empty; the flatbed and the device's own source give one
  // image.
  j.pages = source == ScanSource::Feeder ? 0 : 1;
  j.pdfPath = pdfPath;
  return j;
}

QString ScanProfiles::fileName(const QString& folder) { return QDir(folder).filePath(QStringLiteral("Quillmere.ini")); }

ScanProfiles ScanProfiles::load(const QString& folder) {
  ScanProfiles out;
  QSettings ini(fileName(folder), QSettings::IniFormat);
  const ScanProfile fallback;
  const int n = ini.beginReadArray(QStringLiteral("Profiles"));
  for (int i = 0; i < n; ++i) {
    ini.setArrayIndex(i);
    ScanProfile p;
    p.name = ini.value(QStringLiteral("Name")).toString().trimmed();
    // Index 0 passes, since an entry named like the default replaces it below. Of other entries
    // sharing a name, the first stays.
    if (p.name.isEmpty() || out.indexOf(p.name) > 0) continue;
    p.device = ini.value(QStringLiteral("Device")).toString().trimmed();
    bool ok = false;
    p.resolution = ini.value(QStringLiteral("Resolution")).toInt(&ok);
    // 0 is kept, as it leaves the resolution to the device; text, -1 or 12000 all become 150.
    if (!ok || p.resolution < 0 || p.resolution > 9600) p.resolution = fallback.resolution;
    p.mode = modeOf(ini.value(QStringLiteral("Mode")).toString(), fallback.mode);
    p.source = sourceOf(ini.value(QStringLiteral("Source")).toString(), fallback.source);
    if (out.indexOf(p.name) == 0) {
      // Brings back the fixed spelling when the file has, say, "default".
      p.name = kDefaultName;
      out.profiles[0] = p;
    } else {
      out.profiles.append(p);
    }
  }
  // ActiveProfile lies outside the array, so the array must be ended before it is read.
  ini.endArray();
  const QString active = ini.value(QStringLiteral("ActiveProfile")).toString();
  // Takes the spelling of the list; an unknown name leaves the default active.
  if (out.indexOf(active) >= 0) out.active = out.profiles[out.indexOf(active)].name;
  return out;
}

Status ScanProfiles::save(const QString& folder) const {
  QSettings ini(fileName(folder), QSettings::IniFormat);
  // Without this, saving two profiles over five would leave entries 3 to 5 in the file.
  ini.remove(QStringLiteral("Profiles"));
  ini.beginWriteArray(QStringLiteral("Profiles"), int(profiles.size()));
  for (int i = 0; i < profiles.size(); ++i) {
    const ScanProfile& p = profiles[i];
    ini.setArrayIndex(i);
    ini.setValue(QStringLiteral("Name"), p.name);
    ini.setValue(QStringLiteral("Device"), p.device);
    ini.setValue(QStringLiteral("Resolution"), p.resolution);
    ini.setValue(QStringLiteral("Mode"), modeKey(p.mode));
    ini.setValue(QStringLiteral("Source"), sourceKey(p.source));
  }
  ini.endArray();
  ini.setValue(QStringLiteral("ActiveProfile"), active);
  // Writes now rather than in the destructor, so that status() can report a failed write.
  ini.sync();
  if (ini.status() != QSettings::NoError)
    return Status::error(Status::IO,
                         QStringLiteral("%1 cannot be written").arg(QDir::toNativeSeparators(fileName(folder))));
  return Status::ok();
}

const ScanProfile& ScanProfiles::activeProfile() const {
  const int i = indexOf(active);
  // front() needs a list that is not empty, so whoever edits profiles must keep the default in it.
  return i >= 0 ? profiles[i] : profiles.front();
}

int ScanProfiles::indexOf(const QString& name) const {
  for (int i = 0; i < profiles.size(); ++i)
    if (profiles[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString modeName(ScanMode mode) {
  switch (mode) {
    case ScanMode::Color:
      return QStringLiteral("Colour");
    case ScanMode::Gray:
      return QStringLiteral("Grey");
    case ScanMode::LineArt:
      return QStringLiteral("Line art");
    case ScanMode::Device:
      break;
  }
  return QStringLiteral("As the scanner is set");
}

QString sourceName(ScanSource source) {
  switch (source) {
    case ScanSource::Flatbed:
      return QStringLiteral("Flatbed");
    case ScanSource::Feeder:
      return QStringLiteral("Document feeder");
    case ScanSource::Device:
      break;
  }
  return QStringLiteral("As the scanner is set");
}

}  // namespace vs::platform
