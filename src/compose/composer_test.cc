#include "compose/composer.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/toolkit.h"
#include "gtest/gtest.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "staging/staging_store.h"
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

class ComposerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_.settings.outputName = "OUT.PRN";
    run_.settings.outputTyped = "out.prn";
    setTitle("CPage ^B");
  }

  void stage(const std::vector<std::string>& lines) {
    createStagingFile(run_);
    for (const std::string& line : lines) {
      setStageBuffer(run_, line);
      putStageRecord(run_);
    }
    closeStagingFile(run_);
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
  void setTitle(const std::string& stored) { setLines(TITLE, {stored}); }
  void setFooter(const std::string& stored) { setLines(FOOTER, {stored}); }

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
  composePages(run_);

  const std::string title1 = std::string(7, ' ') + "Page 1";
  const std::string title2 = std::string(7, ' ') + "Page 2";
  EXPECT_EQ(output(), crlf({title1, "L1       | L3", "L2       | L4", "--",
                            title2, "L5       |", "--"}));
  EXPECT_EQ(out_, "Preparing page 1 of 2 \rPreparing page 2 of 2 \n");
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
       "Preparing page 1 of 2 \rPreparing page 2 of 2 \n"},
      {30, {rows(1, 30, 0)}, "Preparing page 1 of 1 \n"},
      {118, {rows(1, 59, 59)}, "Preparing page 1 of 1 \n"},
      {119,
       {rows(1, 59, 59), rows(119, 119, 0)},
       "Preparing page 1 of 2 \rPreparing page 2 of 2 \n"},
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
    composePages(run_);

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
    composePages(run_);
    outputs[pass] = output();
    run_.counters = RunCounters();
  }
  EXPECT_NE(outputs[0].find("L24999"), std::string::npos);
  EXPECT_EQ(outputs[1], outputs[0]);
}

TEST_F(ComposerTest, EmptyInputStillGetsOneHeader) {
  layout(20, 2, 5);
  setLines(HEADER, {"Lname", "S==="});
  setFooter("Lfoot");
  run_.settings.setupString = "\x1b@";
  run_.settings.resetString = "\x1b" "E";
  stage({});
  composePages(run_);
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
  composePages(run_);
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
  composePages(run_);
  EXPECT_EQ(output(), crlf({"1", "L1       | L3", "L2       | L4"}) + "\f" +
                          crlf({"2", "L5       |"}) + "\fR");
}

TEST_F(ComposerTest, EmptyCellsAndRecordsBeginningWithNul) {
  // Two blank rows: the delimiter is kept up to its last non-blank.
  layout(80, 2, 59);
  stage({"", ""});
  composePages(run_);
  EXPECT_EQ(output(), crlf({std::string(37, ' ') + "Page 1",
                            std::string(39, ' ') + "|",
                            std::string(39, ' ') + "|"}));

  run_.counters = RunCounters();
  layout(80, 1, 59);
  stage({"", "x"});
  composePages(run_);
  EXPECT_EQ(output(), crlf({std::string(37, ' ') + "Page 1", "", "x"}));

  // Wider than a record: a record gives at most 200 characters, an empty
  // cell the full column width.
  run_.counters = RunCounters();
  run_.settings.columnDelimiter = "|";
  layout(501, 2, 2);
  ASSERT_EQ(run_.geometry.columnWidth, 250);
  setTitle("L");
  stage({"", std::string("\0x", 2), "y"});
  composePages(run_);
  EXPECT_EQ(output(), crlf({"", std::string(200, ' ') + "|y",
                            std::string(250, ' ') + "|"}));
}

TEST_F(ComposerTest, ColumnHeadersAreAlignedPerColumnAndCountedPerPage) {
  layout(17, 2, 1);  // column width 7; 'Page 1' gets 5.5 -> 6 blanks
  setLines(HEADER, {"Rh", "Labcdefghij"});
  stageNumbered(4);
  composePages(run_);
  const std::string page1 = crlf({std::string(6, ' ') + "Page 1",
                                  "      h |       h", "abcdefg | abcdefg",
                                  "L1      | L2"});
  const std::string page2 = crlf({std::string(6, ' ') + "Page 2",
                                  "      h |       h", "abcdefg | abcdefg",
                                  "L3      | L4"});
  EXPECT_EQ(output(), page1 + page2);
  EXPECT_EQ(run_.labels.overflowCount[HEADER], 2);
}

TEST_F(ComposerTest, PrintListCutsHeadersWithoutAligningThem) {
  layout(17, 2, 5);  // column width 7
  run_.columnSpecs.lists[PRINT][0] = {1, 3};
  run_.columnSpecs.lists[PRINT][1] = {6, 2};
  run_.settings.gapString = "  ";
  setLines(HEADER, {"RABCDEFGHIJ", "C^B"});
  stage({"abcdefghij"});
  composePages(run_);
  EXPECT_EQ(output(), crlf({std::string(6, ' ') + "Page 1",
                            "ABC  FG | ABC  FG", "^B      | ^B",
                            "abc  fg |"}));
  EXPECT_EQ(run_.labels.overflowCount[HEADER], 0);
}

TEST_F(ComposerTest, EscapeStopsWithoutFooterOrReset) {
  keyboard_ = platform::ScriptedKeyboard("ab\x1b");
  layout(20, 1, 10);
  run_.settings.columnDelimiter = "";
  setTitle("L^B");
  setFooter("Lfoot");
  run_.settings.resetString = "R";
  stageNumbered(5);
  composePages(run_);
  EXPECT_EQ(output(), crlf({"1", "L1", "L2"}));
  EXPECT_EQ(out_, "Preparing page 1 of 1 \nEscape pressed.  Aborting...\n");
  EXPECT_FALSE(fs::exists(kStagingFileName));
}

TEST_F(ComposerTest, UncreatableOutputStopsTheRun) {
  run_.settings.outputName = "NODIR/OUT.PRN";
  run_.settings.outputTyped = "nodir/out.prn";
  stageNumbered(3);
  try {
    composePages(run_);
    FAIL() << "the run went on";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, 1);
  }
  EXPECT_EQ(out_, "Cannot create NODIR/OUT.PRN: No such file or directory\n");
  EXPECT_FALSE(fs::exists(kStagingFileName));
}

TEST_F(ComposerTest, PageTotalIsOnlyRoughForLargeDivisors) {
  run_.settings.columnDelimiter = "";
  layout(10, 1, 1001);
  setTitle("L^B");
  stageNumbered(1002);
  composePages(run_);
  EXPECT_EQ(out_, "Preparing page 1 of 1 \rPreparing page 2 of 1 \n");
  EXPECT_EQ(run_.counters.pageNumber, 2);
}

TEST_F(ComposerTest, DegenerateGeometryNeitherLoopsNorCrashes) {
  run_.geometry.pageWidth = 1;
  run_.geometry.columnCount = 2;
  run_.geometry.columnWidth = -1;
  run_.geometry.textLinesPerPage = 0;
  setLines(TITLE, {});
  stageNumbered(3);
  composePages(run_);
  // One row a page; each row holds records r and r + 1.
  EXPECT_EQ(output(), crlf({" |", " |"}));
  EXPECT_EQ(run_.counters.pageNumber, 2);
}

}  // namespace
}  // namespace folioset
