// Names for every field and key of the dictionary, as the system spells them:
// `PNO::Book` is the field PNO:Book, `PNO::KeyBoek` the key PNO:KeyBoek.
// Generated from the dictionary's tables; keep in step with Dictionary.cpp.
#pragma once

#include "data/Dictionary.h"

namespace vs {

namespace PNO {
// The number in each field or key constant is a position in the vectors of build(), and def() uses
// it without a check. A field or key inserted ahead of others shifts the rest, and the stale
// constants would still compile but name a neighbour. Fields and keys are numbered separately from
// 0: Book and KeyBoek are both 1, and only their types keep them apart.
inline constexpr FileId File = FileId::PNotas;
inline constexpr FieldRef RecNumber{FileId::PNotas, 0};
inline constexpr FieldRef Book{FileId::PNotas, 1};
inline constexpr FieldRef Chap{FileId::PNotas, 2};
inline constexpr FieldRef Verse{FileId::PNotas, 3};
inline constexpr FieldRef Notes{FileId::PNotas, 4};
inline constexpr FieldRef CrossRef{FileId::PNotas, 5};
inline constexpr KeyRef KeyNommer{FileId::PNotas, 0};
inline constexpr KeyRef KeyBoek{FileId::PNotas, 1};
// Built on Chap, field 2, and not unique.
inline constexpr KeyRef KeyHst{FileId::PNotas, 2};
}  // namespace PNO

namespace BOO2 {
// NTBooks has the prefix BOO2 but FileId 1, and OTBooks has BOO1 but FileId 2, so the digit in the
// prefix is no guide to the file's position.
inline constexpr FileId File = FileId::NTBooks;
inline constexpr FieldRef RecNo{FileId::NTBooks, 0};
inline constexpr FieldRef Book{FileId::NTBooks, 1};
inline constexpr KeyRef KeyRecNo{FileId::NTBooks, 0};
inline constexpr KeyRef KeyBook{FileId::NTBooks, 1};
}  // namespace BOO2

namespace BOO1 {
inline constexpr FileId File = FileId::OTBooks;
inline constexpr FieldRef RecNo{FileId::OTBooks, 0};
// Holds 26 bytes, one more than PNO::Book and BST::Book and six more than TER::Book, so a name
// that fills this field does not fit those.
inline constexpr FieldRef Book{FileId::OTBooks, 1};
inline constexpr KeyRef KeyRecNo{FileId::OTBooks, 0};
inline constexpr KeyRef KeyBook{FileId::OTBooks, 1};
}  // namespace BOO1

namespace PER {
inline constexpr FileId File = FileId::PersExp;
inline constexpr FieldRef RecNumber{FileId::PersExp, 0};
inline constexpr FieldRef Date{FileId::PersExp, 1};
inline constexpr FieldRef Particulars{FileId::PersExp, 2};
inline constexpr FieldRef FileName{FileId::PersExp, 3};
inline constexpr FieldRef Memo{FileId::PersExp, 4};
inline constexpr KeyRef KeyRecNumber{FileId::PersExp, 0};
// Runs in ascending order, unlike the KeyDate of BST, CPR and SER, which are descending.
inline constexpr KeyRef KeyDate{FileId::PersExp, 1};
inline constexpr KeyRef KeyParticulars{FileId::PersExp, 2};
}  // namespace PER

namespace BST {
inline constexpr FileId File = FileId::BStudy;
inline constexpr FieldRef RecNumber{FileId::BStudy, 0};
inline constexpr FieldRef Date{FileId::BStudy, 1};
inline constexpr FieldRef Weekday{FileId::BStudy, 2};
inline constexpr FieldRef Book{FileId::BStudy, 3};
// Text of up to 20 characters, whereas PNO::Chap and TER::Chapt are decimals from -999 to 999.
inline constexpr FieldRef Chapt{FileId::BStudy, 4};
inline constexpr FieldRef Verses{FileId::BStudy, 5};
// A single byte, so minValue() and maxValue() bound it to 0 to 255.
inline constexpr FieldRef NoieCounter{FileId::BStudy, 6};
// A memo without the richText flag, unlike PNO::Notes, so it is not marked as holding RTF.
inline constexpr FieldRef Notes{FileId::BStudy, 7};
inline constexpr KeyRef KeyRecNumber{FileId::BStudy, 0};
inline constexpr KeyRef KeyDate{FileId::BStudy, 1};
inline constexpr KeyRef KeyWeekday{FileId::BStudy, 2};
inline constexpr KeyRef KeyBook{FileId::BStudy, 3};
}  // namespace BST

namespace CPR {
inline constexpr FileId File = FileId::RProgram;
inline constexpr FieldRef RecNumber{FileId::RProgram, 0};
inline constexpr FieldRef Date{FileId::RProgram, 1};
inline constexpr FieldRef Weekday{FileId::RProgram, 2};
inline constexpr FieldRef Occasion{FileId::RProgram, 3};
inline constexpr FieldRef Memeo{FileId::RProgram, 4};
inline constexpr KeyRef KeyRecNumber{FileId::RProgram, 0};
inline constexpr KeyRef KeyDate{FileId::RProgram, 1};
// Despite the name, its one component is field 2, Weekday.
inline constexpr KeyRef KeyMonth{FileId::RProgram, 2};
}  // namespace CPR

namespace COT {
inline constexpr FileId File = FileId::Contacts;
inline constexpr FieldRef RecNumber{FileId::Contacts, 0};
inline constexpr FieldRef Surname{FileId::Contacts, 1};
inline constexpr FieldRef Name{FileId::Contacts, 2};
inline constexpr FieldRef Code{FileId::Contacts, 3};
inline constexpr FieldRef TelNumber{FileId::Contacts, 4};
inline constexpr FieldRef FaxNumber{FileId::Contacts, 5};
// Takes 11 characters where TelNumber and FaxNumber take 20.
inline constexpr FieldRef CellNumber{FileId::Contacts, 6};
inline constexpr FieldRef Email{FileId::Contacts, 7};
inline constexpr FieldRef Tag{FileId::Contacts, 8};
inline constexpr FieldRef Memo{FileId::Contacts, 9};
inline constexpr KeyRef KeyRecNumber{FileId::Contacts, 0};
inline constexpr KeyRef KeySurname{FileId::Contacts, 1};
}  // namespace COT

namespace SET {
inline constexpr FileId File = FileId::Setup;
// One byte of packed decimal, so a single digit from -9 to 9, where the other files use a Long.
inline constexpr FieldRef RecNumber{FileId::Setup, 0};
inline constexpr FieldRef SMTPServer{FileId::Setup, 1};
inline constexpr FieldRef Surname{FileId::Setup, 2};
inline constexpr FieldRef Name{FileId::Setup, 3};
inline constexpr FieldRef Address1{FileId::Setup, 4};
inline constexpr FieldRef Address2{FileId::Setup, 5};
inline constexpr FieldRef Town{FileId::Setup, 6};
inline constexpr FieldRef EmailAddress{FileId::Setup, 7};
// Neither unique nor auto-numbered, so autoNumberKey() and recordNumberField() return -1 for this
// file.
inline constexpr KeyRef KeyRecNumber{FileId::Setup, 0};
}  // namespace SET

namespace TER {
inline constexpr FileId File = FileId::TextRef;
inline constexpr FieldRef RecNumber{FileId::TextRef, 0};
inline constexpr FieldRef Book{FileId::TextRef, 1};
inline constexpr FieldRef Chapt{FileId::TextRef, 2};
inline constexpr FieldRef Verse{FileId::TextRef, 3};
inline constexpr FieldRef Keywords{FileId::TextRef, 4};
// A field of type Real, not a key in spite of its name; minValue() and maxValue() give no usable
// range for it.
inline constexpr FieldRef KeyRecord{FileId::TextRef, 5};
inline constexpr FieldRef Text{FileId::TextRef, 6};
inline constexpr KeyRef KeyRecNumber{FileId::TextRef, 0};
inline constexpr KeyRef KeyBook{FileId::TextRef, 1};
}  // namespace TER

namespace SER {
inline constexpr FileId File = FileId::Sermons;
inline constexpr FieldRef RecNumber{FileId::Sermons, 0};
inline constexpr FieldRef Date{FileId::Sermons, 1};
inline constexpr FieldRef Theme{FileId::Sermons, 2};
// Readings and Hymns stop at 50000 characters and are not flagged as rich text; Sermon takes 64000
// and is.
inline constexpr FieldRef Readings{FileId::Sermons, 3};
inline constexpr FieldRef Hymns{FileId::Sermons, 4};
inline constexpr FieldRef Sermon{FileId::Sermons, 5};
inline constexpr KeyRef KeyRecNumber{FileId::Sermons, 0};
inline constexpr KeyRef KeyDate{FileId::Sermons, 1};
inline constexpr KeyRef KeyTheme{FileId::Sermons, 2};
}  // namespace SER

}  // namespace vs
