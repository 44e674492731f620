// What the benchmarks share: the records they fill their files with (the
// 66 book names, RTF memos of 2 to 4 KB made of a small vocabulary, as the
// memo editor writes them) and a child process run to its end and timed.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

// Makes repeatable test data and times outside programs. A caller seeds one std::mt19937 and
// passes it by reference to rtfMemo, which draws from it as it goes, so the same seed and the same
// order of calls give the same memos. kBooks and kWords are fixed tables with their counts beside
// them. runChild stands apart from the data: it starts a program, collects what it prints until
// the pipe ends, then reaps it and hands everything back in a ChildRun.
extern char** environ;

namespace vs::bench {

inline const char* const kBooks[] = {"Genesis",
                                     "Exodus",
                                     "Leviticus",
                                     "Numbers",
                                     "Deuteronomy",
                                     "Joshua",
                                     "Judges",
                                     "Ruth",
                                     "1 Samuel",
                                     "2 Samuel",
                                     "1 Kings",
                                     "2 Kings",
                                     "1 Chronicles",
                                     "2 Chronicles",
                                     "Ezra",
                                     "Nehemiah",
                                     "Esther",
                                     "Job",
                                     "Psalms",
                                     "Proverbs",
                                     "Ecclesiastes",
                                     "Song of Solomon",
                                     "Isaiah",
                                     "Jeremiah",
                                     "Lamentations",
                                     "Ezekiel",
                                     "Daniel",
                                     "Hosea",
                                     "Joel",
                                     "Amos",
                                     "Obadiah",
                                     "Jonah",
                                     "Micah",
                                     "Nahum",
                                     "Habakkuk",
                                     "Zephaniah",
                                     "Haggai",
                                     "Zechariah",
                                     "Malachi",
                                     "Matthew",
                                     "Mark",
                                     "Luke",
                                     "John",
                                     "Acts",
                                     "Romans",
                                     "1 Corinthians",
                                     "2 Corinthians",
                                     "Galatians",
                                     "Ephesians",
                                     "Philippians",
                                     "Colossians",
                                     "1 Thessalonians",
                                     "2 Thessalonians",
                                     "1 Timothy",
                                     "2 Timothy",
                                     "Titus",
                                     "Philemon",
                                     "Hebrews",
                                     "James",
                                     "1 Peter",
                                     "2 Peter",
                                     "1 John",
                                     "2 John",
                                     "3 John",
                                     "Jude",
                                     "Revelation"};
inline constexpr int kBookCount = int(sizeof kBooks / sizeof kBooks[0]);

inline const char* const kWords[] = {
    "grace",  "faith",   "the",    "of",      "and",     "covenant", "promise", "in",       "light",  "word",
    "spirit", "mercy",   "law",    "kingdom", "people",  "to",       "a",       "shepherd", "vine",   "bread",
    "water",  "life",    "truth",  "way",     "hope",    "love",     "peace",   "justice",  "temple", "prophet",
    "psalm",  "blessed", "called", "chosen",  "servant", "king",     "land",    "city",     "wisdom", "fear"};
inline constexpr int kWordCount = int(sizeof kWords / sizeof kWords[0]);

// An RTF memo of 2,048 to 4,095 bytes, as the memo editor writes them: a
// font and colour table, paragraphs, some bold and coloured runs.
inline std::string rtfMemo(std::mt19937& rng) {
  const size_t target = 2048 + rng() % 2048;
  std::string s =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl{\\f0\\fswiss\\fcharset0 Verdana;}"
      "{\\f1\\froman\\fcharset0 Times New Roman;}}\r\n{\\colortbl;\\red0\\green0\\blue128;\\red128\\green0\\blue0;}"
      "\r\n\\pard\\f0\\fs16 ";
  // Words still to come in the open bold or coloured group; 0 means no group is open, so groups
  // never nest.
  int inRun = 0;
  // A round adds at most 22 bytes: 8 to open a group, 8 of word and 6 for a paragraph break.
  // Stopping 40 short therefore keeps the text below target, and the x padding makes up the rest.
  while (s.size() + 40 < target) {
    // One draw settles the whole round: the low bits the group, the bits from 8 up the word, the
    // bits from 16 up the paragraph break.
    const unsigned r = rng();
    // For example r = 58 divides by 29 and is even, so it opens a coloured italic group of 4 + 58
    // % 5 = 7 words; r = 87 is odd and opens a bold one of 6.
    if (r % 29 == 0 && !inRun) {
      s += r % 2 ? "{\\b " : "{\\cf1\\i ";
      inRun = 4 + int(r % 5);
    }
    s += kWords[(r >> 8) % kWordCount];
    // The word just added counts towards the group, and the brace goes straight after the last
    // one, before the space or paragraph break.
    if (inRun && --inRun == 0) s += '}';
    s += (r >> 16) % 23 == 0 ? "\\par\r\n" : " ";
  }
  // The loop can stop inside a group. Without this brace the last one below would close the group
  // and leave the document open.
  if (inRun) s += '}';
  while (s.size() + 6 < target) s += 'x';
  s += "\\par\r\n}";
  return s;
}

// The result of one run. When the pipe or the spawn fails it comes back with these defaults: not
// ok, no time, no output.
struct ChildRun {
  bool ok = false;
  double wallSeconds = 0;  // spawn to exit, seen by the parent
  std::string out;         // its standard output
};

// Runs args (standard error to errPath when given, else inherited).
inline ChildRun runChild(const std::vector<std::string>& args, const char* errPath = nullptr) {
  ChildRun r;
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the started program; the copy that dup2 makes as
  // descriptor 1 does not inherit the flag and stays open.
  if (::pipe2(fds, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  // Appending lets several runs share one error file.
  if (errPath) posix_spawn_file_actions_addopen(&actions, 2, errPath, O_WRONLY | O_CREAT | O_APPEND, 0644);
  std::vector<char*> argv;
  // The pointers borrow the strings in args, which outlive the spawn. The null after them ends the
  // list.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  // posix_spawn does not search PATH, so args must hold at least one entry and the first must be a
  // path to the program.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  // The parent's write end has to be closed before the reading starts, or read would wait for an
  // end of file that never comes.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    return r;
  }
  // The output is drained before waitpid: a child that fills the pipe blocks until someone reads,
  // and waiting for it first would hang both.
  char buf[4096];
  ssize_t got;
  while ((got = ::read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, size_t(got));
  ::close(fds[0]);
  int status = 0;
  const bool waited = ::waitpid(pid, &status, 0) == pid;
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A child ended by a signal counts as failed, as does a non-zero exit code.
  r.ok = waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

}  // namespace vs::bench
