/*
 * Tests label preparation, formatting and the overflow report. Each test builds a TestRun whose
 * clock is fixed, stores label options through parseOne, and then checks run.labels: prepareLabels
 * fills the gaps, builds the rules and compacts each kind's lines, and formatLabelLine later
 * aligns and cuts one stored line, counting any overflow per kind. Where both are used,
 * prepareLabels runs first, because formatLabelLine reads the compacted lines it leaves.
 */
#include "compose/labels.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "toolkit/toolkit.h"
#include "util/text_helpers.h"

namespace folioset {
namespace {

using testsupport::parseOne;

// The fixed time gives the "07/04/93" and "09:05" that the expectations below spell out.
struct TestRun : testsupport::TestRun {
  explicit TestRun(platform::LocalTime t = {1993, 7, 4, 9, 5, 30})
      : testsupport::TestRun("", t) {}
};

TEST(PrepareLabels, DefaultTitleOnly) {
  TestRun t;
  ASSERT_TRUE(parseOne(t.run, "/TITLE1", "Page ^B"));
  prepareLabels(t.run);
  EXPECT_EQ(t.run.labels.lineCount[kTitle], 1);
  EXPECT_EQ(t.run.labels.lineCount[kHeader], 0);
  EXPECT_EQ(t.run.labels.lineCount[kFooter], 0);
  EXPECT_EQ(t.run.labels.lines[kTitle][0], "CPage ^B");
}

// A trace for the title. The TITLET rule comes first and the TITLEB rule comes last. Slot 2 lies
// between TITLE1 and TITLE3, so it gets a bare "C". The rule "-+-" is 3 columns wide, so width 80
// needs ceil(80/3) = 27 copies, which is 81 characters. Header rules take the column width of 38,
// not the page width.
TEST(PrepareLabels, GapsRulesAndPrintOrder) {
  TestRun t;
  t.run.geometry.pageWidth = 80;
  t.run.geometry.columnWidth = 38;
  ASSERT_TRUE(parseOne(t.run, "/TITLE1", "Page ^B"));
  ASSERT_TRUE(parseOne(t.run, "/TITLEB", "-+-"));
  ASSERT_TRUE(parseOne(t.run, "/TITLE3", "x"));
  ASSERT_TRUE(parseOne(t.run, "/TITLET", "="));
  ASSERT_TRUE(parseOne(t.run, "/HEADERB", "*"));
  ASSERT_TRUE(parseOne(t.run, "/HEADERR2", "h"));
  ASSERT_TRUE(parseOne(t.run, "/FOOTERT", ""));
  prepareLabels(t.run);

  const LabelTable& labels = t.run.labels;
  ASSERT_EQ(labels.lineCount[kTitle], 5);
  EXPECT_EQ(labels.lines[kTitle][0], "S" + std::string(80, '='));
  EXPECT_EQ(labels.lines[kTitle][1], "CPage ^B");
  EXPECT_EQ(labels.lines[kTitle][2], "C");
  EXPECT_EQ(labels.lines[kTitle][3], "Cx");
  std::string rule;
  for (int i = 0; i < 27; ++i) rule += "-+-";  // 81 characters for width 80
  EXPECT_EQ(labels.lines[kTitle][4], "S" + rule);

  ASSERT_EQ(labels.lineCount[kHeader], 3);
  EXPECT_EQ(labels.lines[kHeader][0], "C");
  EXPECT_EQ(labels.lines[kHeader][1], "Rh");
  EXPECT_EQ(labels.lines[kHeader][2], "S" + std::string(38, '*'));

  // An empty rule pattern still takes its line.
  ASSERT_EQ(labels.lineCount[kFooter], 1);
  EXPECT_EQ(labels.lines[kFooter][0], "S");
}

// At width 0 or below no copy of the pattern is made, so the rule keeps only its 'S'. The line is
// still counted, and the plain /HEADER after it moves up to slot 1.
TEST(PrepareLabels, RuleNeedsAPositiveWidth) {
  for (int width : {0, -5}) {
    TestRun t;
    t.run.geometry.columnWidth = width;
    ASSERT_TRUE(parseOne(t.run, "/HEADERT", "*"));
    ASSERT_TRUE(parseOne(t.run, "/HEADER", "h"));
    prepareLabels(t.run);
    EXPECT_EQ(t.run.labels.lineCount[kHeader], 2);
    EXPECT_EQ(t.run.labels.lines[kHeader][0], "S");
    EXPECT_EQ(t.run.labels.lines[kHeader][1], "Lh");
  }
}

// With page width 3, the footer pattern "^T" is 2 columns wide, so ceil(3/2) = 2 copies are made.
// Each copy becomes "09:05" only after the rule is built. The lowercase ^d is not a code and stays
// as it is.
TEST(PrepareLabels, RunConstantPseudoVariables) {
  TestRun t;
  t.run.settings.inputName = "NO^DSUCH^B.TXT";
  ASSERT_TRUE(parseOne(t.run, "/TITLE1", "^D ^T ^N ^d ^B ^C"));
  ASSERT_TRUE(parseOne(t.run, "/FOOTERB", "^T"));
  t.run.geometry.pageWidth = 3;
  prepareLabels(t.run);
  // ^N comes last, so a ^D in the name stays; ^B and ^C wait for the page.
  EXPECT_EQ(t.run.labels.lines[kTitle][0],
            "C07/04/93 09:05 NO^DSUCH^B.TXT ^d ^B ^C");
  // The rule is built first (two copies for width 3), then substituted.
  EXPECT_EQ(t.run.labels.lines[kFooter][0], "S09:0509:05");
}

// The name is upper-cased but must still find the file's stamp. The loop retries once a second
// until the write and both clock readings fall inside one minute of one day. Only then can the
// stamp's minute be compared with the clock's.
TEST(PrepareLabels, InputFileStampFoundWhateverTheCase) {
  testsupport::TempWorkDir workDir;
  const std::string dir = workDir.path().string();
  platform::SystemClock systemClock;
  platform::LocalTime before, after;
  std::string title;
  for (;;) {
    before = systemClock.now();
    { std::ofstream(dir + "/in.txt") << "x\n"; }
    TestRun t(before);
    t.run.settings.inputName = upperCase(dir + "/in.txt");
    ASSERT_TRUE(parseOne(t.run, "/TITLE1", "^A ^I"));
    prepareLabels(t.run);
    title = t.run.labels.lines[kTitle][0];
    after = systemClock.now();
    // Away from a minute's edge, so the stamp and the clock share a minute.
    if (before.second >= 1 && before.second <= 58 &&
        before.minute == after.minute && before.day == after.day)
      break;
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }

  // The file was written a moment ago: its stamp is now.
  std::string date = "xx/xx/xx";
  // The expected text is built with the same helpers prepareLabels uses. The test therefore checks
  // which stamp is used, not how it is formatted.
  fillDateTemplate(before.month, before.day, before.year, date, systemClock);
  std::string time = "xx:xx";
  fillTimeTemplate(before.hour, before.minute, 0, time);
  EXPECT_EQ(title, "C" + date + " " + time);
  std::filesystem::remove_all(dir);
}

// Centring traces: "Page 1" at width 80 leaves 74, and half of that is 37. "Page 10" leaves 73,
// and half is 36, which is already even. "Ca" at width 4 leaves 3; half is 1, odd, so it becomes
// 2. At width 8 it leaves 7; half is 3, which becomes 4. Trailing blanks count toward overflow but
// are then trimmed, so "Rab  " at width 3 overflows yet gives "ab". A negative width acts as 0,
// and an 'S' line is left-aligned.
TEST(FormatLabelLine, AlignSubstituteAndCut) {
  struct Case {
    const char* stored;
    int width;
    int64_t page;
    std::string expected;
    int overflow;
  };
  const Case cases[] = {
      {"CPage ^B", 80, 1, std::string(37, ' ') + "Page 1", 0},
      {"CPage ^B", 80, 10, std::string(36, ' ') + "Page 10", 0},
      // Centring rounds half the difference to the even neighbour.
      {"Cab", 3, 1, "ab", 0},
      {"Ca", 4, 1, "  a", 0},
      {"Ca", 6, 1, "  a", 0},
      {"Ca", 8, 1, "    a", 0},
      {"Ca", 9, 1, "    a", 0},
      {"Rab", 5, 1, "   ab", 0},
      {"Rab  ", 6, 1, "  ab", 0},
      {"Lab  ", 10, 1, "ab", 0},
      {"Sab", 10, 1, "ab", 0},
      {"Cabc", 3, 1, "abc", 0},
      {"Cabcdef", 3, 1, "abc", 1},
      {"S*-*-*", 4, 1, "*-*-", 1},
      {"Rab  ", 3, 1, "ab", 1},
      {"C", 80, 1, "", 0},
      {"Labc", -5, 1, "", 1},
      {"L", -1, 1, "", 0},
      {"L^C^B", 10, 7, "????7", 0},
      {"L^B^C^B", 10, 12, "12????12", 0},
      {"R^B", 6, 40000, " 40000", 0},
      {"L^B", 1, 12, "1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " width " + std::to_string(c.width));
    TestRun t;
    t.run.counters.pageNumber = c.page;
    EXPECT_EQ(formatLabelLine(t.run, c.stored, kTitle, c.width), c.expected);
    EXPECT_EQ(t.run.labels.overflowCount[kTitle], c.overflow);
    EXPECT_EQ(t.run.labels.overflowCount[kHeader], 0);
  }
}

// A million "^B" codes followed by "^C". At width 9 the cut falls inside the page numbers. At page
// 3 the text is 1000000 + 4 columns, so right alignment at 1000010 adds 6 blanks.
TEST(FormatLabelLine, EveryPageCodeOfAVeryLongLabelIsSubstituted) {
  TestRun t;
  std::string stored = "R";
  for (int i = 0; i < 1000000; ++i) stored += "^B";
  stored += "^C";
  t.run.counters.pageNumber = 12;
  const std::string line = formatLabelLine(t.run, stored, kFooter, 9);
  EXPECT_EQ(line, "121212121");
  EXPECT_EQ(t.run.labels.overflowCount[kFooter], 1);
  t.run.counters.pageNumber = 3;
  EXPECT_EQ(formatLabelLine(t.run, stored, kFooter, 1000010),
            std::string(6, ' ') + std::string(1000000, '3') + "????");
}

// Widths are counted in display columns. The first case is 9 columns but 10 bytes, so at width 20
// it leaves 11; half is 5, which rounds to 6. A wide character that would straddle the cut is
// dropped whole. A byte that is not valid UTF-8 counts as one column.
TEST(FormatLabelLine, AlignsAndCutsByDisplayColumns) {
  const std::string wide = "\xE4\xB8\xAD";  // 2 columns
  struct Case {
    std::string stored;
    int width;
    std::string expected;
    int overflow;
  };
  const Case cases[] = {
      // 9 columns in 20: 11 over, half of it rounded to the even 6.
      {"C\xC3\x9C" "bersicht", 20, std::string(6, ' ') + "\xC3\x9C" "bersicht", 0},
      {"RZ\xC3\xBCrich", 8, "  Z\xC3\xBCrich", 0},
      {"R" + wide + wide, 6, "  " + wide + wide, 0},
      {"C" + wide + wide + wide, 5, wide + wide, 1},     // no half character
      {"L" + wide + wide, 4, wide + wide, 0},
      {"Le\xCC\x81t\xC3\xA9", 3, "e\xCC\x81t\xC3\xA9", 0},  // a mark takes no column
      {"RZ\xFCrich", 8, "  Z\xFCrich", 0},                   // not UTF-8: bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " width " + std::to_string(c.width));
    TestRun t;
    EXPECT_EQ(formatLabelLine(t.run, c.stored, kTitle, c.width), c.expected);
    EXPECT_EQ(t.run.labels.overflowCount[kTitle], c.overflow);
  }
  // /CHARSET=BYTES keeps the old byte counts.
  TestRun t;
  t.run.settings.charset = "BYTES";
  // In byte mode the same line counts as 10. That leaves an even 10, so 5 blanks.
  t.run.settings.bytesOnly = true;  // as validation sets it
  EXPECT_EQ(formatLabelLine(t.run, "C\xC3\x9C" "bersicht", kTitle, 20),
            std::string(5, ' ') + "\xC3\x9C" "bersicht");
}

// A 1-column pattern of 3 bytes is copied 10 times and a 2-column pattern 5 times, so each fills
// exactly 10 columns. The TITLET rule takes slot 0 and the TITLEB rule the last slot. Formatting
// the 30-byte rule at width 10 counts no overflow.
TEST(PrepareLabels, RulesAreFilledInColumns) {
  TestRun t;
  t.run.geometry.pageWidth = 10;
  ASSERT_TRUE(parseOne(t.run, "/TITLEB", "\xE2\x94\x80"));  // a box rule, 1 column
  ASSERT_TRUE(parseOne(t.run, "/TITLET", "\xE4\xB8\xAD"));  // 2 columns
  prepareLabels(t.run);
  std::string rule;
  for (int i = 0; i < 10; ++i) rule += "\xE2\x94\x80";
  std::string wides;
  for (int i = 0; i < 5; ++i) wides += "\xE4\xB8\xAD";
  EXPECT_EQ(t.run.labels.lines[kTitle][0], "S" + wides);
  EXPECT_EQ(t.run.labels.lines[kTitle][1], "S" + rule);
  EXPECT_EQ(formatLabelLine(t.run, t.run.labels.lines[kTitle][1], kTitle, 10), rule);
  EXPECT_EQ(t.run.labels.overflowCount[kTitle], 0);
}

// ^N is replaced while preparing, but the "^B" it brings in is only replaced when formatting, so
// the name shows page 3.
TEST(FormatLabelLine, NameWithPageCodeShowsThePage) {
  TestRun t;
  t.run.settings.inputName = "A^B.TXT";
  ASSERT_TRUE(parseOne(t.run, "/TITLEL", "^N"));
  prepareLabels(t.run);
  t.run.counters.pageNumber = 3;
  EXPECT_EQ(formatLabelLine(t.run, t.run.labels.lines[kTitle][0], kTitle, 80),
            "A3.TXT");
}

// With no overflows nothing is written. Otherwise each kind gets one line, in title, header,
// footer order, and the header is skipped at 0.
TEST(ReportLabelOverflows, OneLinePerKindWithOverflows) {
  TestRun t;
  reportLabelOverflows(t.run);
  EXPECT_EQ(t.out, "");

  t.run.labels.overflowCount[kTitle] = 3;
  t.run.labels.overflowCount[kFooter] = 70000;
  reportLabelOverflows(t.run);
  EXPECT_EQ(t.out,
            "Number of TITLE entries exceeding allowed length:  3 \n"
            "Number of FOOTER entries exceeding allowed length:  70000 \n");
}

}  // namespace
}  // namespace folioset
