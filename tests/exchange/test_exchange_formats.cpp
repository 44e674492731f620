// Contacts as vCards and events and studies as iCalendar, each read back by
// a real reader from Debian (python3-vobject, python3-icalendar); vCards of
// other programs read in; formatted memos as RTF and HTML documents.
#include <QDir>
#include <QtTest>

#include "ExchangeFixture.h"
#include "data/Dates.h"
#include "data/Fields.h"

using namespace vs;
using vs::test::CliResult;

namespace {

// Runs the command line's export and import on real files and judges the results from outside. A
// test fills record files through the fixture or writes an input file, calls cli(), and compares
// the outcome with literal text: what Python's vobject or icalendar reads, the bytes written, or
// the exit code, messages and listing. The two scripts below print one line per card or event, so
// a QStringList can hold the expected result. The fixture is built anew around each test.
const char kReadVCards[] = R"(
import sys, json, vobject
for c in vobject.readComponents(open(sys.argv[1], encoding='utf-8').read()):
    tels = sorted(','.join(sorted(t.params.get('TYPE', []))) + '=' + t.value for t in c.contents.get('tel', []))
    print(json.dumps({'fn': c.fn.value, 'family': c.n.value.family, 'given': c.n.value.given, 'tels': tels,
                      'email': c.email.value if hasattr(c, 'email') else '',
                      'note': c.note.value if hasattr(c, 'note') else '', 'version': c.version.value},
                     ensure_ascii=False, sort_keys=True))
)";

// Prints the type name of DTSTART because icalendar decodes an all-day value to a date and a timed
// one to a datetime; the expected lines demand "date". A line break in the description is printed
// as a backslash and n, so that an event stays on one output line when the test splits them.
const char kReadEvents[] = R"(
import sys, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
for e in cal.walk('VEVENT'):
    s, d = e.decoded('DTSTART'), e.decoded('DTEND')
    print('|'.join([str(e['UID']), str(e['SUMMARY']), type(s).__name__, s.isoformat(), d.isoformat(),
                    str(e.get('DESCRIPTION', '')).replace('\n', '\\n')]))
)";

}  // namespace

class TestExchangeFormats : public QObject {
  Q_OBJECT

  std::unique_ptr<vs::test::ExchangeFixture> f;

  // Adds four records, whose order is also the expected order of the cards. The second has a name
  // outside Latin-1. The last two have no name at all, so the card's formatted name has to fall
  // back to the email address or to the cell number.
  void addContacts() {
    // Semicolon, comma, backslash and line break have to be escaped in vCard text. The 40 letters
    // at the end take 2 octets each in UTF-8, 80 together, so the note cannot fit on one 75-octet
    // line.
    f->add(FileId::Contacts,
           {{COT::Surname.index, QStringLiteral("van der Merwe; Smit")},
            {COT::Name.index, QStringLiteral("Anna, Maria")},
            {COT::Code.index, QStringLiteral("AM1")},
            {COT::TelNumber.index, QStringLiteral("021 555 0101")},
            {COT::FaxNumber.index, QStringLiteral("021 555 0102")},
            {COT::CellNumber.index, QStringLiteral("082 5550103")},
            {COT::Email.index, QStringLiteral("anna+church@example.org")},
            {COT::Tag.index, QStringLiteral(">")},
            {COT::Memo.index, QStringLiteral("Choir, Tuesdays\nAlto \\ soprano; ") + QString(40, u'\x00E9')}});
    f->add(FileId::Contacts, {{COT::Surname.index, QStringLiteral("\x0416\x0443\x043A\x043E\x0432")},
                              {COT::Name.index, QStringLiteral("\x0418\x0432\x0430\x043D")}});
    f->add(FileId::Contacts, {{COT::Email.index, QStringLiteral("office@example.org")}});
    f->add(FileId::Contacts, {{COT::CellNumber.index, QStringLiteral("0825550000")}});
  }

 private slots:
  void init() { f = std::make_unique<vs::test::ExchangeFixture>(); }
  void cleanup() { f.reset(); }

  void vcardsReadByVobjectAndBack() {
    addContacts();
    const QString out = f->dir.file(QStringLiteral("c.vcf"));
    QCOMPARE(f->cli({"export", "Contacts", out}).exitCode, 0);
    // SkipEmptyParts drops the empty piece after the last line break. The script sorts keys, types
    // and numbers, so the order in which a card writes them does not matter.
    const QStringList cards = f->python(QString::fromLatin1(kReadVCards), out).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(
        cards,
        (QStringList{
            QStringLiteral(
                "{\"email\": \"anna+church@example.org\", \"family\": \"van der Merwe; Smit\", \"fn\": \"Anna, "
                "Maria van der Merwe; Smit\", \"given\": \"Anna, Maria\", \"note\": \"Choir, Tuesdays\\nAlto \\\\ "
                "soprano; ") +
                QString(40, u'\x00E9') +
                QStringLiteral("\", \"tels\": [\"cell=082 5550103\", \"fax,work=021 555 0102\", \"voice,work=021 "
                               "555 0101\"], \"version\": \"4.0\"}"),
            QStringLiteral("{\"email\": \"\", \"family\": \"\x0416\x0443\x043A\x043E\x0432\", \"fn\": "
                           "\"\x0418\x0432\x0430\x043D \x0416\x0443\x043A\x043E\x0432\", \"given\": "
                           "\"\x0418\x0432\x0430\x043D\", \"note\": \"\", \"tels\": [], \"version\": \"4.0\"}"),
            QStringLiteral("{\"email\": \"office@example.org\", \"family\": \"\", \"fn\": \"office@example.org\", "
                           "\"given\": \"\", \"note\": \"\", \"tels\": [], \"version\": \"4.0\"}"),
            QStringLiteral("{\"email\": \"\", \"family\": \"\", \"fn\": \"0825550000\", \"given\": \"\", \"note\": "
                           "\"\", \"tels\": [\"cell=0825550000\"], \"version\": \"4.0\"}")}));
    // Lines are folded at 75 octets, never inside a character.
    for (const QByteArray& line : f->read(out).split('\n')) {
      // Lines end in CR LF and the split takes only the LF, so 75 octets plus the CR make 76.
      QVERIFY(line.size() <= 76);
      // A character cut in two would decode to U+FFFD, which encodes back to other bytes.
      QVERIFY(QString::fromUtf8(line).toUtf8() == line);
    }
    // The import goes to a second folder, so the listing compared below comes from the file and
    // not from the records already in the first.
    vs::test::TempWorkdir again;
    const CliResult r = f->cli(again.path(), {"import", "Contacts", out});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.trimmed(), QStringLiteral("added 4 records to Contacts"));
    QCOMPARE(f->listed(again.path(), QStringLiteral("Contacts")), f->listed(QStringLiteral("Contacts")));
  }

  void taggedOnly() {
    addContacts();
    const QString out = f->dir.file(QStringLiteral("t.vcf"));
    const CliResult r = f->cli({"export", "Contacts", "--tagged", out});
    QCOMPARE(r.out.trimmed(), QStringLiteral("exported 1 record to %1").arg(out));
    QCOMPARE(f->read(out).count("BEGIN:VCARD"), 1);
    QVERIFY(f->read(out).contains("FN:Anna\\, Maria van der Merwe\\; Smit\r\n"));
  }

  // A 3.0 address book of another program: groups, folded lines, types in
  // capitals and as bare parameters, a tel: URI, a photo to ignore.
  void vcard30FromAnotherProgram() {
    const QString path = f->write(
        QStringLiteral("book.vcf"),
        "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//Mac OS X//EN\r\nN:Botha\\, Jr;Pieter;;;\r\n"
        "FN:Pieter Botha\r\nitem1.TEL;type=CELL;type=VOICE;type=pref:082 555 0199\r\n"
        "TEL;TYPE=HOME:021 555 0000\r\nTEL;TYPE=WORK,VOICE:021 555 0001\r\nTEL;WORK;FAX:021 555 0002\r\n"
        "EMAIL;type=INTERNET;type=WORK:pieter@example.org\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRg==\r\n"
        "NOTE:Deacon\\nSecond line that is long enough to be fol\r\n ded by the writer\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\nVERSION:4.0\nFN:Sipho Dlamini\nTEL;VALUE=uri;TYPE=home:tel:+27-21-555-0300\nEND:VCARD\n");
    // In the first card the work number wins over the home number written before it. The second
    // card has no N, so the name is taken from FN: Sipho Dlamini gives the surname Dlamini. Its
    // only number is a home one and is kept, without the tel: prefix.
    const CliResult r = f->cli({"import", "Contacts", path});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // mid(1, 3) leaves out the heading and takes three lines for two records, because the break
    // inside the first memo splits that record over two.
    QCOMPARE(f->cli({"list", "Contacts", "--format", "csv"}).out.split(u'\n').mid(1, 3),
             (QStringList{"1,\"Botha, Jr\",Pieter,,021 555 0001,021 555 0002,082 555 019,pieter@example.org,,\"Deacon",
                          "Second line that is long enough to be folded by the writer\"",
                          "2,Dlamini,Sipho,,+27-21-555-0300,,,,,"}));
    // The cell number 082 555 0199 has 12 characters and the field holds 11, so the last 9 is lost
    // with a message, but the import still succeeds. The 1 is the line where the card begins, not
    // that of its TEL.
    QVERIFY2(r.err.contains(QStringLiteral("book.vcf:1: COT:CellNumber: cut from 12 to 11 characters")),
             qPrintable(r.err));
  }

  void malformedVCards_data() {
    QTest::addColumn<QByteArray>("cards");
    QTest::addColumn<QString>("error");
    const QByteArray good = "BEGIN:VCARD\nVERSION:4.0\nFN:Good Card\nEND:VCARD\n";
    QTest::newRow("no END") << good + "BEGIN:VCARD\nVERSION:4.0\nFN:Cut Off\n"
                            << "b.vcf:5: the card has no END:VCARD";
    QTest::newRow("END missing before next")
        << "BEGIN:VCARD\nVERSION:4.0\nFN:A\n" + good << "b.vcf:1: the card has no END:VCARD before the next card";
    QTest::newRow("version 2.1") << good + "BEGIN:VCARD\nVERSION:2.1\nN:Old;Card\nEND:VCARD\n"
                                 << "b.vcf:5: vCard version 2.1 is not read (4.0 and 3.0 are)";
    QTest::newRow("not a property") << good + "BEGIN:VCARD\nVERSION:3.0\nFN:X\nthis is not a property\nEND:VCARD\n"
                                    << "b.vcf:8: \"this is not a property\" is not a property line";
    QTest::newRow("nothing kept") << good + "BEGIN:VCARD\nVERSION:4.0\nFN:\nURL:https://example.org\nEND:VCARD\n"
                                  << "b.vcf:5: the card holds nothing a contact keeps";
    QTest::newRow("text outside") << "hello\n" + good << "b.vcf:1: text outside a card";
    // The byte E9 followed by a t or a line break is not valid UTF-8. This message is about the
    // whole file and has no line number.
    QTest::newRow("not UTF-8") << good + "BEGIN:VCARD\nVERSION:4.0\nFN:\xE9t\xE9\nEND:VCARD\n"
                               << "b.vcf: the file is not UTF-8 text";
  }
  void malformedVCards() {
    QFETCH(QByteArray, cards);
    QFETCH(QString, error);
    const CliResult r = f->cli({"import", "Contacts", f->write(QStringLiteral("b.vcf"), cards)});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(error), qPrintable(r.err));
    // Nothing is listed even in the rows with a good card, so one broken card keeps the whole file
    // out.
    QCOMPARE(f->listed(QStringLiteral("Contacts")), QString());
  }

  void eventsAndStudiesReadByIcalendar() {
    // DTEND of an all-day event is the day after it, so the dates in this test have to carry over:
    // 2024-03-31 to 2024-04-01, 2024-12-31 to 2025-01-01, and 2025-02-28 to 2025-03-01.
    f->add(FileId::RProgram, {{CPR::Date.index, dates::fromYmd(2024, 3, 31)},
                              {CPR::Weekday.index, QStringLiteral("Sunday")},
                              {CPR::Occasion.index, QStringLiteral("Easter; sunrise service, hill")},
                              {CPR::Memeo.index, QStringLiteral("Bring candles\n\x00C9glise \\ hall")}});
    // A record without a date is left out with a message and the exit code stays 0. The record
    // after it keeps its own number, which is why the UIDs below go from 1 to 3.
    f->add(FileId::RProgram, {{CPR::Occasion.index, QStringLiteral("No date yet")}});
    f->add(FileId::RProgram,
           {{CPR::Date.index, dates::fromYmd(2024, 12, 31)}, {CPR::Occasion.index, QStringLiteral("Watch night")}});
    f->add(FileId::BStudy, {{BST::Date.index, dates::fromYmd(2025, 2, 28)},
                            {BST::Book.index, QStringLiteral("Romans")},
                            {BST::Chapt.index, QStringLiteral("8")},
                            {BST::Verses.index, QStringLiteral("1-11")},
                            {BST::Notes.index, QString(200, u'\x05D0')}});
    const QString events = f->dir.file(QStringLiteral("e.ics"));
    CliResult r = f->cli({"export", "RProgram", events});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.trimmed(), QStringLiteral("exported 2 records to %1").arg(events));
    QCOMPARE(r.err.trimmed(), QStringLiteral("vellumstone-cli: record 2 has no date and is left out"));
    QCOMPARE(f->python(QString::fromLatin1(kReadEvents), events).split(u'\n', Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("RProgram-1@vellumstone|Easter; sunrise service, hill|date|2024-03-31|"
                                         "2024-04-01|Bring candles\\n\x00C9glise \\ hall"),
                          QStringLiteral("RProgram-3@vellumstone|Watch night|date|2024-12-31|2025-01-01|")}));
    const QString studies = f->dir.file(QStringLiteral("s.ics"));
    QCOMPARE(f->cli({"export", "BStudy", studies}).exitCode, 0);
    QCOMPARE(
        f->python(QString::fromLatin1(kReadEvents), studies).trimmed(),
        QStringLiteral("BStudy-1@vellumstone|Romans 8:1-11|date|2025-02-28|2025-03-01|") + QString(200, u'\x05D0'));
  }

  void memosAsDocuments() {
    // This memo is RTF already and has to come out unchanged, while the plain text of CrossRef has
    // to be turned into RTF, with its U+00E9 written as the escape \'e9.
    const QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}}\\f0 Grace {\\b alone}\\par}");
    f->add(FileId::PNotas, {{PNO::Book.index, QStringLiteral("Romans")},
                            {PNO::Notes.index, rtf},
                            {PNO::CrossRef.index, QStringLiteral("Eph 2:8 \x00E9")}});
    f->add(FileId::PNotas, {{PNO::Book.index, QStringLiteral("Ruth")}});  // no memos: no documents
    const QString dir = f->dir.file(QStringLiteral("memos"));
    CliResult r = f->cli({"export", "PNotas", "--memos", "rtf", dir});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out.trimmed(), QStringLiteral("exported 2 memos to %1").arg(dir));
    // entryList sorts by name, so CrossRef comes before Notes. Comparing the whole list also shows
    // that Ruth made no file.
    QCOMPARE(QDir(dir).entryList(QDir::Files),
             (QStringList{"PNotas-00000000000001-CrossRef.rtf", "PNotas-00000000000001-Notes.rtf"}));
    QCOMPARE(QString::fromLatin1(f->read(dir + "/PNotas-00000000000001-Notes.rtf")), rtf);
    const QByteArray cross = f->read(dir + "/PNotas-00000000000001-CrossRef.rtf");
    QVERIFY2(cross.startsWith("{\\rtf1") && cross.contains("Eph 2:8 \\'e9"), cross.constData());

    const QString html = f->dir.file(QStringLiteral("html"));
    r = f->cli({"export", "PNotas", "--memos", "html", html});
    QCOMPARE(r.exitCode, 0);
    const QString page = QString::fromUtf8(f->read(html + "/PNotas-00000000000001-Notes.html"));
    // Either a bold tag or a font-weight style on the element around the word is accepted, so the
    // check holds to the bold face and not to one way of writing it.
    QVERIFY2(page.contains(QStringLiteral("Grace")) &&
                 page.contains(QRegularExpression(
                     QStringLiteral("<(b|strong)>alone</(b|strong)>|font-weight:\\s*(700|bold)[^>]*>alone"))),
             qPrintable(page));

    r = f->cli({"export", "Contacts", "--memos", "rtf", dir});
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.err.contains(QStringLiteral("Contacts has no formatted memos")));
  }
};

// Makes no GUI application, so this test needs no display.
QTEST_GUILESS_MAIN(TestExchangeFormats)
#include "test_exchange_formats.moc"
