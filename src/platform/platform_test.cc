// Tests of the platform layer that need no terminal.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/binary_file.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/held_file.h"
#include "platform/keyboard.h"
#include "platform/output_file.h"
#include "platform/paper.h"
#include "platform/record_file.h"
#include "platform/signals.h"
#include "platform/text_reader.h"
#include "toolkit/toolkit.h"

namespace folioset::platform {
namespace {

class TempDir : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const {
    testsupport::writeFile(path(name), bytes);
  }
  // Records that take 200 bytes in the file (199 and their length), each
  // holding its own number.
  static void writeNumberedRecords(RecordWriter& w, const std::string& name, int count) {
    ASSERT_TRUE(w.create(name, nullptr));
    for (int i = 1; i <= count; ++i) {
      std::string rec = std::to_string(i);
      rec.resize(199, ' ');
      ASSERT_TRUE(w.append(rec.data(), rec.size(), nullptr));
    }
    ASSERT_TRUE(w.close(nullptr));
  }
  testsupport::TempWorkDir workDir_;
  const std::string dir_ = workDir_.path().string();
};

TEST(CommandLine, JoinsAndRequotesArgumentsWithBlanks) {
  struct Case {
    std::vector<std::string> args;
    std::string tail;
  } cases[] = {
      {{}, ""},
      {{"in.txt", "out.txt"}, "in.txt out.txt"},
      {{"/DELIM= | "}, "/DELIM=\" | \""},
      {{"/DELIM=\" | \""}, "/DELIM=\" | \""},
      {{"-TITLE1=Sample title"}, "-TITLE1=\"Sample title\""},
      {{"my file.txt", "out"}, "\"my file.txt\" out"},
      {{"a", "", "b"}, "a \"\" b"},
      {{"/DELIM="}, "/DELIM="},
      {{"/tmp/my dir/a=b.txt"}, "\"/tmp/my dir/a=b.txt\""},
      {{"/X a=b"}, "\"/X a=b\""},
  };
  for (const Case& c : cases) EXPECT_EQ(joinArguments(c.args), c.tail);
}

TEST(ConsoleText, PlainOutputHasNoEscapesAndEndsTheProgressLine) {
  std::string out;
  {
    Console con(&out);
    con.startOnFreshLine();
    con.writeLine("banner");
    con.write("half");
    con.moveToRow(15);  // starts a new line
    con.writeLine("at row 15");
    con.moveToRow(16);  // already at the start of a line
    con.setEmphasis(true);
    con.progress("Preparing page 1 of 2 ", 0);
    con.progress("Preparing page 2 of 2 ", 5);
    con.endProgress();
    con.writeLine("done");
  }
  EXPECT_EQ(out,
            "banner\nhalf\nat row 15\n"
            "Preparing page 1 of 2 \nPreparing page 2 of 2 \ndone\n");
}

// To a file or pipe: a line per progress report shown, the first and the
// last of a series always, the others once a second has passed.
TEST(ConsoleText, ProgressToAFileShowsFirstLastAndOneASecond) {
  struct Case {
    const char* name;
    std::vector<int64_t> times;  // one report per page, pages from 1
    std::vector<int> shown;      // the pages whose lines are written
  };
  const Case cases[] = {
      {"one page", {0}, {1}},
      {"all within a second", {0, 10, 20, 30}, {1, 4}},
      {"the last on time is not repeated", {0, 1000}, {1, 2}},
      {"a second from the last one shown", {0, 999, 1000, 1500, 2100, 2200}, {1, 3, 5, 6}},
      {"a clock far from zero", {5000000, 5000500, 5001000, 5001001}, {1, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    Console con(&out);
    con.write("Source file has");
    for (size_t page = 1; page <= c.times.size(); ++page)
      con.progress("page " + std::to_string(page), c.times[page - 1]);
    con.endProgress();
    con.writeLine("end");
    std::string expected = "Source file has\n";
    for (int page : c.shown) expected += "page " + std::to_string(page) + "\n";
    EXPECT_EQ(out, expected + "end\n");
  }
}

TEST(ConsoleText, TextDuringAProgressSeriesShowsTheHeldLineFirst) {
  std::string out;
  Console con(&out);
  con.progress("page 1", 0);
  con.progress("page 2", 10);
  con.writeLine("Escape pressed.  Aborting...");
  // A new series shows its first line however soon it comes.
  con.progress("page 1", 20);
  con.progress("page 2", 30);
  con.progress("page 3", 40);
  con.endProgress();
  EXPECT_EQ(out, "page 1\npage 2\nEscape pressed.  Aborting...\npage 1\npage 3\n");
}

// On a terminal: no clear and no absolute position, so what the user had on
// the screen stays; rows are counted from the banner's line.
TEST(ConsoleText, TerminalMovesOnlyRelativeToItsOwnLines) {
  const TerminalSupport terminal = terminalSupport(true, "xterm", nullptr, 10);
  std::string out;
  {
    Console con(&out, terminal);
    con.startOnFreshLine();
    con.writeLine("banner");
    con.write("Reading");
    con.moveToRow(4);  // down by line ends
    con.writeLine("error one");
    con.writeLine("  record");
    con.moveToRow(4);  // back up over its own two lines, erasing them
    con.writeLine("error two");
    con.setEmphasis(true);
    con.write("pause");
    con.setEmphasis(false);
    con.moveToColumnOne();
    con.clearToLineEnd();
    con.progress("page 1 ", 0);
    con.progress("page 2 ", 1);
  }
  EXPECT_EQ(out,
            std::string(10, ' ') + "\r\x1b[K" + "banner\nReading\r\n\n" +
                "error one\n  record\n\r\x1b[2A\x1b[J" + "error two\n" +
                "\x1b[1mpause\x1b[0m\r\x1b[K" +
                "page 1 \x1b[K\rpage 2 \x1b[K\n");
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[H"), std::string::npos);
}

TEST(ConsoleText, WhatTheTerminalTakesFollowsTermAndNoColor) {
  struct Case {
    bool isTerminal;
    const char* term;
    const char* noColor;
    bool cursorControl;
    bool emphasis;
  };
  const Case cases[] = {
      {true, "xterm-256color", nullptr, true, true},
      {true, "xterm", "", true, false},  // NO_COLOR set to anything
      {true, "xterm", "1", true, false},
      {true, "dumb", nullptr, false, false},
      {true, nullptr, nullptr, false, false},
      {true, "", nullptr, false, false},
      {false, "xterm", nullptr, false, false},
  };
  for (const Case& c : cases) {
    const TerminalSupport s = terminalSupport(c.isTerminal, c.term, c.noColor, 80);
    SCOPED_TRACE(c.term ? c.term : "(unset)");
    EXPECT_EQ(s.interactive, c.isTerminal);
    EXPECT_EQ(s.cursorControl, c.cursorControl);
    EXPECT_EQ(s.emphasis, c.emphasis);

    // Without cursor control nothing but text, as to a file.
    std::string out;
    {
      Console con(&out, s);
      con.startOnFreshLine();
      con.write("half");
      con.moveToRow(3);
      con.setEmphasis(true);
      con.write("x");
      con.setEmphasis(false);
      con.clearToLineEnd();
      con.progress("p", 0);
    }
    EXPECT_EQ(out.find('\x1b') != std::string::npos, c.cursorControl);
    EXPECT_EQ(out.find("\x1b[1m") != std::string::npos, c.emphasis);
    if (!c.cursorControl) {
      EXPECT_EQ(out, "half\nx\np\n");
    }
  }
}

TEST(ConsoleText, TextAfterAPendingProgressLineStartsOnANewLine) {
  std::string out;
  Console con(&out);
  con.progress("Preparing page 1 of 1 ", 0);
  con.writeLine("Escape pressed.  Aborting...");
  EXPECT_EQ(out, "Preparing page 1 of 1 \nEscape pressed.  Aborting...\n");
}

TEST(Keys, ScriptedKeyboardGivesKeysInOrderThenNothing) {
  ScriptedKeyboard keys("x\x1b");
  EXPECT_EQ(keys.poll(), "x");
  EXPECT_EQ(keys.wait(), "\x1b");
  EXPECT_EQ(keys.poll(), "");
  EXPECT_EQ(keys.wait(), "");
}

TEST_F(TempDir, TextReaderSplitsAtEveryKindOfLineEnd) {
  write("t.txt", std::string("one\r\ntwo\rthree\nfo\0ur\r\n\r\nlast", 28));
  TextReader r;
  ASSERT_TRUE(r.open(path("t.txt"), nullptr));
  std::vector<std::string> lines;
  std::string line;
  while (r.readLine(&line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four", "", "last"}));
}

TEST_F(TempDir, TextReaderStopsAtCtrlZAndHasNoLineAfterAFinalEnd) {
  write("z.txt", "a\r\nb\x1a" "c\r\n");
  write("e.txt", "a\r\n");
  write("ez.txt", "a\r\n\x1a");
  write("nul.txt", std::string(3, '\0'));
  write("empty.txt", "");
  auto lines = [&](const std::string& name) {
    TextReader r;
    EXPECT_TRUE(r.open(path(name), nullptr));
    std::vector<std::string> got;
    std::string line;
    while (r.readLine(&line)) got.push_back(line);
    return got;
  };
  EXPECT_EQ(lines("z.txt"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(lines("e.txt"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(lines("ez.txt"), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(lines("nul.txt").empty());
  EXPECT_TRUE(lines("empty.txt").empty());
}

TEST_F(TempDir, TextReaderKeepsCrLfTogetherAcrossItsBuffer) {
  // The CR of a CR LF pair falls on the last byte of the first buffer.
  std::string first(256 * 1024 - 1, 'x');
  write("big.txt", first + "\r\nnext\r\n");
  TextReader r;
  ASSERT_TRUE(r.open(path("big.txt"), nullptr));
  std::string line;
  ASSERT_TRUE(r.readLine(&line));
  EXPECT_EQ(line.size(), first.size());
  ASSERT_TRUE(r.readLine(&line));
  EXPECT_EQ(line, "next");
  EXPECT_FALSE(r.readLine(&line));
}

TEST_F(TempDir, TextReaderHandsOutLongLinesInParts) {
  // Each part is written as "part|" with "$" where it ends its line.
  const std::string big(256 * 1024 + 5, 'y');
  const struct {
    std::string bytes;
    size_t limit;
    std::string parts;
  } cases[] = {
      {"abcdefg\r\nhi\r\n", 3, "abc|def|g$|hi$|"},
      {"abcdef\r\nxyz", 3, "abc|def$|xyz$|"},        // a full part that ends its line
      {"abc\r\n\r\nd", 3, "abc$|$|d$|"},
      {std::string("abc\0\0\r\nd", 8), 3, "abc$|d$|"},  // NULs before the end
      {std::string("ab\0cd", 5), 2, "ab|cd$|"},
      {"abc\x1a" "def", 3, "abc$|"},
      {"abc", 3, "abc$|"},
      {"abc", 0, "a|b|c$|"},                         // a limit of 0 reads one byte
      {"", 4, ""},
      {big + "\r\nz", 256 * 1024, std::string(256 * 1024, 'y') + "|yyyyy$|z$|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 20));
    write("p.txt", c.bytes);
    TextReader r;
    ASSERT_TRUE(r.open(path("p.txt"), nullptr));
    std::string got;
    std::string part = "kept:";
    while (r.readLinePart(&part, c.limit)) {
      ASSERT_EQ(part.rfind("kept:", 0), 0u);  // appended, never replaced
      got += part.substr(5) + (r.lineEnded() ? "$|" : "|");
      part = "kept:";
    }
    EXPECT_EQ(got, c.parts);
    EXPECT_FALSE(r.readLinePart(&part, c.limit));
  }
}

TEST_F(TempDir, TextReaderTellsWhetherAPartIsPlain) {
  // Bytes above 127 before, at and after the word where a line ends: only
  // the part's own bytes count, never those of the next line.
  write("h.txt", "abcdefgh\xC3\xBC\r\nplain line\r\nxy\xFF\r\nabcdefg\r\n\xE4z\r\n" +
                     std::string(20, 'a') + "\x80");
  TextReader r;
  ASSERT_TRUE(r.open(path("h.txt"), nullptr));
  std::vector<bool> plain;
  std::string part;
  while (r.readLinePart(&part, 8)) {
    plain.push_back(r.lastPartIsPlain());
    part.clear();
  }
  // abcdefgh | ü | plain li | ne | xy\xFF | abcdefg | \xE4z | aaaaaaaa | aaaaaaaa | aaaa\x80
  EXPECT_EQ(plain, (std::vector<bool>{true, false, true, true, false, true, false, true,
                                      true, false}));
}

// Parts seen in place must be the parts that are copied out, at the
// buffer's edges and around every kind of break, whatever the limit.
TEST_F(TempDir, TextReaderGivesTheSamePartsInPlaceAsCopied) {
  const size_t buffer = 256 * 1024;
  std::string ramp;
  for (size_t n = 0; n < 40; ++n) ramp += std::string(n, 'a' + n % 26) + "\r\n";
  std::string high;
  for (size_t n = 0; n < 40; ++n) {
    std::string line(n, 'b');
    if (n > 0) line[n % 7 < n ? n % 7 : 0] = '\xE9';  // a high byte somewhere before the end
    high += line + (n % 3 == 0 ? "\n" : "\r\n");
  }
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"lines of every length around a block", ramp},
      {"high bytes and lone LFs", high + "\xE9\r\nplain\r\n"},
      // A line before, so that the one ending there is read in place.
      {"a CR on the last byte of the buffer",
       "ab\r\n" + std::string(buffer - 5, 'x') + "\r\nnext\r\n"},
      {"a lone CR on the last byte", "ab\r\n" + std::string(buffer - 5, 'x') + "\rnext\r\n"},
      {"an LF on the last byte", "ab\r\n" + std::string(buffer - 5, 'x') + "\nnext\r\n"},
      {"a line across the buffer's end", std::string(buffer - 10, 'x') + "\r\n" +
                                             std::string(30, 'y') + "\r\nz"},
      {"NULs inside lines", std::string("ab\0c\r\n\0\0\r\nd\0", 11)},
      {"Ctrl-Z after a line", "one\r\ntwo\x1a" "three\r\n"},
      {"Ctrl-Z inside a line", "one\r\ntw\x1ao\r\n"},
      {"no end after the last line", "one\r\ntwo"},
      {"only line ends", "\r\n\n\r\r\n"},
  };
  for (const auto& c : cases) {
    for (size_t limit : {size_t{0}, size_t{5}, size_t{16}, size_t{17}, buffer}) {
      SCOPED_TRACE(std::string(c.what) + ", limit " + std::to_string(limit));
      write("v.txt", c.bytes);
      TextReader copied;
      TextReader seen;
      ASSERT_TRUE(copied.open(path("v.txt"), nullptr));
      ASSERT_TRUE(seen.open(path("v.txt"), nullptr));
      int parts = 0;
      for (;;) {
        std::string want;
        std::string_view got;
        const bool more = copied.readLinePart(&want, limit);
        ASSERT_EQ(seen.nextLinePart(&got, limit), more) << "part " << parts;
        if (!more) break;
        EXPECT_EQ(got, want) << "part " << parts;
        EXPECT_EQ(seen.lineEnded(), copied.lineEnded()) << "part " << parts;
        const bool plain = std::none_of(want.begin(), want.end(),
                                        [](char ch) { return (ch & 0x80) != 0; });
        EXPECT_EQ(seen.lastPartIsPlain(), plain) << "part " << parts;
        EXPECT_EQ(copied.lastPartIsPlain(), plain) << "part " << parts;
        ++parts;
      }
      EXPECT_GT(parts, 0);
    }
  }
}

// Both readers refuse what is not a file with the same system text; a
// directory is a directory even to a user who may not read it.
TEST_F(TempDir, ReadersRefuseMissingFilesAndDirectories) {
  mkdir(path("dir").c_str(), 0755);
  mkdir(path("shut").c_str(), 0);
  const struct {
    std::string name;
    int errnum;
  } cases[] = {
      {path("none.txt"), ENOENT},
      {path("nodir/none.txt"), ENOENT},
      {path("dir"), EISDIR},
      {path("DIR"), EISDIR},
      {path("shut"), EISDIR},
  };
  for (const auto& c : cases) {
    const std::string want = std::strerror(c.errnum);
    std::string error;
    TextReader text;
    EXPECT_FALSE(text.open(c.name, &error)) << c.name;
    EXPECT_EQ(error, want) << c.name;
    error.clear();
    BinaryFile binary;
    EXPECT_FALSE(binary.open(c.name, &error)) << c.name;
    EXPECT_EQ(error, want) << c.name;
  }
}

TEST_F(TempDir, NamesAreFoundWhateverTheirCase) {
  mkdir(path("Data").c_str(), 0755);
  write("Data/Sales.Txt", "x");
  EXPECT_EQ(findPath(path("DATA/SALES.TXT")), path("Data/Sales.Txt"));
  EXPECT_TRUE(isReadableFile(path("data/sales.txt")));
  EXPECT_FALSE(isReadableFile(path("data/none.txt")));
  EXPECT_FALSE(isReadableFile(path("DATA")));  // a directory is not a file
  EXPECT_FALSE(isReadableFile(""));
  EXPECT_TRUE(sameFile(path("Data/Sales.Txt"), path("DATA/./SALES.TXT")));
  symlink(path("Data/Sales.Txt").c_str(), path("link").c_str());
  EXPECT_TRUE(sameFile(path("link"), path("data/sales.txt")));
}

TEST_F(TempDir, RemovingRefusesAnythingButFilesAndLinks) {
  write("f", "x");
  symlink(path("f").c_str(), path("l").c_str());
  mkdir(path("d").c_str(), 0755);
  std::string error;
  EXPECT_TRUE(removeFile(path("l"), &error));
  EXPECT_TRUE(isReadableFile(path("f")));  // the link went, not its target
  EXPECT_TRUE(removeFile(path("f"), &error));
  EXPECT_FALSE(removeFile(path("d"), &error));
  EXPECT_FALSE(removeFile("/dev/null", &error));
  EXPECT_EQ(error, "not a regular file");
  EXPECT_TRUE(pathExists("/dev/null"));
}

std::string viewed(RecordReader& r, int64_t n, int stream) {
  const char* record = nullptr;
  size_t length = 0;
  EXPECT_TRUE(r.view(n, stream, &record, &length, nullptr)) << n;
  return record == nullptr ? "(none)" : std::string(record, length);
}

// Record n of the numbered records below: its number, then as many bytes
// as n % 300 says, so that lengths cross the one-byte length and 200.
std::string numbered(int n) {
  std::string record = std::to_string(n) + ":";
  record.append(static_cast<size_t>(n % 300), static_cast<char>('a' + n % 26));
  return record;
}

TEST_F(TempDir, RecordFileKeepsRecordsOfEveryLength) {
  std::string utf8;  // bytes with the high bit set, as in UTF-8 text
  while (utf8.size() < 4096) utf8 += "\xc3\xa9\xe2\x82\xac";
  utf8.resize(4096);
  const std::vector<std::string> records = {
      "",
      "a",
      std::string(127, 'b'),
      std::string(128, 'c'),  // the first with a two-byte length
      std::string(200, 'd'),
      std::string(201, 'e'),
      utf8,
      std::string("\0after a NUL  ", 14),
      std::string(kMaxRecordLength, 'f'),
      "   blanks are kept here   ",
  };
  RecordWriter w;
  ASSERT_TRUE(w.create(path("rec"), nullptr));
  for (const std::string& record : records)
    ASSERT_TRUE(w.append(record.data(), record.size(), nullptr));
  std::string error;
  const std::string tooLong(kMaxRecordLength + 1, 'g');
  EXPECT_FALSE(w.append(tooLong.data(), tooLong.size(), &error));
  EXPECT_NE(error.find("longer than"), std::string::npos) << error;
  ASSERT_TRUE(w.append("last", 4, nullptr));  // the refused one left no trace
  EXPECT_EQ(w.records(), 11);

  // Few streams: windows larger than any record; very many: windows
  // smaller than the long records, which grow them.
  for (int streams : {1, 3, 10000}) {
    RecordReader r;
    ASSERT_TRUE(r.open(w, nullptr));
    r.setStreams(streams);
    for (size_t i = 0; i < records.size(); ++i)
      EXPECT_EQ(viewed(r, static_cast<int64_t>(i + 1), static_cast<int>(i) % streams),
                records[i])
          << "record " << i + 1 << " with " << streams << " streams";
    EXPECT_EQ(viewed(r, 11, 0), "last");
    EXPECT_EQ(viewed(r, 12, 0), "(none)");
    EXPECT_EQ(viewed(r, 0, 0), "(none)");
    // Back to the start, in another stream.
    EXPECT_EQ(viewed(r, 2, 1 % streams), "a");
  }
}

// Columns of a page: three runs of records read in turn, each record
// found from the start of its run, whatever the records' lengths.
TEST_F(TempDir, RecordFileReadsInterleavedRunsOfRecords) {
  RecordWriter w;
  ASSERT_TRUE(w.create(path("rec"), nullptr));
  for (int n = 1; n <= 3000; ++n) {
    const std::string record = numbered(n);
    ASSERT_TRUE(w.append(record.data(), record.size(), nullptr));
  }
  RecordReader r;
  ASSERT_TRUE(r.open(w, nullptr));
  r.setStreams(3);
  for (int row = 0; row < 1000; ++row)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(viewed(r, 1 + row + c * 1000, c), numbered(1 + row + c * 1000));
  EXPECT_EQ(viewed(r, 3001, 0), "(none)");
}

// Records found from the sparse index alone: read backwards and scattered,
// so that nearly every read starts from an indexed offset, with an index
// so small that it is thinned several times while writing.
TEST_F(TempDir, RecordFileFindsRecordsThroughAThinnedIndex) {
  const int count = 5000;
  RecordWriter w(4, 8);
  ASSERT_TRUE(w.create(path("rec"), nullptr));
  for (int n = 1; n <= count; ++n) {
    const std::string record = numbered(n);
    ASSERT_TRUE(w.append(record.data(), record.size(), nullptr));
  }
  RecordReader r;
  ASSERT_TRUE(r.open(w, nullptr));
  r.setStreams(2000);  // windows of a few records
  for (int n = count; n >= 1; n -= 7) ASSERT_EQ(viewed(r, n, n % 5), numbered(n));
  for (int i = 0; i < 2000; ++i) {
    const int n = 1 + static_cast<int>((int64_t{i} * 7919) % count);
    ASSERT_EQ(viewed(r, n, i % 7), numbered(n));
  }

  // Created again, the writer starts a fresh index at its first step.
  r.close();
  ASSERT_TRUE(w.create(path("again"), nullptr));
  for (int n = 1; n <= 300; ++n) {
    const std::string record = numbered(n + 1);
    ASSERT_TRUE(w.append(record.data(), record.size(), nullptr));
  }
  ASSERT_TRUE(r.open(w, nullptr));
  r.setStreams(2000);
  for (int n = 300; n >= 1; --n) ASSERT_EQ(viewed(r, n, n % 3), numbered(n + 1));
}

TEST(RecordIndexTest, ThinningKeepsEveryOffsetRightAndTheIndexSmall) {
  for (size_t limit : {4, 5}) {
    RecordIndex index;
    index.every = 3;
    index.limit = limit;
    // Record k starts at 10 * k: every offset kept is checkable.
    for (int64_t before = 0; before < 1000; ++before) {
      index.note(before, 10 * before);
      ASSERT_LE(index.offsets.size(), index.limit);
      for (size_t i = 0; i < index.offsets.size(); ++i)
        ASSERT_EQ(index.offsets[i], 10 * static_cast<int64_t>(i) * index.every)
            << "limit " << limit << ", after " << before << " records, step " << index.every;
      // Every record so far lies within one step of an offset held.
      ASSERT_GE(static_cast<int64_t>(index.offsets.size()) * index.every, before + 1)
          << "limit " << limit << ", after " << before << " records";
    }
    // Four or five offsets reach 1000 records at a step of 3 * 128.
    EXPECT_EQ(index.every, 3 * 128) << "limit " << limit;
  }
}

// Pages of two columns of 50 records, as the composer reads them: the
// columns lie within one window's reach, so each record comes from the file
// once, not once for each stream whose window spans it.
TEST_F(TempDir, RecordReaderReadsEachRecordOnceForPagesOfColumns) {
  const std::string name = path("rec");
  const int records = 20000;
  RecordWriter w;
  writeNumberedRecords(w, name, records);
  RecordReader r;
  ASSERT_TRUE(r.open(w, nullptr));
  r.setStreams(2);
  const int perColumn = 50;
  for (int first = 1; first <= records; first += 2 * perColumn) {
    for (int row = 0; row < perColumn; ++row) {
      for (int c = 0; c < 2; ++c) {
        const int n = first + row + c * perColumn;
        ASSERT_EQ(std::stoi(viewed(r, n, c)), n);
      }
    }
  }
  // Once, but for the part of a record a full window ends in, read again
  // as the start of the next.
  EXPECT_GE(r.bytesRead(), int64_t{records} * 200);
  EXPECT_LE(r.bytesRead(), int64_t{records} * 200 * 101 / 100);
}

// Released records give their blocks back; the records from n on and the
// file's size are untouched.
TEST_F(TempDir, RecordReaderGivesBackOnlyRecordsBeforeTheOneNamed) {
  const std::string name = path("rec");
  RecordWriter w;
  writeNumberedRecords(w, name, 3000);
  struct stat before;
  ASSERT_EQ(stat(name.c_str(), &before), 0);

  RecordReader r;
  r.setReleaseStep(4096);
  ASSERT_TRUE(r.open(w, nullptr));
  ASSERT_EQ(std::stoi(viewed(r, 1, 0)), 1);
  // Up to record 961, the indexed one before 1001: 192000 bytes, so whole
  // blocks up to 188416.
  r.release(1001);
  r.release(900);  // going back gives nothing more and takes nothing back
  for (int n : {1001, 1002, 2500, 3000}) EXPECT_EQ(std::stoi(viewed(r, n, 0)), n);
  EXPECT_EQ(viewed(r, 10, 0), "(none)");  // given back
  r.close();

  struct stat after;
  ASSERT_EQ(stat(name.c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
  if (after.st_blocks == before.st_blocks) {
    int fd = ::open(name.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    const bool holes = fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, 4096) == 0;
    ::close(fd);
    if (!holes) GTEST_SKIP() << "no holes on this file system";
  }
  EXPECT_LE(after.st_blocks, before.st_blocks - 188416 / 512);

  RecordReader fresh;
  ASSERT_TRUE(fresh.open(w, nullptr));
  for (int n : {961, 1001, 1002, 2500, 3000}) EXPECT_EQ(std::stoi(viewed(fresh, n, 0)), n);
}

TEST_F(TempDir, RecordWriterNeverWritesThroughALeftOverLink) {
  write("victim", "keep me");
  symlink(path("victim").c_str(), path("{TEMP}.TXT").c_str());
  RecordWriter w;
  ASSERT_TRUE(w.create(path("{TEMP}.TXT"), nullptr));
  ASSERT_TRUE(w.append("abc", 3, nullptr));
  ASSERT_TRUE(w.close(nullptr));
  std::ifstream victim(path("victim"));
  std::string text((std::istreambuf_iterator<char>(victim)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "keep me");
  mkdir(path("dir").c_str(), 0755);
  std::string error;
  EXPECT_FALSE(w.create(path("dir"), &error));
  EXPECT_EQ(error, "Is a directory");
}

// The names in the directory other than `except`: no temporary name is
// ever left behind.
std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(TempDir, HeldFileIsRefusedWhileHeldAndReplacedOnceLetGo) {
  const std::string name = path("{TEMP}.TXT");
  HeldFile first;
  ASSERT_TRUE(first.create(name, nullptr));
  ASSERT_EQ(::write(first.descriptor(), "first", 5), 5);

  HeldFile second;
  std::string error;
  EXPECT_FALSE(second.create(name, &error));
  EXPECT_EQ(error, kHeldByAnotherRun);
  EXPECT_FALSE(second.isOpen());
  EXPECT_EQ(testsupport::fileBytes(name), "first");
  EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"{TEMP}.TXT"});

  // A process holding the name with a lock of its own is refused alike.
  first.close();  // as at the end of a run that stopped: the name stays
  const int other = ::open(name.c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  EXPECT_FALSE(second.create(name, &error));
  EXPECT_EQ(error, kHeldByAnotherRun);
  ::close(other);

  // Left over, held by nobody: replaced by an empty file of our own.
  ASSERT_TRUE(second.create(name, &error)) << error;
  EXPECT_EQ(testsupport::fileBytes(name), "");
  struct stat named;
  struct stat held;
  ASSERT_EQ(stat(name.c_str(), &named), 0);
  ASSERT_EQ(fstat(second.descriptor(), &held), 0);
  EXPECT_EQ(named.st_ino, held.st_ino);
  EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"{TEMP}.TXT"});
  EXPECT_TRUE(second.remove(&error)) << error;
  EXPECT_TRUE(namesIn(dir_).empty());
}

TEST_F(TempDir, HeldFileTakesTheNameFromWhatIsNoRunsFile) {
  const std::string name = path("{TEMP}.TXT");
  struct Case {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"a file", [&] { write("{TEMP}.TXT", "left over"); }},
      {"a link", [&] { ASSERT_EQ(symlink(path("victim").c_str(), name.c_str()), 0); }},
      {"a dangling link", [&] { ASSERT_EQ(symlink(path("nowhere").c_str(), name.c_str()), 0); }},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    write("victim", "keep me");
    c.plant();
    HeldFile file;
    std::string error;
    ASSERT_TRUE(file.create(name, &error)) << c.what << ": " << error;
    struct stat named;
    ASSERT_EQ(lstat(name.c_str(), &named), 0);
    EXPECT_TRUE(S_ISREG(named.st_mode)) << c.what;
    EXPECT_EQ(testsupport::fileBytes(name), "") << c.what;
    EXPECT_EQ(testsupport::fileBytes(path("victim")), "keep me") << c.what;
    ASSERT_TRUE(file.remove(&error)) << error;
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"victim"}) << c.what;
  }
}

// A name that no longer names the file (taken over behind its back) is
// not the holder's to remove.
TEST_F(TempDir, HeldFileRemovesOnlyItsOwnName) {
  const std::string name = path("{TEMP}.TXT");
  HeldFile file;
  ASSERT_TRUE(file.create(name, nullptr));
  ASSERT_EQ(::unlink(name.c_str()), 0);
  write("{TEMP}.TXT", "someone else's");
  std::string error;
  EXPECT_TRUE(file.remove(&error)) << error;
  EXPECT_EQ(testsupport::fileBytes(name), "someone else's");
}

// A line and its end given apart land in the file exactly as if joined,
// across the buffer's edge and beyond its size.
TEST_F(TempDir, OutputTakesTwoPartsAsOneWrite) {
  const size_t buffer = 256 * 1024;
  const std::vector<std::pair<size_t, size_t>> cases = {
      {0, 0}, {5, 2}, {0, 2}, {5, 0}, {buffer - 3, 2}, {buffer - 1, 2},
      {buffer, 2}, {2, buffer}, {buffer * 3, 1}};
  OutputFile out;
  ASSERT_TRUE(out.create(path("out"), false, nullptr));
  std::string want;
  char fill = 'a';
  for (const auto& [head, tail] : cases) {
    const std::string first(head, fill++);
    const std::string second(tail, fill++);
    ASSERT_TRUE(out.write(first, second, nullptr)) << head << "+" << tail;
    want += first + second;
  }
  ASSERT_TRUE(out.close(nullptr));
  EXPECT_TRUE(testsupport::fileBytes(path("out")) == want);

  std::string error;
  EXPECT_FALSE(out.write("x", "\r\n", &error));
  EXPECT_EQ(error, "Bad file descriptor");
}

// Every entry of a directory, sorted: what a run leaves behind.
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t modeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The file there stays whole until commit(); a commit that may not replace
// it keeps it; nothing temporary is ever left.
TEST_F(TempDir, OutputTakesItsTargetsPlaceOnlyWhenCommitted) {
  const mode_t mask = umask(022);
  umask(mask);
  struct Case {
    const char* name;
    const char* old;  // nullptr: no file there
    mode_t oldMode;
    bool mayReplace;
    bool committed;
    std::string after;
    mode_t mode;
  };
  const Case cases[] = {
      {"new file", nullptr, 0, false, true, "new", 0666 & ~mask},
      {"replaced, rights kept", "old", 0640, true, true, "new", 0640},
      {"not to be replaced", "old", 0600, false, false, "old", 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path("out.prn"));
    if (c.old != nullptr) {
      write("out.prn", c.old);
      chmod(path("out.prn").c_str(), c.oldMode);
    }
    std::string error;
    {
      OutputFile out;
      ASSERT_TRUE(out.open(path("out.prn"), &error)) << error;
      EXPECT_TRUE(out.writesTemporaryFile());
      ASSERT_TRUE(out.write("new", &error));
      ASSERT_TRUE(out.close(&error)) << error;
      if (c.old != nullptr) {
        EXPECT_EQ(testsupport::fileBytes(path("out.prn")), c.old);
      }
      EXPECT_EQ(entries(dir_).size(), c.old != nullptr ? 2u : 1u);  // and the temporary
      EXPECT_EQ(out.commit(c.mayReplace, &error), c.committed);
      if (!c.committed) {
        EXPECT_EQ(error, "File exists");
      }
    }
    EXPECT_EQ(testsupport::fileBytes(path("out.prn")), c.after);
    EXPECT_EQ(modeOf(path("out.prn")), c.mode);
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"out.prn"});
  }
  // Given up before its commit (a failure, Esc): the old file as it was.
  {
    OutputFile out;
    ASSERT_TRUE(out.open(path("out.prn"), nullptr));
    ASSERT_TRUE(out.write(std::string(300 * 1024, 'x'), nullptr));
  }
  EXPECT_EQ(testsupport::fileBytes(path("out.prn")), "old");
  EXPECT_EQ(entries(dir_), std::vector<std::string>{"out.prn"});
}

TEST_F(TempDir, OutputTargetFollowsLinksOnceAndWritesDevicesInPlace) {
  std::string error;
  OutputTarget target;
  // A link keeps pointing at the new file.
  write("real.prn", "old");
  symlink("real.prn", path("link.prn").c_str());
  ASSERT_TRUE(resolveOutputTarget(path("link.prn"), &target, &error)) << error;
  EXPECT_EQ(target.path, path("real.prn"));
  EXPECT_FALSE(target.inPlace);
  // A link planted at the output name after that is replaced, not followed.
  write("victim", "keep me");
  ASSERT_TRUE(resolveOutputTarget(path("out.prn"), &target, &error));
  symlink(path("victim").c_str(), path("out.prn").c_str());
  {
    OutputFile out;
    ASSERT_TRUE(out.open(target, &error)) << error;
    ASSERT_TRUE(out.write("pages", &error));
    ASSERT_TRUE(out.commit(true, &error)) << error;
  }
  EXPECT_EQ(testsupport::fileBytes(path("victim")), "keep me");
  struct stat st;
  ASSERT_EQ(lstat(path("out.prn").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // A device, also behind a link, is written in place and stays a device.
  symlink("/dev/null", path("null.link").c_str());
  for (const char* device : {"/dev/null", "null.link"}) {
    SCOPED_TRACE(device);
    const std::string name = device[0] == '/' ? device : path(device);
    ASSERT_TRUE(resolveOutputTarget(name, &target, &error));
    EXPECT_TRUE(target.inPlace);
    EXPECT_TRUE(isWrittenInPlace(name));
    EXPECT_TRUE(mayReplaceFile(name, &error));
    OutputFile out;
    ASSERT_TRUE(out.open(target, &error)) << error;
    EXPECT_FALSE(out.writesTemporaryFile());
    ASSERT_TRUE(out.write("pages", &error));
    ASSERT_TRUE(out.commit(false, &error)) << error;
  }
  EXPECT_EQ(readlink(path("null.link").c_str(), std::vector<char>(64).data(), 64), 9);
  // A directory is no output.
  mkdir(path("dir").c_str(), 0755);
  EXPECT_FALSE(resolveOutputTarget(path("dir"), &target, &error));
  EXPECT_EQ(error, "Is a directory");
  error.clear();
  EXPECT_FALSE(mayReplaceFile(path("dir"), &error));
  EXPECT_EQ(error, "Is a directory");
  EXPECT_TRUE(mayReplaceFile(path("real.prn"), &error));
}

// A signal removes what was registered (and only that) and ends the
// program by the same signal; SIGPIPE no longer does.
TEST_F(TempDir, SignalsRemoveRegisteredFilesAndEndByTheSameSignal) {
  write("doomed", "x");
  write("kept", "x");
  EXPECT_EXIT(
      {
        installSignalHandling(nullptr);
        removeOnSignal(path("doomed").c_str());
        removeOnSignal(path("kept").c_str());
        keepOnSignal(path("kept").c_str());
        raise(SIGPIPE);
        raise(SIGTERM);
        _exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(entries(dir_), std::vector<std::string>{"kept"});
  // Places are few and fixed; a freed one is taken again.
  int taken = 0;
  while (taken < 100 && removeOnSignal("name")) ++taken;
  EXPECT_GT(taken, 0);
  EXPECT_LT(taken, 100);
  EXPECT_FALSE(removeOnSignal("other"));
  keepOnSignal("name");
  EXPECT_TRUE(removeOnSignal("other"));
  keepOnSignal("other");
  EXPECT_FALSE(removeOnSignal(std::string(5000, 'n').c_str()));
}

TEST(StandardDescriptors, ClosedOnesAreOpenedOnDevNull) {
  EXPECT_EXIT(
      {
        ::close(0);
        ::close(2);
        openClosedStandardDescriptors();
        struct stat in;
        struct stat err;
        struct stat null;
        stat("/dev/null", &null);
        const bool ok = fstat(0, &in) == 0 && fstat(2, &err) == 0 &&
                        in.st_rdev == null.st_rdev && err.st_rdev == null.st_rdev &&
                        (fcntl(0, F_GETFL) & O_ACCMODE) == O_RDONLY &&
                        (fcntl(2, F_GETFL) & O_ACCMODE) == O_WRONLY;
        _exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Paper sizes by name from the paper library, in points; the system's paper
// from PAPERSIZE, then the paper file, then A4.
TEST(Paper, NamesInAnyCaseAndTheSystemsChoice) {
  PaperSize paper;
  std::string error;
  ASSERT_TRUE(findPaper("LETTER", &paper, &error)) << error;
  EXPECT_EQ(paper.name, "letter");
  EXPECT_EQ(paper.width, 612);
  EXPECT_EQ(paper.height, 792);
  ASSERT_TRUE(findPaper("a5", &paper, &error)) << error;
  EXPECT_NEAR(paper.width, 419.53, 0.01);
  EXPECT_FALSE(findPaper("B99X", &paper, &error));
  EXPECT_EQ(error, "unknown paper \"B99X\"");

  testsupport::TempWorkDir dir;
  setenv("PAPERSIZE", "legal", 1);
  ASSERT_TRUE(findPaper("", &paper, &error)) << error;
  EXPECT_EQ(paper.name, "legal");
  setenv("PAPERSIZE", "", 1);
  testsupport::writeFile("papersize", "# the paper of this machine\n  a3 \n");
  setenv("PAPERCONF", (std::filesystem::current_path() / "papersize").c_str(), 1);
  ASSERT_TRUE(findPaper("", &paper, &error)) << error;
  EXPECT_EQ(paper.name, "a3");
  setenv("PAPERCONF", (std::filesystem::current_path() / "none").c_str(), 1);
  ASSERT_TRUE(findPaper("", &paper, &error)) << error;
  EXPECT_EQ(paper.name, "a4");
  unsetenv("PAPERCONF");
  unsetenv("PAPERSIZE");
}

// The fonts for a family, best first, and the first of them with a glyph.
TEST(Fonts, FamilyFallbackAndRefusal) {
  FontFallback fonts;
  std::string error;
  ASSERT_TRUE(fonts.open("Monospace", &error)) << error;
  ASSERT_GT(fonts.faceCount(), 0u);
  EXPECT_EQ(fonts.face(0).family, "DejaVu Sans Mono");
  EXPECT_EQ(fonts.faceFor(U'A'), 0);
  EXPECT_EQ(fonts.faceFor(0x10FFFD), -1);  // a private use character
  ASSERT_TRUE(fonts.open("dejavu sans", &error)) << error;
  EXPECT_EQ(fonts.face(0).family, "DejaVu Sans");
  EXPECT_FALSE(fonts.open("No Such Family", &error));
  EXPECT_EQ(error, "no installed font family is called \"No Such Family\"");
}

}  // namespace
}  // namespace folioset::platform
