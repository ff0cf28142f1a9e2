/*
 * These tests check the range lists stage by stage, each on a fresh TestRun whose console output
 * is captured in t.out. They cover parsing with its exact error lines, resolving field references
 * against a small table, fitting to the column width, and cutting /PRINT columns from text.
 * Accepted texts are tried as each kind; refused ones only as /SUM.
 */
#include "staging/column_ranges.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "toolkit/toolkit.h"

namespace folioset {
namespace {

using testsupport::TestRun;
using testsupport::endStatus;
using Entries = std::vector<std::pair<int, int>>;

// rangeListError prints this text after its error line, so every refused case expects it last.
const char kFormatBlock[] =
    "/BREAK, /SUM, and /PRINT specification is of format:\n"
    "  { Cn[-n] | Vn } [ , { Cn[-n] | Vn } ]...\n"
    "where \"C\" indicates physical column on output and \"V\" indicates\n"
    "the variable number (for /FROM ASCII or /FROM DBASE).  E.g. "
    "\"C1-5,V6\"\n"
    "Up to 10 of each specification can be provided.\n";

// The entries of `kind` as parsed: (first, last).
Entries rangesOf(const Run& run, int kind) {
  Entries result;
  for (const ColumnRange& range : run.rangeLists.ranges[kind]) {
    // All-zero slots are the unused ones, so only entries that were set are listed.
    if (range.first == 0 && range.last == 0) continue;
    result.emplace_back(range.first, range.last);
  }
  return result;
}

// The entries of `kind` fitted into the column: (begin, length).
Entries spansOf(const Run& run, int kind) {
  Entries result;
  for (const ColumnSpan& span : run.rangeLists.spans[kind]) {
    if (span.begin == 0 && span.length == 0) continue;
    result.emplace_back(span.begin, span.length);
  }
  return result;
}

// The slots follow the same order as the table in parseRangeLists, so `kind` picks the text that
// kind is parsed from.
void setRangeListText(Run& run, int kind, const std::string& text) {
  std::string* texts[] = {nullptr, &run.settings.breakText,
                          &run.settings.sumText, &run.settings.printText};
  *texts[kind] = text;
}

struct AcceptedCase {
  const char* text;
  const char* fromKind;
  Entries expected;
};

TEST(ParseRangeListsTest, AcceptedTexts) {
  // Overlap is allowed ("C1-3,C2"). "C1,V2-10" shows a field range filling exactly the tenth
  // entry, one short of being refused.
  const AcceptedCase cases[] = {
      {"C10-15,C30", "F", {{10, 15}, {30, 30}}},
      {"C3-3", "F", {{3, 3}}},
      {"C3-0", "F", {{3, 3}}},  // an end of 0 counts as not given
      {"C1-", "F", {{1, 1}}},
      {"C1,5", "F", {{1, 1}, {5, 5}}},
      {"C1-3,C2", "F", {{1, 3}, {2, 2}}},
      {"C1-5,V6", "A", {{1, 5}, {-6, -6}}},  // the example the error block gives
      {"V3-5", "A", {{-3, -3}, {-4, -4}, {-5, -5}}},
      {"V12", "A", {{-12, -12}}},
      {"V4-4", "D", {{-4, -4}}},
      {"V2-3,C7-9", "D", {{-2, -2}, {-3, -3}, {7, 9}}},
      // The letter is not carried past the comma: the 5 is a column.
      {"V1,5", "A", {{-1, -1}, {5, 5}}},
      {"C1,C2,C3,C4,C5,C6,C7,C8,C9,C10",
       "F",
       {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5},
        {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}}},
      {"C1,V2-10", "A",
       {{1, 1}, {-2, -2}, {-3, -3}, {-4, -4}, {-5, -5},
        {-6, -6}, {-7, -7}, {-8, -8}, {-9, -9}, {-10, -10}}},
      {"C32767", "F", {{32767, 32767}}},
      {"C007", "F", {{7, 7}}},
  };
  for (const AcceptedCase& c : cases) {
    for (int kind : {kBreak, kSum, kPrint}) {
      TestRun t;
      t.run.settings.inputKind = testsupport::inputKindOf(c.fromKind);
      setRangeListText(t.run, kind, c.text);
      // Each accepted text must give status -1 and print nothing.
      int status = endStatus(t.run, parseRangeLists(t.run));
      EXPECT_EQ(status, -1) << c.text << "\n" << t.out;
      EXPECT_EQ(rangesOf(t.run, kind), c.expected) << c.text;
      EXPECT_EQ(t.out, "") << c.text;
    }
  }
}

struct RefusedCase {
  const char* text;
  const char* fromKind;
  const char* output;  // everything before the format block
};

TEST(ParseRangeListsTest, RefusedTextsPrintTheErrorBlock) {
  // "C1,C2,...,C9," takes 27 characters and "C10," four more, so the eleventh 'C' is at 32. In
  // "C1-400000" the end reaches 40000 at the fourth digit, position 8. "C1,C2,V3-12" would need
  // entries 2 to 11.
  const RefusedCase cases[] = {
      {"C1-C5", "F", "  Invalid character C at position   4 in C1-C5,\n"},
      {"C1-C5,V6", "A",
       "  Invalid character C at position   4 in C1-C5,V6,\n"},
      {"C5-3", "F",
       "End range must be greater than begin range\n"
       "  Invalid character , at position   5 in C5-3,\n"},
      {"V7-2", "A",
       "End range must be greater than begin range\n"
       "  Invalid character , at position   5 in V7-2,\n"},
      {"C1,", "F", "  Invalid character , at position   4 in C1,,\n"},
      {"C1, C5", "F", "  Invalid character   at position   4 in C1, C5,\n"},
      {"C1;C2", "F", "  Invalid character ; at position   3 in C1;C2,\n"},
      {"CC1", "F", "  Invalid character C at position   2 in CC1,\n"},
      {"5", "F", "  Invalid character 5 at position   1 in 5,\n"},
      {"-5", "F", "  Invalid character - at position   1 in -5,\n"},
      {"C-5", "F", "  Invalid character - at position   2 in C-5,\n"},
      {"C1-2-3", "F", "  Invalid character - at position   5 in C1-2-3,\n"},
      {"C0", "F", "  Invalid character , at position   3 in C0,\n"},
      {"c1", "F", "  Invalid character c at position   1 in c1,\n"},
      // The state outlives the comma: 4 fills the next entry's end.
      {"C1-3,4", "F", "  Invalid character , at position   7 in C1-3,4,\n"},
      {"C1,V2", "F",
       "Cannot use Variable specification if not /FROM ASCII or /FROM "
       "DBASE\n"
       "  Invalid character V at position   4 in C1,V2,\n"},
      // An eleventh entry, by letter, by bare digit and by field range.
      {"C1,C2,C3,C4,C5,C6,C7,C8,C9,C10,C11", "F",
       "  Invalid character C at position  32 in "
       "C1,C2,C3,C4,C5,C6,C7,C8,C9,C10,C11,\n"},
      {"C1,2,3,4,5,6,7,8,9,10,11", "F",
       "  Invalid character 1 at position  23 in "
       "C1,2,3,4,5,6,7,8,9,10,11,\n"},
      {"V1-11", "A", "  Invalid character , at position   6 in V1-11,\n"},
      {"C1,C2,V3-12", "D",
       "  Invalid character , at position  12 in C1,C2,V3-12,\n"},
      // Numbers past 32767, named at the digit that passes it.
      {"C32768", "F", "  Invalid character 8 at position   6 in C32768,\n"},
      {"V99999", "A", "  Invalid character 9 at position   6 in V99999,\n"},
      {"C1-400000", "F",
       "  Invalid character 0 at position   8 in C1-400000,\n"},
  };
  for (const RefusedCase& c : cases) {
    TestRun t;
    t.run.settings.inputKind = testsupport::inputKindOf(c.fromKind);
    // All refused cases go through sumText; the same parser serves every kind.
    t.run.settings.sumText = c.text;
    int status = endStatus(t.run, parseRangeLists(t.run));
    EXPECT_EQ(status, kExitRefused) << c.text;
    EXPECT_EQ(t.out, std::string(c.output) + kFormatBlock) << c.text;
  }
}

// The ';' lands at zeros + 2. With 996 zeros it is at 998, printed as three digits after the
// space. With 998 zeros it reaches 1000, which gets the '%' mark.
TEST(ParseRangeListsTest, PositionsOfFourDigitsOverflowTheirField) {
  struct {
    size_t zeros;
    const char* where;
  } cases[] = {{996, " 998"}, {997, " 999"}, {998, " %1000"}, {1500, " %1502"}};
  for (const auto& c : cases) {
    TestRun t;
    // "C", zeros that keep the column at 0, then a refused ";".
    std::string text = "C" + std::string(c.zeros, '0') + ";";
    t.run.settings.printText = text;
    EXPECT_EQ(endStatus(t.run, parseRangeLists(t.run)), kExitRefused);
    EXPECT_EQ(t.out.substr(0, t.out.find('\n')),
              std::string("  Invalid character ; at position") + c.where +
                  " in " + text + ",")
        << c.zeros;
  }
}

TEST(ParseRangeListsTest, PositionsOfEightDigitsKeepAllTheirDigits) {
  TestRun t;
  // A control file can hold a list this long.
  t.run.settings.printText = "C" + std::string(9999998, '0') + ";";
  EXPECT_EQ(endStatus(t.run, parseRangeLists(t.run)), kExitRefused);
  EXPECT_EQ(t.out.substr(0, t.out.find(" in ")),
            "  Invalid character ; at position %10000000");
}

// Break fails first, so sum is never parsed and stays empty from the reset, and print's "C?" is
// never reported.
TEST(ParseRangeListsTest, KindsAreParsedInOrderAndTheFirstErrorEndsIt) {
  TestRun t;
  t.run.settings.breakText = "C1;";
  t.run.settings.sumText = "C2";
  t.run.settings.printText = "C?";
  EXPECT_EQ(endStatus(t.run, parseRangeLists(t.run)), kExitRefused);
  EXPECT_EQ(t.out,
            std::string("  Invalid character ; at position   3 in C1;,\n") +
                kFormatBlock);
  EXPECT_TRUE(rangesOf(t.run, kSum).empty());

  // An empty sumText is skipped, while break and print still parse.
  TestRun all;
  all.run.settings.breakText = "C1-3";
  all.run.settings.sumText = "";
  all.run.settings.printText = "C4-9,C1";
  ASSERT_EQ(endStatus(all.run, parseRangeLists(all.run)), -1);
  EXPECT_EQ(rangesOf(all.run, kBreak), (Entries{{1, 3}}));
  EXPECT_TRUE(rangesOf(all.run, kSum).empty());
  EXPECT_EQ(rangesOf(all.run, kPrint), (Entries{{4, 9}, {1, 1}}));
}

// The fields sit at columns 1, 13 and 23. Only the second has a picture, so sum entries resolved
// from the others get an empty one.
FieldTable threeFields() {
  FieldTable table;
  FieldDef name;
  name.outputStart = 1;
  name.outputLength = 10;
  FieldDef amount;
  amount.typeLetter = 'N';
  amount.outputStart = 13;
  amount.outputLength = 8;
  amount.picture = "#####.##";
  FieldDef code;
  code.outputStart = 23;
  code.outputLength = 3;
  table.fields = {name, amount, code};
  table.values.resize(3);
  return table;
}

// In the sum list, V3 becomes 23 to 25 with an empty picture and V2 becomes 13 to 20 with
// "#####.##". C40-42 keeps its slot's empty picture. Print's V2-3 was split into two entries
// before resolving.
TEST(ResolveFieldRangesTest, FieldsBecomeTheirColumnsAndSumsTakePictures) {
  TestRun t;
  t.run.fieldTable = threeFields();
  t.run.settings.inputKind = InputKind::kDelimited;
  t.run.settings.breakText = "V1";
  t.run.settings.sumText = "V3,V2,C40-42";
  t.run.settings.printText = "C1-4,V2-3";
  ASSERT_EQ(endStatus(t.run, parseRangeLists(t.run)), -1);
  ASSERT_EQ(endStatus(t.run, resolveFieldRanges(t.run)), -1);
  EXPECT_EQ(rangesOf(t.run, kBreak), (Entries{{1, 10}}));
  EXPECT_EQ(rangesOf(t.run, kSum), (Entries{{23, 25}, {13, 20}, {40, 42}}));
  EXPECT_EQ(rangesOf(t.run, kPrint), (Entries{{1, 4}, {13, 20}, {23, 25}}));
  const auto& pictures = t.run.rangeLists.sumPicture;
  EXPECT_EQ(pictures[0], "");
  EXPECT_EQ(pictures[1], "#####.##");
  EXPECT_EQ(pictures[2], "");
}

// The parser accepts V4; only resolving finds that the table has three fields.
TEST(ResolveFieldRangesTest, FieldBeyondTheTableIsRefused) {
  TestRun t;
  t.run.fieldTable = threeFields();
  t.run.settings.inputKind = InputKind::kDelimited;
  t.run.settings.printText = "V1,V4";
  ASSERT_EQ(endStatus(t.run, parseRangeLists(t.run)), -1);
  EXPECT_EQ(endStatus(t.run, resolveFieldRanges(t.run)), kExitRefused);
  EXPECT_EQ(t.out,
            "Variable 4 of /BREAK, /SUM, or /PRINT specification is not "
            "defined\n");
}

const char kSkipping[] =
    "/SUM, /BREAK, or /PRINT specification begins outside of printed area.  "
    "Skipping.\n";
const char kTruncating[] =
    "/SUM, /BREAK, or /PRINT specification ends outside of printed area.  "
    "Truncating.\n";

struct ClipCase {
  int kind;
  Entries before;
  int width;
  Entries after;
  std::string output;
};

TEST(FitRangeListsTest, EntriesAreFittedToTheColumnWidth) {
  // In the fifth case the width is 38. 30 to 45 is cut to 9 with the truncating warning, and 40 to
  // 41 is skipped with the other warning. 1 to 40 is cut to 38 with no second warning, and the
  // three kept entries move up over the skipped slot.
  const ClipCase cases[] = {
      {kSum, {{10, 15}, {30, 30}}, 38, {{10, 6}, {30, 1}}, ""},
      {kBreak, {{1, 5}}, 3, {{1, 3}}, kTruncating},
      {kPrint, {{1, 10}, {50, 60}}, 38, {{1, 10}}, kSkipping},
      {kPrint, {{50, 50}, {60, 60}, {1, 1}}, 38, {{1, 1}}, kSkipping},
      {kBreak,
       {{30, 45}, {40, 41}, {1, 40}, {38, 38}},
       38,
       {{30, 9}, {1, 38}, {38, 1}},
       std::string(kTruncating) + kSkipping},
      // A field reference that nothing resolved addresses no column.
      {kPrint, {{-3, -3}, {2, 4}}, 38, {{2, 3}}, ""},
      // A field shown with no width keeps a length of 0.
      {kPrint, {{5, 4}}, 38, {{5, 0}}, ""},
  };
  for (const ClipCase& c : cases) {
    TestRun t;
    t.run.geometry.columnWidth = c.width;
    for (size_t j = 0; j < c.before.size(); ++j) {
      // Ranges are set directly, bypassing the parser, so shapes it never makes, such as (5, 4),
      // can be tried.
      t.run.rangeLists.ranges[c.kind][j] = {c.before[j].first,
                                            c.before[j].second};
    }
    fitRangeLists(t.run);
    EXPECT_EQ(spansOf(t.run, c.kind), c.after);
    EXPECT_EQ(t.out, c.output);
  }
}

// Warnings are tracked per kind, so each kind prints both again. At width 10, 20 and 30 are
// skipped, 5 to 15 becomes (5, 6) and 8 to 12 becomes (8, 3). Skipping prints first because the
// first entry is skipped.
TEST(FitRangeListsTest, EachWarningAtMostOncePerKind) {
  TestRun t;
  t.run.geometry.columnWidth = 10;
  for (int kind : {kBreak, kSum, kPrint}) {
    auto& list = t.run.rangeLists.ranges[kind];
    list[0] = {20, 20};
    list[1] = {5, 15};
    list[2] = {30, 30};
    list[3] = {8, 12};
  }
  fitRangeLists(t.run);
  const std::string one_kind = std::string(kSkipping) + kTruncating;
  EXPECT_EQ(t.out, one_kind + one_kind + one_kind);
  for (int kind : {kBreak, kSum, kPrint}) {
    EXPECT_EQ(spansOf(t.run, kind), (Entries{{5, 6}, {8, 3}}));
  }
}

// 50 to 55 lies past width 38, so entry 1 moves to slot 0 with its picture and slot 1's picture is
// cleared.
TEST(FitRangeListsTest, SumPictureMovesUpWithItsEntry) {
  TestRun t;
  t.run.geometry.columnWidth = 38;
  auto& lists = t.run.rangeLists;
  lists.ranges[kSum][0] = {50, 55};
  lists.sumPicture[0] = "######";
  lists.ranges[kSum][1] = {1, 8};
  lists.sumPicture[1] = "#####.##";
  fitRangeLists(t.run);
  EXPECT_EQ(spansOf(t.run, kSum), (Entries{{1, 8}}));
  EXPECT_EQ(lists.sumPicture[0], "#####.##");
  EXPECT_EQ(lists.sumPicture[1], "");
}

// Spans (1, 5) and (20, 3) pick "ABCDE" and "TUV", each followed by the gap. With skip 1 the
// leading letter is passed over, so the same columns come out.
TEST(SelectPrintColumnsTest, RangesFollowedByTheGap) {
  TestRun t;
  t.run.settings.gapString = "  ";
  auto& list = t.run.rangeLists.spans[kPrint];
  list[0] = {1, 5};
  list[1] = {20, 3};
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  EXPECT_EQ(selectPrintColumns(t.run, text, 0), "ABCDE  TUV  ");
  // Header entries carry their alignment letter in front.
  EXPECT_EQ(selectPrintColumns(t.run, "C" + text, 1), "ABCDE  TUV  ");
  // Ranges reaching past the text give what is there, or nothing.
  EXPECT_EQ(selectPrintColumns(t.run, "ABC", 0), "ABC    ");
  EXPECT_EQ(selectPrintColumns(t.run, "", 0), "    ");
  // An empty entry ends the list.
  list[1] = {};
  list[2] = {2, 2};
  t.run.settings.gapString = "";
  EXPECT_EQ(selectPrintColumns(t.run, text, 0), "ABCDE");
}

// The call appends to what `out` already holds. "xyz" has only "yz" in columns 2 to 4, and the gap
// still follows.
TEST(SelectPrintColumnsTest, AppendingKeepsWhatIsThere) {
  TestRun t;
  t.run.settings.gapString = "|";
  t.run.rangeLists.spans[kPrint][0] = {2, 3};
  std::string out = "kept:";
  appendPrintColumns(t.run, "ABCDEF", 0, out);
  appendPrintColumns(t.run, "xyz", 0, out);
  EXPECT_EQ(out, "kept:BCD|yz|");
}

TEST(SelectPrintColumnsTest, PositionsAreDisplayColumns) {
  TestRun t;
  t.run.settings.gapString = "|";
  auto& list = t.run.rangeLists.spans[kPrint];
  // In the first text the two-byte sequence is one column, so column 8 is the 'A'. Three 2-column
  // characters fill columns 1 to 6, so column 8 is the 'y'. Columns 2 to 4 begin on the second
  // half of the first character, which comes out as a blank.
  list[0] = {8, 1};
  list[1] = {2, 3};
  const std::string wide = "\xE4\xB8\xAD";  // 2 columns
  struct Case {
    std::string text;
    std::string selected;
  } cases[] = {
      {"Z\xC3\xBCrich A", "A|\xC3\xBCri|"},
      {wide + wide + wide + "xyz", "y| " + wide + "|"},  // a half becomes a blank
      {"Z\xFCrich AB", "A|\xFCri|"},                   // not UTF-8: bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(selectPrintColumns(t.run, c.text, 0), c.selected);
  }
  // /CHARSET=BYTES counts bytes whatever the text.
  t.run.settings.charset = "BYTES";
  t.run.settings.bytesOnly = true;  // as validation sets it
  EXPECT_EQ(selectPrintColumns(t.run, "Z\xC3\xBCrich A", 0), " |\xC3\xBCr|");
}

}  // namespace
}  // namespace folioset
