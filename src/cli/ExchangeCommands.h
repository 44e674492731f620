// The exchange commands of vellumstone-cli: export and import of whole
// files in open formats (exchange/Exchange.h).
//
//   export FILE [--format csv|jsonl|vcf|ics] [--tagged] OUT
//   import FILE IN [--format csv|jsonl|vcf] [--keep-numbers] [--skip-bad]
//
// The format is taken from the extension of OUT or IN unless given; OUT or
// IN "-" is standard output or input (then --format is needed). Export says
// how many records it wrote; import says how many it added, and names each
// line it could not take ("IN:LINE: reason") and each value it cut, on
// standard error. Exit codes as the store commands: 0 done, 1 refused or
// failed (nothing added), 2 bad usage. `export FILE --memos rtf|html DIR`
// is the render program's (it needs the rich-text machinery).
#pragma once

#include <QString>
#include <QStringList>

namespace vs::cli {

bool isExchangeCommand(const QString& command);
int runExchangeCommand(const QString& folder, const QStringList& args);

}  // namespace vs::cli
