/*
 * Tests settleSettings, the step that checks and completes the parsed Settings of a Run. Each test
 * goes through validate, which works in a fresh directory holding a one-line IN.TXT, with IN.TXT
 * and OUT.TXT as the names, after a lambda has changed the settings or the directory. A result is
 * judged three ways: the status from endStatus (-1 when the run may go on, kExitRefused after a
 * refusal), the console text captured by the TestRun, and the settings left behind. A refusal
 * prints its reason and then the help screens, so beforeHelp cuts the text at the help banner.
 */
#include "driver/run_driver.h"
#include "options/validate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "toolkit/toolkit.h"

namespace folioset {
namespace {

using testsupport::letter;
using testsupport::letters;

namespace fs = std::filesystem;
using testsupport::endStatus;
using testsupport::fileBytes;
using testsupport::helpBanner;
using testsupport::TempWorkDir;
using testsupport::TestRun;
using testsupport::writeFile;

// Every run prints these two lines once both names pass their checks, and any refusal of a later
// setting comes right after them.
const char kNamesOk[] =
    "Input file name:         IN.TXT\n"
    "Output file name:        OUT.TXT\n";
// The settings report for untouched defaults; the /DELIM, /SETUP and /RESET values are shown in
// quotes as typed.
const char kDefaultReport[] =
    "Settings:\n"
    "  /DELIM=\" | \"      /SETUP=\"\"    /RESET=\"\"\n"
    "  /COLUMNS=2   /LINES=60   /WIDTH=80\n";

// Validation in a fresh directory that holds IN.TXT; `change` adjusts the
// settings first.
struct Validated {
  // Declared before t, so the directory exists before the TestRun is built, and it outlives the
  // TestRun because members are destroyed in reverse order.
  TempWorkDir dir;
  TestRun t;
  int status = 0;
  // The text printed before the help screens, or the whole output when no help was shown.
  std::string beforeHelp() const {
    size_t at = t.out.find(helpBanner());
    return at == std::string::npos ? t.out : t.out.substr(0, at);
  }
  bool helpShown() const {
    return t.out.find(helpBanner()) != std::string::npos;
  }
};

// The Validated is made first, so IN.TXT lands in its fresh directory. Both names are set before
// change runs, so change can override them or add files before settleSettings sees anything.
// Assigning a new result to an old variable destroys the previous run and its directory.
std::unique_ptr<Validated> validate(
    const std::function<void(Settings&)>& change) {
  auto v = std::make_unique<Validated>();
  writeFile("IN.TXT", "line\r\n");
  Settings& s = v->t.run.settings;
  s.inputName = "IN.TXT";
  s.outputName = "OUT.TXT";
  change(s);
  // endStatus turns what settleSettings returned into the status the tests compare.
  v->status = endStatus(v->t.run, settleSettings(v->t.run));
  return v;
}

// With no changes every check passes. The gap "2" becomes two blanks, the indent stays "0" because
// nothing wraps, the default .DEF name follows the input name, and the input kind letter is F.
TEST(ValidateTest, DefaultsPassAndReportTheSettings) {
  auto v = validate([](Settings&) {});
  ASSERT_EQ(v->status, -1) << v->t.out;
  EXPECT_EQ(v->t.out, std::string(kNamesOk) + kDefaultReport);
  const Settings& s = v->t.run.settings;
  EXPECT_EQ(s.gapWidth, 2);
  EXPECT_EQ(s.gapString, "  ");
  EXPECT_EQ(s.indentText, "0");
  EXPECT_EQ(s.defName, "IN.DEF");
  EXPECT_EQ(letter(s.inputKind), "F");
}

// An output name ending in .pdf (any case) asks for PDF, /-PDF keeps it text;
// the paper is looked up and turned, and the report has one more line (and
// one for printer codes, which a PDF does not hold).
TEST(ValidateTest, PdfOutputIsChosenAndReported) {
  // PAPERSIZE makes A4 the system's paper, so a .PDF output with no /PAPER gets A4 in points:
  // 595.276 by 841.89.
  setenv("PAPERSIZE", "a4", 1);
  auto v = validate([](Settings& s) { s.outputName = "OUT.PDF"; });
  ASSERT_EQ(v->status, -1) << v->t.out;
  const Settings& s = v->t.run.settings;
  EXPECT_TRUE(s.pdf);
  EXPECT_NEAR(s.paperWidth, 595.276, 0.01);
  EXPECT_NEAR(s.paperHeight, 841.89, 0.01);
  EXPECT_EQ(v->t.out, "Input file name:         IN.TXT\n"
                      "Output file name:        OUT.PDF\n" +
                          std::string(kDefaultReport) +
                          "  /PDF   /PAPER=A4   /FONT=\"Monospace\"\n");

  // A pdfChoice of 0 is /-PDF, and it outweighs the .PDF ending, so the output stays text.
  v = validate([](Settings& s) {
    s.outputName = "OUT.PDF";
    s.pdfChoice = 0;
  });
  ASSERT_EQ(v->status, -1) << v->t.out;
  EXPECT_FALSE(v->t.run.settings.pdf);

  // A pdfChoice of 1 forces PDF even for OUT.TXT. LETTER is 612 by 792 points, and /LANDSCAPE
  // swaps this to 792 wide and 612 high. A setup string adds the line saying printer codes are
  // left out of a PDF.
  v = validate([](Settings& s) {
    s.pdfChoice = 1;
    s.paperName = "letter";
    s.landscape = true;
    s.setupString = "/027E";
  });
  ASSERT_EQ(v->status, -1) << v->t.out;
  EXPECT_TRUE(v->t.run.settings.pdf);
  EXPECT_EQ(v->t.run.settings.paperWidth, 792);
  EXPECT_EQ(v->t.run.settings.paperHeight, 612);
  EXPECT_NE(v->t.out.find("  /PDF   /PAPER=LETTER /LANDSCAPE   /FONT=\"Monospace\"\n"
                          "  /SETUP and /RESET are for a printer: a PDF is written without them\n"),
            std::string::npos)
      << v->t.out;
  // Puts the environment back so later tests see the system's own paper.
  unsetenv("PAPERSIZE");
}

// A paper or a font the system does not know is refused before any file is
// written; for a text output neither is asked about.
TEST(ValidateTest, UnknownPaperOrFontIsRefused) {
  // An unknown paper is refused with kExitRefused and the help, and OUT.TXT is never created.
  auto v = validate([](Settings& s) {
    s.pdfChoice = 1;
    s.paperName = "B99X";
  });
  EXPECT_EQ(v->status, kExitRefused);
  EXPECT_NE(v->beforeHelp().find(
                "Invalid /PAPER= specification.  Unknown paper \"B99X\""),
            std::string::npos)
      << v->t.out;
  EXPECT_TRUE(v->helpShown());
  EXPECT_FALSE(fs::exists("OUT.TXT"));

  // A font family the system does not list is refused the same way, here with PDF chosen by the
  // .PDF name.
  v = validate([](Settings& s) {
    s.outputName = "OUT.PDF";
    s.fontFamily = "No Such Family";
  });
  EXPECT_EQ(v->status, kExitRefused);
  EXPECT_NE(v->beforeHelp().find("Invalid /FONT= specification.  No installed font family "
                                 "is called \"No Such Family\"."),
            std::string::npos)
      << v->t.out;
  EXPECT_FALSE(fs::exists("OUT.PDF"));

  // With a text output the paper is never looked up, so the same unknown name passes.
  v = validate([](Settings& s) { s.paperName = "B99X"; });
  EXPECT_EQ(v->status, -1) << v->t.out;
}

// Each case fails at one name check and shows only the lines printed up to that check. A missing
// input name prints nothing else, a missing file prints the input name first, and a missing output
// name is reported after a found input.
TEST(ValidateTest, FileNameChecksComeFirst) {
  auto v = validate([](Settings& s) { s.inputName.clear(); });
  EXPECT_EQ(v->status, kExitRefused);
  EXPECT_EQ(v->beforeHelp(), "Input file name is required.\n");
  EXPECT_TRUE(v->helpShown());

  v = validate([](Settings& s) { s.inputName = "NOFILE.TXT"; });
  EXPECT_EQ(v->status, kExitRefused);
  EXPECT_EQ(v->beforeHelp(),
            "Input file name:         NOFILE.TXT\n"
            "Could not find NOFILE.TXT\n");
  EXPECT_TRUE(v->helpShown());

  v = validate([](Settings& s) { s.outputName.clear(); });
  EXPECT_EQ(v->status, kExitRefused);
  EXPECT_EQ(v->beforeHelp(),
            "Input file name:         IN.TXT\n"
            "Output file name is required.\n");
  EXPECT_TRUE(v->helpShown());
}

TEST(ValidateTest, InputIsFoundByItsTypedNameWhateverTheCase) {
  auto v = validate([](Settings& s) {
    // This runs after IN.TXT was written, so the only file on disk is in.txt. The input name stays
    // IN.TXT while the typed name is In.Txt, and the file must still be found.
    fs::rename("IN.TXT", "in.txt");
    s.inputTyped = "In.Txt";
  });
  EXPECT_EQ(v->status, -1) << v->t.out;
}

// A directory named as the input gets the same refusal as a name with no file behind it.
TEST(ValidateTest, ADirectoryIsNotAnInputFile) {
  auto v = validate([](Settings& s) {
    fs::create_directory("SUB");
    s.inputName = "SUB";
  });
  EXPECT_EQ(v->status, kExitRefused);
  EXPECT_EQ(v->beforeHelp(),
            "Input file name:         SUB\n"
            "Could not find SUB\n");
}

// With /FROM ASCII and no IN.DEF, the layout is read from the data, written to IN.DEF with CRLF
// line ends, and reported. /WRAP is turned off (letter N), and the report gains a /FROM line with
// the .DEF name and the gap.
TEST(ValidateTest, AsciiInputWithoutDefFileHasItsLayoutReadFromTheData) {
  auto v = validate([](Settings& s) {
    s.inputKind = InputKind::kDelimited;
    s.longLines = LongLines::kWrap;
  });
  ASSERT_EQ(v->status, -1) << v->t.out;
  EXPECT_TRUE(v->t.run.settings.layoutFromData);
  EXPECT_EQ(letter(v->t.run.settings.longLines), "N");
  EXPECT_EQ(v->t.out,
            std::string(kNamesOk) +
                "Layout read from the data: 1 fields separated by \",\", no name line\n"
                "Field definition file written: IN.DEF\n"
                "Converting /FROM ASCII using IN.DEF\n"
                "  Says ASCII-delimited file has 1 fields:  4 characters in,  7 chars out\n" +
                kDefaultReport + "  /FROM ASCII=,   /DEF=IN.DEF  /GAP= 2 \n");
  EXPECT_EQ(fileBytes("IN.DEF"),
            "; IN.DEF created 03-05-2024\r\n"
            "; Positions in far left are positions on output\r\n"
            "C   4 0   7 FIELD_1                          1    7\r\n");
}

// A .DEF named by /DEF that does not exist is refused, and no layout is read from the data or
// written under that name.
TEST(ValidateTest, AsciiInputNeedsTheDefFileItNames) {
  auto v = validate([](Settings& s) {
    s.inputKind = InputKind::kDelimited;
    s.defName = "MINE.DEF";
  });
  EXPECT_EQ(v->status, kExitRefused);
  EXPECT_EQ(v->beforeHelp(),
            std::string(kNamesOk) + "Could not find the field definition file MINE.DEF\n");
  EXPECT_TRUE(v->helpShown());
  EXPECT_FALSE(fs::exists("MINE.DEF"));
}

TEST(ValidateTest, AnythingOfTheDefaultDefNameIsNeverWrittenOver) {
  // A directory, and a link that leads nowhere: both are the user's.
  for (int kind = 0; kind < 2; ++kind) {
    auto v = validate([kind](Settings& s) {
      s.inputKind = InputKind::kDelimited;
      if (kind == 0)
        fs::create_directory("in.def");
      else
        fs::create_symlink("nowhere.def", "IN.DEF");
    });
    EXPECT_EQ(v->status, kExitRefused) << kind;
    EXPECT_EQ(v->beforeHelp(),
              std::string(kNamesOk) + "Could not find the field definition file IN.DEF\n")
        << kind;
    EXPECT_FALSE(fs::exists("nowhere.def"));
  }
}

// Delimited standard input with no .DEF is refused, because its layout is read from the data only
// when the input is a file.
TEST(ValidateTest, TheLayoutOfStandardInputIsNotReadFromTheData) {
  auto v = validate([](Settings& s) {
    s.inputKind = InputKind::kDelimited;
    s.inputName = kStandardInputName;
    s.inputTyped = kStreamName;
  });
  EXPECT_EQ(v->status, kExitRefused);
  EXPECT_NE(v->beforeHelp().find(
                "The layout of (standard input) can be read from its data only in a "
                "file: give its .DEF file with /DEF=\n"),
            std::string::npos)
      << v->t.out;
}

// A dBase input with /USEDEF must have IN.DEF on disk, since /USEDEF reads it.
TEST(ValidateTest, UseDefForATableNeedsItsDefFile) {
  auto v = validate([](Settings& s) {
    s.inputKind = InputKind::kDbase;
    s.useDef = true;
  });
  EXPECT_EQ(v->status, kExitRefused);
  EXPECT_EQ(v->beforeHelp(),
            std::string(kNamesOk) +
                "Could not find the field definition file IN.DEF that /USEDEF reads\n");
  EXPECT_TRUE(v->helpShown());
}

// One row holds the change to make and the refusal expected after the name lines.
struct NumericCase {
  std::function<void(Settings&)> change;
  std::string refusal;  // "" when accepted
};

// The rows show the numeric rules. "3abc" is accepted. "0" is refused for /COLUMNS and /WIDTH but
// accepted for /INDENT and /GAP, while "00" is refused for both of those. /GAP takes whole values
// from 0 to 20. The last three rows fix the order of the checks: /COLUMNS before /WIDTH and /GAP,
// /LINES before /INDENT, and /INDENT before /GAP.
TEST(ValidateTest, NumericOptionsAreCheckedInOrder) {
  const std::string columns =
      "Invalid /COLUMNS= specification.  Must be numeric.\n";
  const std::string width = "Invalid /WIDTH= specification.  Must be numeric.\n";
  const std::string lines = "Invalid /LINES= specification.  Must be numeric.\n";
  const std::string indent =
      "Invalid /INDENT= specification.  Must be numeric.\n";
  const std::string gap = "Invalid /GAP=n specification.  n must be 1 to 20.\n";
  // Builds a change that stores value in whichever string member of Settings the member pointer
  // names.
  auto set = [](std::string Settings::*field, const char* value) {
    return [field, value](Settings& s) { s.*field = value; };
  };
  const NumericCase cases[] = {
      {set(&Settings::columnsText, "0"), columns},
      {set(&Settings::columnsText, "x"), columns},
      {set(&Settings::columnsText, "3abc"), ""},
      {set(&Settings::widthText, "0"), width},
      {set(&Settings::widthText, "wide"), width},
      {set(&Settings::linesText, ""), lines},
      {set(&Settings::indentText, "0"), ""},
      {set(&Settings::indentText, "00"), indent},
      {set(&Settings::indentText, "x"), indent},
      {set(&Settings::gapText, "0"), ""},
      {set(&Settings::gapText, "20"), ""},
      {set(&Settings::gapText, "1"), ""},
      {set(&Settings::gapText, "21"), gap},
      {set(&Settings::gapText, "0.5"), gap},
      {set(&Settings::gapText, "-1"), gap},
      {set(&Settings::gapText, "00"), gap},
      // The first failing check decides.
      {[](Settings& s) {
         s.columnsText = "0";
         s.widthText = "0";
         s.gapText = "99";
       },
       columns},
      {[](Settings& s) {
         s.linesText = "0";
         s.indentText = "y";
       },
       lines},
      {[](Settings& s) {
         s.indentText = "y";
         s.gapText = "99";
       },
       indent},
  };
  // The row index is printed with each failure to tell which case broke.
  int row = 0;
  for (const NumericCase& c : cases) {
    auto v = validate(c.change);
    if (c.refusal.empty()) {
      EXPECT_EQ(v->status, -1) << row << "\n" << v->t.out;
    } else {
      EXPECT_EQ(v->status, kExitRefused) << row;
      EXPECT_EQ(v->beforeHelp(), kNamesOk + c.refusal) << row;
      EXPECT_TRUE(v->helpShown()) << row;
    }
    ++row;
  }
}

// These values pass the numeric check and fail the range check. The failing cases are negatives,
// /COLUMNS below 1 (0.4), /COLUMNS, /WIDTH or /INDENT above 32767, and /LINES above 2147483647,
// with "1E9" read as a number. The upper bounds themselves are accepted, and the indent is checked
// only with /WRAP.
TEST(ValidateTest, GeometryValuesTheLayoutCannotUseAreRefused) {
  const std::pair<std::function<void(Settings&)>, std::string> cases[] = {
      {[](Settings& s) { s.columnsText = "-2"; },
       "Invalid /COLUMNS= specification.  Must not be negative.\n"},
      {[](Settings& s) { s.columnsText = "0.4"; },
       "Invalid /COLUMNS= specification.  Must be at least 1.\n"},
      {[](Settings& s) { s.columnsText = "40000"; },
       "Invalid /COLUMNS= specification.  Must not be above 32767.\n"},
      {[](Settings& s) { s.widthText = "-80"; },
       "Invalid /WIDTH= specification.  Must not be negative.\n"},
      {[](Settings& s) { s.widthText = "1E9"; },
       "Invalid /WIDTH= specification.  Must not be above 32767.\n"},
      {[](Settings& s) { s.linesText = "-1"; },
       "Invalid /LINES= specification.  Must not be negative.\n"},
      {[](Settings& s) { s.linesText = "3000000000"; },
       "Invalid /LINES= specification.  Must not be above 2147483647.\n"},
      {[](Settings& s) {
         s.indentText = "-3";
         s.longLines = LongLines::kWrap;
       },
       "Invalid /INDENT= specification.  Must not be negative.\n"},
      {[](Settings& s) {
         s.indentText = "99999";
         s.longLines = LongLines::kWrap;
       },
       "Invalid /INDENT= specification.  Must not be above 32767.\n"},
      // Without /WRAP the indent is not used, so it is not refused.
      {[](Settings& s) { s.indentText = "-3"; }, ""},
      {[](Settings& s) { s.columnsText = "32767"; }, ""},
      {[](Settings& s) { s.linesText = "2147483647"; }, ""},
  };
  for (const auto& [change, refusal] : cases) {
    auto v = validate(change);
    if (refusal.empty()) {
      EXPECT_EQ(v->status, -1) << v->t.out;
    } else {
      EXPECT_EQ(v->status, kExitRefused) << refusal;
      EXPECT_EQ(v->beforeHelp(), kNamesOk + refusal);
      EXPECT_TRUE(v->helpShown()) << refusal;
    }
  }
}

// The gap text is rounded to a count of blanks, with halves going to the even neighbour in these
// rows: 2.5 gives 2 and 3.5 gives 4. An indent of 5 is kept only with /WRAP; without wrapping, and
// with /REFLOW, it is reset to "0".
TEST(ValidateTest, GapBecomesBlanksAndIndentCountsOnlyWhenWrapping) {
  const std::pair<const char*, int> gaps[] = {
      {"0", 0}, {"2.5", 2}, {"3.5", 4}, {"20", 20}, {"1", 1}};
  for (const auto& [text, width] : gaps) {
    auto v = validate([text = text](Settings& s) { s.gapText = text; });
    ASSERT_EQ(v->status, -1) << text << v->t.out;
    EXPECT_EQ(v->t.run.settings.gapWidth, width) << text;
    EXPECT_EQ(v->t.run.settings.gapString, std::string(width, ' ')) << text;
  }
  auto v = validate([](Settings& s) { s.indentText = "5"; });
  EXPECT_EQ(v->t.run.settings.indentText, "0");
  v = validate([](Settings& s) {
    s.indentText = "5";
    s.longLines = LongLines::kReflow;
  });
  EXPECT_EQ(v->t.run.settings.indentText, "0");
  v = validate([](Settings& s) {
    s.indentText = "5";
    s.longLines = LongLines::kWrap;
  });
  EXPECT_EQ(v->t.run.settings.indentText, "5");
}

// OUT.TXT already holds "old" and overwriting is allowed, yet the later /LINES refusal leaves its
// bytes unchanged. So the output is not opened for writing before every check has passed.
TEST(ValidateTest, OutputAgreedToIsKeptAfterALaterRefusal) {
  auto v = validate([](Settings& s) {
    writeFile("OUT.TXT", "old");
    s.overwrite = OverwritePolicy::kReplace;
    s.linesText = "none";
  });
  EXPECT_EQ(v->status, kExitRefused);
  EXPECT_EQ(v->beforeHelp(),
            std::string(kNamesOk) +
                "Invalid /LINES= specification.  Must be numeric.\n");
  EXPECT_EQ(testsupport::fileBytes(v->dir.path() / "OUT.TXT"), "old");
}

// The report prints the values as typed ("3abc", "1E2", the slash codes) and adds a /SUM line with
// empty /PRINT and /BREAK. Only after the report are /SETUP and /RESET turned into the characters
// their codes give.
TEST(ValidateTest, ReportShowsTypedValuesAndCodesAreDecodedAfterIt) {
  auto v = validate([](Settings& s) {
    s.columnDelimiter = "";
    s.setupString = "/027E";
    s.resetString = "/012";
    s.columnsText = "3abc";
    s.linesText = "66";
    s.widthText = "1E2";
    s.sumText = "C10-15";
  });
  ASSERT_EQ(v->status, -1) << v->t.out;
  EXPECT_EQ(v->t.out, std::string(kNamesOk) +
                          "Settings:\n"
                          "  /DELIM=\"\"      /SETUP=\"/027E\"    "
                          "/RESET=\"/012\"\n"
                          "  /COLUMNS=3abc   /LINES=66   /WIDTH=1E2\n"
                          "  /SUM=C10-15   /PRINT=   /BREAK=\n");
  EXPECT_EQ(v->t.run.settings.setupString, "\x1b" "E");
  EXPECT_EQ(v->t.run.settings.resetString, "\f");
}

// /TABS takes whole numbers from 1 to 32. A named code page opens the input decoder under that
// name, UTF-8 opens none, and BYTES in any case sets bytesOnly. An unknown name is refused, and
// the decoder is left closed.
TEST(ValidateTest, TabsAndCharsetAreCheckedReportedAndTheCodePageOpened) {
  const std::string tabs = "Invalid /TABS=n specification.  n must be 1 to 32.\n";
  struct Case {
    const char* tabsText;
    const char* charset;
    std::string refusal;   // "" when the run goes on
    int tabStops;
    bool bytesOnly;
    const char* decoder;   // the code page the input is decoded from
  } cases[] = {
      {"", "", "", 0, false, ""},
      {"1", "", "", 1, false, ""},
      {"32", "", "", 32, false, ""},
      {"8", "cp850", "", 8, false, "cp850"},
      {"", "ISO-8859-15", "", 0, false, "ISO-8859-15"},
      {"", "utf-8", "", 0, false, ""},
      {"", "Bytes", "", 0, true, ""},
      {"0", "", tabs, 0, false, ""},
      {"33", "", tabs, 0, false, ""},
      {"0.4", "", tabs, 0, false, ""},
      {"x", "", tabs, 0, false, ""},
      {"-4", "", tabs, 0, false, ""},
      {"", "CP9999",
       "Invalid /CHARSET= specification.  Unknown code page \"CP9999\".\n", 0,
       false, ""},
      {"", "BYTE",
       "Invalid /CHARSET= specification.  Unknown code page \"BYTE\".\n", 0,
       false, ""},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE tags every failure in this iteration with the row's tabs and charset.
    SCOPED_TRACE(std::string(c.tabsText) + " " + c.charset);
    auto v = validate([&c](Settings& s) {
      s.tabsText = c.tabsText;
      s.charset = c.charset;
    });
    const Settings& s = v->t.run.settings;
    if (!c.refusal.empty()) {
      EXPECT_EQ(v->status, kExitRefused);
      EXPECT_EQ(v->beforeHelp(), kNamesOk + c.refusal);
      EXPECT_TRUE(v->helpShown());
      EXPECT_FALSE(v->t.run.inputDecoder.isOpen());
      continue;
    }
    ASSERT_EQ(v->status, -1) << v->t.out;
    EXPECT_EQ(s.tabStops, c.tabStops);
    EXPECT_EQ(s.bytesOnly, c.bytesOnly);
    EXPECT_EQ(v->t.run.inputDecoder.name(), c.decoder);
    // The report line appears only when one of them was given.
    const std::string line = std::string("  /CHARSET=") + c.charset +
                             "   /TABS=" + c.tabsText + "\n";
    // The extra report line is expected only when either text is non-empty.
    const bool given = *c.tabsText != '\0' || *c.charset != '\0';
    EXPECT_EQ(v->t.out,
              std::string(kNamesOk) + kDefaultReport + (given ? line : ""));
  }
}

// An empty IN.DEF lets the .DEF check pass, so the run stops at /COLUMNS=0. The wrap setting is
// already forced to N and the .DEF name already set, so both are settled before the numeric
// checks.
TEST(ValidateTest, DataInputNeverWraps) {
  auto v = validate([](Settings& s) {
    writeFile("IN.DEF", "");
    s.inputKind = InputKind::kDelimited;
    s.longLines = LongLines::kWrap;
    s.columnsText = "0";
  });
  EXPECT_EQ(v->status, kExitRefused);
  EXPECT_EQ(letter(v->t.run.settings.longLines), "N");
  EXPECT_EQ(v->t.run.settings.defName, "IN.DEF");
}

// A slash followed by exactly three digits from 000 to 255 becomes that one byte. Shorter digit
// runs, values above 255 and non-digits stay as written. A decoded character is not read again, so
// "/047027" gives a slash followed by the literal "027", and "/2561" stays whole because 256 is
// out of range.
TEST(DecodePrinterCodesTest, SlashAndThreeDigitsBecomeOneCharacter) {
  const std::pair<std::string, std::string> cases[] = {
      {"/027E/0270", std::string("\x1b" "E\x1b" "0")},
      {"/012", "\f"},
      {"/02", "/02"},
      {"/27", "/27"},
      {"abc/", "abc/"},
      {"/", "/"},
      {"", ""},
      {"//027", "/\x1b"},
      {"/047027", "/027"},
      {"/000x", std::string("\0x", 2)},
      {"/255", "\xff"},
      {"/256/999", "/256/999"},
      {"/2561", "/2561"},
      {"a/b/065c", "a/bAc"},
      {"/12a", "/12a"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(decodePrinterCodes(in), out) << in;
}

}  // namespace
}  // namespace folioset
