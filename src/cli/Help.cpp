/*
 * Renders one static table of commands into the usage text, the help of a single command, the
 * manual page and a bash completion script. runHelpCommand picks the text by the first argument,
 * writes it and returns an exit code, or -1 so that the caller can go on. wrapped() breaks the
 * table's prose into lines for the terminal, and roff() escapes it for the manual. The completion
 * script also takes file labels and field names from dictionary(), so it follows the data
 * dictionary as well as the table.
 */
#include "cli/Help.h"

#include <cstdio>

#include "cli/CliStore.h"
#include "data/Dictionary.h"

namespace vs::cli {

namespace {

// Used by the usage, help and version texts only. The manual page and the completion script spell
// the program's name out in their own literals, so a new name has to be put there too.
const char kProgram[] = "vellumstone-cli";

// Shown under --help, under the help of commands that take a FILE, and in the manual's
// description. It is read as Latin-1, unlike the table's texts, which are read as UTF-8, so a
// character outside ASCII written here in UTF-8 would come out garbled.
const char kCommon[] =
    "FILE is a file's label (PNotas, Contacts, ...) and FIELD a prefixed field name (PNO:Book), both "
    "in any case. Dates are YYYY/MM/DD, or blank for none. VALUE @path reads the value from a file, "
    "@@text is the value @text. A value the field cannot hold as it is (out of range, too long, not "
    "UTF-8) is refused, never cut.";

// Goes into the manual page only. It is prose beside the kExit constants, so a changed code has to
// be changed here by hand.
const char kExitStatus[] =
    "0 success; 1 the command failed (the message's title and text are on standard error); 2 bad "
    "usage, nothing done; 3 print found no record that passes the report's filter.";

// Prose broken into lines of at most `width` characters, each indented.
QString wrapped(const QString& text, int indent, int width = 78) {
  QString out, line;
  const QString pad(indent, u' ');
  // Splits at spaces only, and runs of spaces shrink to one. A newline inside the text would stay
  // within a word and upset the width count, so the texts given here hold none.
  for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
    // The 1 is the space before the word, and the indent counts towards the width. With indent 6
    // and width 78, a line of 66 characters still takes a word of 5 (6 + 66 + 1 + 5 = 78), while a
    // word of 6 starts the next line. A word too long for any line is not split: it gets an
    // overlong line to itself, because an empty line is never broken.
    if (!line.isEmpty() && pad.size() + line.size() + 1 + word.size() > width) {
      out += pad + line + u'\n';
      line.clear();
    }
    line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
  }
  // Writes the last line, which the loop leaves pending. Empty text gives an empty string, without
  // even a newline.
  if (!line.isEmpty()) out += pad + line + u'\n';
  return out;
}

}  // namespace

const std::vector<CommandDoc>& commandDocs() {
  // Built on the first call and constant afterwards, so pointers to its entries stay valid for the
  // rest of the run. The order of the entries is their order in --help, the manual and the
  // completion lists. A summary has no full stop, because manPage() adds one; details are whole
  // sentences with their own. Details may be "" but not null, since the renderers read their first
  // character. The first flag also makes commandHelp() add the common notes on FILE and FIELD,
  // besides steering completion.
  static const std::vector<CommandDoc> docs = {
      {"files", "files", "the ten record files: label, prefix and physical name",
       "Lists the record files of the working folder, one per line, whether or not they exist yet.", false, false},
      {"add", "add FILE FIELD=VALUE...", "adds a record and prints its number",
       "Numbers the record as the program does (the highest number + 1, reserved at once) and writes the "
       "values given; fields not named stay blank.",
       true, true},
      {"get", "get FILE RECNO", "one record as a JSON object keyed by prefixed field name",
       "Memos are written as they are stored (RTF memos as RTF).", true, false},
      {"set", "set FILE RECNO FIELD=VALUE...", "changes fields of a record",
       "Changes the fields named and leaves the others as they are, in one transaction.", true, true},
      {"delete", "delete FILE RECNO", "deletes a record", "", true, false},
      {"list", "list FILE [--key KEY|none] [--from VALUE] [--limit N] [--format jsonl|csv]",
       "the records in a key's order, as JSON lines or CSV",
       "Without --key, in record order. --from starts at the first record whose key value is not less "
       "than VALUE. CSV has a header line of prefixed field names.",
       true, false},
      {"check", "check [--search] [FILE...]", "opens every file (or those named) as the program does",
       "Creates missing files, recovers unclean ones, checks each in full and rebuilds damaged keys; prints "
       "\"LABEL: ok\" or \"LABEL: failed\" per file. With --search it then makes the search index "
       "(Vellumstone.search) anew from every record and prints its number of entries.",
       true, false},
      {"backup", "backup OUT [--scans DIR]", "one .tar.gz archive of the record files, the INI file and the scans",
       "Copies each record file as one committed state (SQLite's online backup) while other programs go on "
       "working, and writes them with the INI file, the PDF files of the scans folder (default the program's) "
       "and a manifest of sizes, SHA-256 digests and record counts. OUT appears only when it is complete; on "
       "failure nothing is left. Where the records are kept on a database server, each file's records are copied "
       "into a fresh record file, read while other stations go on working.",
       false, false},
      {"restore", "restore ARCHIVE [--into DIR] [--replace] [--scans DIR] | restore --undo [--into DIR]",
       "checks a backup whole, then puts it in place",
       "Refuses a damaged, incomplete or foreign archive, or one whose files have another owner password, with the "
       "reason and "
       "nothing changed. Into a folder (default DIR) that holds record files it needs --replace; the files "
       "that were there are kept beside the restored ones and printed. --undo puts back what the last "
       "restore replaced.",
       false, false},
      {"migrate", "migrate --to postgresql://HOST/DB?... | migrate --to DIR",
       "copies every record into an empty PostgreSQL database, or into SQLite files in DIR",
       "Copies the ten files of the working folder's store (its files, or the database that VELLUMSTONE_DATABASE or "
       "the [Database] section of Vellumstone.INI names) file by file, in record order with the records' numbers, "
       "each file in one transaction, while other stations may go on working. A target file that holds records "
       "refuses the whole copy. Prints the source and the target, then per file the records copied once their count "
       "and SHA-256 digest were found equal in both stores. The password is never part of the URI: libpq takes it "
       "from ~/.pgpass, PGPASSWORD or a service file.",
       false, false},
      {"convert", "convert IN OUT", "rich text between .rtf, .html and .txt",
       "The formats are taken from the names' extensions. Tables stay tables; text files get each table "
       "row on a line of tab-separated cells.",
       false, false},
      {"print", "print PROCEDURE [ARG...] --pdf FILE", "a report written to a PDF file",
       "Runs the report as the program's windows do, with the arguments the report takes (a record "
       "number, dates), and writes every page to FILE. A read-only FILE is left as it is (exit 1).",
       false, false},
      {"export", "export FILE [--format csv|jsonl|vcf|ics] [--tagged] OUT",
       "every record of a file as CSV, JSON Lines, vCards (Contacts) or iCalendar (RProgram, BStudy)",
       "In record order, UTF-8; the format goes by OUT's extension unless given, and OUT - is standard "
       "output. CSV follows RFC 4180 under the header of prefixed field names that list writes. --tagged "
       "takes only the tagged contacts. iCalendar holds one all-day event per dated record. The file is "
       "written under a temporary name and renamed. export FILE --memos rtf|html DIR writes each "
       "formatted memo as a document of its own, FILE-RECNO-FIELD.rtf or .html.",
       true, false},
      {"import", "import FILE IN [--format csv|jsonl|vcf] [--keep-numbers] [--skip-bad]",
       "adds the records of a CSV, JSON Lines or vCard file, all or none",
       "Every line is checked first. Unlike FIELD=VALUE arguments, text in IN is cut to its field as the "
       "store cuts it, and each cut is named; a value its field cannot hold otherwise, or a record that "
       "cannot be read, is an error of its line (IN:LINE: reason), and with any error nothing is added "
       "unless --skip-bad is given. Records are numbered as the program numbers new ones; --keep-numbers "
       "keeps the numbers in IN (a number in use is an error). vCards 4.0 and 3.0 are read; IN - is "
       "standard input. The records are added in one transaction.",
       true, false},
      {"guide", "guide OUT.pdf", "the user guide (Bible.Pdf) with a picture of each window",
       "Writes the user guide the program's Help menu opens: a chapter for each window of the menu bar "
       "with its picture (taken offscreen on an empty scratch folder) and its help texts, a contents page "
       "and bookmarks.",
       false, false},
      {"scan", "scan [--list] [--device NAME] [--feeder] [--profile NAME] OUT.pdf", "paper scanned into a PDF file",
       "Scans with the active scanner profile of the working folder's Quillmere.ini, or the one named; "
       "--device and --feeder override its scanner and source (--feeder puts every page the feeder holds "
       "into the one file). Prints the number of pages. OUT.pdf is written whole or not at all. --list "
       "prints the scanners SANE sees, one a line. Ctrl+C stops the scan (exit 1).",
       false, false},
      {"search", "search QUERY [--limit N] [--format jsonl|csv]", "the records of every file that hold words",
       "One line per hit, kind by kind (notes, experiences, studies, events, text references, sermons, "
       "contacts, books, settings): file, record number, identity and a snippet with the words in "
       "[brackets], at most N hits (default 50). Case and accents do not count; \"a phrase\", prefix*, "
       "AND, OR, NOT and parentheses work as in the Find window. A query that cannot be read exits 1 "
       "with the reason.",
       false, false},
      {"dossier", "dossier REFERENCE [--format jsonl|csv] [--pdf FILE]", "the records on a Bible passage",
       "Every note, study, text reference and sermon whose passage or readings mention REFERENCE "
       "(\"Romans 8\", \"Rom 8:28-30\"): one line per record with file, record number, identity and the "
       "passage; with --pdf the \"Verse Dossier\" report written to FILE (exit 3 when no record is "
       "about it).",
       false, false},
  };
  return docs;
}

// Matches the whole name with its case, so "List" finds nothing; null when there is no such
// command.
const CommandDoc* findCommandDoc(const QString& name) {
  for (const CommandDoc& d : commandDocs())
    if (name == QLatin1String(d.name)) return &d;
  return nullptr;
}

QString usageText() {
  QString out = QStringLiteral("usage: %1 [--dir DIR] COMMAND ...\n").arg(QLatin1String(kProgram));
  // A synopsis stays on one line at indent 2 however long it is; only the summary under it is
  // wrapped, at indent 6.
  for (const CommandDoc& d : commandDocs()) {
    const QString synopsis = QString::fromUtf8(d.synopsis);
    out += QStringLiteral("  %1\n").arg(synopsis) + wrapped(QString::fromUtf8(d.summary), 6);
  }
  // These words are handled by runHelpCommand and have no entry in the table, so they are listed
  // by hand.
  out += QStringLiteral("  help COMMAND, --help, --version\n");
  out +=
      wrapped(QLatin1String(kCommon) + QStringLiteral(" DIR is the working folder (default: the current folder)."), 0);
  return out;
}

QString commandHelp(const CommandDoc& d) {
  // Both values go in through one arg() call, which does not search inserted text for place
  // markers; a percent sign in a synopsis therefore stays as it is.
  QString out =
      QStringLiteral("usage: %1 [--dir DIR] %2\n").arg(QLatin1String(kProgram), QString::fromUtf8(d.synopsis));
  out += wrapped(QString::fromUtf8(d.summary), 0);
  if (*d.details) out += QLatin1Char('\n') + wrapped(QString::fromUtf8(d.details), 0);
  // For delete, whose details are empty, this gives the usage line, the summary, a blank line and
  // the common notes. For backup, with both flags false, the notes are left out.
  if (d.takesFile || d.takesFields) out += QLatin1Char('\n') + wrapped(QLatin1String(kCommon), 0);
  return out;
}

// VS_VERSION has to be a macro for a string literal, since QStringLiteral cannot take a variable.
QString versionText() { return QStringLiteral("%1 %2\n").arg(QLatin1String(kProgram), QStringLiteral(VS_VERSION)); }

namespace {

// Text for roff: a backslash and a leading dot or quote would be requests.
QString roff(QString s) {
  // Backslashes go first, because the steps below add backslashes of their own. With hyphens
  // first, "-" would become "\-" and then "\e-", which prints a stray backslash.
  s.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
  // A bare hyphen may be typeset as a typographic one; "\-" keeps options such as --dir as they
  // must be typed.
  s.replace(QLatin1Char('-'), QStringLiteral("\\-"));
  // Looks at the start of the string only, so the text must be a single line: a dot after an inner
  // newline would still be taken for a request. "\&" prints nothing and merely moves the dot away
  // from the line's start. The ".tar.gz" inside the backup summary needs no such guard.
  if (s.startsWith(QLatin1Char('.')) || s.startsWith(QLatin1Char('\''))) s.prepend(QStringLiteral("\\&"));
  return s;
}

}  // namespace

// The literals here are roff already, with their hyphens escaped by hand, and must not go through
// roff(), which would escape them twice. Text from the table and the shared constants is plain and
// has to go through it.
QString manPage() {
  QString m;
  m += QStringLiteral(".TH VELLUMSTONE-CLI 1 \"\" \"Vellumstone %1\" \"User Commands\"\n")
           .arg(QStringLiteral(VS_VERSION));
  m +=
      QStringLiteral(".SH NAME\nvellumstone\\-cli \\- scripting interface to Vellumstone's record files and reports\n");
  m += QStringLiteral(".SH SYNOPSIS\n.B vellumstone\\-cli\n[\\fB\\-\\-dir\\fR \\fIDIR\\fR] \\fICOMMAND\\fR ...\n");
  m += QStringLiteral(
      ".SH DESCRIPTION\nThe same store, numbering, transactions, messages and reports as the program "
      "Vellumstone, without a display, for backups, imports, checks and scripts. "
      "\\fIDIR\\fR is the working folder holding the record files (default: the current folder).\n.PP\n");
  m += roff(QLatin1String(kCommon)) + QLatin1Char('\n');
  m += QStringLiteral(".SH COMMANDS\n");
  for (const CommandDoc& d : commandDocs()) {
    // .TP takes the next line, the synopsis in bold, as the tag, and the lines after it as the
    // indented body. Summary and details therefore need lines of their own.
    m += QStringLiteral(".TP\n.B %1\n%2.\n")
             .arg(roff(QString::fromUtf8(d.synopsis)), roff(QString::fromUtf8(d.summary)));
    if (*d.details) m += roff(QString::fromUtf8(d.details)) + QLatin1Char('\n');
  }
  m += QStringLiteral(".TP\n.B help \\fICOMMAND\\fR\nWhat one command does.\n");
  m += QStringLiteral(
      ".SH ENVIRONMENT\n.TP\n.B VELLUMSTONE_OWNER_PASSWORD\n"
      "The record files' owner password, instead of the built-in setting.\n");
  m += QStringLiteral(".SH EXIT STATUS\n") + roff(QLatin1String(kExitStatus)) + QLatin1Char('\n');
  m += QStringLiteral(".SH SEE ALSO\n.BR vellumstone (1)\n");
  return m;
}

// Builds the script as text with the word lists filled in, so the installed script knows the
// commands, labels and fields of the program that wrote it and has to be written again when they
// change. The script works from left to right: --dir pairs, the command, the file, then the
// fields, returning as soon as the word at the cursor is dealt with.
QString bashCompletion() {
  QStringList commands, fileCommands, fieldCommands, labels;
  for (const CommandDoc& d : commandDocs()) {
    commands << QString::fromUtf8(d.name);
    if (d.takesFile) fileCommands << QString::fromUtf8(d.name);
    if (d.takesFields) fieldCommands << QString::fromUtf8(d.name);
  }
  // help is missing from the table and is added after the loop.
  commands << QStringLiteral("help");
  QString fields;
  for (const FileDef& f : dictionary()) {
    labels << QString::fromLatin1(f.label);
    QStringList names;
    for (int i = 0; i < int(f.fields.size()); ++i) names << f.qualifiedField(i) + QLatin1Char('=');
    // One arm of the script's case statement for each file, such as pnotas) with PNO:Book= among
    // its words. The label is in lower case because the script lowers the typed one before
    // comparing.
    fields +=
        QStringLiteral("    %1) fields=\"%2\" ;;\n").arg(QString::fromLatin1(f.label).toLower(), names.join(u' '));
  }
  QString s;
  s += QStringLiteral("# bash completion for vellumstone-cli (written by vellumstone-cli --bash-completion)\n");
  s += QStringLiteral("_vellumstone_cli() {\n");
  s += QStringLiteral("  local cur=${COMP_WORDS[COMP_CWORD]} i=1 cmd=\"\" file=\"\"\n");
  s +=
      QStringLiteral("  if [[ ${COMP_WORDS[COMP_CWORD-1]} == --dir || ${COMP_WORDS[COMP_CWORD-1]} == --pdf ]]; then\n");
  s += QStringLiteral("    COMPREPLY=($(compgen -f -- \"$cur\")); return\n  fi\n");
  // i starts at 1, past the program's name, and each --dir with its folder takes two words: in
  // "vellumstone-cli --dir /tmp set" the command is found at 3. The comparison with COMP_CWORD
  // ends the loop at the cursor, so a --dir still being typed is completed as an option.
  s += QStringLiteral("  while [[ ${COMP_WORDS[i]} == --dir && $i -lt $COMP_CWORD ]]; do ((i += 2)); done\n");
  s += QStringLiteral("  if [[ $i -eq $COMP_CWORD ]]; then\n");
  s += QStringLiteral("    COMPREPLY=($(compgen -W \"--dir --help --version %1\" -- \"$cur\")); return\n  fi\n")
           .arg(commands.join(u' '));
  s += QStringLiteral("  cmd=${COMP_WORDS[i]}\n");
  s += QStringLiteral("  if [[ $cmd == help ]]; then COMPREPLY=($(compgen -W \"%1\" -- \"$cur\")); return; fi\n")
           .arg(commands.join(u' '));
  // The spaces around the list and around $cmd make the match one of whole words. Commands outside
  // the list, such as convert or backup, get file names and go no further.
  s += QStringLiteral("  case \" %1 \" in *\" $cmd \"*) ;; *) COMPREPLY=($(compgen -f -- \"$cur\")); return ;; esac\n")
           .arg(fileCommands.join(u' '));
  s += QStringLiteral("  if [[ $((i + 1)) -eq $COMP_CWORD ]]; then\n");
  s += QStringLiteral("    COMPREPLY=($(compgen -W \"%1\" -- \"$cur\")); return\n  fi\n").arg(labels.join(u' '));
  // Past the file, only commands that take FIELD=VALUE go on; with the present table these are add
  // and set.
  s += QStringLiteral("  case \" %1 \" in *\" $cmd \"*) ;; *) return ;; esac\n").arg(fieldCommands.join(u' '));
  s += QStringLiteral("  file=${COMP_WORDS[i+1],,}\n  local fields=\"\"\n  case $file in\n");
  s += fields;
  // Without nospace, bash would put a space after the "=" and part the field from its value.
  s += QStringLiteral("  esac\n  compopt -o nospace 2>/dev/null\n");
  s += QStringLiteral("  COMPREPLY=($(compgen -W \"$fields\" -- \"$cur\"))\n}\n");
  s += QStringLiteral("complete -F _vellumstone_cli vellumstone-cli\n");
  return s;
}

// -1 stands for "not a help request" and is no exit code; an empty args gives it too.
int runHelpCommand(const QStringList& args) {
  if (args.isEmpty()) return -1;
  const QString& a = args.front();
  // Adds no newline, so each text has to end with its own. The bytes are UTF-8 whatever the
  // locale.
  auto print = [](const QString& text, FILE* to) {
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), to);
  };
  // Words after --help or -h are ignored, whereas help with a further word goes on to the next
  // test.
  if (a == QLatin1String("--help") || a == QLatin1String("-h") || (a == QLatin1String("help") && args.size() == 1)) {
    print(usageText(), stdout);
    return kExitOk;
  }
  if (a == QLatin1String("help")) {
    // args[1] exists here, since help on its own was answered above.
    const CommandDoc* d = findCommandDoc(args[1]);
    // A surplus word is refused as well: "help list get" reports "no command list get". The usage
    // then goes to standard error, which keeps standard output empty on failure.
    if (!d || args.size() > 2) {
      printError(QStringLiteral("no command %1").arg(args.mid(1).join(u' ')));
      print(usageText(), stderr);
      return kExitUsage;
    }
    print(commandHelp(*d), stdout);
    return kExitOk;
  }
  if (a == QLatin1String("--version")) {
    print(versionText(), stdout);
    return kExitOk;
  }
  if (a == QLatin1String("--man-page")) {
    print(manPage(), stdout);
    return kExitOk;
  }
  if (a == QLatin1String("--bash-completion")) {
    print(bashCompletion(), stdout);
    return kExitOk;
  }
  return -1;
}

}  // namespace vs::cli
