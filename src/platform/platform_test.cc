// Tests of the platform layer that need no terminal.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/binary_file.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/record_file.h"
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
  // Records of 200 bytes, each holding its own number.
  static void writeNumberedRecords(const std::string& name, int count) {
    RecordWriter w;
    ASSERT_TRUE(w.create(name, nullptr));
    for (int i = 1; i <= count; ++i) {
      std::string rec = std::to_string(i);
      rec.resize(200, ' ');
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
    con.progress("Preparing page 1 of 2 ");
    con.progress("Preparing page 2 of 2 ");
    con.endProgress();
    con.writeLine("done");
  }
  EXPECT_EQ(out,
            "banner\nhalf\nat row 15\n"
            "Preparing page 1 of 2 \rPreparing page 2 of 2 \ndone\n");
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
    con.progress("page 1 ");
    con.progress("page 2 ");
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
      con.progress("p");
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
  con.progress("Preparing page 1 of 1 ");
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

TEST_F(TempDir, RecordFileReadsBackByNumberAndBeyondTheEndAsNul) {
  std::string name = path("rec");
  write("rec", "stale data that must go");
  RecordWriter w;
  ASSERT_TRUE(w.create(name, nullptr));
  for (int i = 1; i <= 3000; ++i) {
    std::string rec(10, ' ');
    std::string digits = std::to_string(i);
    rec.replace(0, digits.size(), digits);
    ASSERT_TRUE(w.append(rec.data(), rec.size(), nullptr));
  }
  ASSERT_TRUE(w.close(nullptr));
  RecordReader r;
  ASSERT_TRUE(r.open(name, 10, nullptr));
  r.setStreams(3);
  char buf[10];
  // Three interleaved runs, as the columns of a page are read.
  for (int row = 0; row < 1000; ++row) {
    for (int c = 0; c < 3; ++c) {
      int n = 1 + row + c * 1000;
      ASSERT_TRUE(r.read(n, buf, c, nullptr));
      EXPECT_EQ(std::stoi(std::string(buf, 10)), n);
    }
  }
  ASSERT_TRUE(r.read(3001, buf, 0, nullptr));
  EXPECT_EQ(std::string(buf, 10), std::string(10, '\0'));
}

// Pages of two columns of 50 records, as the composer reads them: the
// columns lie within one window's reach, so each record comes from the file
// once, not once for each stream whose window spans it.
TEST_F(TempDir, RecordReaderReadsEachRecordOnceForPagesOfColumns) {
  const std::string name = path("rec");
  const int records = 20000;
  writeNumberedRecords(name, records);
  RecordReader r;
  ASSERT_TRUE(r.open(name, 200, nullptr));
  r.setStreams(2);
  const int perColumn = 50;
  for (int first = 1; first <= records; first += 2 * perColumn) {
    for (int row = 0; row < perColumn; ++row) {
      for (int c = 0; c < 2; ++c) {
        const int n = first + row + c * perColumn;
        const char* record = nullptr;
        ASSERT_TRUE(r.view(n, c, &record, nullptr));
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(std::stoi(std::string(record, 10)), n);
      }
    }
  }
  EXPECT_EQ(r.bytesRead(), int64_t{records} * 200);
}

// Released records give their blocks back; the records from n on and the
// file's size are untouched.
TEST_F(TempDir, RecordReaderGivesBackOnlyRecordsBeforeTheOneNamed) {
  const std::string name = path("rec");
  writeNumberedRecords(name, 3000);
  struct stat before;
  ASSERT_EQ(stat(name.c_str(), &before), 0);

  RecordReader r;
  r.setReleaseStep(4096);
  ASSERT_TRUE(r.open(name, 200, nullptr));
  const char* record = nullptr;
  ASSERT_TRUE(r.view(1, 0, &record, nullptr));
  r.release(1001);  // bytes up to 200000, so whole blocks up to 196608
  r.release(900);   // going back gives nothing more and takes nothing back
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
  EXPECT_LE(after.st_blocks, before.st_blocks - 196608 / 512);

  RecordReader fresh;
  ASSERT_TRUE(fresh.open(name, 200, nullptr));
  char buf[200];
  for (int n : {1001, 1002, 2500, 3000}) {
    ASSERT_TRUE(fresh.read(n, buf, 0, nullptr));
    EXPECT_EQ(std::string(buf, std::to_string(n).size()), std::to_string(n));
  }
  ASSERT_TRUE(fresh.read(983, buf, 0, nullptr));
  EXPECT_EQ(std::string(buf, 200), std::string(200, '\0'));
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
  EXPECT_FALSE(error.empty());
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

}  // namespace
}  // namespace folioset::platform
