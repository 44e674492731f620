// The command line's own documentation, from one table of its commands:
// `--help`, `help COMMAND`, `--version`, the manual page vellumstone-cli.1
// and the bash completion script (both written at build time by the
// program itself, so they name every command it has).
//
// A command added to the CLI gets its entry in the table in Help.cpp; the
// test of the documentation fails for a command that runs but has none.
#pragma once

#include <QString>
#include <QStringList>

namespace vs::cli {

struct CommandDoc {
  const char* name;      // "list"
  const char* synopsis;  // "list FILE [--key KEY|none] ..." (after "vellumstone-cli [--dir DIR]")
  const char* summary;   // one line for --help
  const char* details;   // paragraphs for help COMMAND and the manual; may be empty
  bool takesFile;        // its first argument is a file label (completion)
  bool takesFields;      // FIELD=VALUE arguments follow the file (completion)
};

const std::vector<CommandDoc>& commandDocs();
const CommandDoc* findCommandDoc(const QString& name);

QString usageText();                         // what --help prints
QString commandHelp(const CommandDoc& doc);  // what help COMMAND prints
QString versionText();                       // "vellumstone-cli 1.0"
QString manPage();                           // roff, section 1
QString bashCompletion();                    // a script for bash-completion

// Handles --help, -h, help [COMMAND], --version, --man-page and
// --bash-completion; returns the exit code, or -1 when args[0] is none of
// them.
int runHelpCommand(const QStringList& args);

}  // namespace vs::cli
