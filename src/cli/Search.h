// vellumstone-cli search, dossier and check --search: the commands that
// read the search index or the verse references, run by
// vellumstone-cli-render (they need the rich-text reader for RTF memos).
//
//   search QUERY [--limit N] [--format jsonl|csv]
//   dossier REFERENCE [--format jsonl|csv] [--pdf FILE]
//   check --search [FILE...]
//
// search writes one line per hit: file label, record number, identity and
// snippet, the matched words in [brackets]; kinds in the Find window's
// order, at most N hits (default 50). dossier writes one line per record
// that mentions the reference (file, record number, identity, passage), or
// with --pdf prints the "Verse Dossier" report to FILE. check --search
// checks the record files as check does, then makes the index anew.
// Exit codes as the store commands: 0 done, 1 failed (message on standard
// error: a malformed query, a reference that is none), 2 bad usage.
#pragma once

#include <QString>
#include <QStringList>

namespace vs::cli {

int runSearch(const QString& folder, const QStringList& args);
int runDossier(const QString& folder, const QStringList& args);
int runSearchCheck(const QString& folder, const QStringList& args);

}  // namespace vs::cli
