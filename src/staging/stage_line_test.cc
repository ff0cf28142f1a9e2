/*
 * Checks the staging of lines under /BREAK, /TALLY, /SUM and /PRINT settings by staging short
 * lines into a real staging file and reading them back. The fixture creates the file in a
 * temporary directory. Entries are written straight into rangeLists as already clipped {begin,
 * length} pairs, and each line goes through setStageBuffer and stageLine. finishInto adds the
 * grand tally line that the driver writes after stageEndOfInput. staged() closes the file before
 * reading it and checks the line count against linesStaged. Every successful step is checked for
 * an endStatus of -1.
 */
#include "staging/stage_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "staging/column_ranges.h"
#include "staging/staging_store.h"
#include "toolkit/toolkit.h"
#include "util/text_helpers.h"

namespace folioset {
namespace {

using testsupport::endStatus;
using testsupport::TempWorkDir;
using testsupport::TestRun;
using testsupport::stagedLines;
using Lines = std::vector<std::string>;

void stageInto(Run& run, const std::string& line) {
  setStageBuffer(run, line);
  ASSERT_EQ(endStatus(run, stageLine(run)), -1) << line;
}

// The end of the input, with the driver's grand tally line.
void finishInto(Run& run) {
  ASSERT_EQ(endStatus(run, stageEndOfInput(run)), -1);
  // With /SUM, stageEndOfInput writes its own Grand line, so the driver's tally line is added only
  // for runs without sums.
  if (run.settings.tally && run.rangeLists.empty(kSum)) {
    setStageBuffer(run, "    Grand:" + numberText(run.summary.grandCount));
    ASSERT_EQ(endStatus(run, stageFinishedLine(run)), -1);
  }
}

// A run staging into a fresh directory, with clipped column lists.
class StageLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(endStatus(run(), createStagingFile(run())), -1);
  }

  folioset::Run& run() { return t_.run; }
  void setEntry(int kind, int index, int begin, int length) {
    run().rangeLists.spans[kind][index] = {begin, length};
  }
  void stage(const std::string& line) { stageInto(run(), line); }
  void finish() { finishInto(run()); }
  Lines staged() {
    // linesStaged counts the summary lines too, so it must match every line read back.
    EXPECT_EQ(endStatus(run(), closeStagingFile(run())), -1);
    Lines lines = stagedLines(run());
    EXPECT_EQ(static_cast<int64_t>(lines.size()), run().counters.linesStaged);
    return lines;
  }

  TempWorkDir dir_;
  TestRun t_;
};

// Lines with a three-letter key and a number in columns 12 to 15.
std::string keyed(const std::string& key, const std::string& number) {
  std::string line = key;
  // The key is padded to 11 characters so the number starts at column 12, where the sum entries
  // look.
  line.resize(11, ' ');
  return line + number;
}

struct OptionsRow {
  const char* name;
  bool breaks;
  bool tally;
  bool sums;
  Lines expected;
};

TEST(StageLineTableTest, EachCombinationOfOptions) {
  // For "/BREAK /TALLY", "AAA1" and "AAA2" share the key "AAA". "BBB1" changes it, so "  Ct:  2"
  // and an empty line come before it, and the end adds "  Ct:  1" with no empty line after it.
  // Without /TALLY, the same places hold empty lines.
  const OptionsRow rows[] = {
      {"none", false, false, false,
       {"AAA1", "AAA2", "BBB1"}},
      {"/TALLY alone", false, true, false,
       {"AAA1", "AAA2", "BBB1", "    Grand: 3"}},
      {"/BREAK", true, false, false,
       {"AAA1", "AAA2", "", "BBB1", ""}},
      {"/BREAK /TALLY", true, true, false,
       {"AAA1", "AAA2", "  Ct:  2", "", "BBB1", "  Ct:  1", "    Grand: 3"}},
  };
  for (const OptionsRow& row : rows) {
    TestRun t;
    TempWorkDir dir;
    ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
    if (row.breaks) t.run.rangeLists.spans[kBreak][0] = {1, 3};
    t.run.settings.tally = row.tally;
    for (const char* line : {"AAA1", "AAA2", "BBB1"}) stageInto(t.run, line);
    finishInto(t.run);
    ASSERT_EQ(endStatus(t.run, closeStagingFile(t.run)), -1);
    EXPECT_EQ(stagedLines(t.run), row.expected) << row.name;
    EXPECT_EQ(t.run.counters.linesStaged,
              static_cast<int64_t>(row.expected.size()));
  }
}

TEST(StageLineTableTest, BreakWithSumsClosesEveryGroupAndAddsGrandTotals) {
  for (bool tally : {false, true}) {
    TestRun t;
    TempWorkDir dir;
    ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
    t.run.settings.tally = tally;
    t.run.rangeLists.spans[kBreak][0] = {1, 3};
    t.run.rangeLists.spans[kSum][0] = {12, 4};
    for (auto [key, number] : {std::pair{"AAA", "  10"}, {"AAA", "  20"},
                               {"BBB", "   5"}}) {
      stageInto(t.run, keyed(key, number));
    }
    finishInto(t.run);
    ASSERT_EQ(endStatus(t.run, closeStagingFile(t.run)), -1);
    // With sums, /TALLY makes no difference, since the subtotal line always carries the count. 10
    // + 20 puts " 30" at column 12, after "  Ct: 2" and four blanks; the grand sum 35 lands one
    // blank after "  Grand: 3".
    EXPECT_EQ(stagedLines(t.run),
              (Lines{keyed("AAA", "  10"), keyed("AAA", "  20"),
                     "  Ct: 2     30", "", keyed("BBB", "   5"),
                     "  Ct: 1     5", "", "  Grand: 3  35", ""}))
        << "tally " << tally;
  }
}

TEST_F(StageLineTest, SumAloneIsOneGroupOfTheWholeInput) {
  // With no /BREAK list, all three lines form one group, closed only at the end.
  setEntry(kSum, 0, 12, 5);
  // The second entry reads columns 1 to 3 as a number too: 1 + 2 + 3 gives 6, and " 6" overwrites
  // the two blanks in front of "Ct:".
  setEntry(kSum, 1, 1, 3);
  for (auto [key, number] :
       {std::pair{"1  ", "  10"}, {"2  ", "-2.5"}, {"3  ", "   4"}}) {
    stage(keyed(key, number));
  }
  finish();
  EXPECT_EQ(staged(), (Lines{keyed("1  ", "  10"), keyed("2  ", "-2.5"),
                             keyed("3  ", "   4"), " 6Ct: 3     11.5", "",
                             " 6Grand: 3  11.5", ""}));
}

TEST_F(StageLineTest, EmptyInputWithBreakAndTally) {
  setEntry(kBreak, 0, 1, 3);
  run().settings.tally = true;
  finish();
  // No line was staged, yet the group is still closed, with a count of 0.
  EXPECT_EQ(staged(), (Lines{"  Ct:  0", "    Grand: 0"}));
}

TEST_F(StageLineTest, KeyJoinsAllBreakRangesAndIsCaseSensitive) {
  setEntry(kBreak, 0, 1, 1);
  setEntry(kBreak, 1, 3, 1);
  run().settings.tally = true;
  // Column 2 is outside the key; "a" and "A" differ; a blank line is a
  // group of its own.
  for (const char* line : {"A1B", "A2B", "", "A3b", "a3b"}) stage(line);
  finish();
  // The key is column 1 joined with column 3: "AB", "AB", two blanks for the empty line, then "Ab"
  // and "ab". The empty line closing the first group comes just before the blank staged line.
  EXPECT_EQ(staged(), (Lines{"A1B", "A2B", "  Ct:  2", "", "", "  Ct:  1", "",
                             "A3b", "  Ct:  1", "", "a3b", "  Ct:  1",
                             "    Grand: 5"}));
}

TEST_F(StageLineTest, KeysAreTakenByDisplayColumns) {
  // C1-8 of "Zürich A" is the whole name (9 bytes): two groups, not one.
  setEntry(kBreak, 0, 1, 8);
  run().settings.tally = true;
  stage("Z\xC3\xBCrich A");
  stage("Z\xC3\xBCrich B");
  finish();
  EXPECT_EQ(staged(), (Lines{"Z\xC3\xBCrich A", "  Ct:  1", "", "Z\xC3\xBCrich B", "  Ct:  1",
                             "    Grand: 2"}));
}

TEST_F(StageLineTest, SumsAreTakenByDisplayColumns) {
  // Two wide characters take columns 1 to 4; the number stands in 6 to 8.
  setEntry(kSum, 0, 6, 3);
  const std::string wide = "\xE4\xB8\xAD";
  stage(wide + wide + " 12");
  stage("ab   3");
  // 12 from the first line plus 3 from "ab   3", whose columns 6 to 8 are "  3".
  EXPECT_DOUBLE_EQ(run().summary.subtotal[0], 15);
}

TEST_F(StageLineTest, SumTextsAddTheirLeadingNumber) {
  setEntry(kSum, 0, 1, 6);
  // "1,234" adds 1, "12 34" adds 1234, "abc" adds 0.
  for (const char* line : {"1,234", "12 34", "-5", "abc", ""}) stage(line);
  // 1 + 1234 - 5 + 0 + 0.
  EXPECT_DOUBLE_EQ(run().summary.subtotal[0], 1230);
  finish();
  Lines lines = staged();
  ASSERT_EQ(lines.size(), 9u);
  // Five staged lines come first, then the subtotal, an empty line, the grand line and a last
  // empty line. " 1230" takes five of the entry's six columns from column 1, overwriting "  Ct:"
  // and keeping " 5".
  EXPECT_EQ(lines[5], " 1230 5");
  // On the grand line the same text overwrites "  Gra", leaving "nd: 5".
  EXPECT_EQ(lines[7], " 1230nd: 5");
}

TEST_F(StageLineTest, SumInsideTheCountTextOverwritesIt) {
  setEntry(kSum, 0, 5, 4);
  stage("    1234");
  finish();
  Lines lines = staged();
  ASSERT_EQ(lines.size(), 5u);
  // " 1234" is cut to the entry's four columns.
  EXPECT_EQ(lines[1], "  Ct 123");
  // Columns 5 to 8 hold "and:" on the grand line, so its count " 1" stays after them.
  EXPECT_EQ(lines[3], "  Gr 123 1");
}

TEST_F(StageLineTest, SumsGoThroughTheEntryPicture) {
  // The break and sum texts name fields. Parsing, resolving and fitting turn them into column
  // entries, and the second field's picture becomes the sum picture.
  run().settings.inputKind = InputKind::kDelimited;
  run().settings.breakText = "V1";
  run().settings.sumText = "V2";
  FieldTable& table = run().fieldTable;
  table.fields.resize(2);
  table.fields[0].outputStart = 1;
  table.fields[0].outputLength = 3;
  table.fields[1].typeLetter = 'N';
  table.fields[1].outputStart = 12;
  table.fields[1].outputLength = 8;
  table.fields[1].picture = "#####.##";
  ASSERT_EQ(endStatus(run(), parseRangeLists(run())), -1);
  ASSERT_EQ(endStatus(run(), resolveFieldRanges(run())), -1);
  fitRangeLists(run());
  const std::string a10 = "AAA" + std::string(11, ' ') + "10.00";
  const std::string a20 = "AAA" + std::string(11, ' ') + "20.00";
  const std::string b5 = "BBB" + std::string(12, ' ') + "5.00";
  for (const std::string& line : {a10, a20, b5}) stage(line);
  finish();
  EXPECT_EQ(staged(),
            (Lines{a10, a20, "  Ct: 2" + std::string(4, ' ') + "   30.00", "",
                   b5, "  Ct: 1" + std::string(4, ' ') + "    5.00", "",
                   "  Grand: 3" + std::string(1, ' ') + "   35.00", ""}));
}

TEST_F(StageLineTest, SummaryLinesPassThroughThePrintSelection) {
  run().settings.gapString = "|";
  setEntry(kBreak, 0, 1, 3);
  setEntry(kSum, 0, 12, 4);
  setEntry(kPrint, 0, 1, 7);
  // Every staged line, summary lines included, is cut to columns 1 to 7 and followed by the gap
  // string "|".
  stage(keyed("AAA", "  10"));
  stage(keyed("BBB", "  20"));
  finish();
  // The sums sit outside the printed range, yet were still added.
  EXPECT_EQ(staged(),
            (Lines{"AAA    |", "  Ct: 1|", "       |", "BBB    |", "  Ct: 1|",
                   "       |", "  Grand|", "       |"}));
  EXPECT_DOUBLE_EQ(run().summary.grandSum[0], 30);
}

TEST_F(StageLineTest, FinishedLineIsStoredUnchanged) {
  setEntry(kBreak, 0, 1, 3);
  setEntry(kSum, 0, 1, 5);
  stage("  7");
  // A finished line is staged straight from stageBuffer: it starts no group and adds to neither a
  // count nor a sum.
  setStageBuffer(run(), "  100");
  ASSERT_EQ(endStatus(run(), stageFinishedLine(run())), -1);
  EXPECT_EQ(run().summary.grandCount, 1);
  EXPECT_EQ(run().summary.groupCount, 1);
  EXPECT_DOUBLE_EQ(run().summary.subtotal[0], 7);
  EXPECT_EQ(staged(), (Lines{"  7", "  100"}));
}

TEST_F(StageLineTest, GroupCountsPastSixteenBitsKeepTheirValue) {
  setEntry(kBreak, 0, 1, 1);
  run().settings.tally = true;
  // This is more than the 32767 that a signed 16-bit count can hold.
  const int64_t lines = 40000;
  for (int64_t i = 0; i < lines; ++i) stage("A");
  finish();
  Lines out = staged();
  // The staged lines plus the closing tally line and the grand line.
  ASSERT_EQ(static_cast<int64_t>(out.size()), lines + 2);
  EXPECT_EQ(out[lines], "  Ct:  40000");
  EXPECT_EQ(out[lines + 1], "    Grand: 40000");
}

TEST_F(StageLineTest, SumsBeyondTheDoubleRangeShowTheOverflowMarker) {
  setEntry(kSum, 0, 10, 6);
  setEntry(kSum, 1, 20, 10);
  run().rangeLists.sumPicture[1] = "#####.##";
  // Entry 0 reads 1e308 on both lines; entry 1 reads 1e308 and then "-1e999".
  stage("         1e308     1e308");
  stage("         1e308     -1e999");
  finish();
  Lines out = staged();
  ASSERT_EQ(out.size(), 6u);
  // Entry 0's sum, 2e308, is past the double range and shows "%". Entry 1's sum is negative
  // infinite and shows "%-", so its picture is not used. On the grand line, the "%" at column 10
  // covers the count.
  EXPECT_EQ(out[2], "  Ct: 2  %         %-");
  EXPECT_EQ(out[4], "  Grand: %         %-");
}

TEST(StageLineTableTest, AFailedWriteStopsWhicheverStepMetIt) {
  // The line closes a group; the end of the input stages the subtotal first.
  const struct {
    const char* name;
    Outcome (*step)(folioset::Run&);
  } steps[] = {{"a line", stageLine},
               {"the end of the input", stageEndOfInput},
               {"a finished line", stageFinishedLine}};
  for (const auto& step : steps) {
    TestRun t;
    TempWorkDir dir;
    ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
    t.run.rangeLists.spans[kBreak][0] = {1, 3};
    // "BBB 2" after "AAA 1" changes the key, so stageLine meets the failed write at the subtotal
    // line, not at the line itself.
    t.run.rangeLists.spans[kSum][0] = {5, 1};
    stageInto(t.run, "AAA 1");
    setStageBuffer(t.run, "BBB 2");
    std::string ignored;
    // With the writer closed, the next write fails, whichever step makes it.
    t.run.staging.writer.close(&ignored);
    EXPECT_EQ(endStatus(t.run, step.step(t.run)), kExitRefused) << step.name;
    EXPECT_EQ(t.out.rfind("Cannot write {TEMP}.TXT: ", 0), 0u)
        << step.name << "\n" << t.out;
    // Only "AAA 1" was counted, and writeFailure removes the staging file before the run stops.
    EXPECT_EQ(t.run.counters.linesStaged, 1) << step.name;
    EXPECT_FALSE(std::filesystem::exists(kStagingFileName)) << step.name;
  }
}

TEST(FormatSumTest, PlainNumberTextIsTheShortestExactForm) {
  // -0.0 shows as " 0" with no minus sign; 0.1 + 0.2 keeps all 17 significant digits; 2^53 + 1 is
  // held as 2^53.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, " 0"},
      {-0.0, " 0"},
      {30, " 30"},
      {-5, "-5"},
      {2.5, " 2.5"},
      {-1230.75, "-1230.75"},
      {0.1 + 0.2, " 0.30000000000000004"},
      {1e20, " 100000000000000000000"},
      {123456789012345678.0, " 123456789012345680"},
      {1e23, " 100000000000000000000000"},
      {-1e23, "-100000000000000000000000"},
      {0x1p53 + 1, " 9007199254740992"},
      {1.1e23, " 110000000000000000000000"},
      {-1e-7, "-0.0000001"},
      {std::numeric_limits<double>::infinity(), "%"},
      {-std::numeric_limits<double>::infinity(), "%-"},
      {std::nan(""), "%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatSum("", c.value), c.text) << c.value;
  }
  // Large values are written out in full, not in exponent form: 1e308 gives a 1 and 308 zeros.
  EXPECT_EQ(formatSum("", 1e308), " 1" + std::string(308, '0'));
  EXPECT_EQ(formatSum("", -1.7976931348623157e308),
            "-17976931348623157" + std::string(292, '0'));
  // The smallest subnormal also takes no exponent form; only its start is checked.
  EXPECT_EQ(formatSum("", -4.9e-324).substr(0, 4), "-0.0");
}

TEST(FormatSumTest, PictureFormsComeFromFormatWithPicture) {
  EXPECT_EQ(formatSum("#####.##", 1234.5), " 1234.50");
  EXPECT_EQ(formatSum("#####.##", -1234.567), "-1234.57");
  // A picture too narrow for the value gives the digits behind the "%" marker.
  EXPECT_EQ(formatSum("###", 1234), "%1234");
  // Huge finite sums must come back as some text, whatever its form.
  EXPECT_FALSE(formatSum("#####.##", 1e300).empty());
  EXPECT_FALSE(formatSum("#####.##", -1.7e308).empty());
}

}  // namespace
}  // namespace folioset
