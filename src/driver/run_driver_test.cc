// The run's phases on Settings filled directly, as option processing would.
#include "driver/run_driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "options/validate.h"
#include "toolkit/toolkit.h"

namespace folioset {
namespace {

// Each test works inside its own temporary directory, so in.txt, out.prn and {TEMP}.TXT are all
// relative to it.
class RunPhases : public ::testing::Test {
 protected:
  static void writeFile(const std::string& name, const std::string& bytes) {
    testsupport::writeFile(name, bytes);
  }
  static std::string readFile(const std::string& name) {
    return testsupport::fileBytes(name);
  }
  static bool exists(const std::string& name) { return std::filesystem::exists(name); }

  // Runs the phases after option processing; returns the exit status.
  int runWith(Settings settings, const std::string& keys = "") {
    // Keys come from a script and the clock is fixed, so a test decides exactly when Esc arrives.
    testsupport::TestRun t(keys, {1993, 10, 28, 9, 5, 30});
    folioset::Run& run = t.run;
    run.settings = settings;
    // The option texts become numbers here. The geometry cases show that halves round to even:
    // "80.5" gives 80 and "81.5" gives 82.
    parseNumbers(run.settings);
    // A one-line title. The expected pages show "Page 1" centred: 37 blanks before it at width 80,
    // and 2 at width 10.
    run.labels.lines[kTitle][1] = "CPage ^B";
    run.labels.highestLine[kTitle] = 1;
    int status = testsupport::endStatus(run, runPhases(run));
    // -1 means the run reached no end status, so the status is chosen as runFolioset chooses it.
    if (status == -1) status = run.escapeSeen ? kExitEscape : kExitOk;
    console_ = t.out;
    geometry_ = run.geometry;
    return status;
  }

  static Settings textSettings() {
    Settings s;
    s.inputName = "IN.TXT";
    s.inputTyped = "in.txt";
    s.outputName = "OUT.PRN";
    s.outputTyped = "out.prn";
    s.indentText = "0";
    s.gapString = "  ";
    s.gapWidth = 2;
    return s;
  }

  testsupport::TempWorkDir dir_;
  std::string console_;
  Geometry geometry_;
};

// Column width is (width - (columns - 1) * delimiter width) / columns. For example (82 - 3) / 2 =
// 39, while three columns with no delimiter give 80 / 3 = 26.
TEST_F(RunPhases, GeometryFollowsTheOptionTexts) {
  struct Case {
    const char* width;
    const char* columns;
    const char* delimiter;
    int pageWidth;
    int columnWidth;
  } cases[] = {
      {"80", "2", " | ", 80, 38},  {"80", "1", " | ", 80, 80}, {"80", "3", "", 80, 26},
      {"80.5", "2", " | ", 80, 38}, {"81.5", "2", " | ", 82, 39},
  };
  writeFile("in.txt", "");
  for (const Case& c : cases) {
    Settings s = textSettings();
    s.widthText = c.width;
    s.columnsText = c.columns;
    s.columnDelimiter = c.delimiter;
    EXPECT_EQ(runWith(s), kExitOk) << console_;
    EXPECT_EQ(geometry_.pageWidth, c.pageWidth);
    EXPECT_EQ(geometry_.columnWidth, c.columnWidth);
    // Only the width-related options vary, so 60 lines minus one title line stay 59 in every case.
    EXPECT_EQ(geometry_.textLinesPerPage, 59);
    // Each case starts without an output file left by the one before.
    unlink("out.prn");
  }
}

TEST_F(RunPhases, DefaultRunReportsItsGeometryAndStatistics) {
  // The 50-character line is longer than the 38-character column, so it is the one line truncated,
  // and 50 is the longest length reported.
  writeFile("in.txt", "short\r\n" + std::string(50, 'x') + "\r\n");
  ASSERT_EQ(runWith(textSettings()), kExitOk);
  EXPECT_EQ(console_,
            "  Title lines 1   Column header lines 0    Footer lines 0 \n"
            "  Column width 38    text lines per page 59 \n"
            "  /-WRAP in effect; long lines are truncated\n"
            "Reading input file...\n"
            "\n"
            "Source file has 2 records, maximum line length 50 (vs 38 )\n"
            "  Number of lines truncated 1   Lines written 2 \n"
            "Preparing page 1 of 1 \n");
  // The empty second column still shows its delimiter, up to its bar.
  EXPECT_EQ(readFile("out.prn"), std::string(37, ' ') + "Page 1\r\nshort" + std::string(34, ' ') +
                                     "|\r\n" + std::string(38, 'x') + " |\r\n");
  // A finished run leaves no staging file behind.
  EXPECT_FALSE(exists("{TEMP}.TXT"));
}

TEST_F(RunPhases, WrapAndReflowReachTheirReaders) {
  // At width 10 with one column, "aaaa bbbb" fits and "cccc" and "dddd" each wrap behind a 2-blank
  // indent: 2 lines wrapped, 3 written.
  writeFile("in.txt", "aaaa bbbb cccc dddd\r\n");
  Settings s = textSettings();
  s.widthText = "10";
  s.columnsText = "1";
  s.longLines = LongLines::kWrap;
  s.indentText = "2";
  ASSERT_EQ(runWith(s), kExitOk);
  EXPECT_NE(console_.find("  /WRAP in effect; long lines are wrapped with /INDENT= 2 \n"),
            std::string::npos);
  EXPECT_NE(console_.find("  Number of lines wrapped 2   Lines written 3 \n"), std::string::npos);
  EXPECT_EQ(readFile("out.prn"), "  Page 1\r\naaaa bbbb\r\n  cccc\r\n  dddd\r\n");

  unlink("out.prn");
  // The first two lines do not fit together in 10 columns, and the blank line and the indented "
  // Next" start a new paragraph. All four lines come out unchanged.
  writeFile("in.txt", "The quick\r\nbrown fox\r\n\r\n Next\r\n");
  s.longLines = LongLines::kReflow;
  s.indentText = "0";
  ASSERT_EQ(runWith(s), kExitOk);
  EXPECT_NE(console_.find("  /REFLOW in effect; paragraphs are rearranged completely\n"),
            std::string::npos);
  // Reflow reports no truncated or wrapped count.
  EXPECT_NE(console_.find(")\n  Lines written 4 \n"), std::string::npos);
  EXPECT_EQ(readFile("out.prn"), "  Page 1\r\nThe quick\r\nbrown fox\r\n\r\n Next\r\n");
}

TEST_F(RunPhases, TallyWithoutSumEndsWithTheGrandLine) {
  writeFile("in.txt", "a\r\nb\r\nc\r\n");
  Settings s = textSettings();
  s.columnsText = "1";
  s.tally = true;
  ASSERT_EQ(runWith(s), kExitOk);
  // numberText's leading blank gives "Grand: 3" for the three records.
  EXPECT_NE(readFile("out.prn").find("a\r\nb\r\nc\r\n    Grand: 3\r\n"), std::string::npos);
}

TEST_F(RunPhases, AGeometryWithoutRoomStopsBeforeAnyFileIsWritten) {
  writeFile("in.txt", "text\r\n");
  Settings narrow = textSettings();
  narrow.widthText = "2";  // (2 - 3) / 2 = 0
  EXPECT_EQ(runWith(narrow), kExitRefused);
  EXPECT_EQ(geometry_.columnWidth, 0);
  EXPECT_NE(console_.find("column width is 0."), std::string::npos) << console_;

  Settings shortPage = textSettings();
  shortPage.linesText = "1";  // the title line takes the only line
  EXPECT_EQ(runWith(shortPage), kExitRefused);
  EXPECT_NE(console_.find("text lines per page are 0."), std::string::npos) << console_;

  // Both checks stopped before the staging file was created and before any output existed.
  EXPECT_FALSE(exists("{TEMP}.TXT"));
  EXPECT_FALSE(exists("out.prn"));
}

TEST_F(RunPhases, ReadingThatEndsTheRunWritesNoOutput) {
  const struct {
    const char* name;
    bool inputThere;
    const char* keys;
    int status;
    const char* lastLine;  // its beginning
    bool stagingLeft;
  } cases[] = {
      {"no input", false, "", kExitRefused, "Could not open IN.TXT: ", false},
      {"Esc while reading", true, "\x1b", kExitEscape,
       "Escape pressed.  Aborting...", true},
  };
  for (const auto& c : cases) {
    if (c.inputThere) writeFile("in.txt", "line\r\n");
    EXPECT_EQ(runWith(textSettings(), c.keys), c.status) << c.name;
    // Searching back from size() - 2 skips the final newline and finds the start of the last line.
    const size_t last = console_.rfind('\n', console_.size() - 2) + 1;
    EXPECT_EQ(console_.substr(last, std::string(c.lastLine).size()), c.lastLine)
        << c.name << "\n" << console_;
    // An open that fails stops before staging begins, while Esc during reading leaves the staging
    // file in place.
    EXPECT_EQ(exists("{TEMP}.TXT"), c.stagingLeft) << c.name;
    EXPECT_FALSE(exists("out.prn")) << c.name;
    unlink("in.txt");
    unlink("{TEMP}.TXT");
  }
}

TEST_F(RunPhases, EscWhileComposingKeepsWhatWasWrittenAndEndsWithStatus2) {
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "line\r\n";
  writeFile("in.txt", lines);
  Settings s = textSettings();
  s.columnsText = "1";
  // The reading phase polls once per line: 200 keys pass, the Esc after
  // them reaches the composer's first row.
  EXPECT_EQ(runWith(s, std::string(200, 'x') + "\x1b"), kExitEscape);
  // At 59 text lines per page, 200 lines need 4 pages. Esc lands while page 1 is being prepared.
  EXPECT_NE(console_.find("Preparing page 1 of 4 \nEscape pressed.  Aborting...\n"),
            std::string::npos)
      << console_;
  // Without an existing file to replace, the pages written so far are committed even after Esc.
  EXPECT_TRUE(exists("out.prn"));
  EXPECT_FALSE(exists("{TEMP}.TXT"));
}

}  // namespace
}  // namespace folioset
