/*
 * Tests parseOptions end to end through a TestRun. It covers each option word and the setting it
 * leaves, refusals with the help text printed after them, help and version words, and the 40-slot
 * limit. It also covers control files, the check for standard output made before the run, and the
 * dBASE and .DEF name helpers. parse() runs parseOptions and then endStatus on a tail, so refusals
 * and help are printed as the run's end would print them.
 */
#include "options/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "toolkit/toolkit.h"

namespace folioset {
namespace {

using testsupport::letter;
using testsupport::letters;

using testsupport::endStatus;
using testsupport::helpBanner;
using testsupport::TempWorkDir;
using testsupport::TestRun;
using testsupport::writeFile;

struct Parsed {
  TestRun t;
  // endStatus's result; the tests expect -1 when parsing lets the run go on.
  int status = 0;
};

// Runs parseOptions on `tail`; end of input answers every help pause.
std::unique_ptr<Parsed> parse(const std::string& tail) {
  auto p = std::make_unique<Parsed>();
  p->t.run.commandTail = tail;
  // endStatus prints a refusal's line and the help text into t.out, and answers help pauses from
  // the empty keyboard.
  p->status = endStatus(p->t.run, parseOptions(p->t.run));
  return p;
}

// The console up to the help text that follows a refusal.
std::string beforeHelp(const std::string& out) {
  // When no help banner was printed, the whole output is returned.
  size_t at = out.find(helpBanner());
  return at == std::string::npos ? out : out.substr(0, at);
}

TEST(ParseOptionsTest, TwoNamesAndEverythingElseAtItsDefault) {
  auto p = parse("in.txt out.txt");
  ASSERT_EQ(p->status, -1) << p->t.out;
  const Settings& s = p->t.run.settings;
  EXPECT_EQ(s.inputName, "IN.TXT");
  EXPECT_EQ(s.outputName, "OUT.TXT");
  EXPECT_EQ(s.inputTyped, "in.txt");
  EXPECT_EQ(s.outputTyped, "out.txt");
  // This holds the parsed values from applyPassDefaults to those a fresh Settings starts with.
  Settings defaults;
  EXPECT_EQ(s.columnsText, defaults.columnsText);
  EXPECT_EQ(s.linesText, defaults.linesText);
  EXPECT_EQ(s.widthText, defaults.widthText);
  EXPECT_EQ(s.indentText, defaults.indentText);
  EXPECT_EQ(s.gapText, defaults.gapText);
  EXPECT_EQ(letter(s.longLines), "N");
  // The ask policy reads as the empty letter, the same as after /OVERWRITE /OVERASK.
  EXPECT_EQ(letter(s.overwrite), "");
  EXPECT_EQ(s.columnDelimiter, " | ");
  EXPECT_EQ(letter(s.inputKind), "F");
  EXPECT_EQ(s.fieldSeparator, ",");
  EXPECT_EQ(s.defName, "");
  EXPECT_EQ(s.controlFileName, "");
  EXPECT_EQ(p->t.out, "");
  // The default title: line 1, centred, with the page number.
  EXPECT_EQ(p->t.run.labels.lines[kTitle][1], "CPage ^B");
}

// One row of the option table and the setting it leaves.
struct OptionCase {
  const char* tail;
  std::function<std::string(const Settings&)> field;
  std::string expected;
};

TEST(ParseOptionsTest, EveryRowOfTheOptionTable) {
  auto wrap = [](const Settings& s) { return letter(s.longLines); };
  auto indent = [](const Settings& s) { return s.indentText; };
  auto columns = [](const Settings& s) { return s.columnsText; };
  auto lines = [](const Settings& s) { return s.linesText; };
  auto over = [](const Settings& s) { return letter(s.overwrite); };
  auto width = [](const Settings& s) { return s.widthText; };
  auto eject = [](const Settings& s) { return std::string(s.eject ? "\f" : ""); };
  auto delim = [](const Settings& s) { return s.columnDelimiter; };
  auto setup = [](const Settings& s) { return s.setupString; };
  auto reset = [](const Settings& s) { return s.resetString; };
  auto from = [](const Settings& s) { return letter(s.inputKind) + s.fieldSeparator; };
  auto def = [](const Settings& s) { return s.defName; };
  auto flags = [](const Settings& s) { return letters(s.badRecords); };
  auto gap = [](const Settings& s) { return s.gapText; };
  auto usedef = [](const Settings& s) { return letter(s.useDef); };
  auto nameRow = [](const Settings& s) {
    return std::string(s.nameRow == NameRow::kForce    ? "force"
                       : s.nameRow == NameRow::kForbid ? "forbid"
                                                       : "detect");
  };
  auto given = [](const Settings& s) { return letter(s.separatorGiven) + s.fieldSeparator; };
  auto tally = [](const Settings& s) { return letter(s.tally); };
  auto sum = [](const Settings& s) { return s.sumText; };
  auto brk = [](const Settings& s) { return s.breakText; };
  auto print = [](const Settings& s) { return s.printText; };
  auto names = [](const Settings& s) {
    return s.inputName + "|" + s.outputName;
  };
  auto charset = [](const Settings& s) { return s.charset + "|" + s.controlFileName; };
  auto tabs = [](const Settings& s) { return s.tabsText; };

  // Among the cases, the later of two conflicting words wins. "/SETUP /WRAP" takes /WRAP as the
  // setup text, so wrapping stays off. A quoted /GAP="3" or /DELIM value is split from its option
  // word. "/FROM ASCII longname.txt" leaves the long word as the input name. /SUM=, /BREAK=,
  // /PRINT= and /WIDTH= values come out upper-cased. "/tmp/in.txt" has a second slash and so is a
  // name, not an option.
  const OptionCase cases[] = {
      {"/WRAP", wrap, "Y"},
      {"/wrap /-WRAP", wrap, "N"},
      {"/REFLOW", wrap, "R"},
      {"-wrap", wrap, "Y"},
      {"/INDENT=5x", indent, "5x"},
      {"/indent=ab", indent, "ab"},
      {"/COLS=3", columns, "3"},
      {"/COLUMNS=4", columns, "4"},
      {"/columns=x", columns, "x"},
      {"/LINES=66", lines, "66"},
      {"/lines=66", lines, "66"},
      {"/LINES=66 /PAGE=70", lines, "70"},
      {"/OVERWRITE", over, "O"},
      {"/-OVERWRITE", over, "N"},
      {"/OVERWRITE /OVERASK", over, ""},
      {"/WID=90", width, "90"},
      {"/WIDTH=1e2", width, "1E2"},
      {"/EJECT", eject, "\f"},
      {"/EJECT /-EJECT", eject, ""},
      {"/DELIM=\" : \"", delim, " : "},
      {"/DELIM=\"\"", delim, ""},
      {"/DELIM x", delim, "x"},
      {"/SETUP=\"/027E\"", setup, "/027E"},
      {"/SETUP /WRAP", setup, "/WRAP"},
      {"/SETUP /WRAP", wrap, "N"},
      {"/RESET=\"r\"", reset, "r"},
      {"/FROM ASCII", from, "A,"},
      {"/FROM DELIM", from, "A,"},
      {"/FROM ASCII=\";\"", from, "A;"},
      {"/FROM ASCII=\"|\"", from, "A|"},
      {"/from ascii x", from, "Ax"},
      {"/FROM DBF", from, "D,"},
      {"/FROM dbase", from, "D,"},
      {"/FROM ASCII longname.txt", from, "A,"},
      {"/FROM ASCII longname.txt", names, "LONGNAME.TXT|"},
      {"/DEF=My.Def", def, "My.Def"},
      {"/SKIP", flags, "YN"},
      {"/MISSING", flags, "NY"},
      {"/SKIP /MISSING", flags, "NY"},
      {"/MISSING /ABORT", flags, "NN"},
      {"/GAP=\"3\"", gap, "3"},
      {"/GAP 3", gap, "3"},
      {"/USEDEF", usedef, "Y"},
      {"/USEDEF /-USEDEF", usedef, "N"},
      {"a b", nameRow, "detect"},
      {"/NAMES", nameRow, "force"},
      {"-names", nameRow, "force"},
      {"/-NAMES", nameRow, "forbid"},
      {"/NAMES /-NAMES", nameRow, "forbid"},
      {"/FROM ASCII", given, "N,"},
      {"/FROM ASCII ;", given, "Y;"},
      {"/TALLY", tally, "Y"},
      {"/TALLY /-TALLY", tally, "N"},
      {"/SUM=v1", sum, "V1"},
      {"/BREAK=1-5", brk, "1-5"},
      {"/print=v2,v3", print, "V2,V3"},
      {"a b", names, "A|B"},
      {"- b", names, "(standard input)|B"},
      {"a -", names, "A|(standard output)"},
      {"/tmp/in.txt /tmp/Out.txt", names, "/TMP/IN.TXT|/TMP/OUT.TXT"},
      // Not a control file named "HARSET=...": the value as typed.
      {"/CHARSET=cp850", charset, "cp850|"},
      {"-charset=Bytes", charset, "Bytes|"},
      {"/CHARSET=CP437 /CHARSET=UTF-8", charset, "UTF-8|"},
      {"/CHARSET=", charset, "|"},
      {"/TABS=8", tabs, "8"},
      {"/tabs=x", tabs, "x"},
      // UTF-8 names character by character (the byte table would turn the
      // second byte of \xC3\xA1 into another letter); other bytes by it.
      {"m\xC3\xBCller.txt \xC3\xA1rv\xC3\xADz.prn", names,
       "M\xC3\x9CLLER.TXT|\xC3\x81RV\xC3\x8DZ.PRN"},
      {"\xD0\xB4.txt \xCE\xB1.prn", names, "\xD0\x94.TXT|\xCE\x91.PRN"},  // д, α
      {"m\x81ller.txt m\xFCller.prn", names, "M\x9ALLER.TXT|M\xFCLLER.PRN"},
  };
  // Each case gets a fresh TestRun, so no setting leaks from one row to the next.
  for (const OptionCase& c : cases) {
    auto p = parse(c.tail);
    ASSERT_EQ(p->status, -1) << c.tail << "\n" << p->t.out;
    EXPECT_EQ(c.field(p->t.run.settings), c.expected) << c.tail;
  }
}

// PDF output: /PDF and /-PDF, the paper and the font, with their values in
// the case they were typed, quoted or not.
TEST(ParseOptionsTest, PdfOptions) {
  // The quoted font with blanks arrives as one value, in its typed case.
  auto p = parse("in.txt out.prn /PDF /PAPER=Letter /LANDSCAPE /FONT=\"DejaVu Sans Mono\"");
  ASSERT_EQ(p->status, -1) << p->t.out;
  const Settings& s = p->t.run.settings;
  EXPECT_EQ(s.pdfChoice, 1);
  EXPECT_EQ(s.paperName, "Letter");
  EXPECT_TRUE(s.landscape);
  EXPECT_EQ(s.fontFamily, "DejaVu Sans Mono");

  // "-pdf" then "/-PDF": the last word wins and pdfChoice is 0.
  p = parse("in.txt out.pdf -pdf /-PDF /PAPER=\"a5\" /LANDSCAPE /-LANDSCAPE /FONT=mono");
  ASSERT_EQ(p->status, -1) << p->t.out;
  EXPECT_EQ(p->t.run.settings.pdfChoice, 0);
  EXPECT_EQ(p->t.run.settings.paperName, "a5");
  EXPECT_FALSE(p->t.run.settings.landscape);
  EXPECT_EQ(p->t.run.settings.fontFamily, "mono");

  // Nothing said: the output's name decides later.
  p = parse("in.txt out.pdf");
  EXPECT_EQ(p->t.run.settings.pdfChoice, -1);
  EXPECT_TRUE(p->t.run.settings.paperName.empty());
  EXPECT_TRUE(p->t.run.settings.fontFamily.empty());
}

TEST(ParseOptionsTest, TypedNamesSurviveAnUpperCasedCommandText) {
  // The accented letter (0x82) makes the whole command text upper-cased,
  // labels included; the names still keep their typed case for new files.
  auto p = parse("In.txt Out.txt /TITLE2=\"caf\x82\"");
  ASSERT_EQ(p->status, -1) << p->t.out;
  const Settings& s = p->t.run.settings;
  EXPECT_EQ(s.inputName, "IN.TXT");
  EXPECT_EQ(s.inputTyped, "In.txt");
  EXPECT_EQ(s.outputTyped, "Out.txt");
  EXPECT_EQ(p->t.run.labels.lines[kTitle][2], "CCAF\x82");
}

TEST(ParseOptionsTest, LabelOptionsReachTheLabelTable) {
  // Single quotes work too, and "-headerC" becomes /HEADERC with alignment C.
  auto p = parse("/TITLER2=\"Two\" -headerC 'Col' /FOOTERB=\"*\"");
  ASSERT_EQ(p->status, -1) << p->t.out;
  const LabelTable& labels = p->t.run.labels;
  EXPECT_EQ(labels.lines[kTitle][2], "RTwo");
  EXPECT_EQ(labels.lines[kHeader][1], "CCol");
  EXPECT_EQ(labels.lines[kFooter][6], "S*");
  // The label text was consumed: no plain word was taken from it.
  EXPECT_EQ(p->t.run.settings.inputName, "");
}

TEST(ParseOptionsTest, RefusalsPrintTheirLineThenTheHelpText) {
  // /GAP and /DELIM take their values from the next word, so /GAP=3 and an unquoted /delim=x match
  // no option. "/FROM ASCII=;" is unquoted, so the kind word stays "ASCII=;". -nowhere is reported
  // upper-cased with its "-" turned into "/".
  const std::pair<const char*, const char*> cases[] = {
      {"in.txt out.txt extra", "Invalid parameter \"extra\"\n"},
      {"/GAP=3", "Unexpected parameter \"/GAP=3\"\n"},
      {"-nowhere", "Unexpected parameter \"/NOWHERE\"\n"},
      {"/delim=x", "Unexpected parameter \"/DELIM=X\"\n"},
      {"/FROM", "Illegal /FROM specification: \n"},
      {"/FROM ASCII=;", "Illegal /FROM specification: ASCII=;\n"},
      {"/FROM text", "Illegal /FROM specification: text\n"},
      {"/TITLEX=\"x\"", "Invalid parameter \"/TITLEX\"\n"},
  };
  for (const auto& [tail, line] : cases) {
    auto p = parse(tail);
    EXPECT_EQ(p->status, kExitRefused) << tail;
    EXPECT_EQ(beforeHelp(p->t.out), line) << tail;
    EXPECT_NE(p->t.out.find(helpBanner()), std::string::npos) << tail;
  }
}

TEST(ParseOptionsTest, HelpWordsShowTheHelpAndEndWithStatusZero) {
  // "-?", "-h" and "--help" arrive as /?, /H and /-HELP. "in.txt -h out.txt" still shows help,
  // because the pass stops at the help word.
  for (const char* tail : {"/?", "help", "HeLp", "/HELP", "-HELP", "-?",
                           "in.txt out.txt help", "--help", "--Help", "-h",
                           "-H", "/h", "in.txt -h out.txt"}) {
    auto p = parse(tail);
    EXPECT_EQ(p->status, kExitOk) << tail;
    // The output starts with the banner: nothing is printed ahead of the help.
    EXPECT_EQ(p->t.out.rfind(helpBanner(), 0), 0u) << tail;
  }
  // An error before the help word ends the run first.
  auto p = parse("/BAD help");
  // /BAD in slot one is refused before the pass reaches "help".
  EXPECT_EQ(p->status, kExitRefused);
}

TEST(ParseOptionsTest, OnlyAVersionWordAloneLeavesOutTheBanner) {
  const std::pair<const char*, bool> cases[] = {
      {"--version", true}, {" /Version ", true}, {"-VERSION", true},
      {"in.txt out.txt /VERSION", false}, {"--versions", false}, {"", false},
  };
  // Leading and trailing blanks are trimmed, but any other word makes the check false.
  for (const auto& [tail, alone] : cases) EXPECT_EQ(asksOnlyForVersion(tail), alone) << tail;
}

TEST(ParseOptionsTest, VersionWordsPrintTheVersionAndEndWithStatusZero) {
  for (const char* tail : {"--version", "/VERSION", "-version", "/Version",
                           "--VERSION", "in.txt out.txt /version"}) {
    auto p = parse(tail);
    EXPECT_EQ(p->status, kExitOk) << tail;
    // Exactly the version line is printed, with no banner and no help.
    EXPECT_EQ(p->t.out, "FOLIOSET " FOLIOSET_VERSION "\n") << tail;
  }
  // Only the whole word; an error before it ends the run first.
  for (const char* tail : {"/VERSIONS", "--vers", "/BAD /VERSION"}) {
    // /VERSIONS and --vers are unexpected parameters, and /BAD is refused before /VERSION is
    // reached.
    auto p = parse(tail);
    EXPECT_EQ(p->status, kExitRefused) << tail;
    EXPECT_EQ(p->t.out.find("FOLIOSET " FOLIOSET_VERSION "\n"), std::string::npos)
        << tail;
  }
}

// Decided before the console writes its first line; a "-" that is an
// option's value names no file.
TEST(ParseOptionsTest, StandardOutputIsFoundBeforeTheRun) {
  testsupport::TempWorkDir dir;
  testsupport::writeFile("ctl.opt", "in.txt -\n");
  // The "-" inside ctl.opt counts. A "-" consumed as /DELIM's value and "./-" do not, and "-
  // out.prn" names standard input, not output.
  const std::pair<const char*, bool> cases[] = {
      {"in.txt -", true},
      {"-columns=3 in.txt - /OVERWRITE", true},
      {"/Cctl.opt", true},
      {"- out.prn", false},
      {"in.txt out.prn /DELIM -", false},
      {"/DELIM - in.txt out.prn", false},
      {"in.txt ./-", false},
      {"in.txt", false},
  };
  for (const auto& [tail, named] : cases)
    EXPECT_EQ(namesStandardOutput(tail), named) << tail;
}

TEST(ParseOptionsTest, OptionsInTheLastSlotsReadEmptyValues) {
  // The default title takes slots 1 and 2; 37 words fill slots 3 to 39.
  std::string fill;
  // 37 /WRAP words fill slots 3 to 39, putting /DELIM in slot 40, so its value is read from the
  // empty slot 41.
  for (int i = 0; i < 37; ++i) fill += "/WRAP ";
  auto p = parse(fill + "/DELIM");
  ASSERT_EQ(p->status, -1) << p->t.out;
  EXPECT_EQ(p->t.run.settings.columnDelimiter, "");

  // /FROM in slot 40 reads an empty kind and is refused with an empty specification.
  p = parse(fill + "/FROM");
  EXPECT_EQ(p->status, kExitRefused);
  EXPECT_EQ(beforeHelp(p->t.out), "Illegal /FROM specification: \n");

  // One fewer fill word puts /FROM at 39 and ASCII at 40. The separator check then reads an empty
  // slot 41, so the comma stays.
  p = parse(fill.substr(6) + "/FROM ASCII");
  ASSERT_EQ(p->status, -1) << p->t.out;
  EXPECT_EQ(letter(p->t.run.settings.inputKind), "A");
  EXPECT_EQ(p->t.run.settings.fieldSeparator, ",");

  // Words beyond slot 40 are ignored.
  p = parse(fill + "/REFLOW /-WRAP extra words");
  ASSERT_EQ(p->status, -1) << p->t.out;
  EXPECT_EQ(letter(p->t.run.settings.longLines), "R");
  EXPECT_EQ(p->t.run.settings.inputName, "");
}

TEST(ControlFileTest, AnyOtherWordBeginningWithCNamesAControlFile) {
  // Without "=", /COLUMNS is not the columns option, so it falls to /C and names the file
  // "OLUMNS".
  auto p = parse("/COLUMNS 3");
  EXPECT_EQ(p->status, kExitRefused);
  EXPECT_EQ(beforeHelp(p->t.out),
            "Processing control file: OLUMNS\n"
            "Could not find control file OLUMNS\n");
  // Even a path: option words keep their priority.
  p = parse("/cdrom/in.txt");
  // The name comes from the word's own text after "/c", so its lower case is kept.
  EXPECT_EQ(beforeHelp(p->t.out),
            "Processing control file: drom/in.txt\n"
            "Could not find control file drom/in.txt\n");
}

TEST(ControlFileTest, OptionsComeFromTheFileThenTheCommandLine) {
  TempWorkDir dir;
  // The comment, label and blank lines are skipped. /Cother.ctl inside the file is ignored,
  // because the first /C was already taken.
  writeFile("opts.ctl",
            "; comment\r\n"
            ":label\r\n"
            "   \r\n"
            "  /COLUMNS=3  \r\n"
            "/TITLE3=\"Kept Case\" /Cother.ctl\r\n"
            "/LINES=50 /WIDTH=100\n");
  // The second pass reads the file's options, then the upper-cased command line, so /width=132
  // overrides the file's /WIDTH=100.
  auto p = parse("in.txt /TITLE2=\"Sample title\" /Copts.ctl out.txt "
                 "/width=132");
  ASSERT_EQ(p->status, -1) << p->t.out;
  const Settings& s = p->t.run.settings;
  // There is only one Processing line: the /COPTS.CTL word met again in the second pass is
  // skipped.
  EXPECT_EQ(p->t.out, "Processing control file: opts.ctl\n");
  EXPECT_EQ(s.controlFileName, "opts.ctl");
  EXPECT_EQ(s.columnsText, "3");
  EXPECT_EQ(s.linesText, "50");
  EXPECT_EQ(s.widthText, "132");
  EXPECT_EQ(s.inputName, "IN.TXT");
  EXPECT_EQ(s.outputName, "OUT.TXT");
  // The command line's words arrive upper-cased on the second pass, but the
  // names keep the case in which they were typed for creating files.
  EXPECT_EQ(s.inputTyped, "in.txt");
  EXPECT_EQ(s.outputTyped, "out.txt");
  EXPECT_EQ(p->t.run.labels.lines[kTitle][2], "CSAMPLE TITLE");
  EXPECT_EQ(p->t.run.labels.lines[kTitle][3], "CKept Case");
  // Slot 1 keeps the default title stored in the first pass, since the label table is not reset
  // between passes.
  EXPECT_EQ(p->t.run.labels.lines[kTitle][1], "CPage ^B");
}

TEST(ControlFileTest, NamesInBothPlacesMakeTheCommandLinesFirstNameInvalid) {
  TempWorkDir dir;
  writeFile("names.ctl", "a.txt b.txt\n");
  // The second pass reads a.txt and b.txt from the file first, so IN.TXT from the command line
  // arrives as a third name.
  auto p = parse("in.txt /Cnames.ctl");
  EXPECT_EQ(p->status, kExitRefused);
  EXPECT_EQ(beforeHelp(p->t.out),
            "Processing control file: names.ctl\n"
            "Invalid parameter \"IN.TXT\"\n");
}

TEST(ControlFileTest, AnErrorBeforeTheControlFileEndsTheRunFirst) {
  TempWorkDir dir;
  writeFile("opts.ctl", "/WRAP\n");
  // The refusal comes in the first pass before /C is reached, so no Processing line is printed.
  auto p = parse("/BAD /Copts.ctl");
  EXPECT_EQ(p->status, kExitRefused);
  EXPECT_EQ(beforeHelp(p->t.out), "Unexpected parameter \"/BAD\"\n");
}

TEST(ControlFileTest, ErrorsInsideTheFileAreRefusedLikeTheCommandLines) {
  TempWorkDir dir;
  // /WRAP on the first line is accepted; the refusal names the file's second line, as typed there
  // but upper-cased.
  writeFile("bad.ctl", "/WRAP\n/NOPE\n");
  auto p = parse("/Cbad.ctl");
  EXPECT_EQ(p->status, kExitRefused);
  EXPECT_EQ(beforeHelp(p->t.out),
            "Processing control file: bad.ctl\n"
            "Unexpected parameter \"/NOPE\"\n");
}

TEST(ControlFileTest, ADirectoryIsNotAControlFile) {
  TempWorkDir dir;
  std::filesystem::create_directory("sub");
  // A directory is reported as not found, with the same message as a missing file.
  auto p = parse("/Csub");
  EXPECT_EQ(p->status, kExitRefused);
  EXPECT_EQ(beforeHelp(p->t.out),
            "Processing control file: sub\n"
            "Could not find control file sub\n");
}

TEST(ControlFileTest, FoundWhateverTheCaseOfItsName) {
  TempWorkDir dir;
  writeFile("Opts.Ctl", "/REFLOW\n");
  // The file is found although the case of the word typed differs from the file's name.
  auto p = parse("/COPTS.CTL");
  ASSERT_EQ(p->status, -1) << p->t.out;
  EXPECT_EQ(letter(p->t.run.settings.longLines), "R");
}

TEST(DbaseRecognitionTest, NameEndingInDbfMakesTableInput) {
  // ".DBF" alone counts, "DBF" is too short, and ".DBFX" does not end in .DBF.
  const std::pair<const char*, const char*> cases[] = {
      {"X.DBF", "D"}, {".DBF", "D"}, {"X.DBFX", "F"}, {"DBF", "F"},
      {"", "F"},      {"X.DB", "F"},
  };
  for (const auto& [name, kind] : cases) {
    Settings s;
    s.inputName = name;
    recogniseDbase(s);
    EXPECT_EQ(letter(s.inputKind), kind) << name;
  }
  Settings ascii;
  ascii.inputName = "T.DBF";
  // A .DBF name overrides a delimited kind set earlier.
  ascii.inputKind = InputKind::kDelimited;
  recogniseDbase(ascii);
  EXPECT_EQ(letter(ascii.inputKind), "D");
}

TEST(DefaultDefNameTest, DriveDirectoryAndBaseName) {
  // Everything from the first dot of the last path component is replaced by .DEF, and dots in
  // directories are left alone. A component with no dot gets .DEF added, and ".hidden" becomes
  // ".DEF". The rest of the name keeps its case, as "in.DEF" shows.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\DATA\\SALES.DBF", "C:\\DATA\\SALES.DEF"},
      {"ORDERS", "ORDERS.DEF"},
      {"A:REP.V2.TXT", "A:REP.DEF"},
      {"C:\\IN\\DATA.TXT", "C:\\IN\\DATA.DEF"},
      {"/tmp/dir.v/in.txt", "/tmp/dir.v/in.DEF"},
      {"sub\\x.y/z", "sub\\x.y/z.DEF"},
      {".hidden", ".DEF"},
  };
  for (const auto& [name, def] : cases) {
    Settings s;
    s.inputName = name;
    applyDefaultDefName(s);
    EXPECT_EQ(s.defName, def) << name;
  }
  Settings given;
  given.inputName = "IN.TXT";
  given.defName = "my.def";
  // A name given with /DEF= is kept as it is.
  applyDefaultDefName(given);
  EXPECT_EQ(given.defName, "my.def");
  // The name is shown upper-cased whatever the case typed; the table reader
  // creates the file in the typed case.
  Settings typed;
  typed.inputName = "DATA/SALES.DBF";
  typed.inputTyped = "data/Sales.dbf";
  applyDefaultDefName(typed);
  EXPECT_EQ(typed.defName, "DATA/SALES.DEF");
}

}  // namespace
}  // namespace folioset
