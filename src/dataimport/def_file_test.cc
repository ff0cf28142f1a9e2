/*
 * Tests reading .DEF files and laying out the name line built from them. Each test writes a file
 * into the directory of a DataRun, points settings.defName at it, and calls readDefFile,
 * readDefLines or buildNameLine. It then checks the status from endStatus, which is -1 when the
 * run goes on and 1 when it is stopped or refused. It also checks the console text in out and the
 * resulting fieldTable, labels and range lists. Error cases expect every message in line order,
 * followed once by the explanation block.
 */
#include "dataimport/def_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/data_run.h"

namespace folioset {
namespace {

using testsupport::DataRun;
using testsupport::endStatus;
using testsupport::writeFile;

// Mirrors kExplanation in def_file.cc, with each line ended by the newline the console adds; error
// cases compare out against their messages plus this text, so both must change together.
const char kExplanation[] =
    "Definition file (.DEF) must contain one of following in column 1:\n"
    "  C = character (double quoted, left-justified)\n"
    "  N = numeric (right-justified)\n"
    "  L = logical (T or F)\n"
    "  D = date (yyyymmdd)\n"
    "  ; = comments\n"
    "  X = lines in data file to ignore (defaults to X=\"_)\n"
    "  Z = delimiter character (defaults to ,)\n"
    "For C, N, L, and D record types, must provide three or four other fields\n"
    "separated by one or more spaces:\n"
    "  (1) length of field on input\n"
    "  (2) number of decimal places (if numeric) or just \"0\"\n"
    "  (3) length of field on output\n"
    "Any fields after these three are treated as comments or field name\n";

// Ends every line, the last included, with `end`; the default makes most tests read CR LF files.
std::string joinLines(const std::vector<std::string>& lines,
                      const char* end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// Reads `lines` as the .DEF file of a fresh run.
struct DefRun : DataRun {
  // Messages quote defName as set here, so expected output says TEST.DEF even though the file on
  // disk is lower case.
  explicit DefRun(const std::string& bytes) {
    writeFile("test.def", bytes);
    run.settings.defName = "TEST.DEF";
  }
  // Runs the whole readDefFile, so the name line, the automatic header and field ranges are built
  // as well.
  int read() {
    return endStatus(run, readDefFile(run));
  }
};

// The Z line takes entry 0 with no width and no gap, so the columns run: name 1-20, gap, Balance
// 23-32, gap, date 35-42, giving 42 out; input is 20+8+8=36. The unnamed date line becomes FIELD_4
// because the Z entry is counted.
TEST(ReadDefTest, TheCustomerListExample) {
  DataRun t;
  writeFile("cust.def", joinLines({"; customer list", "Z=;",
                                   "C 20 0 20 Customer name",
                                   "N 8 2 10 Balance", "D 8 . 8"}));
  t.run.settings.defName = "CUST.DEF";  // found whatever its case on disk
  ASSERT_EQ(endStatus(t.run, readDefFile(t.run)), -1) << t.out;
  EXPECT_EQ(t.out, "");

  const FieldTable& table = t.run.fieldTable;
  ASSERT_EQ(table.fieldCount(), 4);
  EXPECT_EQ(table.values.size(), 4u);
  EXPECT_EQ(t.run.settings.fieldSeparator, ";");
  const std::string types = {table.fields[0].typeLetter, table.fields[1].typeLetter,
                             table.fields[2].typeLetter, table.fields[3].typeLetter};
  EXPECT_EQ(types, "ZCND");
  EXPECT_EQ(table.fields[0].fieldName, "");
  EXPECT_EQ(table.fields[1].fieldName, "Customer name");
  EXPECT_EQ(table.fields[2].fieldName, "Balance");
  EXPECT_EQ(table.fields[3].fieldName, "FIELD_4");
  EXPECT_EQ(table.fields[2].picture, "#######.##");
  EXPECT_EQ(table.fields[3].decimals, 0);
  EXPECT_EQ(table.totalInputWidth, 36);
  EXPECT_EQ(table.totalOutputWidth, 42);

  const std::string nameLine =
      "Customer name       " "  " "   Balance" "  " " FIELD_4";
  EXPECT_EQ(table.nameLine, nameLine);
  EXPECT_EQ(table.fields[1].outputStart, 1);
  EXPECT_EQ(table.fields[2].outputStart, 23);
  EXPECT_EQ(table.fields[3].outputStart, 35);

  // The name line becomes the column header, with a blank rule below.
  EXPECT_EQ(t.run.labels.lines[kHeader][1], "L" + nameLine);
  EXPECT_EQ(t.run.labels.lines[kHeader][6], "C ");
  EXPECT_EQ(t.run.labels.highestLine[kHeader], 1);

  // numberText puts a blank before each number, which is why a double space follows "fields:" and
  // "in,".
  printConversionReport(t.run);
  EXPECT_EQ(t.out,
            "Converting /FROM ASCII using CUST.DEF\n"
            "  Says ASCII-delimited file has 4 fields:  36 characters in,  42 "
            "chars out\n");
}

TEST(ReadDefTest, FieldLines) {
  struct Case {
    const char* line;
    char type;
    int inputLength, decimals, outputLength;
    const char* name;
    const char* picture;
  };
  // "." reads as 0, and a missing word reads as 0. In the tab case "C\t1" is one word, so the
  // numbers shift to "0", "1" and nothing: 0, 1, 0. Quotes around "12" are accepted without an
  // error.
  const Case cases[] = {
      {"c 10 0 10", 'C', 10, 0, 10, "FIELD_1", ""},
      {"Numeric 8 2 10 Total", 'N', 8, 2, 10, "Total", "#######.##"},
      {"N 8 . 10", 'N', 8, 0, 10, "FIELD_1", "##########"},
      {"N 8 2 10 Balance due", 'N', 8, 2, 10, "Balance due", "#######.##"},
      {"N 3 2 3", 'N', 3, 2, 3, "FIELD_1", ".##"},
      {"N 25 0 25", 'N', 25, 0, 25, "FIELD_1", "#####################"},
      {"C 10 0", 'C', 10, 0, 0, "FIELD_1", ""},
      {"l", 'L', 0, 0, 0, "FIELD_1", ""},
      {"C 5 0 5 \"Last name\"", 'C', 5, 0, 5, "\"Last name\"", ""},
      {"   D   8   0   8    Due   date  ", 'D', 8, 0, 8, "Due   date", ""},
      {"C \"12\" 0 12 Quoted", 'C', 12, 0, 12, "Quoted", ""},
      {"C\t1 0 1", 'C', 0, 1, 0, "FIELD_1", ""},  // a tab is no separator
  };
  for (const Case& c : cases) {
    DefRun t(joinLines({c.line}));
    ASSERT_EQ(t.read(), -1) << c.line << "\n" << t.out;
    ASSERT_EQ(t.run.fieldTable.fieldCount(), 1) << c.line;
    const FieldDef& f = t.run.fieldTable.fields[0];
    EXPECT_EQ(f.typeLetter, c.type) << c.line;
    EXPECT_EQ(f.inputLength, c.inputLength) << c.line;
    EXPECT_EQ(f.decimals, c.decimals) << c.line;
    EXPECT_EQ(f.outputLength, c.outputLength) << c.line;
    EXPECT_EQ(f.fieldName, c.name) << c.line;
    EXPECT_EQ(f.picture, c.picture) << c.line;
  }
}

// Blank lines, comments, E lines and a first word of "" are skipped but still counted. The X and Z
// entries take slots, so the C lines become FIELD_2 and FIELD_4; only leading blanks are trimmed
// from a value.
TEST(ReadDefTest, IgnoredLinesAndValueLinesTakeTheirPlaces) {
  DefRun t(joinLines({"", "    ", "; comment \"", ";", "E 1 2 3", "\"\" 1 2 3",
                      "x = ab  ", "C 1 0 1", "z= |", "C 1 0 1"}));
  ASSERT_EQ(t.read(), -1) << t.out;
  EXPECT_EQ(t.out, "");
  const FieldTable& table = t.run.fieldTable;
  ASSERT_EQ(table.fieldCount(), 4);
  EXPECT_EQ(table.fields[0].typeLetter, 'X');
  EXPECT_EQ(table.ignoreValue, "ab  ");  // trailing blanks stay
  EXPECT_EQ(table.fields[1].fieldName, "FIELD_2");
  EXPECT_EQ(table.fields[2].typeLetter, 'Z');
  EXPECT_EQ(t.run.settings.fieldSeparator, "|");
  EXPECT_EQ(table.fields[3].fieldName, "FIELD_4");
}

TEST(ReadDefTest, WithoutAnXLineNoLineIsIgnored) {
  // No default exclusion value (such as a quote and "_") is applied.
  DefRun t(joinLines({"C 1 0 1"}));
  ASSERT_EQ(t.read(), -1);
  EXPECT_FALSE(t.run.fieldTable.ignoresLines);
  DefRun x(joinLines({"C 1 0 1", "X=\"_"}));
  ASSERT_EQ(x.read(), -1);
  EXPECT_TRUE(x.run.fieldTable.ignoresLines);
  EXPECT_EQ(x.run.fieldTable.ignoreValue, "\"_");
}

// nameWithoutPositions drops two trailing whole numbers only when a blank separates them from more
// text. "Sales 2019 2020" loses both numbers. "Q1 2020" keeps both, because "Q1" is not a number.
// "1 2" leaves nothing, so the name falls back to FIELD_1. A bare "%" is not a written number.
TEST(ReadDefTest, TwoWholeNumbersEndingANameAreItsPositions) {
  struct Case {
    const char* line;
    const char* name;
  } cases[] = {
      {"N  19 %14  19 A                                1   19", "A"},
      {"C  20 0  20 Customer name                    1   20", "Customer name"},
      {"N   8 2   8 Balance due                     23   30", "Balance due"},
      {"C   2 0   2 F121                          %33001 %33255", "F121"},
      {"C 2 0 2 Sales 2019 2020", "Sales"},
      {"C 2 0 2 Sales 2019 2020    1   2", "Sales 2019 2020"},
      {"C 2 0 2 Q1 2020", "Q1 2020"},
      {"C 2 0 2 2020", "2020"},
      {"C 2 0 2 1 2", "FIELD_1"},
      {"C 2 0 2 Pos 1-2", "Pos 1-2"},
      {"C 2 0 2 Sales 19 20x", "Sales 19 20x"},
      {"C 2 0 2 Sales 19 %", "Sales 19 %"},
  };
  for (const Case& c : cases) {
    DefRun t(joinLines({c.line}));
    ASSERT_EQ(t.read(), -1) << c.line << "\n" << t.out;
    EXPECT_EQ(t.run.fieldTable.fields[0].fieldName, c.name) << c.line;
  }
}

// "%14" reads as 14, so a 19-column picture holds 4 digits, the point and 14 decimals. A "%" not
// directly before digits is reported as a character: "%%2" strips only one. Only the first message
// is checked, as a prefix.
TEST(ReadDefTest, APercentSignMarksANumberTooWideForItsPlace) {
  DefRun t(joinLines({"N  19 %14  19 A", "C %1000 0 %1000 B"}));
  ASSERT_EQ(t.read(), -1) << t.out;
  const FieldTable& table = t.run.fieldTable;
  EXPECT_EQ(table.fields[0].decimals, 14);
  EXPECT_EQ(table.fields[0].picture, "####.##############");
  EXPECT_EQ(table.fields[1].inputLength, 1000);
  EXPECT_EQ(table.fields[1].outputLength, 1000);
  // Only in front of digits.
  for (const char* line : {"N 8 % 8", "N 8 2% 8", "N 8 %%2 8"}) {
    DefRun bad(joinLines({line}));
    EXPECT_EQ(bad.read(), 1) << line;
    EXPECT_EQ(bad.out.rfind("Invalid character \"%\" in line  1 \n", 0), 0u) << bad.out;
  }
}

// sourceLine counts every physical line, comments and blanks included, and is set on X and Z
// entries too.
TEST(ReadDefTest, FieldLinesKnowTheirLineNumbers) {
  DefRun t(joinLines({"; comment", "", "C 1 0 1", "X=#", "N 2 0 2"}));
  ASSERT_EQ(t.read(), -1);
  const FieldTable& table = t.run.fieldTable;
  EXPECT_EQ(table.fields[0].sourceLine, 3);
  EXPECT_EQ(table.fields[1].sourceLine, 4);
  EXPECT_EQ(table.fields[2].sourceLine, 5);
}

// With kTable, other letters are upper-cased and kept as fields. readDefFile reads as kDelimited
// and reports them, quoting the word as written, which is why "i" stays lower case. The second
// DataRun needs its own copy of the file.
TEST(ReadDefTest, OtherTypeLettersAreFieldsOnlyInATablesFile) {
  DataRun t;
  writeFile("t.def", joinLines({"C 4 0 4 A", "F 6 2 6 RATIO", "i 4 0 4 Count"}));
  t.run.settings.defName = "T.DEF";
  ASSERT_EQ(endStatus(t.run, readDefLines(t.run, DefFileKind::kTable)), -1) << t.out;
  ASSERT_EQ(t.run.fieldTable.fieldCount(), 3);
  EXPECT_EQ(t.run.fieldTable.fields[1].typeLetter, 'F');
  EXPECT_EQ(t.run.fieldTable.fields[2].typeLetter, 'I');
  EXPECT_EQ(t.run.fieldTable.fields[2].fieldName, "Count");
  DataRun d;  // a directory of its own
  writeFile("t.def", joinLines({"C 4 0 4 A", "F 6 2 6 RATIO", "i 4 0 4 Count"}));
  d.run.settings.defName = "T.DEF";
  EXPECT_EQ(endStatus(d.run, readDefFile(d.run)), 1);
  EXPECT_EQ(d.out.rfind("Invalid type code \"F\" in line  2 \n"
                        "Invalid type code \"i\" in line  3 \n", 0), 0u) << d.out;
}

// Every error on every line is collected before the explanation is printed once. Parameter errors
// carry no line number. A huge number is clamped as its digits are read, so it is reported as too
// large rather than overflowing. A numeric field with too little output width for its decimals is
// refused.
TEST(ReadDefTest, ErrorsAreReportedInLineOrderThenExplained) {
  struct Case {
    std::vector<std::string> lines;
    const char* messages;
  };
  const Case cases[] = {
      {{"Q 1 1 1"}, "Invalid type code \"Q\" in line  1 \n"},
      {{"C 1x 0 10"}, "Invalid character \"x\" in line  1 \n"},
      {{"C -5 0 10"}, "Invalid character \"-\" in line  1 \n"},
      {{"C 1 0 1", "Z"}, "Invalid parameter in Def file: \n  Z\n"},
      {{"X \"_"}, "Invalid parameter in Def file: \n  X \"_\n"},
      {{"Z=   "}, "Invalid parameter in Def file: \n  Z=   \n"},
      {{"N 40000 0 5"}, "Number too large \"40000\" in line  1 \n"},
      {{"C 99999999999999999999 0 1"},
       "Number too large \"99999999999999999999\" in line  1 \n"},
      {{"N 10 10 10 Amount"},
       "No place for the decimal point in numeric field \"Amount\" in line  1 \n"},
      {{"N 30 2 30"},
       "No place for the decimal point in numeric field \"FIELD_1\" in line  1 \n"},
      {{"N 5 2 0"},
       "No place for the decimal point in numeric field \"FIELD_1\" in line  1 \n"},
      {{"; fine", "C 1a b 1", "Q", "C 1 0 1", "Z", "qq 1"},
       "Invalid character \"a\" in line  2 \n"
       "Invalid character \"b\" in line  2 \n"
       "Invalid type code \"Q\" in line  3 \n"
       "Invalid parameter in Def file: \n"
       "  Z\n"
       "Invalid type code \"qq\" in line  6 \n"},
  };
  for (const Case& c : cases) {
    DefRun t(joinLines(c.lines));
    EXPECT_EQ(t.read(), 1) << c.lines[0];
    EXPECT_EQ(t.out, c.messages + std::string(kExplanation)) << c.lines[0];
  }
}

// CR, LF, CR LF and a missing final end all give the same table. Text after a 0x1A byte is never
// read, so its Q line is not reported. "Alpha" is cut to 2 columns and "Beta" fills its 4.
TEST(ReadDefTest, AnyLineEndGivesTheSameTable) {
  const std::vector<std::string> lines = {"C 2 0 2 Alpha", "N 3 1 4 Beta"};
  const std::string files[] = {
      joinLines(lines, "\r\n"),
      joinLines(lines, "\r"),
      joinLines(lines, "\n"),
      "C 2 0 2 Alpha\nN 3 1 4 Beta",  // no end after the last line
      joinLines(lines) + "\x1aQ junk after the end of file\r\n",
  };
  for (const std::string& bytes : files) {
    DefRun t(bytes);
    ASSERT_EQ(t.read(), -1) << t.out;
    const FieldTable& table = t.run.fieldTable;
    ASSERT_EQ(table.fieldCount(), 2);
    EXPECT_EQ(table.fields[0].fieldName, "Alpha");
    EXPECT_EQ(table.fields[1].fieldName, "Beta");
    EXPECT_EQ(table.nameLine, "Al  Beta");
  }
}

// A line of exactly 2097152 bytes is accepted and one byte more is refused. A file with no line
// end after a long run is refused on the same line. The stop prints only its own message, with no
// explanation block.
TEST(ReadDefTest, ALineOverTheLimitIsRefused) {
  // An X line may hold a whole name row of a delimited file.
  const std::string comment = "; " + std::string(2 * 1024 * 1024 - 2, 'c');
  struct Case {
    std::string bytes;
    int status;
    const char* out;
  } cases[] = {
      {"C 2 0 2\r\n" + comment + "\r\nN 3 1 4\r\n", -1, ""},
      {"C 2 0 2\r\n" + comment + "c\r\nN 3 1 4\r\n", 1,
       "Could not read the field definition file TEST.DEF: line 2 is longer "
       "than 2097152 bytes\n"},
      {"C 2 0 2\n" + comment + comment, 1,
       "Could not read the field definition file TEST.DEF: line 2 is longer "
       "than 2097152 bytes\n"},
  };
  for (const Case& c : cases) {
    DefRun t(c.bytes);
    EXPECT_EQ(t.read(), c.status) << c.bytes.size();
    EXPECT_EQ(t.out, c.out) << c.bytes.size();
    if (c.status == -1) {
      EXPECT_EQ(t.run.fieldTable.fieldCount(), 2);
    }
  }
}

// Each field takes 1 column plus a 2-column gap, so the last starts at 1+9999*3. The 29998-column
// total stays under the 32768-column cap, so the name line is not cut.
TEST(ReadDefTest, TenThousandFields) {
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += "C 1 0 1\r\n";
  DefRun t(bytes);
  ASSERT_EQ(t.read(), -1);
  const FieldTable& table = t.run.fieldTable;
  ASSERT_EQ(table.fieldCount(), 10000);
  EXPECT_EQ(table.fields.back().fieldName, "FIELD_10000");
  EXPECT_EQ(table.fields.back().outputStart, 1 + 9999 * 3);
  EXPECT_EQ(table.totalInputWidth, 10000);
  EXPECT_EQ(table.totalOutputWidth, 10000 + 9999 * 2);
  EXPECT_EQ(table.nameLine.size(), static_cast<size_t>(10000 + 9999 * 2));
}

// A hidden B adds neither width nor gap, so C starts where B did, at 6. A trailing X line still
// follows a gap, since A is not the last entry. Numeric names keep their right end ("unt"), while
// C names keep their left end ("Cust").
TEST(NameLineTest, HiddenEntriesTakeNeitherRoomNorGap) {
  struct Case {
    std::vector<std::string> lines;
    const char* nameLine;
    std::vector<int> starts;
    int totalOutputWidth;
  };
  const Case cases[] = {
      {{"C 3 0 3 A", "C 3 0 0 B", "N 3 0 3 C"}, "A      C", {1, 6, 6}, 8},
      {{"Z=;", "C 3 0 3 A", "X=\"#"}, "A    ", {1, 1, 6}, 5},
      {{"C 3 0 4 Customer", "N 3 0 3 Amount"}, "Cust  unt", {1, 7}, 9},
      {{"D 8 0 10 Due"}, "       Due", {1}, 10},
  };
  for (const Case& c : cases) {
    DefRun t(joinLines(c.lines));
    ASSERT_EQ(t.read(), -1) << t.out;
    const FieldTable& table = t.run.fieldTable;
    EXPECT_EQ(table.nameLine, c.nameLine) << c.lines[0];
    ASSERT_EQ(table.fieldCount(), static_cast<int>(c.starts.size()));
    for (size_t i = 0; i < c.starts.size(); ++i)
      EXPECT_EQ(table.fields[i].outputStart, c.starts[i]) << c.lines[0] << " " << i;
    EXPECT_EQ(table.totalOutputWidth, c.totalOutputWidth) << c.lines[0];
  }
}

// A header line set by the user counts as anySet, so no automatic header or rule line is written.
TEST(NameLineTest, UserHeaderIsKept) {
  DefRun t(joinLines({"C 3 0 3 A"}));
  t.run.labels.lines[kHeader][2] = "RMy header";
  t.run.labels.highestLine[kHeader] = 2;
  ASSERT_EQ(t.read(), -1);
  EXPECT_EQ(t.run.labels.lines[kHeader][1], "");
  EXPECT_EQ(t.run.labels.lines[kHeader][2], "RMy header");
  EXPECT_EQ(t.run.labels.lines[kHeader][6], "");
  EXPECT_EQ(t.run.labels.highestLine[kHeader], 2);
}

// V3 is the third entry counting the Z line, which is Balance at columns 23-32, and its picture
// becomes the sum picture. V5 is the date, which starts at 35 because the hidden field before it
// takes no columns.
TEST(NameLineTest, FieldReferencesGetTheColumnsOfTheFormattedLine) {
  DefRun t(joinLines({"Z=;", "C 20 0 20 Customer name", "N 8 2 10 Balance",
                      "C 2 0 0 Hidden", "D 8 . 8"}));
  RangeListTable& lists = t.run.rangeLists;
  lists.ranges[kSum][0] = {-3, -3};    // V3
  lists.ranges[kBreak][0] = {-5, -5};  // V5, behind a hidden field
  ASSERT_EQ(t.read(), -1) << t.out;
  EXPECT_EQ(lists.ranges[kSum][0].first, 23);
  EXPECT_EQ(lists.ranges[kSum][0].last, 32);
  EXPECT_EQ(lists.sumPicture[0], "#######.##");
  EXPECT_EQ(lists.ranges[kBreak][0].first, 35);
  EXPECT_EQ(lists.ranges[kBreak][0].last, 42);
}

// The F entry has a nonzero outputLength, so it gets a gap, but it shows no columns. That makes
// "AB", then two gaps, then " CD", for 9 columns with CD starting at 7.
TEST(NameLineTest, TableFieldsOfOtherTypesTakeOnlyTheirGap) {
  DataRun t;
  FieldDef memoLike = testsupport::field('C', 4, 4, 0, "Other");
  memoLike.typeLetter = 'F';
  t.setFields({testsupport::field('C', 2, 2, 0, "AB"), memoLike,
               testsupport::field('N', 3, 3, 0, "CD")});
  ASSERT_EQ(endStatus(t.run, buildNameLine(t.run)), -1);
  EXPECT_EQ(t.run.fieldTable.nameLine, "AB     CD");
  EXPECT_EQ(t.run.fieldTable.fields[2].outputStart, 7);
  EXPECT_EQ(t.run.fieldTable.totalOutputWidth, 9);
}

}  // namespace
}  // namespace folioset
