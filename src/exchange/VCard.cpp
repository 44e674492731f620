/*
 * Turns a contact into vCard text and vCard text back into contacts. On the way out, the values
 * are taken by field index and each property is escaped, folded and appended to one string. On the
 * way in, the text is split into content lines, the lines between BEGIN and END are gathered, and
 * each group becomes one record that holds either values or an error. Errors travel in the same
 * list as good cards, in text order, and no state outlives a call.
 */
#include "exchange/VCard.h"

#include "data/Fields.h"
#include "exchange/ContentLines.h"

namespace vs::exchange {

namespace {

// The index is not checked, so the vector must reach every COT field used here. Trimming makes a
// field of blanks count as empty.
QString field(const std::vector<QVariant>& c, FieldRef f) { return c[size_t(f.index)].toString().trimmed(); }

// Callers pass a property without a line end; foldedLine has to supply it.
void add(QString* out, const QString& line) { *out += foldedLine(line); }

// A value that is a tel: URI gives its number; text stays as it is.
QString telNumber(const ContentLine& cl) {
  // The prefix is tested after trimming and in any case, so " TEL:+1-555" gives "+1-555".
  QString v = unescapeText(cl.value).trimmed();
  if (v.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive)) v = v.mid(4);
  return v;
}

// The contact of one card's lines (BEGIN and END excluded).
TextRecord contactOf(int beginLine, const std::vector<ContentLine>& lines) {
  // Properties may come in any order, so the loop only collects them; the version, the name and
  // emptiness are judged once all lines are seen. A record returned with an error has no values.
  TextRecord r;
  r.line = beginLine;
  QString version, surname, given, fn, fax, cell, work, other, email, code, tag;
  QStringList notes;
  for (const ContentLine& cl : lines) {
    // One unreadable line rejects the whole card, and the record then points at that line instead
    // of at BEGIN.
    if (!cl.error.isEmpty()) {
      r.line = cl.line;
      r.error = cl.error;
      return r;
    }
    if (cl.name == QLatin1String("VERSION")) {
      version = cl.value.trimmed();
    } else if (cl.name == QLatin1String("N")) {
      // Splitting comes before unescaping, since afterwards an escaped semicolon would look like a
      // separator. value() gives an empty string for a missing part, so "N:Smith" is a surname
      // alone.
      const QStringList parts = splitStructured(cl.value);
      surname = unescapeText(parts.value(0)).trimmed();
      given = unescapeText(parts.value(1)).trimmed();
    } else if (cl.name == QLatin1String("FN")) {
      fn = unescapeText(cl.value).trimmed();
    } else if (cl.name == QLatin1String("TEL")) {
      const QString n = telNumber(cl);
      // The order of these tests matters: vcard() types a fax as "work,fax", which would land in
      // the work number if work were tested first. A number whose slot is already filled is
      // dropped, not moved to another slot.
      if (cl.types.contains(QLatin1String("fax"))) {
        if (fax.isEmpty()) fax = n;
      } else if (cl.types.contains(QLatin1String("cell"))) {
        if (cell.isEmpty()) cell = n;
      } else if (cl.types.contains(QLatin1String("work"))) {
        if (work.isEmpty()) work = n;
      } else if (other.isEmpty()) {
        other = n;
      }
    } else if (cl.name == QLatin1String("EMAIL")) {
      if (email.isEmpty()) email = unescapeText(cl.value).trimmed();
    } else if (cl.name == QLatin1String("NOTE")) {
      notes << unescapeText(cl.value);
    } else if (cl.name == QLatin1String("X-VELLUMSTONE-CODE")) {
      code = unescapeText(cl.value).trimmed();
    } else if (cl.name == QLatin1String("X-VELLUMSTONE-TAG")) {
      tag = unescapeText(cl.value).trimmed();
    }
  }
  if (version.isEmpty()) {
    r.error = QStringLiteral("the card has no VERSION");
    return r;
  }
  if (version != QLatin1String("4.0") && version != QLatin1String("3.0")) {
    r.error = QStringLiteral("vCard version %1 is not read (4.0 and 3.0 are)").arg(version);
    return r;
  }
  // The other number counts only when there is no work number: with work 1 and home 2, the contact
  // keeps 1 wherever it stands in the card.
  const QString tel = work.isEmpty() ? other : work;
  // A card without a name of its parts (no N, or an empty one) is named by
  // FN, unless FN only repeats the address, code or a number, as ours do
  // for a contact without a name.
  if (surname.isEmpty() && given.isEmpty() && !fn.isEmpty() && fn != email && fn != code && fn != tel && fn != cell &&
      fn != fax) {
    // The last space divides the name: "Mary Ann Smith" has it at 8, giving the surname "Smith"
    // and the given name "Mary Ann". A single word has none (-1) and becomes the surname.
    const qsizetype space = fn.lastIndexOf(u' ');
    surname = space < 0 ? fn : fn.mid(space + 1);
    given = space < 0 ? QString() : fn.left(space).trimmed();
  }
  // An FN that named the card has become the surname by now, so it needs no test of its own. A tag
  // alone does not make a contact.
  if (surname.isEmpty() && given.isEmpty() && email.isEmpty() && tel.isEmpty() && cell.isEmpty() && fax.isEmpty() &&
      code.isEmpty() && notes.isEmpty()) {
    r.error = QStringLiteral("the card holds nothing a contact keeps (no name, number, address or note)");
    return r;
  }
  // All nine fields are handed over, with an empty string for what the card lacks. Several notes
  // become one memo, a line break between them.
  const std::pair<FieldRef, QString> values[] = {
      {COT::Surname, surname}, {COT::Name, given},    {COT::Code, code},
      {COT::TelNumber, tel},   {COT::FaxNumber, fax}, {COT::CellNumber, cell},
      {COT::Email, email},     {COT::Tag, tag},       {COT::Memo, notes.join(u'\n')}};
  for (const auto& [f, v] : values) r.values.emplace_back(f.index, v);
  return r;
}

}  // namespace

QString vcard(const std::vector<QVariant>& c) {
  const QString surname = field(c, COT::Surname), given = field(c, COT::Name);
  QString fn = (given + u' ' + surname).trimmed();
  if (fn.isEmpty()) fn = field(c, COT::Email);
  for (FieldRef f : {COT::Code, COT::TelNumber, COT::CellNumber, COT::FaxNumber})
    if (fn.isEmpty()) fn = field(c, f);
  QString out;
  add(&out, QStringLiteral("BEGIN:VCARD"));
  add(&out, QStringLiteral("VERSION:4.0"));
  add(&out, QStringLiteral("FN:") + escapeText(fn));
  // N is written even when both names are blank, as "N:;;;;". Both names go into one arg() call,
  // so a "%2" inside a surname is not taken for a place marker.
  add(&out, QStringLiteral("N:%1;%2;;;").arg(escapeText(surname), escapeText(given)));
  const std::pair<FieldRef, const char*> phones[] = {
      {COT::TelNumber, "work,voice"}, {COT::CellNumber, "cell"}, {COT::FaxNumber, "work,fax"}};
  for (const auto& [f, type] : phones) {
    const QString n = field(c, f);
    if (!n.isEmpty()) add(&out, QStringLiteral("TEL;VALUE=text;TYPE=%1:%2").arg(QLatin1String(type), escapeText(n)));
  }
  if (const QString e = field(c, COT::Email); !e.isEmpty()) add(&out, QStringLiteral("EMAIL:") + escapeText(e));
  // The memo bypasses field() because trimming would strip its leading and trailing blanks and
  // line breaks.
  if (const QString m = c[size_t(COT::Memo.index)].toString(); !m.isEmpty())
    add(&out, QStringLiteral("NOTE:") + escapeText(m));
  if (const QString v = field(c, COT::Code); !v.isEmpty())
    add(&out, QStringLiteral("X-VELLUMSTONE-CODE:") + escapeText(v));
  if (const QString v = field(c, COT::Tag); !v.isEmpty())
    add(&out, QStringLiteral("X-VELLUMSTONE-TAG:") + escapeText(v));
  add(&out, QStringLiteral("END:VCARD"));
  return out;
}

std::vector<TextRecord> readVCards(const QString& text) {
  std::vector<TextRecord> out;
  const std::vector<ContentLine> lines = readContentLines(text);
  bool inCard = false;
  int begin = 0;
  std::vector<ContentLine> card;
  for (const ContentLine& cl : lines) {
    // A line with an error never counts as a marker. Inside a card it is gathered like the rest,
    // and contactOf then rejects that card.
    const bool isBegin = cl.error.isEmpty() && cl.name == QLatin1String("BEGIN") &&
                         cl.value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0;
    const bool isEnd = cl.error.isEmpty() && cl.name == QLatin1String("END") &&
                       cl.value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0;
    if (isBegin) {
      // The unfinished card is reported at its own BEGIN and its lines are dropped; the new card
      // then starts normally, so one missing END costs one card.
      if (inCard) {
        TextRecord r;
        r.line = begin;
        r.error = QStringLiteral("the card has no END:VCARD before the next card");
        out.push_back(r);
      }
      inCard = true;
      begin = cl.line;
      card.clear();
    } else if (isEnd) {
      if (!inCard) {
        TextRecord r;
        r.line = cl.line;
        r.error = QStringLiteral("END:VCARD without BEGIN:VCARD");
        out.push_back(r);
        continue;
      }
      out.push_back(contactOf(begin, card));
      inCard = false;
    } else if (inCard) {
      card.push_back(cl);
    } else {
      // Each stray line gives its own record: three lines between two cards make three errors.
      TextRecord r;
      r.line = cl.line;
      r.error = QStringLiteral("text outside a card (BEGIN:VCARD ... END:VCARD)");
      out.push_back(r);
    }
  }
  // The text ended inside a card, which the loop cannot notice because it reports only when a
  // further marker arrives.
  if (inCard) {
    TextRecord r;
    r.line = begin;
    r.error = QStringLiteral("the card has no END:VCARD");
    out.push_back(r);
  }
  return out;
}

}  // namespace vs::exchange
