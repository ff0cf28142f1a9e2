#include "compose/composer.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compose/page_sink.h"
#include "compose/text_page_sink.h"
#include "gtest/gtest.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "staging/staging_store.h"
#include "toolkit/toolkit.h"
#include "util/display_text.h"
#include "util/text_helpers.h"

namespace folioset {
namespace {

namespace fs = std::filesystem;

std::string padded(const std::string& s, size_t width) {
  std::string out = s;
  out.resize(width, ' ');
  return out;
}

// Lines as the output file holds them, each ended by CR LF.
std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// Keeps every call as one entry. The first call whose entry begins with
// `failAt` is refused.
class RecordingSink : public PageSink {
 public:
  explicit RecordingSink(std::string failAt = "") : failAt_(std::move(failAt)) {}

  bool open(std::string* error) override { return record("open", error); }
  bool writeSetup(std::string_view setup, std::string* error) override {
    return record("setup " + std::string(setup), error);
  }
  bool writeReset(std::string_view reset, std::string* error) override {
    return record("reset " + std::string(reset), error);
  }
  bool beginPage(std::string* error) override { return record("page", error); }
  bool writeLine(std::string_view text, std::string* error) override {
    return record("line " + std::string(text), error);
  }
  bool endPage(std::string_view eject, std::string* error) override {
    return record("end " + std::string(eject), error);
  }
  bool close(std::string* error) override { return record("close", error); }

  std::vector<std::string> calls;

 private:
  bool record(std::string entry, std::string* error) {
    calls.push_back(std::move(entry));
    if (failAt_.empty() || calls.back().rfind(failAt_, 0) != 0) return true;
    failAt_.clear();
    *error = "refused";
    return false;
  }

  std::string failAt_;
};

class ComposerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_.settings.outputName = "OUT.PRN";
    run_.settings.outputTyped = "out.prn";
    setTitle("CPage ^B");
  }

  void stage(const std::vector<std::string>& lines) {
    ASSERT_FALSE(createStagingFile(run_).stopped());
    for (const std::string& line : lines) {
      setStageBuffer(run_, line);
      ASSERT_FALSE(putStageRecord(run_).stopped());
    }
    ASSERT_FALSE(closeStagingFile(run_).stopped());
  }

  void stageNumbered(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back("L" + std::to_string(i));
    stage(lines);
  }

  void layout(int pageWidth, int columns, int64_t linesPerPage) {
    Geometry& g = run_.geometry;
    g.pageWidth = pageWidth;
    g.columnCount = columns;
    g.columnWidth = (pageWidth - (columns - 1) * static_cast<int>(
                                     run_.settings.columnDelimiter.size())) /
                    columns;
    g.textLinesPerPage = linesPerPage;
  }

  void setLines(int kind, const std::vector<std::string>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) run_.labels.lines[kind][i] = lines[i];
    run_.labels.lineCount[kind] = static_cast<int>(lines.size());
  }
  void setTitle(const std::string& stored) { setLines(kTitle, {stored}); }
  void setFooter(const std::string& stored) { setLines(kFooter, {stored}); }

  // Composes into the output file, as a run does.
  // Composes into the output file; the status the run ends with, -1 when
  // it goes on.
  int compose() {
    TextPageSink sink(run_.settings.outputPath());
    const int status = testsupport::endStatus(run_, composePages(run_, sink));
    std::string error;
    // The pages stand under their name only once put in place.
    if (status == -1) {
      EXPECT_TRUE(sink.commit(true, &error)) << error;
    }
    return status;
  }

  std::string output() { return testsupport::fileBytes("out.prn"); }

  testsupport::TempWorkDir dir_;
  testsupport::TestRun t_{"", {1993, 7, 4, 9, 5, 30}};
  folioset::Run& run_ = t_.run;
  std::string& out_ = t_.out;
  platform::ScriptedKeyboard& keyboard_ = t_.keyboard;
};

TEST_F(ComposerTest, ColumnsFillTopToBottomThenLeftToRight) {
  { std::ofstream("out.prn") << std::string(5000, 'z'); }  // emptied first
  layout(20, 2, 2);  // column width 8
  setFooter("L--");
  stageNumbered(5);
  ASSERT_EQ(compose(), -1);

  const std::string title1 = std::string(7, ' ') + "Page 1";
  const std::string title2 = std::string(7, ' ') + "Page 2";
  EXPECT_EQ(output(), crlf({title1, "L1       | L3", "L2       | L4", "--",
                            title2, "L5       |", "--"}));
  EXPECT_EQ(out_, "Preparing page 1 of 2 \nPreparing page 2 of 2 \n");
  EXPECT_EQ(run_.counters.pageNumber, 2);
  EXPECT_EQ(run_.counters.pageTotal, 2);
  EXPECT_FALSE(fs::exists(kStagingFileName));
  // Created in the case the user typed.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"out.prn"});
}

TEST_F(ComposerTest, PageBlocksWithDefaultGeometry) {
  // Each page: (first record of column 1, rows, records in column 2?).
  struct Case {
    int staged;
    std::vector<std::vector<std::pair<int, int>>> pages;
    std::string console;
  };
  auto rows = [](int first, int last, int offset) {
    std::vector<std::pair<int, int>> r;
    for (int i = first; i <= last; ++i) r.push_back({i, offset ? i + offset : 0});
    return r;
  };
  const Case cases[] = {
      {120,
       {rows(1, 59, 59), rows(119, 120, 0)},
       "Preparing page 1 of 2 \nPreparing page 2 of 2 \n"},
      {30, {rows(1, 30, 0)}, "Preparing page 1 of 1 \n"},
      {118, {rows(1, 59, 59)}, "Preparing page 1 of 1 \n"},
      {119,
       {rows(1, 59, 59), rows(119, 119, 0)},
       "Preparing page 1 of 2 \nPreparing page 2 of 2 \n"},
  };
  auto cell = [](int n) {
    return padded(n == 0 ? "" : "L" + std::to_string(n), 38);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.staged);
    out_.clear();
    layout(80, 2, 59);
    setFooter("REnd ^B");
    stageNumbered(c.staged);
    ASSERT_EQ(compose(), -1);

    std::vector<std::string> expected;
    for (size_t p = 0; p < c.pages.size(); ++p) {
      expected.push_back(std::string(37, ' ') + "Page " + std::to_string(p + 1));
      for (auto [a, b] : c.pages[p])
        expected.push_back(trimTrailingBlanks(cell(a) + " | " + cell(b)));
      expected.push_back(std::string(75, ' ') + "End " + std::to_string(p + 1));
    }
    EXPECT_EQ(output(), crlf(expected));
    EXPECT_EQ(out_, c.console);
    run_.counters = RunCounters();
  }
}

// Pages of three columns of 3000 rows outgrow the read windows, so a record
// given back before its page is done would come out as an empty cell.
TEST_F(ComposerTest, GivingBackComposedPagesLeavesTheOutputAlone) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 25000; ++i)
    lines.push_back(i % 7000 == 0 ? "\f" : "L" + std::to_string(i));
  std::string outputs[2];
  for (int pass = 0; pass < 2; ++pass) {
    layout(80, 3, 3000);
    stage(lines);
    run_.staging.reader.setReleaseStep(pass == 0 ? 0 : 4096);
    ASSERT_EQ(compose(), -1);
    outputs[pass] = output();
    run_.counters = RunCounters();
  }
  EXPECT_NE(outputs[0].find("L24999"), std::string::npos);
  EXPECT_EQ(outputs[1], outputs[0]);
}

TEST_F(ComposerTest, EmptyInputStillGetsOneHeader) {
  layout(20, 2, 5);
  setLines(kHeader, {"Lname", "S==="});
  setFooter("Lfoot");
  run_.settings.setupString = "\x1b@";
  run_.settings.resetString = "\x1b" "E";
  stage({});
  ASSERT_EQ(compose(), -1);
  EXPECT_EQ(output(), "\x1b@" + crlf({std::string(7, ' ') + "Page 1",
                                      "name     | name", "===      | ==="}) +
                          "\x1b" "E");
  EXPECT_EQ(out_, "Preparing page 1 of 0 \n");
  EXPECT_FALSE(fs::exists(kStagingFileName));
}

TEST_F(ComposerTest, FormFeedRowEndsThePageWithOneColumn) {
  run_.settings.columnDelimiter = "";
  layout(10, 1, 10);
  setTitle("L^B");
  setFooter("Lf");
  run_.settings.eject = true;
  stage({"A", "\f", "B", "C", "\f"});
  ASSERT_EQ(compose(), -1);
  // The last form feed closes page 2 and opens nothing.
  EXPECT_EQ(output(), crlf({"1", "A", "f"}) + "\f" +
                          crlf({"2", "B", "C", "f"}) + "\f");
  EXPECT_EQ(run_.counters.pageNumber, 2);
}

TEST_F(ComposerTest, EjectWithoutFootersFollowsTheLastRow) {
  layout(20, 2, 2);
  setTitle("L^B");
  run_.settings.eject = true;
  run_.settings.resetString = "R";
  stageNumbered(5);
  ASSERT_EQ(compose(), -1);
  EXPECT_EQ(output(), crlf({"1", "L1       | L3", "L2       | L4"}) + "\f" +
                          crlf({"2", "L5       |"}) + "\fR");
}

TEST_F(ComposerTest, EmptyCellsAndRecordsBeginningWithNul) {
  // Two blank rows: the delimiter is kept up to its last non-blank.
  layout(80, 2, 59);
  stage({"", ""});
  ASSERT_EQ(compose(), -1);
  EXPECT_EQ(output(), crlf({std::string(37, ' ') + "Page 1",
                            std::string(39, ' ') + "|",
                            std::string(39, ' ') + "|"}));

  run_.counters = RunCounters();
  layout(80, 1, 59);
  stage({"", "x"});
  ASSERT_EQ(compose(), -1);
  EXPECT_EQ(output(), crlf({std::string(37, ' ') + "Page 1", "", "x"}));

  // Wider than a record: a record gives at most 200 characters, an empty
  // cell the full column width.
  run_.counters = RunCounters();
  run_.settings.columnDelimiter = "|";
  layout(501, 2, 2);
  ASSERT_EQ(run_.geometry.columnWidth, 250);
  setTitle("L");
  stage({"", std::string("\0x", 2), "y"});
  ASSERT_EQ(compose(), -1);
  EXPECT_EQ(output(), crlf({"", std::string(200, ' ') + "|y",
                            std::string(250, ' ') + "|"}));
}

// A staged line may take more bytes than 200; its column shows as much of
// it as the column is wide, and a short one is padded up to the delimiter.
TEST_F(ComposerTest, CellsAreCutOrPaddedToTheColumn) {
  layout(23, 2, 2);  // columns of 10
  setTitle("L");
  ASSERT_FALSE(createStagingFile(run_).stopped());
  for (const std::string& line :
       {std::string(600, 'a') + "z", std::string("bc"), std::string("0123456789X"),
        std::string()}) {
    run_.stageBuffer = line;
    ASSERT_FALSE(putStageRecord(run_).stopped());
  }
  ASSERT_FALSE(closeStagingFile(run_).stopped());
  ASSERT_EQ(compose(), -1);
  EXPECT_EQ(output(), crlf({"", "aaaaaaaaaa | 0123456789", "bc         |"}));
}

TEST_F(ComposerTest, ColumnHeadersAreAlignedPerColumnAndCountedPerPage) {
  layout(17, 2, 1);  // column width 7; 'Page 1' gets 5.5 -> 6 blanks
  setLines(kHeader, {"Rh", "Labcdefghij"});
  stageNumbered(4);
  ASSERT_EQ(compose(), -1);
  const std::string page1 = crlf({std::string(6, ' ') + "Page 1",
                                  "      h |       h", "abcdefg | abcdefg",
                                  "L1      | L2"});
  const std::string page2 = crlf({std::string(6, ' ') + "Page 2",
                                  "      h |       h", "abcdefg | abcdefg",
                                  "L3      | L4"});
  EXPECT_EQ(output(), page1 + page2);
  EXPECT_EQ(run_.labels.overflowCount[kHeader], 2);
}

TEST_F(ComposerTest, OnlyAHeaderWithThePageNumberChangesFromPageToPage) {
  layout(17, 2, 1);  // column width 7
  setLines(kHeader, {"LP^B", "Lsame"});
  stageNumbered(6);
  ASSERT_EQ(compose(), -1);
  std::string pages;
  for (int page = 1; page <= 3; ++page) {
    const std::string n = std::to_string(page);
    pages += crlf({std::string(6, ' ') + "Page " + n, "P" + n + "      | P" + n,
                   "same    | same", "L" + std::to_string(2 * page - 1) + "      | L" +
                                         std::to_string(2 * page)});
  }
  EXPECT_EQ(output(), pages);
  EXPECT_EQ(run_.labels.overflowCount[kHeader], 0);
}

// The display column at which each delimiter of `line` stands.
std::vector<int64_t> delimiterColumns(const std::string& line, const std::string& delimiter) {
  std::vector<int64_t> columns;
  for (size_t at = line.find(delimiter); at != std::string::npos;
       at = line.find(delimiter, at + 1))
    columns.push_back(displayWidth(line.substr(0, at)));
  return columns;
}

TEST_F(ComposerTest, CellsAreTheColumnWidthInDisplayColumns) {
  run_.settings.columnDelimiter = " | ";
  layout(23, 3, 6);  // column width 5
  setTitle("C\xC3\x9C" "bersicht");
  setLines(kHeader, {"LN\xC3\xA4me"});
  const std::string wide = "\xE4\xB8\xAD";
  stage({"Z\xC3\xBCrich", wide + wide + wide, "a" + wide + wide, "e\xCC\x81" "abcd\xCC\x81",
         "\xF0\x9F\x98\x80x", "ab\xFF" "cdef", "\xCE\xB1\xCE\xB2", "\xD0\x96", "x",
         "y", "z", "w", "v", "u", "t", "s", "r", "q"});
  ASSERT_EQ(compose(), -1);
  const std::string out = output();
  std::vector<std::string> lines;
  for (size_t at = 0; at < out.size();) {
    const size_t end = out.find("\r\n", at);
    lines.push_back(out.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 8u);
  // Centred by columns: 9 in 23 leaves 14, 7 on the left.
  EXPECT_EQ(lines[0], std::string(7, ' ') + "\xC3\x9C" "bersicht");
  // The header is padded to the column's width like every cell.
  EXPECT_EQ(lines[1], "N\xC3\xA4me  | N\xC3\xA4me  | N\xC3\xA4me");
  EXPECT_EQ(lines[2], "Z\xC3\xBCric | \xCE\xB1\xCE\xB2    | v");
  EXPECT_EQ(lines[3], wide + wide + "  | \xD0\x96     | u");  // no half character
  EXPECT_EQ(lines[4], "a" + wide + wide + " | x     | t");
  EXPECT_EQ(lines[5], "e\xCC\x81" "abcd\xCC\x81 | y     | s");  // marks go with their base
  EXPECT_EQ(lines[6], "\xF0\x9F\x98\x80x   | z     | r");
  EXPECT_EQ(lines[7], "ab\xFF" "cd | w     | q");  // not UTF-8: five bytes
  for (size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(delimiterColumns(lines[i], " | "), (std::vector<int64_t>{5, 13}));
  }
}

TEST_F(ComposerTest, ARecordNoLongerThanItsCellIsPaddedByItsWidth) {
  run_.settings.columnDelimiter = " | ";
  layout(23, 3, 6);  // column width 5
  const std::string wide = "\xE4\xB8\xAD";
  const std::string alpha = "\xCE\xB1";
  // The first column's records take at most 5 bytes; the second's more
  // bytes than the cell, fitting it or not; the third is a filler.
  stage({"a\xFF", "e\xCC\x81" "ab", wide, wide + "\xCC\x81", "\xCE\xB1\xFF", "\xD0\x96\xD0\x96",
         alpha + "\xCE\xB2\xCE\xB3", wide + wide, wide + wide + "x", wide + wide + wide,
         alpha + alpha + alpha + alpha + alpha + alpha, "\xFF" "abcdef",
         "g", "g", "g", "g", "g", "g"});
  ASSERT_EQ(compose(), -1);
  const std::string out = output();
  const std::vector<std::string> expected = {
      "a\xFF    | " + alpha + "\xCE\xB2\xCE\xB3   | g",  // not UTF-8: two bytes
      "e\xCC\x81" "ab   | " + wide + wide + "  | g",    // a mark takes no column
      wide + "    | " + wide + wide + "x | g",
      wide + "\xCC\x81    | " + wide + wide + "  | g",  // the third does not fit
      "\xCE\xB1\xFF   | " + alpha + alpha + alpha + alpha + alpha + " | g",  // not UTF-8: three bytes
      "\xD0\x96\xD0\x96    | \xFF" "abcd | g",  // not UTF-8: cut by bytes
  };
  for (const std::string& line : expected) {
    SCOPED_TRACE(line);
    EXPECT_NE(out.find(line + "\r\n"), std::string::npos) << out;
  }
}

TEST_F(ComposerTest, PrintListCutsHeadersWithoutAligningThem) {
  layout(17, 2, 5);  // column width 7
  run_.rangeLists.spans[kPrint][0] = {1, 3};
  run_.rangeLists.spans[kPrint][1] = {6, 2};
  run_.settings.gapString = "  ";
  setLines(kHeader, {"RABCDEFGHIJ", "C^B"});
  stage({"abcdefghij"});
  ASSERT_EQ(compose(), -1);
  EXPECT_EQ(output(), crlf({std::string(6, ' ') + "Page 1",
                            "ABC  FG | ABC  FG", "^B      | ^B",
                            "abc  fg |"}));
  EXPECT_EQ(run_.labels.overflowCount[kHeader], 0);
}

TEST_F(ComposerTest, EscapeStopsWithoutFooterOrReset) {
  keyboard_ = platform::ScriptedKeyboard("ab\x1b");
  layout(20, 1, 10);
  run_.settings.columnDelimiter = "";
  setTitle("L^B");
  setFooter("Lfoot");
  run_.settings.resetString = "R";
  stageNumbered(5);
  ASSERT_EQ(compose(), -1);
  EXPECT_EQ(output(), crlf({"1", "L1", "L2"}));
  EXPECT_EQ(out_, "Preparing page 1 of 1 \nEscape pressed.  Aborting...\n");
  EXPECT_FALSE(fs::exists(kStagingFileName));
}

// Moves on by a fixed step each time it is read.
class SteppingClock : public platform::Clock {
 public:
  explicit SteppingClock(int64_t step) : step_(step) {}
  platform::LocalTime now() const override { return {1993, 7, 4, 9, 5, 30}; }
  int64_t steadyMilliseconds() const override {
    const int64_t at = next_;
    next_ += step_;
    return at;
  }

 private:
  int64_t step_;
  mutable int64_t next_ = 0;
};

// The console is not a terminal: the pages are read from the run's clock,
// 0.4 s apart.
TEST(ComposerProgress, FirstPageLastPageAndOneASecondBetween) {
  struct Case {
    const char* keys;
    std::vector<int> shown;  // the pages whose progress line is written
    const char* after;       // what the console says after them
  };
  const Case cases[] = {
      {"", {1, 4, 7, 8}, ""},
      // Esc while page 3 is made: it is the last page.
      {"ab\x1b", {1, 3}, "Escape pressed.  Aborting...\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    testsupport::TempWorkDir dir;
    std::string out;
    platform::Console console(&out);
    platform::ScriptedKeyboard keyboard(c.keys);
    SteppingClock clock(400);
    folioset::Run run(console, keyboard, clock);
    run.settings.outputName = "OUT.PRN";
    run.settings.outputTyped = "out.prn";
    run.settings.columnDelimiter = "";
    run.geometry.pageWidth = 10;
    run.geometry.columnCount = 1;
    run.geometry.columnWidth = 10;
    run.geometry.textLinesPerPage = 1;
    ASSERT_FALSE(createStagingFile(run).stopped());
    for (int i = 1; i <= 8; ++i) {
      setStageBuffer(run, "L" + std::to_string(i));
      ASSERT_FALSE(putStageRecord(run).stopped());
    }
    ASSERT_FALSE(closeStagingFile(run).stopped());
    TextPageSink sink(run.settings.outputPath());
    ASSERT_FALSE(composePages(run, sink).stopped());

    std::string expected;
    for (int page : c.shown)
      expected += "Preparing page " + std::to_string(page) + " of 8 \n";
    EXPECT_EQ(out, expected + c.after);
  }
}

TEST_F(ComposerTest, UncreatableOutputStopsTheRun) {
  run_.settings.outputName = "NODIR/OUT.PRN";
  run_.settings.outputTyped = "nodir/out.prn";
  stageNumbered(3);
  EXPECT_EQ(compose(), 1);
  EXPECT_EQ(out_, "Cannot create NODIR/OUT.PRN: No such file or directory\n");
  EXPECT_FALSE(fs::exists(kStagingFileName));
}

TEST_F(ComposerTest, PageTotalIsOnlyRoughForLargeDivisors) {
  run_.settings.columnDelimiter = "";
  layout(10, 1, 1001);
  setTitle("L^B");
  stageNumbered(1002);
  ASSERT_EQ(compose(), -1);
  EXPECT_EQ(out_, "Preparing page 1 of 1 \nPreparing page 2 of 1 \n");
  EXPECT_EQ(run_.counters.pageNumber, 2);
}

TEST_F(ComposerTest, DegenerateGeometryNeitherLoopsNorCrashes) {
  run_.geometry.pageWidth = 1;
  run_.geometry.columnCount = 2;
  run_.geometry.columnWidth = -1;
  run_.geometry.textLinesPerPage = 0;
  setLines(kTitle, {});
  stageNumbered(3);
  ASSERT_EQ(compose(), -1);
  // One row a page; each row holds records r and r + 1.
  EXPECT_EQ(output(), crlf({" |", " |"}));
  EXPECT_EQ(run_.counters.pageNumber, 2);
}

// What the sink is told, whatever it makes of it: one page each, lines
// without line ends, the printer strings once and an eject per footer.
TEST_F(ComposerTest, SinkGetsPagesLinesAndPrinterStrings) {
  struct Case {
    const char* name;
    int columns;
    int64_t linesPerPage;
    std::vector<std::string> staged;
    std::string keys;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"two pages of two columns", 2, 2, {"L1", "L2", "L3", "L4", "L5"}, "",
       {"open", "setup S",
        "page", "line 1", "line L1  |L3", "line L2  |L4", "line f", "end \f",
        "page", "line 2", "line L5  |", "line f", "end \f",
        "reset R", "close"}},
      // A form-feed row is not a line; after the last one no page begins.
      {"form-feed rows", 1, 10, {"A", "\f", "B", "\f"}, "",
       {"open", "setup S",
        "page", "line 1", "line A", "line f", "end \f",
        "page", "line 2", "line B", "line f", "end \f",
        "reset R", "close"}},
      // The next page has begun when Esc comes: no footer, eject or reset.
      {"Esc on the first row of page 2", 1, 2, {"L1", "L2", "L3", "L4"}, "ab\x1b",
       {"open", "setup S",
        "page", "line 1", "line L1", "line L2", "line f", "end \f",
        "page", "line 2", "end ",
        "close"}},
      {"nothing staged", 2, 2, {}, "",
       {"open", "setup S", "page", "line 1", "end ", "reset R", "close"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_.counters = RunCounters();
    keyboard_ = platform::ScriptedKeyboard(c.keys);
    run_.settings.columnDelimiter = "|";
    layout(9, c.columns, c.linesPerPage);
    setTitle("L^B");
    setFooter("Lf");
    run_.settings.setupString = "S";
    run_.settings.eject = true;
    run_.settings.resetString = "R";
    stage(c.staged);
    RecordingSink sink;
    EXPECT_EQ(testsupport::endStatus(run_, composePages(run_, sink)), -1);
    EXPECT_EQ(sink.calls, c.calls);
    EXPECT_FALSE(fs::exists(kStagingFileName));
  }
}

// Whichever call fails, the run stops with the file's name and the reason,
// the sink is let go of with nothing more written, and no staging file stays.
TEST_F(ComposerTest, RefusedSinkCallStopsTheRun) {
  const std::pair<const char*, const char*> cases[] = {
      {"open", "Cannot create OUT.PRN: refused"},
      {"setup", "Cannot write OUT.PRN: refused"},
      {"page", "Cannot write OUT.PRN: refused"},
      {"line L2", "Cannot write OUT.PRN: refused"},
      {"end", "Cannot write OUT.PRN: refused"},
      {"reset", "Cannot write OUT.PRN: refused"},
      {"close", "Cannot write OUT.PRN: refused"},
  };
  for (const auto& [failAt, message] : cases) {
    SCOPED_TRACE(failAt);
    out_.clear();
    run_.settings.setupString = "S";
    layout(20, 1, 10);
    stageNumbered(3);
    RecordingSink sink(failAt);
    EXPECT_EQ(testsupport::endStatus(run_, composePages(run_, sink)), 1);
    const std::string tail = std::string(message) + "\n";
    ASSERT_GE(out_.size(), tail.size());
    EXPECT_EQ(out_.substr(out_.size() - tail.size()), tail);
    ASSERT_GE(sink.calls.size(), 2u);
    EXPECT_EQ(sink.calls.back(), "close");
    EXPECT_EQ(sink.calls[sink.calls.size() - 2].rfind(failAt, 0), 0u);
    EXPECT_FALSE(fs::exists(kStagingFileName));
  }
}

}  // namespace
}  // namespace folioset
