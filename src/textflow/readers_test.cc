/*
 * Tests that run the three plain-text readers and wrapLine on real files in a temporary directory,
 * then check what reaches the staging store. ReaderRun writes the input bytes to IN.TXT, opens it
 * and creates the staging file. It gives the Run a scripted keyboard and a fixed clock, so Esc
 * handling and console output repeat exactly. staged() closes the staging file and reads every
 * record back, so it must come after the reading it checks. Table-driven tests build a fresh
 * ReaderRun for each case under a SCOPED_TRACE naming it, and compare records with their padding
 * blanks stripped.
 */
#include "textflow/readers.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "staging/staging_store.h"
#include "toolkit/toolkit.h"
#include "util/display_text.h"

namespace folioset {
namespace {

namespace fs = std::filesystem;
using testsupport::endStatus;
using Records = std::vector<std::string>;
using Reader = Outcome (*)(Run&, platform::TextReader&);

using testsupport::TempWorkDir;

// Column geometry for one case, copied into run.geometry. The defaults are 10 columns wide, 2
// columns, 50 lines a column and no indent.
struct Shape {
  int columnWidth = 10;
  int columnCount = 2;
  int64_t textLinesPerPage = 50;
  std::string indent;
};

// One run over one input file, with the staging file of a temp directory.
struct ReaderRun {
  // Members are built in declaration order. So out exists before console takes its address, and
  // run is built after the console, keyboard and clock it is given.
  explicit ReaderRun(const std::string& bytes, const Shape& shape = Shape(),
                     const std::string& keys = "")
      : console(&out), keyboard(keys), clock(platform::LocalTime{}),
        run(console, keyboard, clock) {
    // The geometry is set before the staging file is created and before any reader looks at it.
    run.geometry.columnWidth = shape.columnWidth;
    run.geometry.columnCount = shape.columnCount;
    run.geometry.textLinesPerPage = shape.textLinesPerPage;
    run.geometry.indentString = shape.indent;
    { std::ofstream("IN.TXT", std::ios::binary) << bytes; }
    std::string error;
    // A failed open is only recorded by EXPECT, so the test goes on with an unopened reader and
    // fails later.
    EXPECT_TRUE(input.open("IN.TXT", &error)) << error;
    // endStatus gives -1 while the run goes on, otherwise the status it ended with; `out` shows
    // the console text that explains a failure.
    EXPECT_EQ(endStatus(run, createStagingFile(run)), -1) << out;
  }

  // The staged records with the blanks that pad them to 200 columns removed (the
  // store cannot tell those from a text's own trailing blanks).
  Records staged() {
    // Writing must be closed before the file is reopened for reading; records are numbered from 1
    // up to linesStaged.
    EXPECT_EQ(endStatus(run, closeStagingFile(run)), -1) << out;
    EXPECT_EQ(endStatus(run, openStagingForReading(run, 1)), -1) << out;
    Records records;
    for (int64_t n = 1; n <= run.counters.linesStaged; ++n) {
      EXPECT_EQ(endStatus(run, readStageRecord(run, n)), -1) << out;
      // 200 columns: more bytes where characters take several.
      EXPECT_GE(run.stageBuffer.size(), 200u);
      // An all-blank record, such as an empty input line, has no non-blank character and comes
      // back as "".
      size_t end = run.stageBuffer.find_last_not_of(' ');
      records.push_back(
          run.stageBuffer.substr(0, end == std::string::npos ? 0 : end + 1));
    }
    return records;
  }

  // Reads the whole input; the status the run ends with, or -1 when it
  // goes on.
  int read(Reader reader) { return endStatus(run, reader(run, input)); }

  TempWorkDir dir;
  std::string out;
  platform::Console console;
  platform::ScriptedKeyboard keyboard;
  platform::FixedClock clock;
  Run run;
  platform::TextReader input;
};

// `times` copies of `text`; repeat("", 4) gives the four empty records that fill a column of 4
// after a form feed.
Records repeat(const std::string& text, int times) {
  return Records(static_cast<size_t>(times), text);
}

// Concatenates the parts in the order given.
Records join(std::initializer_list<Records> parts) {
  Records all;
  for (const Records& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// ---------------------------------------------------------------- reading

TEST(ReadInputLineTest, CountsLinesAndLongestAndSignalsTheEnd) {
  // CRLF lines, an empty line, and a last line with no line end, which still counts as a line.
  ReaderRun r("ab\r\nabcdef\r\n\r\nxyz");
  int64_t length = 0;
  std::vector<std::string> lines;
  std::vector<int64_t> lengths;
  // The line starts non-empty to show that each read replaces it and that the end of input sets it
  // to "".
  std::string line = "left from before";
  for (;;) {
    ASSERT_EQ(endStatus(r.run, readInputLine(r.run, r.input, line, length)),
              -1);
    // A length of -1 is the only sign of the end; an empty line has length 0 and is kept.
    if (length < 0) {
      EXPECT_EQ(line, "");
      break;
    }
    lines.push_back(line);
    lengths.push_back(length);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"ab", "abcdef", "", "xyz"}));
  // These are display widths, so the empty line is 0, not -1.
  EXPECT_EQ(lengths, (std::vector<int64_t>{2, 6, 0, 3}));
  EXPECT_EQ(r.run.counters.recordsRead, 4);
  EXPECT_EQ(r.run.counters.longestLine, 6);
  // The end is not a line and is never counted, however often asked.
  ASSERT_EQ(endStatus(r.run, readInputLine(r.run, r.input, line, length)), -1);
  EXPECT_EQ(length, -1);
  EXPECT_EQ(r.run.counters.recordsRead, 4);
}

TEST(ReadInputLineTest, LineEndsNulAndCtrlZ) {
  struct Case {
    const char* name;
    std::string bytes;
    Records lines;
  };
  // CR, LF and CRLF each end a line, so "\n\r\n" is two ends, as is "\r\r". NUL bytes are dropped.
  // Ctrl-Z ends the input even mid-line and keeps what stood before it. A file of only NULs gives
  // no line at all.
  const std::vector<Case> cases = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lone cr", "a\rb\r", {"a", "b"}},
      {"lone lf", "a\nb\n", {"a", "b"}},
      {"mixed, blank line between", "a\n\r\nb\r\rc", {"a", "", "b", "", "c"}},
      {"nul dropped", std::string("a\0b\r\n", 5), {"ab"}},
      {"ctrl-z ends the file", "a\r\nb\x1a" "c\r\nd\r\n", {"a", "b"}},
      {"ctrl-z after the last line end", "a\r\n\x1a", {"a"}},
      {"only nul bytes", std::string("\0\0", 2), {}},
      {"no final line end", "a\r\nlast", {"a", "last"}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shape wide;
    // A width of 100 keeps truncation from cutting, so only line splitting is tested.
    wide.columnWidth = 100;
    ReaderRun r(c.bytes, wide);
    ASSERT_EQ(r.read(truncationReader), -1);
    EXPECT_EQ(r.staged(), c.lines);
    EXPECT_EQ(r.run.counters.recordsRead, static_cast<int64_t>(c.lines.size()));
  }
}

TEST(ReadInputLineTest, EscStopsAtOnceAndLeavesTheStagingFile) {
  // Every reader polls the keyboard once per line read, as the counts show: the first read takes
  // "x" and the second takes Esc. The run then ends before the second line is staged.
  for (Reader reader : {truncationReader, wrapReader, reflowReader}) {
    // Esc is seen after the second line is read: the first is staged, the
    // second never is.
    ReaderRun r("one\r\ntwo\r\nthree\r\n", Shape(), "x\x1b");
    EXPECT_EQ(r.read(reader), kExitEscape);
    EXPECT_EQ(r.out, "Escape pressed.  Aborting...\n");
    EXPECT_EQ(r.run.counters.recordsRead, 2);
    // Reflow still holds "one two" (7 columns) as an open paragraph, so it has staged nothing.
    EXPECT_EQ(r.run.counters.linesStaged, reader == reflowReader ? 0 : 1);
    EXPECT_TRUE(fs::exists(kStagingFileName));
  }
}

// Closing the writer beforehand makes the first staged write fail. The run ends with kExitRefused,
// prints a message naming the staging file, and removes that file.
TEST(ReadInputLineTest, AStagingFileThatCannotBeWrittenStopsAtOnce) {
  // Reflow stages nothing until its paragraph outgrows the column at the
  // third line.
  const struct {
    Reader reader;
    int64_t recordsRead;
  } cases[] = {{truncationReader, 1}, {wrapReader, 1}, {reflowReader, 3}};
  for (const auto& c : cases) {
    ReaderRun r("one\r\ntwo\r\nthree\r\nfour\r\n");
    std::string ignored;
    r.run.staging.writer.close(&ignored);
    EXPECT_EQ(r.read(c.reader), kExitRefused);
    // rfind with position 0 succeeds only at index 0, so it checks that the output starts with the
    // message.
    EXPECT_EQ(r.out.rfind("Cannot write {TEMP}.TXT: ", 0), 0u) << r.out;
    EXPECT_EQ(r.run.counters.recordsRead, c.recordsRead);
    EXPECT_EQ(r.run.counters.linesStaged, 0);
    EXPECT_FALSE(fs::exists(kStagingFileName));
  }
}

TEST(ReadInputLineTest, OtherKeysAreConsumedAndIgnored) {
  // Keys other than Esc are consumed and have no effect: both are gone after three reads, and
  // nothing is printed.
  ReaderRun r("one\r\ntwo\r\nthree\r\n", Shape(), "ab");
  EXPECT_EQ(r.read(truncationReader), -1);
  EXPECT_EQ(r.keyboard.remaining(), 0u);
  EXPECT_EQ(r.staged(), (Records{"one", "two", "three"}));
  EXPECT_EQ(r.out, "");
}

// ------------------------------------------------------------- truncation

struct TruncationCase {
  const char* name;
  std::string bytes;
  Shape shape;
  Records expected;
  int64_t truncated;
};

// Builds a Shape with the indent left empty.
Shape shape(int width, int columns, int64_t perColumn) {
  Shape s;
  s.columnWidth = width;
  s.columnCount = columns;
  s.textLinesPerPage = perColumn;
  return s;
}

TEST(TruncationReaderTest, CutsCountsAndHandlesFormFeeds) {
  // Form feeds pad the current column with empty records up to textLinesPerPage. With 5 lines
  // already staged and 50 a column, that is 45 empties; a column that is exactly full gets a whole
  // empty column. With one column, the form feed becomes its own "\f" record instead. A line
  // counts as truncated once, by its whole width, even when the parts around its form feed fit. A
  // zero width does not count an empty line, because 0 does not exceed 0; a negative width counts
  // every line.
  const std::vector<TruncationCase> cases = {
      {"exact width is whole, one more is cut",
       "abcdefghij\r\nabcdefghijk\r\n", shape(10, 2, 50),
       {"abcdefghij", "abcdefghij"}, 1},
      {"form feed first in file fills a whole column",
       "\fabc\r\n", shape(10, 2, 4), join({repeat("", 4), {"abc"}}), 0},
      {"form feed after 5 lines, 50 a column",
       "1\r\n2\r\n3\r\n4\r\n5\r\n\f\r\nz\r\n", shape(10, 2, 50),
       join({{"1", "2", "3", "4", "5"}, repeat("", 45), {"z"}}), 0},
      {"text before the form feed counts in the fill",
       "1\r\nab\fcd\r\n", shape(10, 3, 5),
       join({{"1", "ab"}, repeat("", 3), {"cd"}}), 0},
      {"column exactly full gets a whole empty column",
       "1\r\n2\r\n3\r\n\f\r\n", shape(10, 2, 3),
       join({{"1", "2", "3"}, repeat("", 3)}), 0},
      {"one column: a form feed record",
       "abc\r\n\f\r\ndef\r\n", shape(10, 1, 50), {"abc", "\f", "def"}, 0},
      {"one column: inside a line", "abc\fdef\r\n", shape(10, 1, 50),
       {"abc", "\f", "def"}, 0},
      {"whole line counts although both parts fit", "abcd\fefgh\r\n",
       shape(5, 1, 50), {"abcd", "\f", "efgh"}, 1},
      {"parts around the form feed are not cut", "abcdefg\fhijklmn\r\n",
       shape(5, 1, 50), {"abcdefg", "\f", "hijklmn"}, 1},
      {"a second form feed is an ordinary character", "a\fb\fc\r\n",
       shape(10, 1, 50), {"a", "\f", "b\fc"}, 0},
      {"form feed last in the line stages no rest", "abc\f\r\n",
       shape(10, 1, 50), {"abc", "\f"}, 0},
      {"negative width cuts to nothing, every line counts", "abc\r\n\r\n",
       shape(-5, 2, 50), {"", ""}, 2},
      {"zero width cuts to nothing", "abc\r\n\r\n", shape(0, 2, 50),
       {"", ""}, 1},
      {"a column of no lines needs no filling", "a\r\n\fb\r\n",
       shape(10, 2, 0), {"a", "b"}, 0},
      {"negative lines a column", "a\r\n\fb\r\n", shape(10, 2, -3),
       {"a", "b"}, 0},
      {"tabs stay", "a\tb\r\n", shape(10, 2, 50), {"a\tb"}, 0},
  };
  // Only truncation is expected, so linesWrapped must stay 0 in every case.
  for (const TruncationCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun r(c.bytes, c.shape);
    ASSERT_EQ(r.read(truncationReader), -1);
    EXPECT_EQ(r.staged(), c.expected);
    EXPECT_EQ(r.run.counters.linesTruncated, c.truncated);
    EXPECT_EQ(r.run.counters.linesWrapped, 0);
  }
}

TEST(TruncationReaderTest, LongestLineIsTheWholeLine) {
  // 300 x's, a form feed and "y" are 302 columns: the form feed counts as one column in the line's
  // width.
  ReaderRun r("abc\r\n" + std::string(300, 'x') + "\fy\r\nde\r\n",
              shape(10, 1, 50));
  ASSERT_EQ(r.read(truncationReader), -1);
  EXPECT_EQ(r.run.counters.recordsRead, 3);
  EXPECT_EQ(r.run.counters.longestLine, 302);
  // Staged records hold at most 200 characters of an uncut part.
  Records records = r.staged();
  // The records are "abc", the x's, "\f", "y" and "de"; the part before the form feed is not cut
  // to 10 but is limited to 200 by the store.
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[1], std::string(200, 'x'));
}

// ----------------------------------------------------------------- wrapLine

struct WrapCase {
  const char* name;
  std::string text;
  int width;
  std::string indent;
  Records pieces;
  std::string remainder;
  int64_t count;
};

// Each case gets its own run on an empty input, so only wrapLine stages records. count starts at
// -7 to show that wrapLine sets it rather than adding to it. The remainder is what stays in
// `rest`.
void expectWrapCases(const std::vector<WrapCase>& cases) {
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    Shape s;
    s.columnWidth = c.width;
    s.indent = c.indent;
    ReaderRun r("", s);
    int64_t count = -7;
    std::string remainder = c.text;
    ASSERT_EQ(endStatus(r.run, wrapLine(r.run, remainder, count)), -1);
    EXPECT_EQ(remainder, c.remainder);
    EXPECT_EQ(count, c.count);
    // Trailing blanks of a piece vanish in the store's padding.
    Records expected;
    // Expected pieces are trimmed the same way staged() trims records.
    for (const std::string& piece : c.pieces) {
      size_t end = piece.find_last_not_of(' ');
      expected.push_back(piece.substr(0, end == std::string::npos ? 0 : end + 1));
    }
    EXPECT_EQ(r.staged(), expected);
  }
}

TEST(WrapLineTest, PiecesRemainderAndCount) {
  // Worked case: in "aaaa bbbb cccc dddd" at width 10, the last blank within the first 10 columns
  // is the 10th character, which gives "aaaa bbbb ". The rest is "  cccc dddd" (11 columns), which
  // breaks to "  cccc ". "  dddd" fits and stays, giving count 2. Hard-cut dashes: 80 minus 38
  // minus 36 leaves 6 behind the indent.
  const std::vector<WrapCase> cases = {
      {"breaks at the last blank, indents continuations",
       "aaaa bbbb cccc dddd", 10, "  ", {"aaaa bbbb ", "  cccc "}, "  dddd", 2},
      {"no blank: cut at the width", "abcdefghijklmnop", 10, "",
       {"abcdefghij"}, "klmnop", 1},
      {"exactly the width is not wrapped", "abcdefghij", 10, "  ", {},
       "abcdefghij", 0},
      {"empty text", "", 10, "  ", {}, "", 0},
      {"only the break blank is removed", "abc  defgh", 4, "",
       {"abc ", " ", "defg"}, "h", 3},
      {"blanks in the indent are no break points", "aaaaa bbbbbbbbbbbb", 8,
       "  ", {"aaaaa ", "  bbbbbb"}, "  bbbbbb", 2},
      {"hard-cut dashes continue with the indent", std::string(80, '-'), 38,
       "  ", {std::string(38, '-'), "  " + std::string(36, '-')},
       "  " + std::string(6, '-'), 2},
      {"indent as long as the column is left out", "abcdefghijkl", 5,
       "     ", {"abcde", "fghij"}, "kl", 2},
      {"indent longer than the column is left out", "ab cdefgh", 3, "    ",
       {"ab ", "cde"}, "fgh", 2},
      {"indent one short of the column leaves one character", "abcdef", 3,
       "  ", {"abc", "  d", "  e"}, "  f", 3},
      {"zero width cuts as width 1", "abc", 0, "", {"a", "b"}, "c", 2},
      {"negative width cuts as width 1", "a c", -4, "  ", {"a", " "}, "c", 2},
  };
  expectWrapCases(cases);
}

// ------------------------------------------------------------------- /WRAP

TEST(WrapReaderTest, StagesPiecesAndCountsBreaks) {
  // "abcdefghij" is exactly the width and is not broken, the empty line stages an empty record,
  // and in wrap mode a form feed is an ordinary character. The first line's two breaks are the
  // only ones counted.
  Shape s;
  s.columnWidth = 10;
  s.indent = "  ";
  ReaderRun r("aaaa bbbb cccc dddd\r\nabcdefghij\r\n\r\nab\fcd\r\n", s);
  ASSERT_EQ(r.read(wrapReader), -1);
  EXPECT_EQ(r.staged(), (Records{"aaaa bbbb", "  cccc", "  dddd", "abcdefghij",
                                 "", "ab\fcd"}));
  EXPECT_EQ(r.run.counters.linesWrapped, 2);
  EXPECT_EQ(r.run.counters.linesTruncated, 0);
  EXPECT_EQ(r.run.counters.recordsRead, 4);
  EXPECT_EQ(r.run.counters.longestLine, 19);
}

TEST(WrapReaderTest, NoIndentCutsLongWordsIntoColumnWidths) {
  Shape s;
  s.columnWidth = 4;
  // With no indent and no blank, 10 characters at width 4 give abcd, efgh and the remainder ij, so
  // there are two breaks.
  ReaderRun r("abcdefghij\r\n", s);
  ASSERT_EQ(r.read(wrapReader), -1);
  EXPECT_EQ(r.staged(), (Records{"abcd", "efgh", "ij"}));
  EXPECT_EQ(r.run.counters.linesWrapped, 2);
}

TEST(WrapReaderTest, HugeLineWithoutBlanksEndsInColumnWidePieces) {
  const int width = 38;
  Shape s;
  s.columnWidth = width;
  s.indent = "  ";
  std::string text;
  // The letters cycle through the alphabet, so any piece that is lost or repeated would show when
  // the text is rebuilt.
  for (int i = 0; i < 100000; ++i) text.push_back(static_cast<char>('a' + i % 26));
  ReaderRun r(text + "\r\n", s);
  ASSERT_EQ(r.read(wrapReader), -1);
  Records records = r.staged();
  // 38 characters first, then 36 behind each indent: 2776 such pieces
  // take 99936 of the 99962 left, so the remainder holds 26.
  ASSERT_EQ(records.size(), 2778u);
  EXPECT_EQ(r.run.counters.linesWrapped, 2777);
  std::string rebuilt = records[0];
  EXPECT_EQ(records[0].size(), 38u);
  // Every continuation starts with the indent. Stripping it and joining the pieces must rebuild
  // the input exactly, so hard cuts lose no character.
  for (size_t i = 1; i < records.size(); ++i) {
    ASSERT_EQ(records[i].substr(0, 2), "  ") << i;
    ASSERT_EQ(records[i].size(), i + 1 < records.size() ? 38u : 28u) << i;
    rebuilt += records[i].substr(2);
  }
  EXPECT_EQ(rebuilt, text);
}

TEST(WrapReaderTest, IndentAsLongAsTheColumn) {
  Shape s;
  s.columnWidth = 3;
  s.indent = "   ";
  // A 3-blank indent leaves no room in 3 columns. "a b" breaks at its blank to "a " (staged as
  // "a"), and so on until "e f" fits as the remainder, after 4 breaks.
  ReaderRun r("a b c d e f\r\n", s);
  ASSERT_EQ(r.read(wrapReader), -1);
  // Continuations go without the indent, which would leave them no room.
  EXPECT_EQ(r.staged(), (Records{"a", "b", "c", "d", "e f"}));
  EXPECT_EQ(r.run.counters.linesWrapped, 4);
}

// ----------------------------------------------------------------- /REFLOW

TEST(ReflowReaderTest, JoinsParagraphsAndBreaksThemAgain) {
  struct Case {
    const char* name;
    std::string bytes;
    Records expected;
  };
  // Lines join with one blank into a paragraph. An empty line stages an empty record. A line
  // starting with a blank starts a new paragraph, and that includes a blank-only line. "three
  // four" is exactly 10 columns, but the blank after it lies past the column and is no break
  // point, so the break falls after "three".
  const std::vector<Case> cases = {
      {"the example", "The quick\r\nbrown fox\r\n\r\n Next\r\n",
       {"The quick", "brown fox", "", " Next"}},
      {"a blank-only line joins the next with one more blank",
       "ab\r\n   \r\ncd\r\n", {"ab", "    cd"}},
      {"two empty lines stage two empty records", "ab\r\n\r\n\r\ncd\r\n",
       {"ab", "", "", "cd"}},
      {"trailing blanks of a line stay", "ab  \r\ncd\r\n", {"ab   cd"}},
      {"a long paragraph is filled", "one two\r\nthree four five six\r\n",
       {"one two", "three", "four five", "six"}},
      {"a tab does not begin a paragraph", "ab\r\n\tcd\r\n", {"ab \tcd"}},
      {"a word longer than the column is cut",
       "abcdefghijklmnopqrstuvwxyz\r\n", {"abcdefghij", "klmnopqrst", "uvwxyz"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reflow never counts wrapped or truncated lines, whatever it breaks.
    ReaderRun r(c.bytes);  // columnWidth 10
    ASSERT_EQ(r.read(reflowReader), -1);
    EXPECT_EQ(r.staged(), c.expected);
    EXPECT_EQ(r.run.counters.linesWrapped, 0);
    EXPECT_EQ(r.run.counters.linesTruncated, 0);
  }
}

// ------------------------------------------------------ display columns

// U+4E2D (2 columns), U+0301 combining acute, U+1F469 U+200D U+1F4BB
// (woman, joiner, laptop: one picture of 4 columns as measured one by one).
const std::string kWide = "\xE4\xB8\xAD";
const std::string kAcute = "\xCC\x81";
const std::string kJoined = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB";
// Two bytes and one column, as the count for `green` below shows.
const std::string kUmlaut = "\xC3\xBC";

// Worked case: at width 4, "a" plus one wide character is 3 columns, and the next would make 5, so
// it is left out while the longest line is still 5. A combining mark adds no column and stays with
// its base. An invalid line is measured in bytes: kWide's three bytes plus the bad byte fill 4 of
// its 7.
TEST(DisplayColumnsTest, TruncationCutsByColumnsAndNeverSplitsACharacter) {
  struct Case {
    const char* name;
    std::string line;
    std::string staged;
    int64_t longest;
    int64_t truncated;
  };
  const std::vector<Case> cases = {
      {"wide characters", kWide + kWide + kWide, kWide + kWide, 6, 1},
      {"wide at the cut is left out", "a" + kWide + kWide, "a" + kWide, 5, 1},
      {"a mark stays with its base", "abc" + std::string("d") + kAcute + "e",
       "abcd" + kAcute, 5, 1},
      {"a mark on the last fitting character", "abcd" + kAcute, "abcd" + kAcute, 4, 0},
      {"a mark after a cut-off base goes too", "abcde" + kAcute, "abcd", 5, 1},
      {"emoji", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
       "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 6, 1},
      {"joined emoji", kJoined + "x", kJoined, 5, 1},
      {"joined emoji split at the joiner", "abc" + kJoined, "abc", 7, 1},
      {"Latin", "Z" + kUmlaut + "rich", "Z" + kUmlaut + "ri", 6, 1},
      {"Greek fits", "\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4", "\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4", 4, 0},
      {"invalid byte: the line is bytes", kWide + "\xFF" + kWide, kWide + "\xFF", 7, 1},
      {"truncated sequence: bytes", "ab\xE4\xB8", "ab\xE4\xB8", 4, 0},
      {"overlong form: bytes", "\xC0\xAF\xC0\xAF\xC0", "\xC0\xAF\xC0\xAF", 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case is a single line at width 4.
    ReaderRun r(c.line + "\r\n", shape(4, 2, 50));
    ASSERT_EQ(r.read(truncationReader), -1);
    EXPECT_EQ(r.staged(), Records{c.staged});
    EXPECT_EQ(r.run.counters.longestLine, c.longest);
    EXPECT_EQ(r.run.counters.linesTruncated, c.truncated);
  }
}

// At width 4, two wide characters fill a piece. At width 1, each wide character is a piece of its
// own. An invalid line is cut in bytes: "abcd", then the bad byte with "efg", leaving "h".
TEST(DisplayColumnsTest, WrapMeasuresPiecesInColumns) {
  const std::vector<WrapCase> cases = {
      {"wide characters, no blank", kWide + kWide + kWide + kWide + kWide, 4, "",
       {kWide + kWide, kWide + kWide}, kWide, 2},
      {"behind the indent", kWide + kWide + kWide + kWide, 4, "  ",
       {kWide + kWide, "  " + kWide}, "  " + kWide, 2},
      {"no room behind the indent: continuations go without it",
       kWide + kWide + kWide, 3, "  ", {kWide, kWide}, kWide, 2},
      {"wider than the column: alone", kWide + kWide + "a", 1, "",
       {kWide, kWide}, "a", 2},
      {"breaks at the last blank that fits", kWide + kWide + " " + kWide + kWide + " x",
       5, "", {kWide + kWide + " ", kWide + kWide + " "}, "x", 2},
      {"a hard cut keeps the mark with its base", "abe" + kAcute + "fg", 3, "",
       {"abe" + kAcute}, "fg", 1},
      {"joined emoji", kJoined + kJoined, 4, "", {kJoined}, kJoined, 1},
      {"an invalid line is cut by bytes", "abcd\xFF" "efgh", 4, "",
       {"abcd", "\xFF" "efg"}, "h", 2},
  };
  expectWrapCases(cases);
}

TEST(DisplayColumnsTest, ReflowFillsByColumns) {
  // The paragraph is the three lines joined with blanks and then filled by display columns, not by
  // bytes.
  ReaderRun r("Gr" + kUmlaut + "\xC3\x9F" "e aus\r\nZ" + kUmlaut + "rich und\r\n" + kWide +
              kWide + "\r\n");
  ASSERT_EQ(r.read(reflowReader), -1);  // columnWidth 10
  // The blank after "und" lies past the column: the break is before it.
  EXPECT_EQ(r.staged(), (Records{"Gr" + kUmlaut + "\xC3\x9F" "e aus", "Z" + kUmlaut + "rich",
                                 "und " + kWide + kWide}));
}

TEST(DisplayColumnsTest, CharsetBytesKeepsEveryByteACharacter) {
  ReaderRun r(kWide + kWide + kWide + "\r\n", shape(4, 2, 50));
  // Under "bytes" every byte is one column: three wide characters are 9 bytes, and width 4 keeps
  // the first 4 of them.
  r.run.settings.charset = "bytes";
  r.run.settings.bytesOnly = true;  // as validation sets it
  ASSERT_EQ(r.read(truncationReader), -1);
  EXPECT_EQ(r.staged(), Records{kWide + "\xE4"});
  EXPECT_EQ(r.run.counters.longestLine, 9);
}

TEST(DisplayColumnsTest, TabsExpandToStopsBeforeLayout) {
  struct Case {
    const char* name;
    Reader reader;
    std::string bytes;
    Records staged;
    int64_t longest;
  };
  // With tab stops of 4, "a\tb" becomes "a   b". Two leading tabs become 8 blanks, making 11
  // columns. After 9 letters, a tab reaches column 12 and gives three blanks, so the wrap breaks
  // at the first of them and keeps two. A tab at the start of a line becomes blanks and so begins
  // a reflow paragraph.
  const std::vector<Case> cases = {
      {"truncation", truncationReader, "a\tb\r\n\t\txyz\r\n",
       {"a   b", "        xy"}, 11},
      {"columns, not bytes", truncationReader, kWide + "\tb\r\n", {kWide + "  b"}, 5},
      {"wrap breaks at the blanks of a tab", wrapReader, "abcdefghi\tzz\r\n",
       {"abcdefghi", "  zz"}, 14},
      {"a tab at the start begins a paragraph", reflowReader, "ab\r\n\tcd\r\n",
       {"ab", "    cd"}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun r(c.bytes);  // columnWidth 10
    r.run.settings.tabStops = 4;
    ASSERT_EQ(r.read(c.reader), -1);
    EXPECT_EQ(r.staged(), c.staged);
    EXPECT_EQ(r.run.counters.longestLine, c.longest);
  }
}

// Lines longer than a reading part (256 KiB) are laid out as they come.
TEST(DisplayColumnsTest, ALongLineIsMeasuredWholeAndCutByItsOwnRule) {
  std::string umlauts;
  // 300000 two-byte characters make 600000 bytes, more than one reading part.
  for (int i = 0; i < 300000; ++i) umlauts += kUmlaut;
  {
    // Valid throughout: columns, and the part after the form feed survives.
    ReaderRun r(umlauts + "\ftail\r\nnext\r\n", shape(10, 1, 50));
    ASSERT_EQ(r.read(truncationReader), -1);
    // What stands before a form feed is staged uncut, up to the staged
    // line's limit.
    Records records = r.staged();
    ASSERT_EQ(records.size(), 4u);
    // The staged line's limit is 200 columns, here 400 bytes.
    EXPECT_EQ(records[0], umlauts.substr(0, 200 * std::string(kUmlaut).size()));
    EXPECT_EQ(Records(records.begin() + 1, records.end()), (Records{"\f", "tail", "next"}));
    // 300000 columns, plus one for the form feed and four for "tail".
    EXPECT_EQ(r.run.counters.longestLine, 300005);
    // The line counts once, although only its first part is cut by the store's 200 columns.
    EXPECT_EQ(r.run.counters.linesTruncated, 1);
  }
  {
    // One bad byte at its very end makes the whole line bytes.
    ReaderRun r(umlauts + "\xFF\r\n", shape(10, 1, 50));
    ASSERT_EQ(r.read(truncationReader), -1);
    std::string five;
    for (int i = 0; i < 5; ++i) five += kUmlaut;
    EXPECT_EQ(r.staged(), Records{five});
    // Once the line is read as bytes, every byte is a column: 600000 plus the bad byte, cut to 10
    // bytes, which is 5 characters.
    EXPECT_EQ(r.run.counters.longestLine, 600001);
  }
}

TEST(DisplayColumnsTest, ALongLineIsWrappedAsItComes) {
  std::string umlauts;
  for (int i = 0; i < 300000; ++i) umlauts += kUmlaut;
  // Each 262144-byte valid part holds 131072 characters, so the two give 26214 pieces of ten with
  // 4 characters (8 bytes) carried on. The last part's 75713 bytes plus those 8 make 75721: 7572
  // pieces of 10 bytes and the bad byte alone.
  ReaderRun r(umlauts + "\xFF\r\n", shape(10, 1, 50));
  ASSERT_EQ(r.read(wrapReader), -1);
  Records records = r.staged();
  // The first two parts (262144 bytes each, all valid) are cut in
  // columns: 13107 pieces of 10 characters each. The last part, which holds
  // the bad byte, is cut in bytes: 7572 pieces of 10 bytes, then the bad
  // byte alone.
  ASSERT_EQ(records.size(), 2u * 13107u + 7572u + 1u);
  std::string ten, five;
  for (int i = 0; i < 10; ++i) ten += kUmlaut;
  for (int i = 0; i < 5; ++i) five += kUmlaut;
  EXPECT_EQ(records[0], ten);
  EXPECT_EQ(records[26213], ten);
  EXPECT_EQ(records[26214], five);
  EXPECT_EQ(records[records.size() - 2], five);
  EXPECT_EQ(records.back(), "\xFF");
  // Each staged piece except the last one is counted as a break.
  EXPECT_EQ(r.run.counters.linesWrapped, 2 * 13107 + 7572);
  // The width is the whole line's: bytes, as it is not valid UTF-8.
  EXPECT_EQ(r.run.counters.longestLine, 600001);
  std::string rebuilt;
  for (const std::string& record : records) rebuilt += record;
  EXPECT_EQ(rebuilt, umlauts + "\xFF");
}

TEST(DisplayColumnsTest, AReflowedParagraphIsReadAsOneText) {
  const std::string green = "Gr" + kUmlaut + "n";  // 4 columns, 5 bytes
  struct Case {
    const char* name;
    std::string bytes;
    Records expected;
  };
  // green is 5 bytes. "Grün Grün x" plus the bad byte is 14 bytes, so in bytes the first 10 break
  // at the first blank, leaving green, a blank and "x" plus the bad byte, which fits. Read by
  // columns, green, a blank and green is 9 and fits.
  const std::vector<Case> cases = {
      {"valid lines: by columns", green + " " + green + "\r\n" + green + " " + green + "\r\n",
       {green + " " + green, green + " " + green}},
      {"a bad byte in a later line: the paragraph by bytes",
       green + " " + green + "\r\nx\xFF\r\n", {green, green + " x\xFF"}},
      {"a bad byte in the first line: still by bytes after it",
       "x\xFF " + green + "\r\n" + green + "\r\n", {"x\xFF " + green, green}},
      {"once the bad byte is staged, by columns again",
       "ab\xFF cdefgh " + green + "\r\n" + green + " " + green + "\r\n",
       {"ab\xFF", "cdefgh", green + " " + green, green}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun r(c.bytes);  // columnWidth 10
    ASSERT_EQ(r.read(reflowReader), -1);
    EXPECT_EQ(r.staged(), c.expected);
  }
}

TEST(DisplayColumnsTest, ALongLineReflowsAsItComes) {
  std::string words;
  while (words.size() < 400000) words += "Gr" + kUmlaut + "n ";
  // words ends with a blank, so every word is followed by exactly one blank.
  ReaderRun r("x\r\n" + words + "\r\n", shape(10, 1, 50));
  ASSERT_EQ(r.read(reflowReader), -1);
  Records records = r.staged();
  std::string rebuilt;
  // Each record must fit 10 columns, and adding one blank after each rebuilds the input. So every
  // break removes just the one blank it falls on.
  for (const std::string& record : records) {
    ASSERT_LE(displayWidth(record), 10) << record;
    rebuilt += record + " ";
  }
  EXPECT_EQ(rebuilt, "x " + words);
}

// A staged line keeps 200 columns: what a line of a wider column loses
// there is counted, once a line, whatever the mode.
TEST(CutLinesTest, LinesWiderThanAStagedLineAreCounted) {
  // Worked case: at width 300, two 250-column lines each lose 50 columns in the store, giving 2
  // and not counting "short". 199 x's plus one 2-column character make 201 columns, which is cut.
  // 100 x's plus 50 such characters make 200 columns in 250 bytes, which is kept whole. Wrapping
  // 500 at width 300 gives pieces of 300 and 200, and only the first is cut.
  const std::string wide = std::string(250, 'w');
  const std::string cjk = "\xe4\xb8\xad";  // one character, two columns
  struct Case {
    const char* what;
    std::string bytes;
    Reader reader;
    int columnWidth;
    int64_t cut;
  } cases[] = {
      {"a column of 80 truncates, nothing is cut at 200", wide + "\r\n", truncationReader, 80, 0},
      {"a column of 300 stages 200", wide + "\r\nshort\r\n" + wide + "\r\n", truncationReader,
       300, 2},
      {"exactly 200", std::string(200, 'x') + "\r\n", truncationReader, 300, 0},
      {"201 display columns", std::string(199, 'x') + cjk + "\r\n", truncationReader, 300, 1},
      {"200 columns in more bytes", std::string(100, 'x') + [&] {
         std::string s;
         for (int i = 0; i < 50; ++i) s += cjk;
         return s;
       }() + "\r\n",
       truncationReader, 300, 0},
      {"the parts around a form feed", wide + "\fab\r\n", truncationReader, 80, 1},
      {"wrapped pieces of a column of 300", std::string(500, 'w') + "\r\n", wrapReader, 300, 1},
      {"reflowed lines of a column of 300", wide + "\r\n", reflowReader, 300, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shape s;
    s.columnWidth = c.columnWidth;
    s.columnCount = 1;
    ReaderRun r(c.bytes, s);
    ASSERT_EQ(r.read(c.reader), -1);
    EXPECT_EQ(r.run.counters.linesCut, c.cut);
  }
}

TEST(ReadersTest, EmptyFileStagesNothingInAnyMode) {
  // An empty file leaves every counter at 0 in every mode.
  for (Reader reader : {truncationReader, wrapReader, reflowReader}) {
    ReaderRun r("");
    ASSERT_EQ(r.read(reader), -1);
    EXPECT_EQ(r.run.counters.linesStaged, 0);
    EXPECT_EQ(r.run.counters.recordsRead, 0);
    EXPECT_EQ(r.run.counters.longestLine, 0);
  }
}

}  // namespace
}  // namespace folioset
