#!/usr/bin/env bash
# The CLI's documentation as a user meets it: --help and help COMMAND for
# every command, --version, the manual page (valid roff naming every
# command) and the bash completion of commands, file labels and fields.
# usage: test_cli_docs.sh BUILD_DIR
set -euo pipefail
BUILD=$1
CLI=$BUILD/src/cli/vellumstone-cli
fail() { echo "FAIL: $*" >&2; exit 1; }
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

[ "$("$CLI" --version)" = "vellumstone-cli 1.0" ] || fail "--version"
commands=$("$CLI" --help | awk '/^  [a-z]/ && $1 != "help" {print $1}')
[ "$(wc -w <<<"$commands")" -ge 9 ] || fail "--help lists too few commands: $commands"
MAN=$BUILD/packaging/vellumstone-cli.1
for c in $commands; do
  out=$("$CLI" help "$c") || fail "help $c"
  grep -q "^usage: vellumstone-cli \[--dir DIR\] $c" <<<"$out" || fail "help $c: $out"
  grep -q "^\.B $c" "$MAN" || fail "the manual page lacks $c"
done
set +e
"$CLI" frobnicate >/dev/null 2>&1; rc=$?
"$CLI" help frobnicate >/dev/null 2>&1; rc2=$?
set -e
[ $rc -eq 2 ] && [ $rc2 -eq 2 ] || fail "an unknown command exits $rc/$rc2, not 2"
warnings=$(groff -ww -z -man "$MAN" 2>&1) || fail "groff"
[ -z "$warnings" ] || fail "the manual page has roff warnings: $warnings"

# Completion: what bash offers after the words typed so far.
complete_words() {
  bash -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _vellumstone_cli
    printf "%s\n" "${COMPREPLY[@]}"' _ "$BUILD/packaging/vellumstone-cli.bash" "$@"
}
[ "$(complete_words vellumstone-cli ad)" = "add" ] || fail "command completion"
[ "$(complete_words vellumstone-cli --dir /tmp li)" = "list" ] || fail "command completion after --dir"
[ "$(complete_words vellumstone-cli list Cont)" = "Contacts" ] || fail "file label completion"
[ "$(complete_words vellumstone-cli add contacts COT:Sur)" = "COT:Surname=" ] || fail "field completion"
[ -z "$(complete_words vellumstone-cli get Contacts COT:Sur)" ] || fail "get takes no fields"
echo "help, version, manual page and completion name every command"
