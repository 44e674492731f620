/*
 * Holds the fixed table of files with their fields and keys, and answers lookups against it by id,
 * name or position. dictionary() builds the table once, on first use, and file lookups read that
 * one copy, so the references and pointers they hand out stay valid until the program ends. A
 * prefixed name is resolved in two steps: the part before the colon picks the file, then that
 * file's own search finds the field or key. Positions tie it together: keys name their fields by
 * index, and the constants of Fields.h carry the same indexes.
 */
#include "data/Dictionary.h"

namespace vs {

namespace {

using T = FieldType;

// Entries must stand in FileId order, because fileDef uses the id as an array index. In a key, the
// inner pair is a field position and whether it sorts descending, and the two flags after it are
// unique and autoNumber: BStudy's KeyDate, {{1, true}}, false, false, runs on Date in descending
// order and is not unique. Memos must stay last among the fields so that fixedCount marks where
// they begin.
std::array<FileDef, kFileCount> build() {
  return {{
      FileDef{FileId::PNotas,
              "PNotas",
              "PNO",
              "PNotas",
              {
                  {"RecNumber", T::Long, 4},
                  {"Book", T::String, 25},
                  {"Chap", T::Decimal, 2},
                  {"Verse", T::String, 20},
                  {"Notes", T::Memo, 64000, true},
                  {"CrossRef", T::Memo, 64000, true},
              },
              {
                  {"KeyNommer", {{0, false}}, true, true},
                  {"KeyBoek", {{1, false}}, false, false},
                  {"KeyHst", {{2, false}}, false, false},
              }},
      FileDef{FileId::NTBooks,
              "NTBooks",
              "BOO2",
              "NTBooks",
              {
                  {"RecNo", T::Long, 4},
                  {"Book", T::String, 26},
              },
              {
                  {"KeyRecNo", {{0, false}}, true, true},
                  {"KeyBook", {{1, false}}, false, false},
              }},
      FileDef{FileId::OTBooks,
              "OTBooks",
              "BOO1",
              "OTBooks",
              {
                  {"RecNo", T::Long, 4},
                  {"Book", T::String, 26},
              },
              {
                  {"KeyRecNo", {{0, false}}, true, true},
                  {"KeyBook", {{1, false}}, false, false},
              }},
      FileDef{FileId::PersExp,
              "PersExp",
              "PER",
              "PersExp",
              {
                  {"RecNumber", T::Long, 4},
                  {"Date", T::Date, 4},
                  {"Particulars", T::String, 30},
                  {"FileName", T::PString, 251},
                  {"Memo", T::Memo, 64000, true},
              },
              {
                  {"KeyRecNumber", {{0, false}}, true, true},
                  {"KeyDate", {{1, false}}, false, false},
                  {"KeyParticulars", {{2, false}}, false, false},
              }},
      FileDef{FileId::BStudy,
              "BStudy",
              "BST",
              "BStudy",
              {
                  {"RecNumber", T::Long, 4},
                  {"Date", T::Date, 4},
                  {"Weekday", T::String, 10},
                  {"Book", T::String, 25},
                  {"Chapt", T::PString, 21},
                  {"Verses", T::String, 20},
                  {"NoieCounter", T::Byte, 1},
                  {"Notes", T::Memo, 64000, false},
              },
              {
                  {"KeyRecNumber", {{0, false}}, true, true},
                  {"KeyDate", {{1, true}}, false, false},
                  {"KeyWeekday", {{2, false}}, false, false},
                  {"KeyBook", {{3, false}}, false, false},
              }},
      FileDef{FileId::RProgram,
              "RProgram",
              "CPR",
              "RProgram",
              {
                  {"RecNumber", T::Long, 4},
                  {"Date", T::Date, 4},
                  {"Weekday", T::String, 12},
                  {"Occasion", T::String, 35},
                  {"Memeo", T::Memo, 64000, false},
              },
              {
                  {"KeyRecNumber", {{0, false}}, true, true},
                  {"KeyDate", {{1, true}}, false, false},
                  {"KeyMonth", {{2, false}}, false, false},
              }},
      FileDef{FileId::Contacts,
              "Contacts",
              "COT",
              "Contacts",
              {
                  {"RecNumber", T::Long, 4},
                  {"Surname", T::String, 25},
                  {"Name", T::String, 20},
                  {"Code", T::String, 6},
                  {"TelNumber", T::String, 20},
                  {"FaxNumber", T::String, 20},
                  {"CellNumber", T::String, 11},
                  {"Email", T::String, 35},
                  {"Tag", T::String, 1},
                  {"Memo", T::Memo, 64000, false},
              },
              {
                  {"KeyRecNumber", {{0, false}}, true, true},
                  {"KeySurname", {{1, false}}, false, false},
              }},
      FileDef{FileId::Setup,
              "Setup",
              "SET",
              "Setup",
              {
                  {"RecNumber", T::Decimal, 1},
                  {"SMTPServer", T::String, 30},
                  {"Surname", T::String, 25},
                  {"Name", T::String, 25},
                  {"Address1", T::String, 30},
                  {"Address2", T::String, 30},
                  {"Town", T::String, 30},
                  {"EmailAddress", T::PString, 36},
              },
              {
                  {"KeyRecNumber", {{0, false}}, false, false},
              }},
      FileDef{FileId::TextRef,
              "TextRef",
              "TER",
              "TextRef",
              {
                  {"RecNumber", T::Long, 4},
                  {"Book", T::String, 20},
                  {"Chapt", T::Decimal, 2},
                  {"Verse", T::String, 25},
                  {"Keywords", T::String, 30},
                  {"KeyRecord", T::Real, 8},
                  {"Text", T::Memo, 64000, true},
              },
              {
                  {"KeyRecNumber", {{0, false}}, true, true},
                  {"KeyBook", {{1, false}}, false, false},
              }},
      FileDef{FileId::Sermons,
              "Sermons",
              "SER",
              "SERMONS",
              {
                  {"RecNumber", T::Long, 4},
                  {"Date", T::Date, 4},
                  {"Theme", T::PString, 46},
                  {"Readings", T::Memo, 50000, false},
                  {"Hymns", T::Memo, 50000, false},
                  {"Sermon", T::Memo, 64000, true},
              },
              {
                  {"KeyRecNumber", {{0, false}}, true, true},
                  {"KeyDate", {{1, true}}, false, false},
                  {"KeyTheme", {{2, false}}, false, false},
              }},
  }};
}

}  // namespace
// The 0 for other types means that no character limit applies, not that the field holds nothing. A
// PString gives up one byte of its size: PER:FileName, declared 251, holds 250 characters.
int FieldDef::maxChars() const {
  switch (type) {
    case FieldType::String:
      return size;
    case FieldType::PString:
      return size - 1;
    case FieldType::Memo:
      return size;
    default:
      return 0;
  }
}

qint64 FieldDef::minValue() const {
  switch (type) {
    case FieldType::Long:
      return -2147483648LL;
    case FieldType::Byte:
      return 0;
    // PNO:Chap has size 2, so the loop runs 3 times, m reaches 1000 and the result is -999;
    // SET:RecNumber with size 1 gives -9. qint64 has room for sizes up to 9, that is 17 digits.
    case FieldType::Decimal: {
      // n bytes of packed decimal hold 2n-1 digits and a sign.
      qint64 m = 1;
      for (int i = 0; i < 2 * size - 1; ++i) m *= 10;
      return -(m - 1);
    }
    case FieldType::Date:
      return 0;
    // A Real field ends here, and in the default of maxValue too, so 0 to 0 is no range to test
    // its values against.
    default:
      return 0;
  }
}

qint64 FieldDef::maxValue() const {
  switch (type) {
    case FieldType::Long:
      return 2147483647LL;
    case FieldType::Byte:
      return 255;
    case FieldType::Decimal:
      return -minValue();
    case FieldType::Date:
      // The same number as lastDay() in Dates.cpp, written out here; a change to the date range
      // has to touch both.
      return 2994626;  // 9999/12/31
    default:
      return 0;
  }
}

// The index is not checked, so the -1 that fieldIndex returns for an unknown name must not be
// passed on.
QString FileDef::qualifiedField(int field) const {
  return QString::fromLatin1(prefix) + QLatin1Char(':') + QString::fromLatin1(fields[size_t(field)].name);
}

QString FileDef::qualifiedKey(int key) const {
  return QString::fromLatin1(prefix) + QLatin1Char(':') + QString::fromLatin1(keys[size_t(key)].name);
}

// Returns the name unchanged when it has no colon, and an empty view when the prefix is another
// file's. The index searches turn an empty view into -1, so "BST:Book" asked of PNotas fails
// instead of finding PNotas's own Book.
static QStringView stripPrefix(QStringView name, const char* prefix) {
  const qsizetype colon = name.indexOf(QLatin1Char(':'));
  if (colon < 0) return name;
  if (name.left(colon).compare(QLatin1String(prefix), Qt::CaseInsensitive) != 0) return {};
  return name.mid(colon + 1);
}

int FileDef::fieldIndex(QStringView name) const {
  const QStringView bare = stripPrefix(name, prefix);
  if (bare.isEmpty()) return -1;
  for (size_t i = 0; i < fields.size(); ++i)
    if (bare.compare(QLatin1String(fields[i].name), Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

int FileDef::keyIndex(QStringView name) const {
  const QStringView bare = stripPrefix(name, prefix);
  if (bare.isEmpty()) return -1;
  for (size_t i = 0; i < keys.size(); ++i)
    if (bare.compare(QLatin1String(keys[i].name), Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

// Counts non-memo fields wherever they stand, which equals the first memo's position only while
// memos come last: 4 for PNotas, and 8, the whole record, for Setup.
int FileDef::fixedCount() const {
  int n = 0;
  for (const FieldDef& f : fields)
    if (!f.isMemo()) ++n;
  return n;
}

int FileDef::autoNumberKey() const {
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i].autoNumber) return int(i);
  return -1;
}

// Goes through the auto-numbered key, not the field's name, so Setup gives -1 although it has a
// RecNumber field. front() needs the key to have at least one component.
int FileDef::recordNumberField() const {
  const int k = autoNumberKey();
  return k < 0 ? -1 : keys[size_t(k)].components.front().field;
}

const std::array<FileDef, kFileCount>& dictionary() {
  // A local static is initialised once even when threads race for the first call, and callers need
  // not depend on the order in which globals are set up.
  static const std::array<FileDef, kFileCount> defs = build();
  return defs;
}

const FileDef& fileDef(FileId id) { return dictionary()[size_t(id)]; }

const FileDef* findFile(QStringView labelOrPrefix) {
  for (const FileDef& f : dictionary()) {
    if (labelOrPrefix.compare(QLatin1String(f.label), Qt::CaseInsensitive) == 0 ||
        labelOrPrefix.compare(QLatin1String(f.prefix), Qt::CaseInsensitive) == 0)
      return &f;
  }
  return nullptr;
}

bool findField(QStringView qualified, FieldRef* out) {
  const qsizetype colon = qualified.indexOf(QLatin1Char(':'));
  // Refuses a name with no colon and one that starts with it; *out is then left as it was, as on
  // the other failures.
  if (colon <= 0) return false;
  const FileDef* f = findFile(qualified.left(colon));
  // Only a prefix names a field's file ("PNO:Book", not "PNotas:Book").
  if (!f || qualified.left(colon).compare(QLatin1String(f->prefix), Qt::CaseInsensitive) != 0) return false;
  // The whole name goes in, since fieldIndex strips the prefix itself: "BST:Notes" ends as
  // {BStudy, 7}.
  const int i = f->fieldIndex(qualified);
  if (i < 0) return false;
  if (out) *out = FieldRef{f->id, i};
  return true;
}

// Takes the same steps as findField but searches the keys, so "CPR:KeyDate" gives index 1 and
// "CPR:Date" is refused.
bool findKey(QStringView qualified, KeyRef* out) {
  const qsizetype colon = qualified.indexOf(QLatin1Char(':'));
  if (colon <= 0) return false;
  const FileDef* f = findFile(qualified.left(colon));
  if (!f || qualified.left(colon).compare(QLatin1String(f->prefix), Qt::CaseInsensitive) != 0) return false;
  const int i = f->keyIndex(qualified);
  if (i < 0) return false;
  // A null out turns the call into a plain test of whether the key exists.
  if (out) *out = KeyRef{f->id, i};
  return true;
}

}  // namespace vs
