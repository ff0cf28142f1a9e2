/*
 * Tests for the layout read from delimited data, from the smallest pieces up to a whole first
 * pass. The pieces come first: missing marks, number reading, splitting and X-value matching. Then
 * LayoutReader is checked through `layoutOf`, which feeds lines and calls finish; `shapes` and
 * `names` reduce the fields to short strings for comparison. The LayoutRun fixture writes a data
 * file and runs readLayoutFromData and then the reading pass on the table it builds. Its results
 * are compared against a written .DEF file read back, against console text and against staged
 * records.
 */
#include "dataimport/delimited_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dataimport/ascii_records.h"
#include "dataimport/dbase_def_file.h"
#include "dataimport/def_file.h"
#include "platform/text_reader.h"
#include "toolkit/data_run.h"

namespace folioset {
namespace {

namespace fs = std::filesystem;
using testsupport::DataRun;
using testsupport::endStatus;
using testsupport::fileBytes;
using testsupport::writeFile;

// Lines go in without line ends and none is overlong. With fewer than kSampleLines non-empty lines
// the sample never fills, so the separator is chosen inside finish rather than inside addLine.
DelimitedLayout layoutOf(const std::vector<std::string>& lines, LayoutChoices choices = {}) {
  LayoutReader reader(choices);
  for (const std::string& line : lines) reader.addLine(line);
  return reader.finish();
}

// "N 5.3", "C 12": the type, the output width and, for numbers, the decimals.
std::vector<std::string> shapes(const DelimitedLayout& layout) {
  // A field's shape is its type letter and output width, plus its decimals when it is 'N'. For
  // example a numeric field 6 wide with 2 decimals gives "N 6.2".
  std::vector<std::string> out;
  for (const FieldDef& f : layout.fields) {
    std::string shape(1, f.typeLetter);
    shape += " " + std::to_string(f.outputLength);
    if (f.typeLetter == 'N') shape += "." + std::to_string(f.decimals);
    out.push_back(shape);
  }
  return out;
}

std::vector<std::string> names(const DelimitedLayout& layout) {
  std::vector<std::string> out;
  for (const FieldDef& f : layout.fields) out.push_back(f.fieldName);
  return out;
}

using Strings = std::vector<std::string>;

// --- the pieces ---------------------------------------------------------------

TEST(LayoutPiecesTest, MissingMarks) {
  // Marks are trimmed before their length picks the case. So " N/A " is checked as the
  // three-letter "n/a", and " - " as the single '-'.
  for (const char* mark : {"", "  ", "NA", "na", " N/A ", "n/a", "NaN", "nan", "NULL",
                           "null", "-", " - "})
    EXPECT_TRUE(isMissingMark(mark)) << mark;
  // Each of these misses by length or content. "NAN0" has four letters but is not "null", "--" and
  // "-1" have two but are not "na", and "." has one but is not '-'.
  for (const char* value : {"0", "N", "NAN0", "--", "none", "nil", "#N/A", "-1", "."})
    EXPECT_FALSE(isMissingMark(value)) << value;
}

// Each case gives the text, the kind expected and, for kNumber only, the sign and the digit views
// after leading zeros are dropped and any exponent is applied.
TEST(LayoutPiecesTest, NumbersAsWritten) {
  struct Case {
    const char* text;
    NumberKind kind;
    bool negative;
    const char* integer;
    const char* fraction;
  } cases[] = {
      {"12", NumberKind::kNumber, false, "12", ""},
      {" -0012.50 ", NumberKind::kNumber, true, "12", "50"},
      {"+3.", NumberKind::kNumber, false, "3", ""},
      {".25", NumberKind::kNumber, false, "", "25"},
      {"-0", NumberKind::kNumber, true, "", ""},
      {"1.5e2", NumberKind::kNumber, false, "150", ""},
      {"1.5E-05", NumberKind::kNumber, false, "", "000015"},
      {"2e+3", NumberKind::kNumber, false, "2000", ""},
      {"-3.18320145523634", NumberKind::kNumber, true, "3", "18320145523634"},
      {"1234567890123456789012", NumberKind::kHuge, false, "", ""},
      {"0.12345678901234567890", NumberKind::kHuge, false, "", ""},
      {"1e300", NumberKind::kHuge, false, "", ""},
      {"1e-300", NumberKind::kHuge, false, "", ""},
      {"", NumberKind::kNotNumber, false, "", ""},
      {".", NumberKind::kNotNumber, false, "", ""},
      {"-", NumberKind::kNotNumber, false, "", ""},
      {"1,234", NumberKind::kNotNumber, false, "", ""},
      {"1 234", NumberKind::kNotNumber, false, "", ""},
      {"12a", NumberKind::kNotNumber, false, "", ""},
      {"1e", NumberKind::kNotNumber, false, "", ""},
      {"&H1F", NumberKind::kNotNumber, false, "", ""},
      {"\"12\"", NumberKind::kNotNumber, false, "", ""},
      {"1.2.3", NumberKind::kNotNumber, false, "", ""},
      {"Inf", NumberKind::kNotNumber, false, "", ""},
  };
  // The views in `number` may point into `scratch`, so each case is checked before the next call
  // reuses it.
  std::string scratch;
  for (const Case& c : cases) {
    NumberText number;
    // Worked traces of the cases above. "1.5E-05" puts the point at 1-5=-4, so four zeros go
    // before "15", leaving integer "" and fraction "000015". "1e-300" leaves 1-(1-300)=300
    // fraction digits, past kLongestNumber, so it is kHuge. "1234567890123456789012" has 22
    // integer columns, more than the 21 of the widest picture.
    EXPECT_EQ(readNumberText(c.text, &number, scratch), c.kind) << c.text;
    if (c.kind != NumberKind::kNumber) continue;
    EXPECT_EQ(number.negative, c.negative) << c.text;
    EXPECT_EQ(number.integer, c.integer) << c.text;
    EXPECT_EQ(number.fraction, c.fraction) << c.text;
  }
}

// Each value is shown with "|q" when quoted and "|x" when its end is not plain. Blanks before a
// separator stay in the value, and a limit caps how many values come back.
TEST(LayoutPiecesTest, SplittingForTheLayoutFollowsTheCharacterFieldRules) {
  LayoutSplitter splitter;
  auto texts = [&](std::string_view record, std::string_view separator) {
    Strings out;
    for (const LayoutValue& v : splitter.split(record, separator))
      out.push_back(std::string(v.text) + (v.quoted ? "|q" : "") + (v.plainEnd ? "" : "|x"));
    return out;
  };
  EXPECT_EQ(texts("a,b,c", ","), (Strings{"a", "b", "c"}));
  EXPECT_EQ(texts("a,,", ","), (Strings{"a", "", ""}));
  EXPECT_EQ(texts("", ","), (Strings{""}));
  EXPECT_EQ(texts("\"x,y\",2", ","), (Strings{"x,y|q", "2"}));
  EXPECT_EQ(texts("\"\",5", ","), (Strings{"|q", "5"}));
  EXPECT_EQ(texts("\"NA\" ,5", ","), (Strings{"NA|q|x", "", "5"}));
  EXPECT_EQ(texts("\"open,2", ","), (Strings{"\"open|q|x", "2"}));
  EXPECT_EQ(texts("\" ,2", ","), (Strings{"|q", "2"}));
  EXPECT_EQ(texts("a;b,c;d", ";"), (Strings{"a", "b,c", "d"}));
  EXPECT_EQ(texts("12 , 34", ","), (Strings{"12 ", "34"}));
  EXPECT_EQ(splitter.split("a,b,c,d", ",", 2).size(), 2u);
}

// The splitter reads records where they lie; the working text the reading
// pass uses must give the very same values.
TEST(LayoutPiecesTest, SplittingInPlaceAgreesWithTheWorkingText) {
  // A fixed seed makes any failing record repeatable. The random records mix quotes, blanks,
  // points, signs and all four separators, which are the characters that steer splitting.
  std::mt19937 random(20261213);
  const char alphabet[] = {'a', '1', ' ', '"', ',', ';', '\t', '|', '.', '-'};
  LayoutSplitter fast;
  LayoutSplitter slow;
  for (int round = 0; round < 20000; ++round) {
    std::string record;
    const size_t length = random() % 24;
    for (size_t i = 0; i < length; ++i) record += alphabet[random() % sizeof alphabet];
    for (const char* separator : {",", ";", "\t", "|"}) {
      // About a third of the splits get a limit of 0 to 3 values. The rest get the largest size_t,
      // which caps nothing.
      const size_t limit = random() % 3 == 0 ? random() % 4 : static_cast<size_t>(-1);
      const std::vector<LayoutValue> a = fast.split(record, separator, limit);
      const std::vector<LayoutValue>& b = slow.splitSlowly(record, separator, limit);
      ASSERT_EQ(a.size(), b.size()) << "'" << record << "' " << separator;
      for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].text, b[i].text) << "'" << record << "' " << separator << " " << i;
        EXPECT_EQ(a[i].quoted, b[i].quoted) << "'" << record << "' " << i;
        EXPECT_EQ(a[i].plainEnd, b[i].plainEnd) << "'" << record << "' " << i;
      }
    }
  }
}

// Leading blanks of the line are passed over and the rest must begin with the value. An empty
// value therefore matches only lines that are empty or blank.
TEST(LayoutPiecesTest, LinesMarkedByAnXValue) {
  EXPECT_TRUE(ignoredByValue("name,iso", "name,iso"));
  EXPECT_TRUE(ignoredByValue("  name,iso,x", "name,iso"));
  EXPECT_FALSE(ignoredByValue("nam", "name"));
  EXPECT_FALSE(ignoredByValue("x name", "name"));
  EXPECT_TRUE(ignoredByValue("", ""));
  EXPECT_TRUE(ignoredByValue("   ", ""));
  EXPECT_FALSE(ignoredByValue("a", ""));
}

// --- the separator ------------------------------------------------------------

TEST(LayoutSeparatorTest, TheOneThatSplitsTheFirstLinesAlike) {
  struct Case {
    const char* what;
    Strings lines;
    const char* separator;
    size_t columns;
  } cases[] = {
      {"commas", {"a,b,c", "1,2,3", "4,5,6"}, ",", 3},
      {"semicolons with decimal commas", {"a;b", "1,5;2", "3;4,25"}, ";", 2},
      {"tabs", {"a\tb c\td", "1\t2\t3"}, "\t", 3},
      {"bars", {"a|b", "1|2"}, "|", 2},
      {"quoted commas do not split", {"name;note", "x;\"a, b, c\"", "y;\"d\""}, ";", 2},
      {"the most fields win", {"a,b;c,d", "1,2;3,4"}, ",", 3},
      {"a tie goes to the first of , ; tab |", {"a;b,c", "1;2,3"}, ",", 2},
      {"empty lines do not count", {"a|b", "", "1|2", "   "}, "|", 2},
      {"no separator splits alike: a comma", {"a,b", "1,2,3", "x;y"}, ",", 2},
      {"one column", {"alpha", "beta"}, ",", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DelimitedLayout layout = layoutOf(c.lines);
    EXPECT_EQ(layout.separator, c.separator);
    EXPECT_EQ(layout.fields.size(), c.columns);
  }
}

TEST(LayoutSeparatorTest, OnlyTheFirstLinesAreLookedAt) {
  Strings lines;
  // Ten non-empty lines fill the sample, so the separator is fixed at ";" before "x,y,z" arrives.
  // That line is then one value of one column.
  for (size_t i = 0; i < kSampleLines; ++i) lines.push_back("a;b");
  lines.push_back("x,y,z");  // after the sample: a record like any other
  const DelimitedLayout layout = layoutOf(lines);
  EXPECT_EQ(layout.separator, ";");
  // Both columns hold only text, so no name row is found. The widths of 7 come from the FIELD_n
  // names, not from the values.
  EXPECT_EQ(shapes(layout), (Strings{"C 7", "C 7"}));
}

TEST(LayoutSeparatorTest, SlashFromAsciiNamesIt) {
  LayoutChoices choices;
  choices.separator = ";";
  // A separator given up front marks the separator known from the constructor on, so no sample is
  // kept and the commas stay inside values.
  const DelimitedLayout layout = layoutOf({"a,b;c", "1,2;3"}, choices);
  EXPECT_EQ(layout.separator, ";");
  // The names hold no number and the second column only numbers.
  EXPECT_EQ(names(layout), (Strings{"a,b", "c"}));
  EXPECT_EQ(shapes(layout), (Strings{"C 3", "N 1.0"}));
}

// --- the name row ---------------------------------------------------------------

TEST(LayoutNameRowTest, DetectedWhenNoNameIsANumberAndAColumnHoldsOnlyNumbers) {
  struct Case {
    const char* what;
    Strings lines;
    NameRow choice;
    bool nameRow;
    Strings names;
    Strings shapes;
  } cases[] = {
      {"a header over numbers", {"name,count", "ann,1", "bob,22"}, NameRow::kDetect, true,
       {"name", "count"}, {"C 4", "N 5.0"}},
      {"a header over text only", {"name,town", "ann,cork", "bob,sligo"}, NameRow::kDetect,
       false, {"FIELD_1", "FIELD_2"}, {"C 7", "C 7"}},
      {"a number in the first line", {"1990,2000", "5,6", "7,8"}, NameRow::kDetect, false,
       {"FIELD_1", "FIELD_2"}, {"N 7.0", "N 7.0"}},
      {"quoted years are names", {"\"1990\",\"2000\"", "5,6"}, NameRow::kDetect, true,
       {"1990", "2000"}, {"N 4.0", "N 4.0"}},
      {"a missing mark in the first line is no number", {"name,NA", "x,1"}, NameRow::kDetect,
       true, {"name", "NA"}, {"C 4", "N 2.0"}},
      {"/NAMES forces it", {"name,town", "ann,cork"}, NameRow::kForce, true,
       {"name", "town"}, {"C 4", "C 4"}},
      {"/-NAMES forbids it", {"name,count", "ann,1"}, NameRow::kForbid, false,
       {"FIELD_1", "FIELD_2"}, {"C 7", "C 7"}},
      {"a header only", {"name,iso,HDI"}, NameRow::kDetect, false,
       {"FIELD_1", "FIELD_2", "FIELD_3"}, {"C 7", "C 7", "C 7"}},
      {"a header only, /NAMES", {"name,iso,HDI"}, NameRow::kForce, true,
       {"name", "iso", "HDI"}, {"C 4", "C 3", "C 3"}},
      {"a header and empty lines", {"name,count", "", ""}, NameRow::kDetect, false,
       {"FIELD_1", "FIELD_2"}, {"C 7", "C 7"}},
      {"blank and empty names", {" a , ,", "1,2,3"}, NameRow::kDetect, true,
       {"a", "FIELD_2", "FIELD_3"}, {"N 1.0", "N 7.0", "N 7.0"}},
  };
  // Traces. In "a header over numbers" the count column is 2 wide by its values but 5 by the name
  // "count", giving N 5.0. In "a number in the first line" the year makes namesHoldNumber_ true,
  // so FIELD_1 and FIELD_2 set the width of 7. Quoted values never count as numbers for the names,
  // so "1990" in quotes can name a column.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LayoutChoices choices;
    choices.nameRow = c.choice;
    const DelimitedLayout layout = layoutOf(c.lines, choices);
    EXPECT_EQ(layout.nameRow, c.nameRow);
    EXPECT_EQ(names(layout), c.names);
    EXPECT_EQ(shapes(layout), c.shapes);
    if (c.nameRow) {
      EXPECT_EQ(layout.ignoreValue, c.lines[0].substr(c.lines[0].find_first_not_of(' ')));
    }
  }
}

TEST(LayoutNameRowTest, LinesThatBeginLikeTheNameRowAreNoData) {
  // A file joined from two exports repeats its header.
  DelimitedLayout layout =
      layoutOf({"name,count", "ann,1", "name,count", "bob,22", "name,countless"});
  EXPECT_TRUE(layout.nameRow);
  EXPECT_EQ(shapes(layout), (Strings{"C 4", "N 5.0"}));
  // Without a name row they are data like the first line.
  LayoutChoices choices;
  choices.nameRow = NameRow::kForbid;
  // With kForbid the name line and the look-alike line are merged as data. This gives 7 for the
  // FIELD_n names and 9 for "countless".
  layout = layoutOf({"name,count", "ann,1", "name,countless"}, choices);
  EXPECT_EQ(shapes(layout), (Strings{"C 7", "C 9"}));
}

// --- types and widths -----------------------------------------------------------

TEST(LayoutColumnTest, TypesDecimalsAndWidths) {
  struct Case {
    const char* what;
    Strings lines;
    Strings shapes;
  } cases[] = {
      {"decimals are the most seen, the width the widest formatted value",
       {"v", "1.5", "-12.25", "3"}, {"N 6.2"}},
      {"a number that rounds up takes no more than it shows", {"v", "9.5", "10"}, {"N 4.1"}},
      {"a column numeric but for one NA", {"v", "1", "NA", "22"}, {"N 2.0"}},
      {"every missing mark", {"v", "", "na", "N/A", "NaN", "null", "-", "5"}, {"N 1.0"}},
      {"a quoted missing mark is missing", {"v,w", "\"NA\",1", "\"\",2", "3,4"}, {"N 1.0", "N 1.0"}},
      {"a quoted number is text", {"v,w", "\"1\",1", "3,4"}, {"C 1", "N 1.0"}},
      {"a word among the numbers makes text", {"v,n", "1,1", "two,2", "3,3"}, {"C 3", "N 1.0"}},
      {"only missing values make no numbers", {"k,v", "1,NA", "2,"}, {"N 1.0", "C 2"}},
      {"negative fractions keep their zero", {"v", "-0.5"}, {"N 4.1"}},
      {"a wider name widens the column", {"population", "7"}, {"N 10.0"}},
      {"but not past the picture's 21 with decimals", {std::string(30, 'n'), "1.5"}, {"N 21.1"}},
      {"numbers past every picture are text", {"v", "1234567890123456789012"}, {"C 22"}},
      {"more decimals than a picture shows are text", {"v", "0.12345678901234567890"},
       {"C 22"}},
      {"exponents are laid out", {"v", "1.5e-3", "2E2"}, {"N 8.4"}},
      {"display columns of text", {"v,n", "\xe4\xb8\xad\xe6\x96\x87,1", "ab,2"}, {"C 4", "N 1.0"}},
      {"blanks before a separator are in the value", {"v,w", "ab  ,1"}, {"C 4", "N 1.0"}},
  };
  // Traces. "1.5", "-12.25", "3" keep 3 as largest and -12.25 as most negative, with 2 decimals,
  // so "-12.25" sets the width at 6. "1.5e-3" gives 4 decimals and "2E2" the largest, 200, shown
  // as "200.0000", which is 8 wide. A 30-letter name over "1.5" is held to 21, since the picture
  // has decimals.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shapes(layoutOf(c.lines)), c.shapes);
  }
}

// Under bytesOnly a value's width is its byte count. The same value that counts 4 display columns
// otherwise counts 6 here.
TEST(LayoutColumnTest, BytesUnderCharsetBytes) {
  LayoutChoices choices;
  choices.bytesOnly = true;
  EXPECT_EQ(shapes(layoutOf({"v,n", "\xe4\xb8\xad\xe6\x96\x87,1"}, choices)),
            (Strings{"C 6", "N 1.0"}));
}

// An input length is the widest raw value in bytes: "Sligo" and "3.250" are both 5. The picture is
// built from the output width and the 3 decimals.
TEST(LayoutColumnTest, InputLengthsAreTheWidestValues) {
  const DelimitedLayout layout = layoutOf({"name,value", "Cork,3.250", "Sligo,-1"});
  ASSERT_EQ(layout.fields.size(), 2u);
  EXPECT_EQ(layout.fields[0].inputLength, 5);
  EXPECT_EQ(layout.fields[1].inputLength, 5);
  EXPECT_EQ(layout.fields[1].picture, "##.###");
}

TEST(LayoutReaderTest, AnEmptyFileHasNoFields) {
  // With no lines at all, finish returns only the separator, which is the comma default.
  const DelimitedLayout layout = layoutOf({});
  EXPECT_TRUE(layout.fields.empty());
  EXPECT_FALSE(layout.nameRow);
}

TEST(LayoutReaderTest, AnOverlongFirstLineLeavesNoLayout) {
  LayoutReader reader({});
  reader.addOverlongLine();
  reader.addLine("a,b");
  EXPECT_TRUE(reader.finish().firstLineTooLong);
  // Any other overlong line is left out.
  LayoutReader other({});
  // An overlong line after the first is added to the sample as an empty slot flagged overlong. It
  // is skipped both in choosing the separator and in reading.
  other.addLine("a,b");
  other.addOverlongLine();
  other.addLine("1,2");
  const DelimitedLayout layout = other.finish();
  EXPECT_FALSE(layout.firstLineTooLong);
  EXPECT_EQ(shapes(layout), (Strings{"N 1.0", "N 1.0"}));
}

// --- a whole first pass, and the .DEF file it writes ----------------------------

// A run of `data` as DATA.CSV with the layout read from it.
struct LayoutRun : DataRun {
  // The file is written under the typed name, while reports and the .DEF use the names set here.
  explicit LayoutRun(const std::string& data, const std::string& typed = "data.csv") {
    writeFile(typed, data);
    run.settings.inputTyped = typed;
    run.settings.inputName = "DATA.CSV";
    run.settings.defName = "DATA.DEF";
    run.settings.layoutFromData = true;
  }
  // Per the expectations below, -1 is a run that goes on and 1 a run that stopped.
  int readLayout() { return endStatus(run, readLayoutFromData(run)); }
  // The reading pass, on the table the run holds.
  std::vector<std::string> records(const std::string& path = "data.csv") {
    platform::TextReader input;
    std::string error;
    EXPECT_TRUE(input.open(path, &error)) << error;
    EXPECT_EQ(endStatus(run, asciiReader(run, input)), -1) << out;
    return staged();
  }
};

// The export mixes CR LF line ends, quoted names, doubled quotes, an empty value, an NA and a
// header repeated by a second export.
const char kSmallExport[] =
    "region;rep;\"units\";amount\r\n"
    "\"North\";\"Ann \"\"A\"\" Lee\";12;1530.5\r\n"
    "North;Bob;-3;NA\r\n"
    "region;rep;\"units\";amount\r\n"  // the header again, from a second export
    "\"South, far\";;7;-0.25\r\n";

// The four columns gain a Z entry, since ";" is not the comma, and an X entry for the name row.
// Amount sees 1530.5 and -0.25, giving 2 decimals and "1530.50" 7 wide; NA is missing.
TEST(LayoutRunTest, ReadsWritesAndReportsTheLayout) {
  LayoutRun t(kSmallExport);
  ASSERT_EQ(t.readLayout(), -1) << t.out;
  EXPECT_EQ(t.out,
            "Layout read from the data: 4 fields separated by \";\", names in line 1\n"
            "Field definition file written: DATA.DEF\n");
  EXPECT_EQ(t.run.settings.fieldSeparator, ";");
  const FieldTable& table = t.run.fieldTable;
  ASSERT_EQ(table.fieldCount(), 6);  // and the Z and X entries
  EXPECT_EQ(table.fields[4].typeLetter, 'Z');
  EXPECT_EQ(table.fields[5].typeLetter, 'X');
  EXPECT_TRUE(table.ignoresLines);
  EXPECT_EQ(table.ignoreValue, "region;rep;\"units\";amount");
  // The file must match byte for byte, its header comment lines included.
  EXPECT_EQ(fileBytes("data.def"),
            "; DATA.DEF created 04-01-1993\r\n"
            "; Positions in far left are positions on output\r\n"
            "C  10 0  10 region                           1   10\r\n"
            "C  13 0  13 rep                             13   25\r\n"
            "N   2 0   5 units                           28   32\r\n"
            "N   6 2   7 amount                          35   41\r\n"
            "Z=;\r\n"
            "X=region;rep;\"units\";amount\r\n");
  // The gap after the last field stays: the Z and X entries follow it.
  EXPECT_EQ(table.nameLine, "region      rep            units   amount  ");
  EXPECT_EQ(t.run.labels.lines[kHeader][1], "L" + table.nameLine);

  // The name row and the repeated header are no records and are not counted.
  const std::vector<std::string> lines = t.records();
  // Only three records remain, since the name row and the repeated header both begin like the X
  // value.
  EXPECT_EQ(t.run.counters.recordsRead, 3);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "North       Ann \"\"A\"\" Lee     12  1530.50",
                       "North       Bob               -3     0.00",
                       "South, far                     7    -0.25"}));
}

// Each input's layout is written, then read back by readDefFile in a second directory. It must
// give the same table, separator and records. The inputs cover a lone column, a tab-only line,
// quoted numbers and a header with blanks.
TEST(LayoutRunTest, TheWrittenFileReadBackGivesTheSameRecords) {
  for (const char* data :
       {kSmallExport, "a,b\r\n1,2\r\n", "x|y\n\"1\"|2.5\n", "only\n", "\t\n1\t2\n",
        "  name , n\n a , 1\n  name , 2\n"}) {
    SCOPED_TRACE(data);
    LayoutRun first(data);
    ASSERT_EQ(first.readLayout(), -1) << first.out;
    const std::vector<std::string> want = first.records();
    const FieldTable inferred = first.run.fieldTable;

    DataRun second;  // another directory: the same two files there
    writeFile("data.csv", data);
    writeFile("data.def", fileBytes(fs::path(first.dir.path()) / "data.def"));
    second.run.settings.defName = "DATA.DEF";
    ASSERT_EQ(endStatus(second.run, readDefFile(second.run)), -1) << second.out;
    const FieldTable& read = second.run.fieldTable;
    ASSERT_EQ(read.fieldCount(), inferred.fieldCount());
    for (int i = 0; i < read.fieldCount(); ++i) {
      EXPECT_EQ(read.fields[i].typeLetter, inferred.fields[i].typeLetter) << i;
      EXPECT_EQ(read.fields[i].inputLength, inferred.fields[i].inputLength) << i;
      EXPECT_EQ(read.fields[i].decimals, inferred.fields[i].decimals) << i;
      EXPECT_EQ(read.fields[i].outputLength, inferred.fields[i].outputLength) << i;
      EXPECT_EQ(read.fields[i].fieldName, inferred.fields[i].fieldName) << i;
    }
    EXPECT_EQ(read.nameLine, inferred.nameLine);
    EXPECT_EQ(read.ignoresLines, inferred.ignoresLines);
    EXPECT_EQ(read.ignoreValue, inferred.ignoreValue);
    EXPECT_EQ(second.run.settings.fieldSeparator, first.run.settings.fieldSeparator);
    platform::TextReader input;
    std::string error;
    ASSERT_TRUE(input.open("data.csv", &error)) << error;
    ASSERT_EQ(endStatus(second.run, asciiReader(second.run, input)), -1) << second.out;
    EXPECT_EQ(second.staged(), want);
    EXPECT_EQ(second.run.counters.recordsRead, first.run.counters.recordsRead);
  }
}

// /USEDEF keeps the inferred table for the run but writes no file under either case of the name.
TEST(LayoutRunTest, UseDefWritesNothing) {
  LayoutRun t("a,b\n1,2\n");
  t.run.settings.useDef = true;
  ASSERT_EQ(t.readLayout(), -1) << t.out;
  EXPECT_EQ(t.out,
            "Layout read from the data: 2 fields separated by \",\", names in line 1\n"
            "Field definition file not written (/USEDEF)\n");
  EXPECT_FALSE(fs::exists("data.def"));
  EXPECT_FALSE(fs::exists("DATA.DEF"));
  printConversionReport(t.run);
  EXPECT_NE(t.out.find("Converting /FROM ASCII using the layout read from the data\n"),
            std::string::npos);
}

// An empty file yields zero columns, so nothing is written, and the message has no "(/USEDEF)"
// suffix.
TEST(LayoutRunTest, AnEmptyFileWritesNoDefFile) {
  LayoutRun t("");
  ASSERT_EQ(t.readLayout(), -1) << t.out;
  EXPECT_EQ(t.run.fieldTable.fieldCount(), 0);
  EXPECT_EQ(t.out,
            "Layout read from the data: 0 fields separated by \",\", no name line\n"
            "Field definition file not written\n");
  EXPECT_FALSE(fs::exists("data.def"));
}

// With mayReplace false a .DEF that now exists stops the write with status 1. The file found there
// is left as it was.
TEST(LayoutRunTest, AFileThatAppearedMeanwhileIsKept) {
  LayoutRun t("a,b\n1,2\n");
  ASSERT_EQ(t.readLayout(), -1);
  writeFile("data.def", "; mine\r\n");
  // Written again: the file found there is the user's now.
  EXPECT_EQ(endStatus(t.run, writeGeneratedDefFile(t.run, DefEntries::kDelimited,
                                                   /*mayReplace=*/false)),
            1);
  EXPECT_EQ(t.out.rfind("Could not write the field definition file data.def: "),
            t.out.find("Could not write"));
  EXPECT_EQ(fileBytes("data.def"), "; mine\r\n");
}

TEST(LayoutRunTest, AFirstLineTooLongIsRefused) {
  // A first line one byte past kRecordByteLimit leaves no layout. The run stops before any .DEF is
  // written, and the message gives the limit.
  LayoutRun t(std::string(kRecordByteLimit + 1, 'x') + "\n1,2\n");
  EXPECT_EQ(t.readLayout(), 1);
  EXPECT_EQ(t.out,
            "Could not read the layout of DATA.CSV from its data: its first line is longer "
            "than 1048576 bytes\n");
  EXPECT_FALSE(fs::exists("data.def"));
}

TEST(LayoutRunTest, ARealExport) {
  // The World Bank export: a header, unquoted text, "NA" for missing numbers.
  const std::string csv = std::string(FOLIOSET_TESTDATA) + "/ascii/worldbank_df.csv";
  // The sample file comes from the test data directory.
  LayoutRun t(fileBytes(csv));
  ASSERT_EQ(t.readLayout(), -1) << t.out;
  const FieldTable& table = t.run.fieldTable;
  // Seven columns plus the X entry. No Z entry follows, since the separator is the comma.
  ASSERT_EQ(table.fieldCount(), 8);
  std::vector<std::string> got;
  for (int i = 0; i < 7; ++i) {
    const FieldDef& f = table.fields[i];
    got.push_back(std::string(1, f.typeLetter) + " " + std::to_string(f.outputLength) + "." +
                  std::to_string(f.decimals) + " " + f.fieldName);
  }
  // The numeric columns keep their NA values as missing. Their decimals are the most seen in any
  // value.
  EXPECT_EQ(got, (Strings{"C 35.0 name", "C 6.0 iso_a2", "N 5.3 HDI", "N 9.0 urban_pop",
                          "N 18.15 unemployment", "N 19.16 pop_growth", "N 16.13 literacy"}));
  const std::vector<std::string> lines = t.records();
  // 178 lines, the first of them the names.
  EXPECT_EQ(t.run.counters.recordsRead, 177);
  ASSERT_EQ(lines.size(), 177u);
  EXPECT_EQ(lines[0].substr(0, 63),
            "Afghanistan                          AF      0.000    8609463  ");
  // Namibia's ISO code is "NA": text in a text column, not a missing mark.
  EXPECT_EQ(lines[112].substr(0, 7), "Namibia");
  // In a column already text, an "NA" is printed as it stands.
  EXPECT_EQ(lines[112].substr(37, 13), "NA      0.606");
}

// --- X lines and /NAMES in the reading pass ------------------------------------

TEST(AsciiReaderSkipTest, XLinesAndNamesKeepLinesFromBeingRecords) {
  // The same five input lines are read under each case's .DEF and name-row choice. Each case gives
  // the records expected to remain.
  struct Case {
    const char* what;
    std::string def;
    NameRow names;
    std::vector<std::string> lines;
    int64_t records;
  } cases[] = {
      {"no X line: every line", "C 5 0 5\r\n", NameRow::kDetect,
       {"#a", "b", "", "  #x", "#c"}, 5},
      {"an X line, also after blanks", "C 5 0 5\r\nX=#\r\n", NameRow::kDetect, {"b", ""}, 2},
      {"an empty X value marks empty lines", "C 5 0 5\r\nX=\r\n", NameRow::kDetect,
       {"#a", "b", "  #x", "#c"}, 4},
      {"/NAMES drops the first line", "C 5 0 5\r\n", NameRow::kForce,
       {"b", "", "  #x", "#c"}, 4},
      {"/NAMES and an X line", "C 5 0 5\r\nX=#\r\n", NameRow::kForce, {"b", ""}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataRun t;
    writeFile("t.def", c.def);
    writeFile("t.txt", "#a\r\nb\r\n\r\n  #x\r\n#c\r\n");
    t.run.settings.defName = "T.DEF";
    t.run.settings.nameRow = c.names;
    ASSERT_EQ(endStatus(t.run, readDefFile(t.run)), -1) << t.out;
    platform::TextReader input;
    std::string error;
    ASSERT_TRUE(input.open("t.txt", &error)) << error;
    ASSERT_EQ(endStatus(t.run, asciiReader(t.run, input)), -1) << t.out;
    EXPECT_EQ(t.run.counters.recordsRead, c.records);
    EXPECT_EQ(t.staged(), c.lines);
  }
}

}  // namespace
}  // namespace folioset
