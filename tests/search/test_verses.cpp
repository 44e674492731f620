// Bible references and the verse dossier: the range rules as a table, the
// dossier over real record files, and the command line's search and
// dossier lines.
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include "data/Fields.h"
#include "data/Store.h"
#include "search/Verses.h"
#include "support/Scripted.h"

using namespace vs;
using namespace vs::search;

// Three tables try the reading and matching of references without any files; dossierOfAChapter
// then puts the same rules to work on stored records, first through the library and then through
// the command line.
class TestVerses : public QObject {
  Q_OBJECT

  QString cli() const { return qEnvironmentVariable("VS_BINARY_DIR") + QStringLiteral("/src/cli/vellumstone-cli"); }

 private slots:
  // A passage as a record holds it (book, chapter text, verse text) against
  // a reference as the user types it.
  void mentions_data() {
    // The first column is what the user types; the next three are the fields of a record, kept as
    // text because they can hold lists and ranges.
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("chapters");
    QTest::addColumn<QString>("verses");
    QTest::addColumn<bool>("mentioned");
    // A reference without verses takes in the whole chapter, so the record's verse 3 does not
    // matter.
    QTest::newRow("chapter only") << "Romans 8"
                                  << "Romans"
                                  << "8"
                                  << "3" << true;
    QTest::newRow("other chapter") << "Romans 8"
                                   << "Romans"
                                   << "9"
                                   << "" << false;
    QTest::newRow("single verse") << "Romans 8:28"
                                  << "Romans"
                                  << "8"
                                  << "28" << true;
    QTest::newRow("other verse") << "Romans 8:28"
                                 << "Romans"
                                 << "8"
                                 << "27" << false;
    QTest::newRow("in a range") << "Romans 8:28"
                                << "Romans"
                                << "8"
                                << "28-30" << true;
    // Both ends belong to a range: 30 is in 28-30, and 31 in the next row is not.
    QTest::newRow("range end") << "Romans 8:30"
                               << "Romans"
                               << "8"
                               << "28-30" << true;
    QTest::newRow("past a range") << "Romans 8:31"
                                  << "Romans"
                                  << "8"
                                  << "28-30" << false;
    // One verse in common is enough; 26-29 and 28-30 share 28 and 29.
    QTest::newRow("range overlaps") << "Romans 8:26-29"
                                    << "Romans"
                                    << "8"
                                    << "28-30" << true;
    QTest::newRow("list hit") << "John 3:4"
                              << "John"
                              << "3"
                              << "1,3-5" << true;
    // The list 1,3-5 stands for 1, 3, 4 and 5, so verse 2 falls in its gap.
    QTest::newRow("list gap") << "John 3:2"
                              << "John"
                              << "3"
                              << "1,3-5" << false;
    // A record with no verse text is about its whole chapter, the counterpart of "chapter only".
    QTest::newRow("whole chapter") << "John 3:16"
                                   << "John"
                                   << "3"
                                   << "" << true;
    // "ff" leaves the range open at its end: from 16 on, so 20 is in it.
    QTest::newRow("following verses") << "John 3:20"
                                      << "John"
                                      << "3"
                                      << "16ff" << true;
    // The letter for a part of a verse is passed over, and 16a counts as 16.
    QTest::newRow("part of a verse") << "John 3:16"
                                     << "John"
                                     << "3"
                                     << "16a" << true;
    QTest::newRow("abbreviation typed") << "Rom 8:28"
                                        << "Romans"
                                        << "8"
                                        << "28" << true;
    // Short names are understood on the record's side too, here in small letters and with a full
    // stop.
    QTest::newRow("abbreviation stored") << "Romans 8"
                                         << "rom."
                                         << "8"
                                         << "" << true;
    QTest::newRow("numbered book") << "1 Cor 13:4"
                                   << "1 Corinthians"
                                   << "13"
                                   << "4-7" << true;
    // A Roman numeral before the name is the same as the figure, so I Cor is 1 Corinthians.
    QTest::newRow("roman number") << "I Cor 13"
                                  << "1 Corinthians"
                                  << "13"
                                  << "" << true;
    // The number is part of the book's name; the same chapter in the other letter is no match.
    QTest::newRow("other numbered book") << "1 Cor 13"
                                         << "2 Corinthians"
                                         << "13"
                                         << "" << false;
    QTest::newRow("case and blanks") << "song of solomon 2:1"
                                     << "Song of Solomon"
                                     << "2"
                                     << "1" << true;
    // This name is known from the list that mentions() hands to BookNames, and it matches without
    // regard to accent and case.
    QTest::newRow("listed name") << "Genèse 1"
                                 << "GENESE"
                                 << "1"
                                 << "" << true;
    // With several chapters the verses do not narrow the match: 9:5 is mentioned because 9 lies in
    // 8-10, although 5 is outside 1-3.
    QTest::newRow("chapters of a study") << "Romans 9:5"
                                         << "Romans"
                                         << "8-10"
                                         << "1-3" << true;
  }
  void mentions() {
    QFETCH(QString, reference);
    QFETCH(QString, book);
    QFETCH(QString, chapters);
    QFETCH(QString, verses);
    QFETCH(bool, mentioned);
    const BookNames books(QStringList{QStringLiteral("Genèse")});
    Reference ref;
    QString error;
    // A row whose reference cannot be read fails here with the parser's own message, not as a
    // wrong match.
    QVERIFY2(parseReference(reference, books, &ref, &error), qPrintable(error));
    // Qualified, because the test slot of the same name hides the function.
    QCOMPARE(search::mentions(ref, books, book, chapters, verses), mentioned);
  }

  void notAReference_data() {
    QTest::addColumn<QString>("text");
    // A book alone is refused; a reference needs at least a chapter.
    QTest::newRow("no chapter") << "Romans";
    QTest::newRow("no book") << "Xyzzy 3";
    QTest::newRow("no verses") << "Romans 8:abc";
    // John, Job and Joel all begin with "Jo", and the parser must refuse rather than pick one.
    QTest::newRow("ambiguous beginning") << "Jo 3";
  }
  void notAReference() {
    QFETCH(QString, text);
    Reference ref;
    QString error;
    QVERIFY(!parseReference(text, BookNames(), &ref, &error));
    // A refusal has to come with a message.
    QVERIFY(!error.isEmpty());
  }

  void referencesInReadings_data() {
    QTest::addColumn<QString>("readings");
    QTest::addColumn<QString>("found");  // referenceText of each, "; "-joined
    QTest::newRow("two books") << "Romans 8:28-30 and John 3:16"
                               << "Romans 8:28-30; John 3:16";
    // A passage without a book belongs to the book named last, so 12:1-2 is read as Romans.
    QTest::newRow("same book again") << "Romans 8:18-30; 12:1-2"
                                     << "Romans 8:18-30; Romans 12:1-2";
    // The 1 after the last comma could pass for another verse of the psalm; it has to be read with
    // "Cor" as the book.
    QTest::newRow("list then book") << "Ps 23:1,4, 1 Cor 13"
                                    << "Psalms 23:1,4; 1 Corinthians 13";
    // A passage over two chapters becomes two references: the first runs open from 52:13, the
    // second from verse 1 to 12 of chapter 53.
    QTest::newRow("across chapters") << "Isa 52:13-53:12"
                                     << "Isaiah 52:13ff; Isaiah 53:1-12";
    // "Hymn" is no book, so its numbers give no reference and the joined text is empty.
    QTest::newRow("hymn numbers are no verses") << "Hymn 123, 45"
                                                << "";
  }
  void referencesInReadings() {
    QFETCH(QString, readings);
    QFETCH(QString, found);
    const BookNames books;
    QStringList got;
    for (const Reference& r : referencesIn(readings, books)) got << referenceText(r, books);
    // Joined into one text, so number, order and wording of the references are checked together.
    QCOMPARE(got.join(QStringLiteral("; ")), found);
  }

  // Records of the four kinds on real files; the dossier of "Romans 8"
  // holds those about it and no other.
  void dossierOfAChapter() {
    // Declared first and so destroyed last, after the store that has its files in this folder.
    test::TempWorkdir dir;
    test::ScriptedSink sink;
    StoreConfig config;
    config.folder = dir.path();
    StoreContext store(config, sink);
    // Adds one record and closes its file again, so this process does not keep it open when the
    // command line reads the same folder. Record numbers count up within each file, which gives
    // the /1 and /2 expected below.
    auto add = [&](FileId file, const std::vector<std::pair<FieldRef, QVariant>>& values) {
      FileManager& f = store.file(file);
      f.open();
      f.record().clear();
      for (const auto& [field, v] : values) f.record().set(field, v);
      f.insert();
      f.close();
    };
    add(FileId::PNotas, {{PNO::Book, "Romans"}, {PNO::Chap, 8}, {PNO::Verse, "28"}});
    // The right book with the wrong chapter; the John records below have the right chapter with
    // the wrong book.
    add(FileId::PNotas, {{PNO::Book, "Romans"}, {PNO::Chap, 9}, {PNO::Verse, "1"}});
    // Matches by a short book name and a range of chapters.
    add(FileId::BStudy, {{BST::Book, "Rom"}, {BST::Chapt, "7-8"}, {BST::Date, 80000}});
    add(FileId::TextRef, {{TER::Book, "John"}, {TER::Chapt, 8}, {TER::Verse, "12"}});
    add(FileId::TextRef, {{TER::Book, "Romans"}, {TER::Chapt, 8}, {TER::Verse, "1"}, {TER::Keywords, "freedom"}});
    // The readings are free text with two passages; the second one brings the sermon in, and the
    // dossier shows only that one.
    add(FileId::Sermons, {{SER::Theme, "Hope"}, {SER::Readings, "Psalm 40; Romans 8:18-25"}});
    add(FileId::Sermons, {{SER::Theme, "Light"}, {SER::Readings, "John 8:12"}});
    Reference ref;
    QString error;
    const BookNames books = bookNames(store);
    QVERIFY(parseReference(QStringLiteral("Romans 8"), books, &ref, &error));
    std::vector<DossierEntry> entries;
    QVERIFY(dossier(store, ref, books, &entries));
    QStringList got;
    for (const DossierEntry& e : entries)
      got << QStringLiteral("%1/%2 %3").arg(QString::fromLatin1(fileDef(e.file).label)).arg(e.recno).arg(e.passage);
    // The study's passage comes as it was stored, "Rom 7-8", while the sermon's is a reference
    // found in its readings.
    QCOMPARE(got, (QStringList{"PNotas/1 Romans 8:28", "BStudy/1 Rom 7-8", "TextRef/2 Romans 8:1",
                               "Sermons/1 Romans 8:18-25"}));

    // The command line gives the same records, and finds a word in them.
    QProcess p;
    // Verse 20 narrows the result: the note on 8:28 and the text on 8:1 drop out, while the study,
    // which names no verses, stays in.
    p.start(cli(), {QStringLiteral("--dir"), dir.path(), QStringLiteral("dossier"), QStringLiteral("rom 8:20")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    // Each record is a JSON object on its own line; trimming keeps the last line break from giving
    // an empty extra one.
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);  // the study of chapters 7-8 and the sermon on 8:18-25
    QCOMPARE(QJsonDocument::fromJson(lines.back()).object().value(QStringLiteral("file")).toString(),
             QStringLiteral("Sermons"));
    p.start(cli(), {QStringLiteral("--dir"), dir.path(), QStringLiteral("search"), QStringLiteral("freedom"),
                    QStringLiteral("--format"), QStringLiteral("csv")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    // The three escaped bytes are the dash of the identity in UTF-8. Square brackets mark the word
    // found in the snippet.
    QCOMPARE(p.readAllStandardOutput(),
             QByteArray("file,recno,identity,snippet\nTextRef,2,Romans 8:1 \xe2\x80\x94 freedom,Romans 1 [freedom]\n"));
    // The bracket is left open: a query that cannot be read gives exit code 1 and a message on the
    // error output.
    p.start(cli(), {QStringLiteral("--dir"), dir.path(), QStringLiteral("search"), QStringLiteral("(freedom")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(p.readAllStandardError().contains("the query cannot be read"));
  }
};

// No window or font is used here, so a core application is enough.
QTEST_GUILESS_MAIN(TestVerses)
#include "test_verses.moc"
