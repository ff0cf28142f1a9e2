/*
 * Exercises the two record formatting calls through a DataRun fixture: formatNumericField, which
 * rewrites a field's value as its picture's text, and stageFormattedRecord, which lays out all
 * fields with the gap, counts lines wider than the column or than a staged line, and stages the
 * line. Each test sets a field table with setFields, fills the values, makes the call and checks
 * the values, stageBuffer, the counters or the staged lines. Every staging call is expected to end
 * with status -1.
 */
#include "dataimport/record_format.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "toolkit/data_run.h"

namespace folioset {
namespace {

using testsupport::DataRun;
using testsupport::endStatus;
using testsupport::field;

TEST(FormatFieldTest, ValueTextThroughTheFieldPicture) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // The cases run in turn through one field, so each also tests the reuse of the picture parsed on
  // the first call. "0.125" in two decimals rounds up to 0.13, and a value too wide for the 8
  // columns, such as the hex "&HFFFFFFFFFFFF", comes back marked with a leading '%' in exponent
  // form.
  const Case cases[] = {
      {"1234.5", " 1234.50"},
      {"-3", "   -3.00"},
      {"12.50", "   12.50"},
      {"1 234", " 1234.00"},  // blanks inside a number are ignored
      {"1,234", "    1.00"},  // reading stops at the comma
      {"1.5E2", "  150.00"},
      {"", "    0.00"},
      {"NA", "    0.00"},
      {"nan", "    0.00"},
      {"-0", "    0.00"},  // a negative zero shows no sign
      {"&O17", "   15.00"},
      {"&17", "   15.00"},
      {"&hff", "  255.00"},
      {"&HFFFFFFFFFFFF", "% 2814.75D+11"},
      {"0.125", "    0.13"},
  };
  DataRun t;
  t.setFields({field('N', 8, 8, 2)});
  for (const Case& c : cases) {
    t.run.fieldTable.values[0] = c.text;
    formatNumericField(t.run, 1);
    EXPECT_EQ(t.run.fieldTable.values[0], c.shown) << "text '" << c.text << "'";
  }
}

TEST(FormatFieldTest, NumbersBeyondTheRealRangeAreMarkedAsOverflow) {
  DataRun t;
  t.setFields({field('N', 8, 8, 2)});
  // Both signs of a number past the real range must give text that begins with the '%' overflow
  // mark, whatever follows it.
  for (const char* text : {"1e400", "-1e400"}) {
    t.run.fieldTable.values[0] = text;
    formatNumericField(t.run, 1);
    const std::string& shown = t.run.fieldTable.values[0];
    ASSERT_FALSE(shown.empty()) << text;
    EXPECT_EQ(shown[0], '%') << text << " gave '" << shown << "'";
  }
}

TEST(FormatFieldTest, PictureSetAnewIsTheOneUsed) {
  // Even a new picture of the same length replaces the one parsed before.
  DataRun t;
  t.setFields({field('N', 8, 8, 2)});
  // Each picture differs from the text of the one parsed before, so formatNumericField parses it
  // anew; the last entry repeats the first to show that the earlier picture returns as it was.
  const std::vector<std::pair<std::string, std::string>> shownWith = {
      {"#####.##", "   12.35"},
      {"####.###", "  12.346"},
      {"########", "      12"},
      {"###.#", " 12.3"},
      {"#####.##", "   12.35"}};
  for (const auto& [picture, shown] : shownWith) {
    t.run.fieldTable.fields[0].picture = picture;
    t.run.fieldTable.values[0] = "12.3456";
    formatNumericField(t.run, 1);
    EXPECT_EQ(t.run.fieldTable.values[0], shown) << picture;
  }
  // A new table with more fields than were parsed.
  t.setFields({field('N', 6, 6, 1), field('N', 9, 9, 3)});
  t.run.fieldTable.values = {"12.3456", "12.3456"};
  formatNumericField(t.run, 1);
  formatNumericField(t.run, 2);
  EXPECT_EQ(t.run.fieldTable.values[0], "  12.3");
  EXPECT_EQ(t.run.fieldTable.values[1], "   12.346");
}

TEST(FormatFieldTest, FieldWithoutPictureKeepsItsText) {
  // A numeric table field of length 0 has no picture and is never shown.
  DataRun t;
  // An empty picture makes formatNumericField return before touching the value, so "12" stays as
  // typed.
  t.setFields({field('N', 0, 0)});
  t.run.fieldTable.values[0] = "12";
  formatNumericField(t.run, 1);
  EXPECT_EQ(t.run.fieldTable.values[0], "12");
}

struct LayoutCase {
  const char* what;
  std::vector<FieldDef> fields;
  std::vector<std::string> values;
  std::string line;
};

TEST(FormatRecordTest, LaysOutTheShownFieldsWithTheGap) {
  // 'M' falls to the default case of the type switch: nothing is written for the field, but
  // endField and the gap after it still run.
  FieldDef other = field('C', 3, 4);
  other.typeLetter = 'M';
  // In the worked example the gap is two blanks: "Smith" fills 10 columns as "Smith" plus 5
  // blanks, then 2 gap blanks, then " 1234.50", giving 8 blanks between the two values.
  const LayoutCase cases[] = {
      {"the worked example",
       {field('C', 10, 10), field('N', 8, 8, 2), field('D', 8, 8)},
       {"Smith", " 1234.50", "19930401"},
       "Smith        1234.50  19930401"},
      {"a long character value keeps its first characters",
       {field('C', 10, 4), field('L', 1, 1)},
       {"Smithers", "T"},
       "Smit  T"},
      {"a long numeric text keeps its last characters",
       {field('N', 5, 5), field('C', 1, 1)},
       {"%1234567", "x"},
       "34567  x"},
      {"trailing blanks of a number are dropped before aligning",
       {field('N', 5, 6)},
       {"12   "},
       "    12"},
      {"a number never formatted shows as blanks",
       {field('N', 0, 5), field('C', 1, 1)},
       {"", "x"},
       "       x"},
      {"a field of width 0 leaves no trace, not even a gap",
       {field('C', 3, 3), field('C', 3, 0), field('C', 3, 3)},
       {"abc", "zzz", "def"},
       "abc  def"},
      {"the last shown field keeps its gap when the last entries are hidden",
       {field('C', 3, 3), field('Z', 0, 0)},
       {"abc", ""},
       "abc  |"},
      {"an unknown type letter gives only its gap",
       {field('C', 1, 1), other, field('C', 1, 1)},
       {"a", "zzz", "b"},
       "a    b"},
  };
  for (const LayoutCase& c : cases) {
    DataRun t;
    t.setFields(c.fields);
    t.run.fieldTable.values = c.values;
    ASSERT_EQ(endStatus(t.run, stageFormattedRecord(t.run)), -1) << c.what;
    std::string expected = c.line;
    // A '|' marks where trailing blanks end, which the staged record
    // cannot tell from its own padding.
    const bool marked = !expected.empty() && expected.back() == '|';
    if (marked) expected.pop_back();
    EXPECT_EQ(t.run.stageBuffer.substr(0, expected.size()), expected) << c.what;
    EXPECT_EQ(t.run.stageBuffer.size(), 200u) << c.what;
    EXPECT_EQ(t.run.stageBuffer.find_first_not_of(' ', expected.size()),
              std::string::npos)
        << c.what;
    EXPECT_EQ(t.run.counters.linesStaged, 1) << c.what;
  }
}

TEST(FormatRecordTest, TruncationIsCountedAgainstTheColumnWidth) {
  DataRun t;
  // Two 5-column fields and the 2-column gap make 12 columns; a line is counted as truncated only
  // when it is longer than the column width, so 12 is not counted and 11 is.
  t.setFields({field('C', 5, 5), field('C', 5, 5)});  // 12 characters
  t.run.fieldTable.values = {"a", "b"};
  t.run.geometry.columnWidth = 12;
  ASSERT_EQ(endStatus(t.run, stageFormattedRecord(t.run)), -1);
  EXPECT_EQ(t.run.counters.linesTruncated, 0);
  t.run.geometry.columnWidth = 11;
  ASSERT_EQ(endStatus(t.run, stageFormattedRecord(t.run)), -1);
  EXPECT_EQ(t.run.counters.linesTruncated, 1);
  EXPECT_EQ(t.staged(), (std::vector<std::string>{"a      b", "a      b"}));
}

TEST(FormatRecordTest, LongLineIsStagedAsItsFirst200Characters) {
  DataRun t;
  // The built line is 150 + 2 + 100 = 252 columns, and only the first 200 are staged: 150 'a', the
  // 2 gap blanks and 48 'b'.
  t.setFields({field('C', 150, 150), field('C', 100, 100)});
  t.run.fieldTable.values = {std::string(150, 'a'), std::string(100, 'b')};
  t.run.geometry.columnWidth = 38;
  ASSERT_EQ(endStatus(t.run, stageFormattedRecord(t.run)), -1);
  EXPECT_EQ(t.run.counters.linesTruncated, 1);
  const std::vector<std::string> staged = t.staged();
  ASSERT_EQ(staged.size(), 1u);
  EXPECT_EQ(staged[0], std::string(150, 'a') + "  " + std::string(48, 'b'));
}

TEST(FormatRecordTest, FieldsArePaddedAndCutByDisplayColumns) {
  // ô é: 2 bytes, 1 column; 中 国 人: 3 bytes, 2 columns; U+0301: 0 columns.
  const std::string cote = "C\xC3\xB4te d'Ivoire";
  const std::string zhong = "\xE4\xB8\xAD", guo = "\xE5\x9B\xBD", ren = "\xE4\xBA\xBA";
  // Widths in these cases are display columns. Cutting 中国人 (6 columns) to 5 keeps 中国 (4 columns)
  // and pads a blank; right-aligned, the slice starts at column 1 inside 中, so a blank stands in
  // for it before 国人. "-中" is 3 columns, so 2 blanks lead it in 5.
  struct Case {
    const char* what;
    std::vector<FieldDef> fields;
    std::vector<std::string> values;
    bool bytesOnly;
    std::string line;
  } cases[] = {
      {"an accented value keeps its column",
       {field('C', 14, 14), field('C', 1, 1)}, {cote, "x"}, false,
       cote + "   x"},
      {"a cut inside a wide character leaves a blank in its place",
       {field('C', 9, 5), field('C', 1, 1)}, {zhong + guo + ren, "x"}, false,
       zhong + guo + "   x"},
      {"a long numeric text keeps its last columns",
       {field('N', 0, 5), field('C', 1, 1)}, {zhong + guo + ren, "x"}, false,
       " " + guo + ren + "  x"},
      {"a short value in a numeric field is right-aligned by columns",
       {field('N', 0, 5)}, {"-" + zhong}, false,
       "  -" + zhong},
      {"a combining mark rides with its letter",
       {field('C', 3, 3), field('C', 1, 1)}, {"e\xCC\x81", "x"}, false,
       "e\xCC\x81    x"},
      {"a value that is not UTF-8 is measured in bytes",
       {field('C', 4, 4), field('C', 1, 1)}, {"Z\xFCrich", "x"}, false,
       "Z\xFCri  x"},
      {"/CHARSET=BYTES measures UTF-8 in bytes too",
       {field('C', 4, 4), field('C', 1, 1)}, {cote, "x"}, true,
       "C\xC3\xB4t  x"},
  };
  for (const Case& c : cases) {
    DataRun t;
    t.run.settings.bytesOnly = c.bytesOnly;
    t.setFields(c.fields);
    t.run.fieldTable.values = c.values;
    ASSERT_EQ(endStatus(t.run, stageFormattedRecord(t.run)), -1) << c.what;
    EXPECT_EQ(t.staged(), std::vector<std::string>{c.line}) << c.what;
  }
}

TEST(FormatRecordTest, RecordsWiderThanAStagedLineAreCounted) {
  struct Case {
    const char* what;
    std::vector<FieldDef> fields;
    int64_t cut;
  } cases[] = {
      {"200 columns", {field('C', 1, 99), field('C', 1, 99)}, 0},
      {"201 columns", {field('C', 1, 99), field('C', 1, 100)}, 1},
      {"only the gap after the last shown field is past 200",
       {field('C', 1, 99), field('C', 1, 99), field('C', 1, 0)}, 0},
      {"a field past 200", {field('C', 1, 199), field('N', 1, 9, 2)}, 1},
  };
  // Each case stages the same record twice, so linesCut must read twice the per-line count. It
  // counts fieldsLength, not the full length: 99 + 2 + 99 = 200 is not cut, 99 + 2 + 100 = 201 is,
  // and a trailing gap left by a hidden last field is not counted, since endField runs before that
  // gap is added.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataRun t;
    t.setFields(c.fields);
    ASSERT_EQ(endStatus(t.run, stageFormattedRecord(t.run)), -1);
    ASSERT_EQ(endStatus(t.run, stageFormattedRecord(t.run)), -1);
    EXPECT_EQ(t.run.counters.linesCut, 2 * c.cut);
  }
}

}  // namespace
}  // namespace folioset
