// The data dictionary: the ten record files, their fields and keys.
//
// Definitions are static and immutable; every other layer names data through
// them. A file is found by label (`PNotas`), a field by prefixed name
// (`PNO:Book`), a key by prefixed name (`PNO:KeyBoek`), all without regard to
// letter case. Code refers to them through the constants of Fields.h
// (`PNO::Book`, `PNO::KeyBoek`). Field indexes run in record order; memo fields
// follow the fixed fields.
#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <vector>

namespace vs {

enum class FileId : int {
  PNotas = 0,
  NTBooks,
  OTBooks,
  PersExp,
  BStudy,
  RProgram,
  Contacts,
  Setup,
  TextRef,
  Sermons,
};
inline constexpr int kFileCount = 10;

enum class FieldType { Long, Byte, Real, Decimal, Date, String, PString, Memo };

struct FieldDef {
  const char* name;  // without prefix, as the dictionary spells it: "Book"
  FieldType type;
  int size;               // STRING/PSTRING: bytes; DECIMAL: bytes; MEMO: maximum characters
  bool richText = false;  // memo edited with the rich-text editor (holds RTF)

  bool isText() const { return type == FieldType::String || type == FieldType::PString || type == FieldType::Memo; }
  bool isMemo() const { return type == FieldType::Memo; }
  bool isNumber() const { return !isText(); }
  // Characters a value may hold: STRING n -> n, PSTRING n -> n-1, MEMO -> its maximum.
  int maxChars() const;
  // Range of a whole-number field (LONG, BYTE, DECIMAL, DATE).
  qint64 minValue() const;
  qint64 maxValue() const;
};

struct KeyComponent {
  int field;  // index into FileDef::fields
  bool descending;
};

struct KeyDef {
  const char* name;  // without prefix: "KeyBoek"
  std::vector<KeyComponent> components;
  bool unique;
  bool autoNumber;
};

struct FileDef {
  FileId id;
  const char* label;             // "PNotas"
  const char* prefix;            // "PNO"
  const char* physical;          // "PNotas": the store file is physical + ".db"
  std::vector<FieldDef> fields;  // fixed fields in record order, then memos
  std::vector<KeyDef> keys;      // in dictionary order

  // "PNO:Book"
  QString qualifiedField(int field) const;
  // "PNO:KeyBoek": the key's description in messages.
  QString qualifiedKey(int key) const;
  int fieldIndex(QStringView name) const;  // "Book" or "PNO:Book", any case; -1 if none
  int keyIndex(QStringView name) const;    // "KeyBoek" or "PNO:KeyBoek", any case; -1 if none
  int fixedCount() const;                  // fields before the first memo
  int autoNumberKey() const;               // index of the auto-numbered key, -1 for Setup
  int recordNumberField() const;           // the auto-numbered key's field, -1 if none
};

// The ten files in set-up order (PNotas, NTBooks, OTBooks, PersExp, BStudy,
// RProgram, Contacts, Setup, TextRef, Sermons).
const std::array<FileDef, kFileCount>& dictionary();
const FileDef& fileDef(FileId id);
// By label ("pnotas") or prefix ("PNO"), any case; nullptr if none.
const FileDef* findFile(QStringView labelOrPrefix);

// A field reference: which file and which field. Constants in Fields.h.
struct FieldRef {
  FileId file;
  int index;
  const FieldDef& def() const { return fileDef(file).fields[size_t(index)]; }
  QString name() const { return fileDef(file).qualifiedField(index); }
  friend constexpr bool operator==(FieldRef, FieldRef) = default;
};

struct KeyRef {
  FileId file;
  int index;
  const KeyDef& def() const { return fileDef(file).keys[size_t(index)]; }
  QString name() const { return fileDef(file).qualifiedKey(index); }
  friend constexpr bool operator==(KeyRef, KeyRef) = default;
};

// "PNO:Book" -> its reference; false when no such field. Any case.
bool findField(QStringView qualified, FieldRef* out);
bool findKey(QStringView qualified, KeyRef* out);

}  // namespace vs
