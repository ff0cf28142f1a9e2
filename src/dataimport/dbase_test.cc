/*
 * Tests the dBASE import end to end in fresh temporary directories. Tables are built byte by byte
 * with DbfBuilder and read through readDbaseHeader and readDbaseRecords on a run whose console
 * output lands in a string. The tests check the field table, the generated .DEF text, /USEDEF
 * matching, refusals and their messages, the choice of code page, record splitting and staging,
 * and agreement with reader-written value files. Random damage is applied to a small table. A
 * run's staging file is created before its records are read and deleted before a second run in the
 * same directory creates its own.
 */
#include "dataimport/dbase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/def_file_name.h"
#include "dataimport/dbase_def_file.h"
#include "dataimport/dbase_header.h"
#include "dataimport/dbase_record.h"
#include "dataimport/table_code_page.h"
#include "staging/staging_store.h"
#include "toolkit/dbase_builder.h"
#include "util/display_text.h"
#include "util/text_helpers.h"

namespace folioset {
namespace {

namespace fs = std::filesystem;
using testsupport::DbfBuilder;
using testsupport::directoryNames;
using testsupport::endStatus;
using testsupport::fileBytes;
using testsupport::TempWorkDir;
using TestRun = testsupport::DbaseRun;
using testsupport::stagedLines;
using testsupport::writeFile;

// The input as typed; the upper-cased name and the default .DEF name follow
// from it as option processing makes them.
void useTable(Run& run, const std::string& typed) {
  run.settings.inputTyped = typed;
  // Upper-cased as option processing would do, so messages and the .DEF title show the upper-case
  // name whatever was typed.
  run.settings.inputName = upperCase(typed);
  run.settings.defName = defaultDefName(run.settings.inputName);
}

// The staged records, each with its trailing blanks removed.
std::string firstLine(const std::string& console) {
  // Everything up to the first newline: the refusal or error line that comes before any help text.
  // With no newline, find gives npos and the whole string is returned.
  return console.substr(0, console.find('\n'));
}

std::string padRight(std::string s, size_t width) {
  // Pads with blanks or cuts a longer string down to width.
  s.resize(width, ' ');
  return s;
}

DbfBuilder customerTable() {
  DbfBuilder b;
  // 20 + 8 + 8 bytes of fields; with the default gap of 2 they sit at columns 1, 23 and 33 and end
  // at 40.
  b.field("NAME", 'C', 20).field("AMOUNT", 'N', 8, 2).field("DUE", 'D', 8);
  return b;
}

// --- the header and the FieldTable -----------------------------------------

TEST(DbfHeadTest, DescriptorsBecomeFieldDefinitions) {
  TempWorkDir dir;
  DbfBuilder b;
  b.field("NAME", 'C', 10)
      .field("AMOUNT", 'N', 8, 2)
      .field("DUE", 'D', 8)
      .field("OK", 'L', 1)
      .field("ELEVENCHARS", 'C', 3)  // 11 bytes, no NUL: taken whole
      .field("RATE", 'N', 5, ' ')    // a blank decimal byte is 0
      .field("RATIO", 'F', 6, 2)     // another letter is taken over
      .field("WIDE", 'N', 24, 15);
  writeFile("T.DBF", b.bytes());
  TestRun t;
  useTable(t.run, "T.DBF");
  // -1 is the status every step here is checked against when it lets the run go on.
  ASSERT_EQ(endStatus(t.run, readDbaseHeader(t.run)), -1);

  const FieldTable& table = t.run.fieldTable;
  ASSERT_EQ(table.fieldCount(), 8);
  struct Want {
    char type;
    int length, decimals;
    const char* name;
    const char* picture;
  } want[] = {
      {'C', 10, 0, "NAME", ""},        {'N', 8, 2, "AMOUNT", "#####.##"},
      {'D', 8, 0, "DUE", ""},          {'L', 1, 0, "OK", ""},
      {'C', 3, 0, "ELEVENCHARS", ""},  {'N', 5, 0, "RATE", "#####"},
      {'F', 6, 2, "RATIO", ""},        {'N', 24, 15, "WIDE", "########.############"},
  };
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i + 1);
    const FieldDef& f = table.fields[i];
    EXPECT_EQ(f.typeLetter, want[i].type);
    EXPECT_EQ(f.inputLength, want[i].length);
    EXPECT_EQ(f.outputLength, want[i].length);
    EXPECT_EQ(f.decimals, want[i].decimals);
    EXPECT_EQ(f.fieldName, want[i].name);
    EXPECT_EQ(f.picture, want[i].picture);
  }
  EXPECT_EQ(table.values.size(), 8u);
  // 65 characters of fields less the 6 of RATIO, whose type shows nothing
  // on a formatted line, and seven gaps of 2.
  EXPECT_EQ(table.totalOutputWidth, 59 + 7 * 2);
  // Reading the header writes nothing to the console.
  EXPECT_EQ(t.out, "");
}

TEST(DbfHeadTest, ReferencesAndTheColumnHeaderUseTheFormattedLayout) {
  TempWorkDir dir;
  writeFile("T.DBF", customerTable().bytes());
  TestRun t;
  useTable(t.run, "T.DBF");
  ASSERT_EQ(endStatus(t.run, readDbaseHeader(t.run)), -1);

  const FieldTable& table = t.run.fieldTable;
  EXPECT_EQ(table.fields[0].outputStart, 1);
  // 1 + 20 + 2 = 23, and 23 + 8 + 2 = 33.
  EXPECT_EQ(table.fields[1].outputStart, 23);
  EXPECT_EQ(table.fields[2].outputStart, 33);
  // NAME starts at the left of its 20 columns, while AMOUNT and DUE end at the last column of
  // their fields.
  EXPECT_EQ(table.nameLine, padRight("NAME", 20) + "    AMOUNT       DUE");
  EXPECT_EQ(t.run.labels.lines[kHeader][1], "L" + table.nameLine);
  EXPECT_EQ(table.totalOutputWidth, 40);
}

TEST(DbfHeadTest, DescriptorsEndAtTheTerminatorOrTheHeaderLength) {
  TempWorkDir dir;
  TestRun t;
  useTable(t.run, "T.DBF");

  // Padding behind the terminator (as some writers leave) holds no fields.
  DbfBuilder padded = customerTable();
  // The header length grows over these bytes, so the slots cover them, but the descriptor loop
  // stops at the terminator.
  padded.afterTerminator = std::string(263, 'Q');
  padded.record({"Smith", "1.5", "19930401"});
  writeFile("T.DBF", padded.bytes());
  // The staging file is created before the records are read, since readDbaseRecords stages each
  // record as it goes.
  ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
  ASSERT_EQ(endStatus(t.run, readDbaseHeader(t.run)), -1);
  EXPECT_EQ(t.run.fieldTable.fieldCount(), 3);
  ASSERT_EQ(endStatus(t.run, readDbaseRecords(t.run)), -1);
  EXPECT_EQ(stagedLines(t.run),
            std::vector<std::string>{padRight("Smith", 20) + "      1.50  19930401"});

  // Without a terminator the header length alone tells the fields.
  DbfBuilder bare = customerTable();
  // With no terminator, only the number of whole 32-byte slots bounds the descriptors.
  bare.terminator = false;
  bare.record({"Jones", "2", "19930402"});
  writeFile("T.DBF", bare.bytes());
  // The first run's staging file goes, as at its end: the next one may not
  // take it over while it is held.
  ASSERT_EQ(endStatus(t.run, deleteStagingFile(t.run)), -1);
  // A second run in the same directory, after the first run's staging file is gone.
  TestRun u;
  useTable(u.run, "T.DBF");
  ASSERT_EQ(endStatus(u.run, createStagingFile(u.run)), -1);
  ASSERT_EQ(endStatus(u.run, readDbaseHeader(u.run)), -1);
  EXPECT_EQ(u.run.fieldTable.fieldCount(), 3);
  ASSERT_EQ(endStatus(u.run, readDbaseRecords(u.run)), -1);
  EXPECT_EQ(stagedLines(u.run),
            std::vector<std::string>{padRight("Jones", 20) + "      2.00  19930402"});
}

TEST(DbfHeadTest, ManyFieldsHaveNoLimit) {
  TempWorkDir dir;
  DbfBuilder b;
  // 300 descriptors make the header far longer than any fixed field count would allow.
  for (int i = 1; i <= 300; ++i) b.field("F" + std::to_string(i), 'N', 3);
  std::vector<std::string> values;
  for (int i = 1; i <= 300; ++i) values.push_back(std::to_string(i));
  b.record(values);
  writeFile("WIDE.DBF", b.bytes());
  TestRun t;
  useTable(t.run, "WIDE.DBF");
  ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
  ASSERT_EQ(endStatus(t.run, readDbaseHeader(t.run)), -1);
  ASSERT_EQ(t.run.fieldTable.fieldCount(), 300);
  // 300 fields of 3 and 299 gaps of 2 come to 1498.
  EXPECT_EQ(t.run.fieldTable.totalOutputWidth, 300 * 3 + 299 * 2);
  std::string def = fileBytes("WIDE.DEF");
  std::vector<std::string> lines;
  std::istringstream in(def);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Two title lines plus 300 field lines. getline keeps each "\r", so the expected line ends with
  // one.
  ASSERT_EQ(lines.size(), 302u);
  // Field 300 starts at 1 + 299 * 5 = 1496 and ends at 1498.
  EXPECT_EQ(lines.back(), "N   3 0   3 " + padRight("F300", 29) + " 1496 1498\r");

  ASSERT_EQ(endStatus(t.run, readDbaseRecords(t.run)), -1);
  std::vector<std::string> staged = stagedLines(t.run);
  ASSERT_EQ(staged.size(), 1u);
  EXPECT_EQ(staged[0].substr(0, 13), "  1    2    3");  // the line is cut to 200
}

// --- the generated .DEF file ---------------------------------------------

TEST(DbfDefFileTest, WithoutGapItMatchesTheManPageExample) {
  TempWorkDir dir;
  writeFile("CUST.DBF", customerTable().bytes());
  TestRun t;
  useTable(t.run, "CUST.DBF");
  // A gap of 0 is set in all three settings the run reads: text, width and string.
  t.run.settings.gapText = "0";
  t.run.settings.gapWidth = 0;
  t.run.settings.gapString = "";
  ASSERT_EQ(endStatus(t.run, readDbaseHeader(t.run)), -1);
  EXPECT_EQ(fileBytes("CUST.DEF"),
            "; CUST.DEF created 04-01-1993\r\n"
            "; Positions in far left are positions on output\r\n"
            "C  20 0  20 NAME                             1   20\r\n"
            "N   8 2   8 AMOUNT                          21   28\r\n"
            "D   8 0   8 DUE                             29   36\r\n");
  // With no gaps the width is just 20 + 8 + 8.
  EXPECT_EQ(t.run.fieldTable.totalOutputWidth, 36);
  EXPECT_EQ(t.out, "");
}

TEST(DbfDefFileTest, PositionsCountTheGapsAndWideNumbersOverflow) {
  TempWorkDir dir;
  DbfBuilder b = customerTable();
  // A decimal count of 10 overflows its one place; a longer name is cut to
  // the 11 bytes of its descriptor.
  b.field("BIG", 'N', 19, 10).field("A_NAME_OF_11", 'C', 2);
  writeFile("CUST.DBF", b.bytes());
  TestRun t;
  // Typed in lower case; the file is written under the typed name, while the title line uses the
  // upper-case .DEF name.
  useTable(t.run, "cust.dbf");
  t.run.settings.gapText = "3";
  t.run.settings.gapWidth = 3;
  t.run.settings.gapString = "   ";
  ASSERT_EQ(endStatus(t.run, readDbaseHeader(t.run)), -1);
  // Positions with gap 3: 1 + 20 + 3 = 24, 24 + 8 + 3 = 35, 35 + 8 + 3 = 46, and 46 + 19 + 3 = 68.
  EXPECT_EQ(fileBytes("cust.def"),
            "; CUST.DEF created 04-01-1993\r\n"
            "; Positions in far left are positions on output\r\n"
            "C  20 0  20 NAME                             1   20\r\n"
            "N   8 2   8 AMOUNT                          24   31\r\n"
            "D   8 0   8 DUE                             35   42\r\n"
            "N  19 %10  19 " + padRight("BIG", 29) + "   46   64\r\n" +
            "C   2 0   2 " + padRight("A_NAME_OF_1", 29) + "   68   69\r\n");
  EXPECT_EQ(t.run.fieldTable.totalOutputWidth, 69);
}

TEST(DbfDefFileTest, PositionsBeyondTheLargestColumnAreCountedInFull) {
  TempWorkDir dir;
  DbfBuilder b;
  for (int i = 1; i <= 128; ++i) b.field("F" + std::to_string(i), 'C', 255);
  writeFile("WIDE.DBF", b.bytes());
  TestRun t;
  useTable(t.run, "WIDE.DBF");
  t.run.settings.gapText = "20";
  t.run.settings.gapWidth = 20;
  t.run.settings.gapString = std::string(20, ' ');
  ASSERT_EQ(endStatus(t.run, readDbaseHeader(t.run)), -1);
  std::istringstream def(fileBytes("WIDE.DEF"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(def, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 130u);
  // Field n starts at 1 + (n - 1) * 275.
  EXPECT_EQ(lines[121], "C 255 0 255 " + padRight("F120", 29) + " %32726 %32980\r");
  EXPECT_EQ(lines[122], "C 255 0 255 " + padRight("F121", 29) + " %33001 %33255\r");
  EXPECT_EQ(lines[129], "C 255 0 255 " + padRight("F128", 29) + " %34926 %35180\r");
  // 128 fields of 255 plus 127 gaps of 20 come to 35180.
  EXPECT_EQ(t.run.fieldTable.totalOutputWidth, 35180);
}

TEST(DbfDefFileTest, ReplacesAnExistingFileOfAnotherCase) {
  TempWorkDir dir;
  writeFile("sales.dbf", customerTable().bytes());
  writeFile("SALES.Def", "old contents\r\n");
  TestRun t;
  useTable(t.run, "sales.dbf");
  ASSERT_EQ(endStatus(t.run, readDbaseHeader(t.run)), -1);
  // The existing file keeps its own name and no second .DEF file appears; only its contents
  // change.
  EXPECT_EQ(directoryNames(), (std::vector<std::string>{"SALES.Def", "sales.dbf"}));
  EXPECT_EQ(fileBytes("SALES.Def").substr(0, 32), "; SALES.DEF created 04-01-1993\r\n");
}

// --- /USEDEF: the .DEF file instead of the header ---------------------------

DbfBuilder customerRecords() {
  DbfBuilder b = customerTable();
  b.record({"Smith", "1234.56", "19930401"});
  b.record({"Jones", "-7.25", "19930402"});
  return b;
}

// A /USEDEF run of CUST.DBF: the header, then the records.
struct UseDefRun {
  TestRun t;
  int status = -1;
  // Each pair becomes a sum range; {-2, -2} stands for /SUM=V2, as its use below shows. The
  // records are read only when the header step went on, so status holds the first step that did
  // not.
  explicit UseDefRun(const std::vector<std::pair<int, int>>& ranges = {}) {
    useTable(t.run, "CUST.DBF");
    t.run.settings.useDef = true;
    for (size_t i = 0; i < ranges.size(); ++i)
      t.run.rangeLists.ranges[kSum][i] = {ranges[i].first, ranges[i].second};
    EXPECT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
    status = endStatus(t.run, readDbaseHeader(t.run));
    if (status == -1) status = endStatus(t.run, readDbaseRecords(t.run));
  }
};

TEST(DbfUseDefTest, TheEditedDefFileGivesWidthsDecimalsNamesAndHiddenFields) {
  TempWorkDir dir;
  writeFile("CUST.DBF", customerRecords().bytes());
  // The name narrowed and renamed, the amount with one decimal in 9, the
  // due date hidden; the positions the file was written with are stale now.
  const std::string edited =
      "; CUST.DEF created 04-01-1993\r\n"
      "; Positions in far left are positions on output\r\n"
      "C  20 0   8 Customer                         1   20\r\n"
      "N   8 1   9 Amt                             23   30\r\n"
      "D   8 0   0 DUE                             33   40\r\n";
  writeFile("CUST.DEF", edited);
  UseDefRun u({{-2, -2}});  // /SUM=V2
  ASSERT_EQ(u.status, -1) << u.t.out;
  EXPECT_EQ(u.t.out, "");
  // Under /USEDEF the .DEF file is only read, never written over.
  EXPECT_EQ(fileBytes("CUST.DEF"), edited);  // read, never written
  const FieldTable& table = u.t.run.fieldTable;
  ASSERT_EQ(table.fieldCount(), 3);
  EXPECT_EQ(table.fields[0].fieldName, "Customer");
  EXPECT_EQ(table.fields[1].fieldName, "Amt");
  // An output length of 9 with 1 decimal gives seven places before the point.
  EXPECT_EQ(table.fields[1].picture, "#######.#");
  EXPECT_EQ(table.nameLine, "Customer        Amt  ");
  // Field 2 is Customer's 8 columns plus a gap of 2 further on, so V2 covers columns 11 to 19.
  EXPECT_EQ(u.t.run.rangeLists.ranges[kSum][0].first, 11);
  EXPECT_EQ(u.t.run.rangeLists.ranges[kSum][0].last, 19);
  // 1234.56 and -7.25 are shown with one decimal, right-aligned in 9 columns after the 8 name
  // columns and the gap; the hidden date adds nothing.
  EXPECT_EQ(stagedLines(u.t.run), (std::vector<std::string>{
                                      "Smith        1234.6", "Jones          -7.3"}));
}

TEST(DbfUseDefTest, TheGeneratedFileReadsBackAsTheSameLayout) {
  TempWorkDir dir;
  DbfBuilder b;
  // Decimal counts of 10 and more are written with a "%", and a type the
  // .DEF format does not know is written as the table has it.
  b.field("NAME", 'C', 9).field("RATE", 'N', 19, 14).field("RATIO", 'F', 6, 2)
      .field("N", 'N', 3);
  b.record({"Cork", "0.12345678901234", "1.5", "7"});
  writeFile("CUST.DBF", b.bytes());
  TestRun first;
  useTable(first.run, "CUST.DBF");
  ASSERT_EQ(endStatus(first.run, createStagingFile(first.run)), -1);
  ASSERT_EQ(endStatus(first.run, readDbaseHeader(first.run)), -1);
  ASSERT_EQ(endStatus(first.run, readDbaseRecords(first.run)), -1);
  const std::string written = fileBytes("CUST.DEF");
  // Fourteen decimals do not fit their one place, so the generated line carries "%14".
  EXPECT_NE(written.find("N  19 %14  19 RATE"), std::string::npos) << written;
  const std::vector<std::string> firstLines = stagedLines(first.run);
  // Removed before the second run creates its own staging file in the same directory.
  EXPECT_EQ(endStatus(first.run, deleteStagingFile(first.run)), -1);

  UseDefRun u;
  ASSERT_EQ(u.status, -1) << u.t.out;
  const FieldTable& want = first.run.fieldTable;
  const FieldTable& got = u.t.run.fieldTable;
  ASSERT_EQ(got.fieldCount(), want.fieldCount());
  for (int i = 0; i < want.fieldCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got.fields[i].typeLetter, want.fields[i].typeLetter);
    EXPECT_EQ(got.fields[i].inputLength, want.fields[i].inputLength);
    EXPECT_EQ(got.fields[i].decimals, want.fields[i].decimals);
    EXPECT_EQ(got.fields[i].outputLength, want.fields[i].outputLength);
    EXPECT_EQ(got.fields[i].fieldName, want.fields[i].fieldName);
    EXPECT_EQ(got.fields[i].picture, want.fields[i].picture);
  }
  EXPECT_EQ(got.nameLine, want.nameLine);
  EXPECT_EQ(stagedLines(u.t.run), firstLines);
  // The /USEDEF run leaves the generated file byte for byte as written.
  EXPECT_EQ(fileBytes("CUST.DEF"), written);
}

TEST(DbfUseDefTest, XAndZLinesTakeTheirNumbersAndDescribeNoTableField) {
  TempWorkDir dir;
  writeFile("CUST.DBF", customerRecords().bytes());
  writeFile("CUST.DEF",
            "Z=;\r\nC 20 0 5 Who\r\nX=#\r\nN 8 2 8 AMOUNT\r\nD 8 0 8 DUE\r\n");
  // Entries are numbered as written: Z is 1, Who 2, X 3 and AMOUNT 4.
  UseDefRun u({{-4, -4}});  // V4 is AMOUNT: Z and X come first
  ASSERT_EQ(u.status, -1) << u.t.out;
  EXPECT_EQ(u.t.run.fieldTable.fieldCount(), 5);
  // X and Z take no columns, so AMOUNT starts after Who's 5 columns and one gap of 2, at column 8.
  EXPECT_EQ(u.t.run.rangeLists.ranges[kSum][0].first, 8);
  EXPECT_EQ(stagedLines(u.t.run)[0], "Smith   1234.56  19930401");
}

TEST(DbfUseDefTest, ADefFileThatDoesNotMatchTheTableIsRefusedBeforeAnyOutput) {
  const std::string head = "Field definition file CUST.DEF does not match CUST.DBF: ";
  struct Case {
    const char* what;
    const char* def;
    std::string line;
  } cases[] = {
      {"another input length", "; mine\r\nC 20 0 20 NAME\r\n\r\nN 7 2 8 AMOUNT\r\nD 8 0 8 DUE\r\n",
       head + "line 4 gives field 2 (AMOUNT) input length 7, the table 8"},
      {"fields in another order", "N 8 2 8 AMOUNT\r\nC 20 0 20 NAME\r\nD 8 0 8 DUE\r\n",
       head + "line 1 gives field 1 (NAME) input length 8, the table 20"},
      {"a field too few", "C 20 0 20 NAME\r\nN 8 2 8 AMOUNT\r\n; no date\r\n",
       head + "no line describes field 3 (DUE, length 8) after line 2"},
      {"no field line", "; nothing but a comment\r\n",
       head + "no line describes field 1 (NAME, length 20)"},
      {"a field too many",
       "C 20 0 20 NAME\r\nN 8 2 8 AMOUNT\r\nD 8 0 8 DUE\r\nC 1 0 1 EXTRA\r\n",
       head + "line 4 describes field 4, the table has 3 fields"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkDir dir;
    writeFile("CUST.DBF", customerRecords().bytes());
    writeFile("CUST.DEF", c.def);
    TestRun t;
    useTable(t.run, "CUST.DBF");
    t.run.settings.useDef = true;
    EXPECT_EQ(endStatus(t.run, readDbaseHeader(t.run)), kExitRefused);
    EXPECT_EQ(t.out, c.line + "\n");
    // The mismatch is found before anything is written: the .DEF file is unchanged and only the
    // two input files are present.
    EXPECT_EQ(fileBytes("CUST.DEF"), c.def);
    EXPECT_EQ(directoryNames(), (std::vector<std::string>{"CUST.DBF", "CUST.DEF"}));
  }
}

TEST(DbfUseDefTest, ErrorsOfTheDefFileAreExplainedAsForDelimitedData) {
  TempWorkDir dir;
  writeFile("CUST.DBF", customerRecords().bytes());
  // Another letter is a field line only when it is a letter.
  writeFile("CUST.DEF", "C 20 0 20 NAME\r\nN 8 2 8 AMOUNT\r\n# 8 0 8 DUE\r\n");
  TestRun t;
  useTable(t.run, "CUST.DBF");
  t.run.settings.useDef = true;
  EXPECT_EQ(endStatus(t.run, readDbaseHeader(t.run)), kExitRefused);
  // The message for a bad type letter is the one the delimited-data reader gives, followed by the
  // list of valid lines.
  EXPECT_EQ(firstLine(t.out), "Invalid type code \"#\" in line  3 ");
  EXPECT_NE(t.out.find("Definition file (.DEF) must contain one of following"),
            std::string::npos);
}

TEST(DbfUseDefTest, AMemoTableIsRefusedFirst) {
  TempWorkDir dir;
  DbfBuilder b = customerTable();
  b.field("NOTES", 'M', 10);
  writeFile("CUST.DBF", b.bytes());
  writeFile("CUST.DEF", "; mine\r\n");
  TestRun t;
  useTable(t.run, "CUST.DBF");
  t.run.settings.useDef = true;
  // The memo field is found while the header is read, before the .DEF file is opened, so the
  // user's file stays as it was.
  EXPECT_EQ(endStatus(t.run, readDbaseHeader(t.run)), kExitRefused);
  EXPECT_EQ(firstLine(t.out), "Cannot handle DBF files with memo fields");
  EXPECT_EQ(fileBytes("CUST.DEF"), "; mine\r\n");
}

TEST(DbfDefFileTest, NeverWritesOverTheInputOrTheControlFile) {
  TempWorkDir dir;
  const std::string table = customerTable().bytes();
  {
    // "t.def" read as a table: its default .DEF name is the table itself.
    writeFile("t.def", table);
    TestRun t;
    // Typed as the input, "t.def" has T.DEF as its default .DEF name, which is the same file.
    useTable(t.run, "t.def");
    EXPECT_EQ(endStatus(t.run, readDbaseHeader(t.run)), kExitRefused);
    EXPECT_EQ(firstLine(t.out),
              "The field definition file T.DEF would replace the input file");
    EXPECT_EQ(fileBytes("t.def"), table);
  }
  {
    writeFile("c.dbf", table);
    writeFile("opts.txt", "/COLUMNS=1\r\n");
    TestRun t;
    useTable(t.run, "c.dbf");
    // The .DEF name points at the control file, so the second sameFile check refuses it.
    t.run.settings.defName = "OPTS.TXT";
    t.run.settings.controlFileName = "OPTS.TXT";
    EXPECT_EQ(endStatus(t.run, readDbaseHeader(t.run)), kExitRefused);
    EXPECT_EQ(firstLine(t.out),
              "The field definition file OPTS.TXT would replace the control file");
    EXPECT_EQ(fileBytes("opts.txt"), "/COLUMNS=1\r\n");
  }
}

TEST(DbfDefFileTest, AFileThatCannotBeWrittenStopsTheRunNamingIt) {
  TempWorkDir dir;
  writeFile("CUST.DBF", customerTable().bytes());
  TestRun t;
  useTable(t.run, "CUST.DBF");
  // The directory does not exist, so opening fails; the message starts with the path and ends with
  // the platform's error text.
  t.run.settings.defName = "nodir/CUST.DEF";
  EXPECT_EQ(endStatus(t.run, readDbaseHeader(t.run)), kExitRefused);
  EXPECT_EQ(firstLine(t.out).rfind(
                "Could not write the field definition file nodir/CUST.DEF: ", 0),
            0u)
      << t.out;
}

// --- refused tables ---------------------------------------------------------

TEST(DbfHeadTest, BrokenAndMemoTablesAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* line;
  };
  // Each case starts from a valid one-record table, and only the change it makes to the builder
  // differs.
  auto with = [](auto change) {
    DbfBuilder b = customerTable();
    b.record({"A", "1", "19930401"});
    change(b);
    return b.bytes();
  };
  std::vector<Case> cases = {
      {"shorter than 32 bytes", std::string("\x03\x5d\x04\x01", 4),
       "Invalid DBF file: shorter than its 32-byte header"},
      {"memo version", with([](DbfBuilder& b) { b.version = 131; }),
       "Cannot handle DBF files with memo fields"},
      {"header length 32", with([](DbfBuilder& b) { b.headerLength = 32; }),
       "Invalid DBF file: header length 32 is below 33"},
      {"negative header length", with([](DbfBuilder& b) { b.headerLength = 0x8001; }),
       "Invalid DBF file: header length -32767 is below 33"},
      {"header beyond the file", with([](DbfBuilder& b) { b.headerLength = 5000; }),
       "Invalid DBF file: header length 5000 is beyond the end of the file"},
      {"record length 0", with([](DbfBuilder& b) { b.recordLength = 0; }),
       "Invalid DBF file: record length 0 is below 1"},
      {"negative record length", with([](DbfBuilder& b) { b.recordLength = 0xFFFF; }),
       "Invalid DBF file: record length -1 is below 1"},
      {"record length short of the fields",
       with([](DbfBuilder& b) { b.recordLength = 36; }),
       "Invalid DBF file: record length 36 is too short for its fields (37)"},
      {"negative record count", with([](DbfBuilder& b) { b.recordCount = -3; }),
       "Invalid DBF file: record count -3 is negative"},
      {"no place for the point",
       with([](DbfBuilder& b) {
         b.field("RATE", 'N', 3, 5);
         b.records.clear();
       }),
       "Cannot handle numeric field 4 (RATE): 5 decimals in length 3 leave no "
       "place for the point"},
      {"more than 21 places before the point",
       with([](DbfBuilder& b) {
         b.field("HUGE", 'N', 25, 2);
         b.records.clear();
       }),
       "Cannot handle numeric field 4 (HUGE): 2 decimals in length 25 leave no "
       "place for the point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkDir dir;
    writeFile("T.DBF", c.bytes);
    TestRun t;
    useTable(t.run, "T.DBF");
    EXPECT_EQ(endStatus(t.run, readDbaseHeader(t.run)), kExitRefused);
    EXPECT_EQ(firstLine(t.out), c.line);
    // More than 200 characters after the refusal line show that the help text was printed.
    EXPECT_GT(t.out.size(), firstLine(t.out).size() + 200) << "help text follows";
    // Only the table remains: no .DEF file and no staging file.
    EXPECT_EQ(directoryNames(), std::vector<std::string>{"T.DBF"});
  }
}

// The .DEF file is begun before the descriptors are read; a memo field
// stops the run with the lines of the fields before it written.
TEST(DbfHeadTest, MemoFieldIsRefusedAfterTheDefLinesOfTheFieldsBeforeIt) {
  struct Case {
    const char* what;
    int memoAt;  // 0-based place of the memo field among the fields
    bool useDef;
    const char* def;  // expected .DEF contents; nullptr: no file
  } cases[] = {
      {"third field", 2, false,
       "; CUST.DEF created 04-01-1993\r\n"
       "; Positions in far left are positions on output\r\n"
       "C  20 0  20 NAME                             1   20\r\n"
       "N   8 2   8 AMOUNT                          23   30\r\n"},
      {"first field", 0, false,
       "; CUST.DEF created 04-01-1993\r\n"
       "; Positions in far left are positions on output\r\n"},
      {"with /USEDEF", 2, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkDir dir;
    DbfBuilder b = customerTable();
    // The memo descriptor goes in at memoAt. The fields before it get their .DEF lines, and with
    // memoAt 0 only the two title lines are written.
    b.fields.insert(b.fields.begin() + c.memoAt, {"NOTES", 'M', 10, 0});
    writeFile("CUST.DBF", b.bytes());
    TestRun t;
    useTable(t.run, "CUST.DBF");
    if (c.useDef) t.run.settings.useDef = true;
    EXPECT_EQ(endStatus(t.run, readDbaseHeader(t.run)), kExitRefused);
    EXPECT_EQ(firstLine(t.out), "Cannot handle DBF files with memo fields");
    EXPECT_GT(t.out.size(), firstLine(t.out).size() + 200) << "help text follows";
    if (c.def == nullptr) {
      EXPECT_EQ(directoryNames(), std::vector<std::string>{"CUST.DBF"});
    } else {
      EXPECT_EQ(fileBytes("CUST.DEF"), c.def);
    }
  }
}

// A field of length 0 takes nothing from the record and nothing on the line.
TEST(DbfReadTest, FieldOfLengthZeroIsNeitherReadNorShown) {
  TempWorkDir dir;
  DbfBuilder b;
  b.field("NAME", 'C', 4).field("NOTHING", 'C', 0).field("AMT", 'N', 5, 1);
  b.record({"ab", "", "2.5"});
  writeFile("T.DBF", b.bytes());
  TestRun t;
  useTable(t.run, "T.DBF");
  ASSERT_EQ(endStatus(t.run, readDbaseHeader(t.run)), -1);
  EXPECT_EQ(fileBytes("T.DEF"),
            "; T.DEF created 04-01-1993\r\n"
            "; Positions in far left are positions on output\r\n"
            "C   4 0   4 " + padRight("NAME", 29) + "    1    4\r\n" +
            "C   0 0   0 " + padRight("NOTHING", 29) + "    7    6\r\n" +
            "N   5 1   5 " + padRight("AMT", 29) + "    7   11\r\n");
  EXPECT_EQ(t.run.fieldTable.totalOutputWidth, 11);
  ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
  ASSERT_EQ(endStatus(t.run, readDbaseRecords(t.run)), -1);
  // "ab" padded to 4, a gap of 2, then 2.5 right-aligned in 5 columns; no gap follows the empty
  // field.
  EXPECT_EQ(stagedLines(t.run), std::vector<std::string>{"ab      2.5"});
}

TEST(DbfHeadTest, WideNumericFieldWithoutDecimalsIsAccepted) {
  TempWorkDir dir;
  DbfBuilder b;
  b.field("HUGE", 'N', 25).field("TINY", 'N', 3, 2);
  writeFile("T.DBF", b.bytes());
  TestRun t;
  useTable(t.run, "T.DBF");
  ASSERT_EQ(endStatus(t.run, readDbaseHeader(t.run)), -1);
  // A 25-wide numeric field without decimals is given a picture of 21 digit places.
  EXPECT_EQ(t.run.fieldTable.fields[0].picture, std::string(21, '#'));
  EXPECT_EQ(t.run.fieldTable.fields[1].picture, ".##");
}

// --- code pages -------------------------------------------------------------

TEST(DbfCodePageTest, NamesFromCpgFilesAndDriverBytes) {
  const std::pair<const char*, const char*> cpg[] = {
      {"UTF-8", "UTF-8"},        {"utf8\r\n", "UTF-8"},   {"65001", "UTF-8"},
      {"1252", "CP1252"},        {" 1252 ", "CP1252"},    {"ANSI 1251", "CP1251"},
      {"88591", "ISO-8859-1"},   {"8859-15", "ISO-8859-15"},
      {"ISO-8859-1", "ISO-8859-1"}, {"\xEF\xBB\xBF" "CP850", "CP850"},
      {"", ""},
  };
  // An empty .cpg text names no code page.
  for (const auto& [text, name] : cpg) EXPECT_EQ(codePageOfCpgText(text), name) << text;
  const std::pair<unsigned char, const char*> bytes[] = {
      {0x01, "CP437"},  {0x02, "CP850"},  {0x03, "CP1252"}, {0x57, "CP1252"},
      {0x64, "CP852"},  {0x26, "CP866"},  {0x65, "CP866"},  {0xC8, "CP1250"},
      {0xC9, "CP1251"}, {0x7B, "CP932"},  {0x4D, "CP936"},  {0x7A, "CP936"},
      {0x00, ""},       {0x99, ""},
  };
  // Byte 0 and bytes not in the list give an empty name, which leaves the input undecoded.
  for (const auto& [byte, name] : bytes)
    EXPECT_EQ(codePageOfDriverByte(byte), name) << static_cast<int>(byte);
}

// The same table bytes read by what names their code page: the byte 0xE9 is
// Ú in CP850 and é in CP1252, and 0x81 (ü in CP850) is undefined in CP1252.
TEST(DbfCodePageTest, ValuesAndNamesAreDecodedByTheCodePageTheTableNames) {
  const std::string u = "\xC3\xBC", bigU = "\xC3\x9A", e = "\xC3\xA9";
  const std::string gro = "G\xC3\x96SSE", gtm = "G\xE2\x84\xA2SSE", g99 = "G\x99SSE";
  struct Case {
    const char* what;
    unsigned char driver;
    const char* cpgName;  // nullptr: no .cpg file
    const char* cpgText;
    const char* charset;  // /CHARSET= as validation leaves it
    std::string name;     // the decoded value
    std::string tableCharset;
    std::string fieldName;  // G\x99SSE: GRÖSSE in CP850, G™SSE in CP1252
  } cases[] = {
      {"CP850 by the header byte", 0x02, nullptr, "", "", "Z" + u + "rich " + bigU, "CP850", gro},
      {"a .cpg file wins over the byte, whatever its case", 0x02, "t.CPG", "1252\r\n", "",
       "Z\x81rich " + e, "CP1252", gtm},
      {"a .cpg naming UTF-8 leaves the bytes to the line rule", 0x02, "T.cpg", "UTF-8", "",
       "Z\x81rich \xE9", "UTF-8", g99},
      {"a .cpg naming no known code page leaves it to the byte", 0x02, "T.CPG", "MYSTERY", "",
       "Z" + u + "rich " + bigU, "CP850", gro},
      {"byte 0 decodes nothing", 0x00, nullptr, "", "", "Z\x81rich \xE9", "", g99},
      {"/CHARSET= wins over both", 0x02, "T.CPG", "1251", "CP1252", "Z\x81rich " + e, "", gtm},
      {"/CHARSET=BYTES keeps the bytes", 0x02, nullptr, "", "BYTES", "Z\x81rich \xE9", "", g99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkDir dir;
    DbfBuilder b;
    b.languageDriver = c.driver;
    // G\x99SSE is GRÖSSE in CP850.
    b.field("CITY", 'C', 10).field("G\x99SSE", 'N', 6);
    b.record({"Z\x81rich \xE9", "12"});
    writeFile("T.DBF", b.bytes());
    if (c.cpgName) writeFile(c.cpgName, c.cpgText);
    TestRun t;
    useTable(t.run, "T.DBF");
      t.run.settings.charset = c.charset;
    // BYTES also sets bytesOnly, as option validation would, so widths below count bytes.
    t.run.settings.bytesOnly = std::string(c.charset) == "BYTES";
    std::string error;
    // The CP1252 case opens the decoder itself, standing for the validation that /CHARSET= goes
    // through.
    if (std::string(c.charset) == "CP1252")
      ASSERT_TRUE(t.run.inputDecoder.open(c.charset, &error)) << error;
    ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
    ASSERT_EQ(endStatus(t.run, readDbaseHeader(t.run)), -1) << t.out;
    ASSERT_EQ(endStatus(t.run, readDbaseRecords(t.run)), -1) << t.out;
    // Empty when /CHARSET= was given or when neither the .cpg file nor the driver byte named a
    // usable code page.
    EXPECT_EQ(t.run.settings.tableCharset, c.tableCharset);
    // Ten columns for the city, however many bytes it takes.
    const int64_t width = displayWidth(c.name, t.run.settings.bytesOnly ? TextReading::kBytes : readingOf(c.name));
    EXPECT_EQ(stagedLines(t.run),
              std::vector<std::string>{c.name + std::string(10 - width, ' ') + "      12"});
    EXPECT_EQ(t.run.fieldTable.fields[1].fieldName, c.fieldName);
    // The automatic header aligns the names in the same columns.
    EXPECT_EQ(t.run.fieldTable.nameLine, "CITY        " + std::string(" ") + c.fieldName);
  }
}

// --- the records --------------------------------------------------------------

TEST(DbfReadTest, RecordsAreTrimmedFormattedAndDeletedOnesSkipped) {
  TempWorkDir dir;
  DbfBuilder b;
  b.field("NAME", 'C', 10)
      .field("AMOUNT", 'N', 8, 2)
      .field("DUE", 'D', 8)
      .field("OK", 'L', 1)
      .field("RATIO", 'F', 4)
      .field("CODE", 'C', 5);
  b.record({"  ABC", "  123.45", "19930401", "T", "1.5", "x"});
  // The second argument marks this record deleted.
  b.record({"GONE", "1", "19930101", "F", "", "y"}, true);
  b.record({"Smith", "-7.5", "", "", "", std::string("\0AB", 3)});
  b.record({"", "", "", "?", "", "  z  "});
  writeFile("T.DBF", b.bytes());
  TestRun t;
  useTable(t.run, "T.DBF");
  ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
  ASSERT_EQ(endStatus(t.run, readDbaseHeader(t.run)), -1);
  ASSERT_EQ(endStatus(t.run, readDbaseRecords(t.run)), -1);

  // The deleted record is counted as read, though it is not staged.
  EXPECT_EQ(t.run.counters.recordsRead, 4);
  // The field of another letter keeps only its gap.
  auto line = [](std::string name, std::string amount, std::string due,
                 std::string ok, std::string code) {
    std::string l = padRight(name, 10) + "  " + amount + "  " + padRight(due, 8) +
                    "  " + padRight(ok, 1) + "  " + "  " + padRight(code, 5);
    return l.erase(l.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(stagedLines(t.run),
            (std::vector<std::string>{
                line("ABC", "  123.45", "19930401", "T", "x"),
                line("Smith", "   -7.50", "", "", std::string("\0AB", 3)),
                line("", "    0.00", "", "?", "z"),
            }));
  // Three records staged: the deleted one is skipped. The empty AMOUNT in the last record becomes
  // "0" and shows as 0.00.
  EXPECT_EQ(t.run.counters.linesStaged, 3);
  EXPECT_EQ(t.out, "");
}

TEST(DbfReadTest, SplittingKeepsNulsAndTrimsOnlyBlanks) {
  std::vector<FieldDef> fields(3);
  fields[0].inputLength = 4;
  fields[1].inputLength = 0;  // not in the record
  fields[2].inputLength = 5;
  std::vector<std::string> values = {"old", "untouched", "old"};
  // Byte 0 is the deletion flag. Field 0 gets bytes 1 to 4, where the tab and the NUL are kept
  // because only blanks are trimmed. Field 2 gets bytes 5 to 9.
  splitDbfRecord(std::string(" \tA \0", 5) + std::string(" \0 \0 ", 5), fields, values);
  EXPECT_EQ(values[0], std::string("\tA \0", 4));
  EXPECT_EQ(values[1], "untouched");
  EXPECT_EQ(values[2], std::string("\0 \0", 3));
  // A record shorter than its fields gives what is there, then nothing.
  splitDbfRecord(" abc", fields, values);
  EXPECT_EQ(values[0], "abc");
  EXPECT_EQ(values[2], "");
}

TEST(DbfReadTest, ReadsOnlyTheRecordsThatAreWhollyInTheFile) {
  struct Case {
    const char* what;
    int64_t count;
    int cut;  // bytes removed from the end
    int64_t lines;
  } cases[] = {
      {"count as written", 3, 0, 3},
      {"count too large", 1000000000, 0, 3},
      {"last record cut short", 3, 1 + 5, 2},  // the end marker and 5 bytes
      {"count smaller than the file holds", 2, 0, 2},
      {"no records", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkDir dir;
    DbfBuilder b = customerTable();
    b.record({"one", "1", "19930101"}).record({"two", "2", "19930102"});
    b.record({"three", "3", "19930103"});
    b.recordCount = c.count;
    std::string bytes = b.bytes();
    bytes.resize(bytes.size() - c.cut);
    writeFile("T.DBF", bytes);
    TestRun t;
    useTable(t.run, "T.DBF");
      ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
    ASSERT_EQ(endStatus(t.run, readDbaseHeader(t.run)), -1);
    ASSERT_EQ(endStatus(t.run, readDbaseRecords(t.run)), -1);
    EXPECT_EQ(t.run.counters.recordsRead, c.lines);
    EXPECT_EQ(static_cast<int64_t>(stagedLines(t.run).size()), c.lines);
  }
}

TEST(DbfReadTest, EscStopsTheReadingAfterTheRecordsStagedSoFar) {
  TempWorkDir dir;
  DbfBuilder b = customerTable();
  b.record({"one", "1", "19930101"}).record({"two", "2", "19930102"});
  b.record({"three", "3", "19930103"});
  writeFile("T.DBF", b.bytes());
  // The scripted keys are read one per record, so the Escape key is seen at the second record.
  TestRun t("q\x1b");  // another key is taken and ignored
  useTable(t.run, "T.DBF");
  ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
  ASSERT_EQ(endStatus(t.run, readDbaseHeader(t.run)), -1);
  EXPECT_EQ(endStatus(t.run, readDbaseRecords(t.run)), kExitEscape);
  EXPECT_EQ(t.out, "Escape pressed.  Aborting...\n");
  // The second record is counted before the Escape check stops the loop, and only the first was
  // staged.
  EXPECT_EQ(t.run.counters.recordsRead, 2);
  EXPECT_EQ(stagedLines(t.run).size(), 1u);
}

TEST(DbfReadTest, AStagingFileThatCannotBeWrittenStopsAtOnce) {
  TempWorkDir dir;
  DbfBuilder b = customerTable();
  b.record({"one", "1", "19930101"}).record({"two", "2", "19930102"});
  writeFile("T.DBF", b.bytes());
  TestRun t;
  useTable(t.run, "T.DBF");
  ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
  ASSERT_EQ(endStatus(t.run, readDbaseHeader(t.run)), -1);
  std::string ignored;
  // Closing the writer makes the first staging write fail.
  t.run.staging.writer.close(&ignored);
  EXPECT_EQ(endStatus(t.run, readDbaseRecords(t.run)), kExitRefused);
  EXPECT_EQ(firstLine(t.out).rfind("Cannot write {TEMP}.TXT: ", 0), 0u)
      << t.out;
  EXPECT_EQ(t.run.counters.recordsRead, 1);
  // After the failed write, the staging file no longer exists.
  EXPECT_FALSE(fs::exists(kStagingFileName));
}

TEST(DbfReadTest, LinesWiderThanTheColumnAreCounted) {
  TempWorkDir dir;
  DbfBuilder b = customerTable();
  b.record({"one", "1", "19930101"});
  writeFile("T.DBF", b.bytes());
  TestRun t;
  useTable(t.run, "T.DBF");
  // A column of 39 is one short of the 40-column line.
  t.run.geometry.columnWidth = 39;
  ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
  ASSERT_EQ(endStatus(t.run, readDbaseHeader(t.run)), -1);
  ASSERT_EQ(endStatus(t.run, readDbaseRecords(t.run)), -1);
  EXPECT_EQ(t.run.counters.linesTruncated, 1);
  // The line is counted as truncated, but the staged record still holds all 40 columns.
  EXPECT_EQ(stagedLines(t.run)[0], padRight("one", 20) + "      1.00  19930101");
}

// --- real tables, checked against an independent reader --------------------
// tests/dbase/compare_with_reader.py writes <table>.values with another
// dBASE reader: the descriptors and the trimmed values of every record.

struct ReaderView {
  std::vector<std::vector<std::string>> fields;  // name, type, length, decimals
  std::vector<std::vector<std::string>> records;
};

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty parts between adjacent tabs are kept; a line with no tab gives one part.
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    parts.push_back(line.substr(start, tab - start));
  parts.push_back(line.substr(start));
  return parts;
}

ReaderView readValues(const fs::path& path) {
  ReaderView view;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "#fields");
  // The file is a "#fields" line, one tab-separated row per field up to a line starting
  // "#records", then one row per record.
  while (std::getline(in, line) && line.rfind("#records", 0) != 0)
    view.fields.push_back(splitTabs(line));
  while (std::getline(in, line)) view.records.push_back(splitTabs(line));
  return view;
}

fs::path testData() {
  return fs::path(FOLIOSET_TESTDATA) / "dbase";
}

class RealTableTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RealTableTest, FieldsAndValuesAgreeWithAnotherReader) {
  // Made absolute because each test works inside its own temporary directory.
  const fs::path table = fs::absolute(testData() / (std::string(GetParam()) + ".dbf"));
  ReaderView want = readValues(testData() / (std::string(GetParam()) + ".values"));
  ASSERT_FALSE(want.records.empty());

  TempWorkDir dir;
  TestRun t;
  useTable(t.run, table.string());
  // Written here, not beside the fixture.
  t.run.settings.defName = "T.DEF";
  ASSERT_EQ(endStatus(t.run, readDbaseHeader(t.run)), -1);
  const FieldTable& fieldTable = t.run.fieldTable;
  ASSERT_EQ(fieldTable.fieldCount(), static_cast<int>(want.fields.size()));
  for (int i = 0; i < fieldTable.fieldCount(); ++i) {
    const FieldDef& f = fieldTable.fields[i];
    EXPECT_EQ((std::vector<std::string>{f.fieldName, std::string(1, f.typeLetter),
                                        std::to_string(f.inputLength),
                                        std::to_string(f.decimals)}),
              want.fields[i]);
  }

  // Every record cut into its trimmed values.
  platform::BinaryFile file;
  std::string error;
  ASSERT_TRUE(file.open(table.string(), &error)) << error;
  DbfLayout layout;
  std::string refusal;
  ASSERT_TRUE(readDbfLayout(file, &layout, &refusal)) << refusal;
  // Every record the reader saw must lie wholly inside the file.
  ASSERT_EQ(wholeRecords(layout, file.size()), static_cast<int64_t>(want.records.size()));
  std::vector<std::string> values(fieldTable.fieldCount());
  std::string record(layout.recordLength, '\0');
  for (size_t r = 0; r < want.records.size(); ++r) {
    // Records are read one at a time at headerLength + r * recordLength.
    ASSERT_EQ(file.readAt(layout.headerLength + r * layout.recordLength, record.data(),
                          layout.recordLength),
              layout.recordLength);
    ASSERT_FALSE(dbfRecordDeleted(record));
    splitDbfRecord(record, fieldTable.fields, values);
    EXPECT_EQ(values, want.records[r]) << "record " << r + 1;
  }

  // The staged lines, cut at the field positions, give the reader's values
  // back: texts as they are, numbers to the places their picture shows.
  ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
  ASSERT_EQ(endStatus(t.run, readDbaseRecords(t.run)), -1);
  std::vector<std::string> lines = stagedLines(t.run);
  ASSERT_EQ(lines.size(), want.records.size());
  int checked = 0;
  for (size_t r = 0; r < lines.size(); ++r) {
    // Padded to the full record length so that cutting any field within it stays in range.
    std::string line = padRight(lines[r], kRecordLength);
    for (int i = 0; i < fieldTable.fieldCount(); ++i) {
      const FieldDef& f = fieldTable.fields[i];
      // outputStart grows from field to field, so once a field reaches past the record length,
      // every later field does too.
      if (f.outputStart - 1 + f.outputLength > kRecordLength) break;
      std::string shown = line.substr(f.outputStart - 1, f.outputLength);
      const std::string& value = want.records[r][i];
      SCOPED_TRACE("record " + std::to_string(r + 1) + " field " + f.fieldName);
      if (f.typeLetter == 'N') {
        size_t point = f.picture.find('.');
        // Places counted after the point in the picture: "#####.##" gives 2.
        int places = point == std::string::npos
                         ? 0
                         : static_cast<int>(f.picture.size() - point - 1);
        double expected = std::strtod(value.c_str(), nullptr);
        // Half a unit in the last shown place, for 2 places 0.005, plus a tiny relative margin for
        // the conversion.
        EXPECT_NEAR(std::strtod(shown.c_str(), nullptr), expected,
                    0.5 * std::pow(10.0, -places) + 1e-15 * std::fabs(expected))
            << "'" << shown << "'";
        // No shown number may carry the overflow marker.
        EXPECT_EQ(shown.find('%'), std::string::npos);
      } else {
        EXPECT_EQ(shown, padRight(value, f.outputLength));
      }
      ++checked;
    }
  }
  // More checks than lines show that most lines had more than one field compared.
  EXPECT_GT(checked, static_cast<int>(lines.size()));

  // The .DEF file written for it reads back under /USEDEF as the same
  // layout and gives the same lines.
  TestRun u;
  useTable(u.run, table.string());
  u.run.settings.defName = "T.DEF";
  u.run.settings.useDef = true;
  // The first run's staging file has to go before the second run creates its own.
  ASSERT_EQ(endStatus(t.run, deleteStagingFile(t.run)), -1);
  ASSERT_EQ(endStatus(u.run, createStagingFile(u.run)), -1);
  ASSERT_EQ(endStatus(u.run, readDbaseHeader(u.run)), -1) << u.out;
  ASSERT_EQ(endStatus(u.run, readDbaseRecords(u.run)), -1) << u.out;
  ASSERT_EQ(u.run.fieldTable.fieldCount(), fieldTable.fieldCount());
  for (int i = 0; i < fieldTable.fieldCount(); ++i) {
    EXPECT_EQ(u.run.fieldTable.fields[i].fieldName, fieldTable.fields[i].fieldName);
    EXPECT_EQ(u.run.fieldTable.fields[i].picture, fieldTable.fields[i].picture);
  }
  EXPECT_EQ(stagedLines(u.run), lines);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealTableTest,
                         ::testing::Values("nc", "columbus", "eire"));

// --- damaged tables -------------------------------------------------------

// Random damage to a valid table must end in a clean refusal or a normal
// read, never in a crash or a read outside the file (run it under ASan).
TEST(DbfDamageTest, MutatedTablesAreRefusedOrReadSafely) {
  DbfBuilder b;
  b.field("NAME", 'C', 6).field("AMOUNT", 'N', 7, 2).field("DUE", 'D', 8).field("OK", 'L', 1);
  b.record({"Ann", "12.5", "19930401", "T"});
  b.record({"Bob", "-3", "19930402", "F"}, true);
  b.record({"Cy", "", "", ""});
  b.record({"Dee", "99999.99", "19931231", "T"});
  const std::string good = b.bytes();
  const size_t headerBytes = b.naturalHeaderLength();

  // A fixed seed gives the same damage every time.
  std::mt19937 random(20240501);
  TempWorkDir dir;
  int refused = 0, read = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string bytes = good;
    // Between one and six changes per round.
    int damage = 1 + static_cast<int>(random() % 6);
    for (int d = 0; d < damage; ++d) {
      // About 70 percent hit the header, 20 percent any byte, 7 percent truncate and 3 percent
      // append.
      unsigned pick = random() % 100;
      if (bytes.empty()) {
        // A table emptied by truncation is replaced by up to 63 copies of one random byte.
        bytes = std::string(random() % 64, static_cast<char>(random() % 256));
      } else if (pick < 70) {
        // mostly the header and the descriptors
        bytes[random() % std::min(bytes.size(), headerBytes)] =
            static_cast<char>(random() % 256);
      } else if (pick < 90) {
        bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
      } else if (pick < 97) {
        bytes.resize(random() % (bytes.size() + 1));
      } else {
        bytes += std::string(random() % 40, static_cast<char>(random() % 256));
      }
    }
    writeFile("T.DBF", bytes);
    // The /USEDEF rounds read the layout of the undamaged table.
    writeFile("T.DEF", "C 6 0 6 NAME\r\nN 7 2 7 AMOUNT\r\nD 8 0 8 DUE\r\nL 1 0 1 OK\r\n");
    TestRun t;
    useTable(t.run, "T.DBF");
    // Odd rounds use /USEDEF, so both header paths meet the damage.
    t.run.settings.useDef = round % 2 != 0;
    ASSERT_EQ(endStatus(t.run, createStagingFile(t.run)), -1);
    int status = endStatus(t.run, readDbaseHeader(t.run));
    if (status == -1) status = endStatus(t.run, readDbaseRecords(t.run));
    if (status == -1) {
      ++read;
      // A successful read never stages more lines than records read, and the count matches the
      // staging file.
      EXPECT_LE(t.run.counters.linesStaged, t.run.counters.recordsRead);
      EXPECT_EQ(t.run.counters.linesStaged,
                static_cast<int64_t>(stagedLines(t.run).size()));
    } else {
      ++refused;
      // Any run that does not go on must end as a refusal.
      ASSERT_EQ(status, kExitRefused) << "round " << round;
    }
    EXPECT_EQ(endStatus(t.run, deleteStagingFile(t.run)), -1);
  }
  // The damage must exercise both ways out.
  EXPECT_GT(refused, 100) << read;
  EXPECT_GT(read, 100) << refused;
}

}  // namespace
}  // namespace folioset
