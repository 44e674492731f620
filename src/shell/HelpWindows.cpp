/*
 * Builds the pop-up cards of the help procedures and of About as plain configurations, and defines
 * a procedure for each in the starter's table. A constant table holds the help texts; a card is
 * worked out from one member at the moment its procedure is called, its width measured from the
 * text and its height taken from the number of lines. CardWindow::open() then receives the
 * configuration together with the call. registerHelpProcedures() has to run before these
 * procedures can be started by name.
 */
#include "shell/HelpWindows.h"

#include <QFontMetrics>
#include <algorithm>

#include "shell/windows/CardWindow.h"
#include "shell/windows/ControlLooks.h"
#include "shell/windows/Procedures.h"

namespace vs {

namespace {

const QColor kNearWhite(249, 255, 255);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
// Used three times in helpCardConfig(): as the card's font, as the base of its dialog units and
// for measuring the lines. The three have to stay the same font, or the measured width no longer
// fits what is drawn. It is set up with the program's other globals, so helpCardConfig() must not
// be called from the initialiser of a global in another source file.
const FontConfig kHelpFont{QStringLiteral("Verdana"), 10};

// Lengths in dialog units, which follow the font, so a change of font needs no new numbers here.
// The margin counts on both the left and the right edge.
constexpr int kMargin = 5;
constexpr int kTitleTop = 4;
constexpr int kFirstLine = 18;
// Serves both as the distance between two lines and as the height of each line's box, so
// neighbouring boxes touch without overlapping: the first runs from 18 to 27, the second from 27
// to 36.
constexpr int kLineStep = 9;
constexpr int kHintHeight = 10;
constexpr int kWidth = 360;
constexpr int kMinHeight = 100;

// Gathers the settings that the texts of both kinds of card share; fields not set here keep the
// defaults of TextConfig. A caller that passes {} as the colour hands over an invalid QColor,
// which names no colour. Anything further, such as the rule's background or the computed text in
// aboutConfig(), is set on the returned copy.
TextConfig line(const QString& shown, DluRect rect, FontConfig font, QColor color, Align align = Align::Left) {
  TextConfig t;
  t.text = shown;
  t.rect = rect;
  t.look.font = font;
  t.look.colors.text = color;
  t.align = align;
  return t;
}

}  // namespace

// Returns a reference to a single table that lives until the program ends. Callers may therefore
// keep pointers to its members, as helpText() and registerHelpProcedures() do. That holds only
// while the vector stays const: adding members at run time could move them and leave those
// pointers dangling.
const std::vector<HelpText>& helpTexts() {
  // Built on the first call, so it does not depend on the order in which globals are set up. Each
  // member gives procedure, window, title and lines, in the order of the HelpText fields. Every
  // comma in the list of lines starts a new line on the card, nine units lower, while two literals
  // without a comma between them are joined into one line. The split "Delete " and "button.." is
  // thus one line, and a comma added there would make the card one line higher.
  static const std::vector<HelpText> kTexts = {
      {u"hPersonalNotes",
       u"BrowsePNotas",
       u"HELP ON THE PERSONAL BIBLE NOTES WINDOW",
       {
           u"The purpose of this window is to create a facility of verses in the Bible that is of importance to you.",
           u"During Bible study or otherwise we come accross a verse or verses that address us and we would ",
           u"like to remember them or to have a facility to refer back to them.",
           u"On the left hand side of the window we have a browse box where the Bible book, the Chapter &",
           u"Verse/s are displayed.",
           u"To the right hand side of the window the text of the reference is displayed, as well as cross references.",
           u"To insert a new reference click on the Insert Button below the window. A capturing window will open",
           u"up, ready to insert your reference.",
           u"To Edit an existing record, first click (highlight) on that record and then click on the Change button.",
           u"To Delete an existing record, first click (highlight) on that record and then click on the Delete "
           u"button..",
           u"To print a record, first highlight that record and then click on the Print Selected Topic button.",
           u"To close this window, click on the Close button.",
       }},
      {u"hPersonalNotesUpdateWindow",
       u"UpdatePNotas",
       u"HELP ON THE PERSONAL BIBLE NOTES UPDATE WINDOW",
       {
           u"The purpose of this window is to update personal Bible notes data.",
           u"The first field we have to capture is the Bible Book field. If you want to capture a reference of the",
           u"Old Testament, click on the green OT button to display the OT Books. Likewise if you wat to",
           u"capture a reference of the New Testament, click on the green NT button to display the NT Books.",
           u"Select the Bible Book and the selected book will be displayed in the Book field.",
           u"Press the TAB key to proceed to the next field, Chapter, You may enter the Chapter or use the ",
           u"arrow keys to roll to the desired Chapter. Press TAB and now we have to capture the verse or verses.",
           u"We could refer to 12 or whatever or to 12 to 16. Depending on your reference.",
           u"Next is the verse/s content. Type it in or copy and paste if you have the content electronically.",
           u"This field works like a word processor and allows you to change font, select, Bold, Italic, change",
           u"colour etc..Remember to select text before you try to format it!",
           u"The next field allows you to enter cross verse references to the selected verse/s.",
           u"To save your input click on the OK button. If you click on Cancel your input is lost!",
       }},
      {u"hPersExperienceHelp",
       u"PersonalExperienceNotes",
       u"HELP ON THE PERSONAL NOTES WINDOW",
       {
           u"The purpose of this window is to create a facility of personal notes that is of importance to you.",
           u"We often come accross a saying, phrase or something that mean something to us.",
           u"We would like to remember them and here we have a facility to refer back to them.",
           u"On the left hand side of the window we have a browse box where the Topics are listed..",
           u"To the right hand side of the window the text of the topic reference is displayed.",
           u"To insert a new reference click on the Insert Button below the window. A capturing window will open",
           u"up, ready to insert your reference.",
           u"To Edit an existing record, first click (highlight) on that record and then click on the Change button.",
           u"To Delete an existing record, first click (highlight) on that record and then click on the Delete "
           u"button..",
           u"To print a record, first highlight that record and then click on the Print Selected Particulars button.",
           u"Images are scanned via the update window!",
           u"If you have scanned something into this record, click on View Scan to view the scanned document.",
           u"To close this window, click on the Close button.",
       }},
      {u"hUpdatePersonalExperience",
       u"UpdPersExp",
       u"HELP ON THE PERSONAL NOTES UPDATE WINDOW",
       {
           u"The purpose of this window is to capture and update personal notes data.",
           u"The first field we have to capture is the Date fiield. The date defaults to Today - change if necessary.",
           u"Press TAB to proceed to the Particulars field. Enter whatever you wish to - you may copy and paste",
           u"as well. Press TAb to proceed to the Particulars Text.",
           u"Type it in or copy and paste if you have the content electronically.",
           u"This field works like a word processor and allows you to change font, select, Bold, Italic, change",
           u"colour etc..Remember to select text before you try to format it!",
           u"If you wish to rather scan something in and save it against this record, click on the Scan button.",
           u"The File field is auto inserted and saved when you do a scan.",
           u"To save your input click on the OK button. If you click on Cancel your input is lost!",
       }},
      {u"hBibleStudy",
       u"BibleStudy",
       u"HELP ON THE BIBLE STUDY WINDOW",
       {
           u"The purpose of this window is to provide a facility to plan and capture Bible Study records.",
           u"Records are displayed by date, youngest date at the top.",
           u"At the bottom of the window is a button to print Bible Study by Date Range.",
           u"Another button provides a facility to view captured notes that was captured on the selected record.",
           u"To insert a new Bible Study record  click on the Insert Button below the window. A capturing window ",
           u"will open up",
           u"To Edit an existing record, first click (highlight) on that record and then click on the Change button.",
           u"To Delete an existing record, first click (highlight) on that record and then click on the Delete "
           u"button..",
           u"To close this window, click on the Close button.",
       }},
      {u"hBiblestudyUpdate",
       u"UpdateBibleStudy",
       u"HELP ON THE BIBLE STUDY UPDATE WINDOW",
       {
           u"The purpose of this window is to update Bible Study notes.",
           u"The first field we have to capture is the Date field. Enter the date as YYYYMMDD or click on the ",
           u"green button to select the date. Press on TAB to move to the next field, Book. To the right hand",
           u"side of the Book field there are two blue buttons, OT and NT. Click on the one you wish to enter a ",
           u"Bible book from and select the book. The selected book will appear in the Book field.",
           u"Press TAB to move to the Chapter field. enter the Chapter/s and press TAB.",
           u"Next is the Verse/s field. Enter the verse/s and press TAB. ",
           u"The next field is a text memo field, Here you may enter any text if you so wish.",
           u"To save your input click on the OK button. If you click on Cancel your input is lost!",
       }},
      {u"hReligiousEvents",
       u"ReligiousProgram",
       u"HELP ON THE RELIGIOUS EVENTS WINDOW",
       {
           u"The purpose of this window is to provide a facility to keep track of Religious events.",
           u"Records are displayed by date, youngest date at the top.",
           u"At the bottom of the window is a button to print Religious Events by Date Range.",
           u"To insert a new Religious Event record  click on the Insert Button below the window. ",
           u"A capturing window will open up",
           u"To Edit an existing record, first click (highlight) on that record and then click on the Change button.",
           u"To Delete an existing record, first click (highlight) on that record and then click on the Delete "
           u"button..",
           u"To close this window, click on the Close button.",
       }},
      {u"hReligiousEventsUpdate",
       u"UpdReligiousWindow",
       u"HELP ON THE RELIGIOUS EVENTS UPDATE WINDOW",
       {
           u"The purpose of this window is to update Regligious Events.",
           u"The first field we have to capture is the Date field. Enter the date as YYYYMMDD or click on the ",
           u"green button to select the date. Press on TAB to move to the next field, Occasion.",
           u"Enter the Occasion or Event and press the TAB key.",
           u"The next field is a text memo field, Here you may enter any text if you so wish.",
           u"To save your input click on the OK button. If you click on Cancel your input is lost!",
       }},
      {u"hContactsMainWindow",
       u"Contacts",
       u"HELP ON THE CONTACTS WINDOW",
       {
           u"The purpose of this window is to provide a facility to keep track of Contacts.",
           u"Records are displayed by Surname.",
           u"To Edit an existing record, first click (highlight) on that record and then click on the Change button.",
           u"To Delete an existing record, first click (highlight) on that record and then click on the Delete "
           u"button..",
           u"To close this window, click on the Close button.",
           u"To the far left side of the window is a TAG field. We tag records to print them out. To TAG a record",
           u"first select that record and then press the F6 Key. To untag a record first select that",
           u"record and then press the F6 Key. To TAG all the records, click on the Tag All button. ",
           u"To UNTAG all Tagged records click on the Untag All button.",
           u"To print a particular Contact, select that contact and then click on the Print Selected Record button. ",
           u"To print a series of Contacts, first TAG all of them and then click on the Print Tagged Record button.",
           u"To send a contact email, first select the contact and then click on the Send Email Button.",
           u"If you have not entered an email address for a contact, the email button will be disabled.",
       }},
      {u"hContactsUpdateWindow",
       u"UpdContacts",
       u"HELP ON THE CONTACTS UPDATE WINDOW",
       {
           u"The purpose of this window is to update contacts data.",
           u"The first field we have to capture is the Surname field. Enter the Surname and press TAB.",
           u"Next enter a Name fot this contact and press the TAB Key. Enter a code to dial (if any) and press ",
           u"TAB.Enter the Telephone Number and press TAB., Next enter the Fax number and press TAB. ",
           u"Enter the cell (mobile) number and press TAB. Next enter the contact email address and press TAB.",
           u"Enter a memo on this contact and finally click on OK to save your input.",
           u"If you do not enter an email address you will nit be able to send emails to this contact!",
       }},
      {u"hTextReferencesBrowse",
       u"TextReferences",
       u"HELP ON THE TEXT REFERENCES WINDOW",
       {
           u"Often a Bible verse comes up in my mind. but where do you find it in the Bible? This facility allows you ",
           u"to capture the word or phrase in the Bible and then you record where it is to be found.",
           u"The left field in the window displays the key words or phrase and then the next columns gives you",
           u"the reference in the Bible.",
           u"To insert a new reference click on the Insert Button below the window. A capturing window will open",
           u"up, ready to insert your reference.",
           u"To Edit an existing record, first click (highlight) on that record and then click on the Change button.",
           u"To Delete an existing record, first click (highlight) on that record and then click on the Delete "
           u"button..",
           u"To print a record, first highlight that record and then click on the Print Text Reference button.",
           u"To close this window, click on the Close button.",
       }},
      {u"hUpdateTextReferences",
       u"UpdTextReferences",
       u"HELP ON THE TEXT REFERENCES UPDATE WINDOW",
       {
           u"The purpose of this window is to capture and update text references data.",
           u"In the book field you capture a Bible book. Click on the blue OT or NT button to call up the",
           u"Old Testament or the New Testament books. Select the book and it will be displayed in the Book field.",
           u"Press TAB and enter the Chapter number. Press TAB and enter the verse/s. The verse/s could be ",
           u"12 or 22 to 44 etc. Enter key words to search later on. Press TAb and enter your text.",
           u"This field works like a word processor and allows you to change font, select, Bold, Italic, change",
           u"colour etc..Remember to select text before you try to format it!",
           u"To save your input click on the OK button. If you click on Cancel your input is lost!",
       }},
      {u"hSermonMainBrowse",
       u"Sermons",
       u"HELP ON THE SERMONS WINDOW",
       {
           u"This window allows preachers to capture sermons.  ",
           u"It is a very handy facility to work out the entire sermon and the to print it out.",
           u"On the left hand side of the window we have the sermon dates and sermon themes.",
           u"To the right hand side the Bible readings; Hymns and the sermon itself are displayed..",
           u"To insert a new reference click on the Insert Button below the window. A capturing window will open",
           u"up, ready to insert your reference.",
           u"To Edit an existing record, first click (highlight) on that record and then click on the Change button.",
           u"To Delete an existing record, first click (highlight) on that record and then click on the Delete "
           u"button..",
           u"To print a record, first highlight that record and then click on the Print Sermon button.",
           u"To close this window, click on the Close button.",
       }},
      {u"hSermonsUpdate",
       u"UpdSermons",
       u"HELP ON THE SERMONS UPDATE WINDOW",
       {
           u"The purpose of this window is to update sermons.",
           u"The nice side of this facility is that preachers can copy and paste from any source, to build it into ",
           u"a sermon.",
           u"The first field we have to capture is the Date filed. The date format is YYYYMMDD. Enter the date ",
           u"or click on the green button to select a date..Press TAB and enter the Theme for this sermon.",
           u"Now enter the readings that will be used for this sermon. Press TAB and enter the humns that will ",
           u"be sung for this sermon. Press TAB and start entering the sermon contantes. You may also copy ",
           u"and paste.",
           u"This field works like a word processor and allows you to change font, select, Bold, Italic, change",
           u"colour etc..Remember to select text before you try to format it!",
           u"To save your input click on the OK button. If you click on Cancel your input is lost!",
       }},
  };
  return kTexts;
}

// Looks a member up by its own procedure name, not by the window it belongs to: "hBibleStudy"
// finds a member, "BibleStudy" gives nullptr although it stands in the same entry. To go from a
// window to its help, compare the member's window field instead. The pointer refers into the table
// and must not be deleted.
const HelpText* helpText(const QString& procedure) {
  // A walk through the table in order, so the first match would win if a name were entered twice.
  // QStringView compares the UTF-16 text in place without building a QString for each member, and
  // the comparison respects case.
  for (const HelpText& h : helpTexts())
    if (procedure == QStringView(h.procedure)) return &h;
  return nullptr;
}

// Works in two steps: first the size, from the measured text, then the boxes, which depend on that
// size because the title and the hint are centred over the full inner width and the hint hangs
// from the bottom edge. A member with no lines still gives a card of the least size with title and
// hint.
CardConfig helpCardConfig(const HelpText& help) {
  CardConfig c;
  // The name of the help procedure, not of the window that calls for help, so each member has a
  // name of its own here.
  c.procedure = QString::fromUtf16(help.procedure);
  c.font = kHelpFont;
  c.background = kNearWhite;
  c.border = kBlue;

  // Wide enough for the longest line in the font the card is drawn in.
  FontConfig bold = kHelpFont;
  // The title is drawn bold and the lines are not, so each has to be measured in its own weight.
  // Measuring the title in the plain font would give too small a width whenever the title is the
  // widest text.
  bold.bold = true;
  // QFontMetrics answers in pixels while the card is laid out in dialog units. The units are taken
  // from the same font as c.font, so the conversion matches the scale of the card.
  const DialogUnits units(fontFrom(kHelpFont));
  // Starts the maximum with the title, which leaves a usable value even when the member has no
  // lines.
  int widest = QFontMetrics(fontFrom(bold)).horizontalAdvance(QString::fromUtf16(help.title));
  const QFontMetrics metrics(fontFrom(kHelpFont));
  for (const char16_t* l : help.lines) widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf16(l)));
  // Rounded up, since a fraction of a unit lost here could cut off the end of the widest text. The
  // two margins and 2 spare units make 12 on top of the text: text of 372.3 units becomes 373 and
  // the card 385 wide. Text of up to 348 units still fits the standard 360.
  const int width = std::max(kWidth, units.toX(widest, DialogUnits::Round::Up) + 2 * kMargin + 2);
  // Made an int because std::max below needs both of its arguments to be of the same type, and a
  // size_t would turn the whole sum unsigned.
  const int lines = int(help.lines.size());
  // The sum is 38 + 9 for each line: the space above the first line, the lines, a gap of 6, the
  // hint and 4 units below it. Twelve lines give 146. Six lines give 92 and are raised to 100,
  // while seven give 101, the first count that exceeds the minimum.
  const int height = std::max(kMinHeight, kFirstLine + lines * kLineStep + 6 + kHintHeight + 4);
  c.size = {width, height};

  // Always at least 2 units more than the widest measured text, because the width above was built
  // from that text plus both margins and those 2 units. At the standard width it is 350.
  const int inner = width - 2 * kMargin;
  // The title's box ends at 4 + 11 = 15, which leaves 3 units before the first line at 18. Raising
  // its height or font size means moving kFirstLine as well.
  c.texts.push_back(line(QString::fromUtf16(help.title), {kMargin, kTitleTop, inner, 11}, bold, kBlue, Align::Center));
  for (int i = 0; i < lines; ++i)
    c.texts.push_back(line(QString::fromUtf16(help.lines[size_t(i)]),
                           {kMargin, kFirstLine + i * kLineStep, inner, kLineStep}, kHelpFont, kBlue));
  // Placed from the bottom edge, not after the last line, so it keeps its place on a card held at
  // the minimum height. With twelve lines the text ends at 18 + 108 = 126 and the hint starts at
  // 146 - 14 = 132, which is the gap of 6. With six lines the text ends at 72 and the hint starts
  // at 86.
  c.texts.push_back(line(QString::fromUtf16(kHelpHint), {kMargin, height - kHintHeight - 4, inner, kHintHeight},
                         FontConfig{QStringLiteral("Small Fonts"), 7}, kRed, Align::Center));
  return c;
}

// Unlike the help cards this one has a fixed size and measures nothing: every box is placed by
// hand in dialog units. A longer text is not given more room, so a change of wording has to be
// checked against the width of its box.
CardConfig aboutConfig() {
  CardConfig c;
  c.procedure = QStringLiteral("About");
  c.icon = QStringLiteral(":/images/about-cross.svg");
  c.size = {320, 215};
  c.font = {QStringLiteral("Verdana"), 8};
  c.background = QColor(240, 244, 250);  // the panel under everything
  c.border = QColor(0, 0, 160);
  // The help cards leave this setting at its default. Here a click on the card must not close it,
  // as the card has a button for that.
  c.closeOnClick = false;

  TextConfig name = line(QStringLiteral("VELLUMSTONE"), {10, 8, 200, 14},
                         FontConfig{QStringLiteral("Times New Roman"), 12, true, false, true}, QColor(0, 0, 160));
  c.texts.push_back(name);
  const FontConfig notice{QStringLiteral("Verdana"), 8, true};
  // The count matters for the layout. Six notices of 10 units each from 28 end at 88, just above
  // the rule at 94; a seventh would run from 88 to 98 and cross it, so the rule and all below it
  // would have to move down.
  const QStringList notices = {
      QStringLiteral("Vellumstone keeps your Bible study and church records:"),
      QStringLiteral("notes on verses, studies, events, sermons and contacts."),
      QStringLiteral("Copyright (c) the Vellumstone developers."),
      QStringLiteral("Released under the MIT License: you may use, copy,"),
      QStringLiteral("change and share it freely. It comes with no warranty."),
      QStringLiteral("Changes and wishes are welcome through the project."),
  };
  // The boxes end at 10 + 220 = 230, which keeps them clear of the picture that starts at 244.
  // Widening them for a longer notice would run into it.
  for (int i = 0; i < notices.size(); ++i)
    c.texts.push_back(line(notices[i], {10, 28 + i * 10, 220, 10}, notice, QColor(0, 0, 160)));
  // The dividing line is a text without words: an empty box one unit high whose background colour
  // is what shows. The font is passed only because line() asks for one. It spans 10 to 310, which
  // leaves the same margin of 10 on both sides of the card.
  TextConfig rule = line({}, {10, 94, 300, 1}, notice, {});
  rule.look.colors.background = QColor(0, 0, 160);
  c.texts.push_back(rule);
  // The store description below is placed by the length of this list, so a credit can be added
  // without touching its position. Three credits put it at 132 to 152. Up to six fit above the
  // button at 190, ending at 182; a seventh would reach 192.
  const QStringList credits = {
      QStringLiteral("Written for one person's study of the Bible and the work of a church."),
      QStringLiteral("Made with Qt, SQLite, QPDF and PostgreSQL's libpq, whose authors we thank."),
      QStringLiteral("Version 01"),
  };
  for (int i = 0; i < credits.size(); ++i)
    c.texts.push_back(line(credits[i], {10, 102 + i * 10, 300, 10}, FontConfig{QStringLiteral("Verdana"), 8}, {}));
  // Where this station's records are: the files of its folder or the
  // office's database server (never with a password).
  TextConfig store =
      line({}, {10, 102 + int(credits.size()) * 10, 300, 20}, FontConfig{QStringLiteral("Verdana"), 8}, {});
  // The text is left empty above and supplied by this function, because the store belongs to a
  // context and aboutConfig() has none. It therefore describes the store of the context it is
  // given and not one fixed when the procedures were defined.
  store.compute = [](Context& ctx) { return storeDescription(ctx.store().config()); };
  c.texts.push_back(store);
  c.pictures = {{QStringLiteral(":/images/about-cross.svg"), {244, 12, 60, 74}}};
  // Centred by hand: 130 plus half of 60 is 160, half of the card's 320. A new card width needs a
  // new left edge here.
  c.close = button(QStringLiteral("&Close"), QStringLiteral("Click to close \nthis window"),
                   QStringLiteral(":/icons/waclose.svg"), {130, 190, 60, 16});
  return c;
}

// Only stores the functions; no card is built and no font measured yet. That happens inside each
// function when it is called, so a help card is measured afresh each time it is opened.
void registerHelpProcedures() {
  for (const HelpText& h : helpTexts()) {
    // The function stored below outlives this loop, so it keeps a plain pointer to the member. The
    // pointer stays valid because the table is a static constant; a copy of the table made here
    // would be gone by the time the help is opened.
    const HelpText* help = &h;
    // The call is moved on to the window, so nothing may read it after this. Capturing the pointer
    // by value gives every procedure its own member.
    Procedures::define(QString::fromUtf16(h.procedure),
                       [help](ProcedureCall call) { CardWindow::open(helpCardConfig(*help), std::move(call)); });
  }
  // Kept outside the loop because About has no member in the help table: helpText("About") gives
  // nullptr.
  Procedures::define(QStringLiteral("About"),
                     [](ProcedureCall call) { CardWindow::open(aboutConfig(), std::move(call)); });
}

}  // namespace vs
