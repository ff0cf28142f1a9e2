/*
 * Tests for DelimitedSplitter::split and asciiReader, driven by tables of cases. Each case builds
 * a fresh DataRun, gives it fields and a /ABORT, /SKIP or /MISSING setting, and checks three
 * things: the RecordSplit result, the values left in run.fieldTable.values, and the console text
 * collected in t.out. The reader tests write DATA.TXT, open a platform::TextReader on it and run
 * asciiReader. They then compare the status from endStatus, the read and staged counters, and the
 * staged lines, so line ends, decoding, the record limit and staging failures are tested through
 * the whole loop.
 */
#include "dataimport/ascii_records.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "dataimport/def_file.h"
#include "platform/text_reader.h"
#include "toolkit/data_run.h"

namespace folioset {

// Found by argument lookup in the type's own namespace, so gtest failure messages name a
// RecordSplit as a word rather than as raw bytes.
void PrintTo(RecordSplit split, std::ostream* os) {
  *os << (split == RecordSplit::kKept      ? "kept"
          : split == RecordSplit::kDropped ? "dropped"
                                           : "stop the run");
}

namespace {

using testsupport::DataRun;
using testsupport::endStatus;
using testsupport::field;
using Values = std::vector<std::string>;

// Shared field definitions. N's expected values show how it formats: "12.5" comes out as "
// 12.50", seven wide with two decimals.
const FieldDef C = field('C', 10, 10);
const FieldDef N = field('N', 7, 7, 2);  // picture ####.##
const FieldDef D = field('D', 8, 8);

// Test-side names for the three bad-record policies; setFlags maps them onto BadRecords.
enum Flags { kAbort, kSkip, kMissing };

constexpr RecordSplit kKept = RecordSplit::kKept;
constexpr RecordSplit kDropped = RecordSplit::kDropped;
constexpr RecordSplit kStop = RecordSplit::kStopRun;

// Anything other than kSkip or kMissing becomes BadRecords::kAbort, which is also SplitCase's
// default.
void setFlags(Run& run, Flags flags) {
  run.settings.badRecords = flags == kSkip      ? BadRecords::kSkip
                            : flags == kMissing ? BadRecords::kFillMissing
                                                : BadRecords::kAbort;
}

// A case that must split cleanly: kKept and nothing on the console. The separator defaults to a
// comma.
struct SplitCase {
  const char* what;
  std::vector<FieldDef> fields;
  std::string record;
  Values values;
  Flags flags = kAbort;
  std::string separator = ",";
};

// Example, the blank case: in "\"abc\" ,12" the quote at 4 closes, because a blank and then ','
// follow it. The front jumps to 4+1+1=6, which is the comma. The N field therefore takes the empty
// slice 6..6 and shows "   0.00", and the "12" is never read.
TEST(SplitRecordTest, Values) {
  const SplitCase cases[] = {
      {"the worked example",
       {C, N, D, C},
       "\"Smith, J.\",12.5,19930401,\"He said \"no\"\"",
       {"Smith, J.", "  12.50", "19930401", "He said \"no\""}},
      {"a blank after the closing quote is taken as the separator",
       {C, N},
       "\"abc\" ,12",
       {"abc", "   0.00"}},
      {"two quotes in a row are the empty text", {C, N}, "\"\",5", {"", "   5.00"}},
      {"a quote that is followed by text does not close",
       {C, N},
       "\"ab\"c\",1",
       {"ab\"c", "   1.00"}},
      {"blanks before the first field make it unquoted",
       {C, N},
       " \"abc\",1",
       {" \"abc\"", "   1.00"}},
      {"blanks before a separator stay, blanks after one go",
       {D, D},
       "  12 ,  34 ",
       {"  12 ", "34 "}},
      {"a numeric field not in the input is empty",
       {field('N', 0, 7, 2), C},
       "x",
       {"", "x"}},
      {"surplus fields are ignored", {N}, "1,2,3", {"   1.00"}},
      {"an empty unquoted character value", {N, C, N}, "1,,3",
       {"   1.00", "", "   3.00"}},
      {"a lone quote is the empty text", {N, C, N}, "1,\",3",
       {"   1.00", "", "   3.00"}},
      {"a lone quote followed by blanks", {N, C, N}, "1,\"  ,3",
       {"   1.00", "", "   3.00"}},
      {"an unquoted value may hold quotes", {C, N}, "ab\"c,1", {"ab\"c", "   1.00"}},
      {"bytes are kept as they are", {C, C}, "\xff\x01,\x7f\"", {"\xff\x01", "\x7f\""}},
      {"another separator", {C, N}, "\"a;b\";7", {"a;b", "   7.00"}, kAbort, ";"},
      {"a tab separator", {C, C}, "x\ty", {"x", "y"}, kAbort, "\t"},
      {"a blank separator", {N, N, N}, "1 2  3", {"   1.00", "   2.00", "   3.00"},
       kAbort, " "},
      {"a blank separator after a quoted value", {C, N}, "\"a b\" 5",
       {"a b", "   5.00"}, kAbort, " "},
      {"a separator of two characters", {C, N, C}, "\"a\"||5||b",
       {"a", "   5.00", "b"}, kAbort, "||"},
      {"/MISSING: missing trailing fields", {N, D, C}, "1",
       {"   1.00", "0", ""}, kMissing},
      {"/MISSING: an empty line", {N, N}, "", {"   0.00", "   0.00"}, kMissing},
      {"an empty line fills a first numeric field", {N}, "", {"   0.00"}},
  };
  // A new DataRun and a new splitter per case, so no values or console text carry over between
  // cases.
  for (const SplitCase& c : cases) {
    DataRun t;
    t.setFields(c.fields);
    t.run.settings.fieldSeparator = c.separator;
    setFlags(t.run, c.flags);
    EXPECT_EQ(DelimitedSplitter().split(t.run, c.record), kKept) << c.what;
    EXPECT_EQ(t.run.fieldTable.values, c.values) << c.what;
    // Any message written by the splitter would land in t.out, so an empty string proves the
    // record raised no error.
    EXPECT_EQ(t.out, "") << c.what;
  }
}

// A case that must fail or report. `console` is the exact expected text, including the advice line
// under /ABORT.
struct ErrorCase {
  const char* what;
  std::vector<FieldDef> fields;
  std::string record;
  Flags flags;
  RecordSplit split;
  std::string console;
};

// The advice that adviseOtherOptions writes, followed by the newline that writeLine adds.
const char kAdvice[] =
    "Consider using /SKIP or /MISSING options unless maybe it's FIXED?\n";

// In the case of {N, N, N} on "", field 1 finds the separator appended at position 0 and takes "".
// Fields 2 and 3 each report a missing delimiter, and /SKIP prints both before dropping the
// record.
TEST(SplitRecordTest, Errors) {
  const ErrorCase cases[] = {
      {"missing delimiter", {C, N, N, N}, "\"a\",1,2", kAbort, kStop,
       "Error: Missing delimiter.  Record:  7, field 4\n"
       "  Record: \"a\",1,2\n" +
           std::string(kAdvice)},
      {"missing delimiter, /SKIP", {C, N, N, N}, "\"a\",1,2", kSkip, kDropped,
       "Error: Missing delimiter.  Record:  7, field 4\n"
       "  Record: \"a\",1,2\n"},
      {"missing delimiter, /SKIP reports every failing field",
       {N, N, N}, "", kSkip, kDropped,
       "Error: Missing delimiter.  Record:  7, field 2\n"
       "  Record: \n"
       "Error: Missing delimiter.  Record:  7, field 3\n"
       "  Record: \n"},
      {"/SKIP goes on after an unclosed quote", {C, C, N}, "\"ab,1", kSkip,
       kDropped,
       "Error: No quotes.  Record:  7, field 1\n"
       "Error: No quotes.  Record:  7, field 2\n"},
      {"/MISSING reads on from an unclosed quote", {C, C}, "\"ab", kMissing,
       kKept,
       "Error: No quotes.  Record:  7, field 1\n"
       "  Record: \"ab\n"
       "Error: No quotes.  Record:  7, field 2\n"
       "  Record: \"ab\n"},
      {"missing delimiter, /MISSING", {C, N, N, N}, "\"a\",1,2", kMissing,
       kKept, ""},
      {"a character field missing at the end", {C, C}, "x", kAbort, kStop,
       "Error: Missing delimiter.  Record:  7, field 2\n"
       "  Record: x\n" +
           std::string(kAdvice)},
      {"an empty line", {D, N}, "", kAbort, kStop,
       "Error: Missing delimiter.  Record:  7, field 2\n"
       "  Record: \n" +
           std::string(kAdvice)},
      {"no quotes", {C, N}, "\"abc,1", kAbort, kStop,
       "Error: No quotes.  Record:  7, field 1\n"
       "  Record: \"abc,1\n" +
           std::string(kAdvice)},
      {"no quotes, /SKIP", {N, C, N}, "1,\"abc,1", kSkip, kDropped,
       "Error: No quotes.  Record:  7, field 2\n"},
      {"no quotes, /MISSING", {C, N, C}, "\"abc,1", kMissing, kKept,
       "Error: No quotes.  Record:  7, field 1\n"
       "  Record: \"abc,1\n"},
      {"a quote that never closes", {C, N}, "\"a\"b\"c\"d,1", kAbort, kStop,
       "Error: No quotes.  Record:  7, field 1\n"
       "  Record: \"a\"b\"c\"d,1\n" +
           std::string(kAdvice)},
  };
  // Only the result and the console are compared here. The values of a failed record are checked
  // in the test of failed fields further down.
  for (const ErrorCase& c : cases) {
    DataRun t;
    t.setFields(c.fields);
    setFlags(t.run, c.flags);
    // The error head prints this count. The doubled blank in "Record:  7" comes from numberText's
    // text for the number.
    t.run.counters.recordsRead = 7;
    EXPECT_EQ(DelimitedSplitter().split(t.run, c.record), c.split) << c.what;
    EXPECT_EQ(t.out, c.console) << c.what;
  }
}

// The console already holds unfinished text. The expected output shows that text ended with a line
// break before the error that moveToRow(15) places.
TEST(SplitRecordTest, ErrorsAreWrittenFromRow15) {
  DataRun t;
  t.setFields({N, N});
  setFlags(t.run, kSkip);
  t.run.counters.recordsRead = 12;
  t.console.write("Reading input file...");
  EXPECT_EQ(DelimitedSplitter().split(t.run, "5"), kDropped);
  EXPECT_EQ(t.out,
            "Reading input file...\n"
            "Error: Missing delimiter.  Record:  12, field 2\n"
            "  Record: 5\n");
}

// split clears every value first, so a field that fails or is skipped shows "" rather than text
// from the record before it.
TEST(SplitRecordTest, FailedFieldsNeverShowThePreviousRecord) {
  DataRun t;
  t.setFields({C, N, C});
  setFlags(t.run, kMissing);
  // One splitter for all, as a reading loop has.
  DelimitedSplitter splitter;
  ASSERT_EQ(splitter.split(t.run, "\"first\",1,\"x\""), kKept);
  ASSERT_EQ(t.run.fieldTable.values, (Values{"first", "   1.00", "x"}));
  // A short record, and one whose quoted value never closes.
  ASSERT_EQ(splitter.split(t.run, "\"second\""), kKept);
  EXPECT_EQ(t.run.fieldTable.values, (Values{"second", "   0.00", ""}));
  // Example: "\"third" has no closing quote and no lone quote, so field 1 stays "". The N field
  // then reads from position 0 up to the appended comma at 6, and "\"third" formats as 0.00. Field
  // 3 starts at the appended blank, finds no separator and, under /MISSING, stays "".
  ASSERT_EQ(splitter.split(t.run, "\"third"), kKept);
  EXPECT_EQ(t.run.fieldTable.values, (Values{"", "   0.00", ""}));
  // The unclosed quote consumes nothing: the next fields read on from it.
  ASSERT_EQ(splitter.split(t.run, "\"third,12,y"), kKept);
  EXPECT_EQ(t.run.fieldTable.values, (Values{"", "   0.00", "12"}));

  setFlags(t.run, kSkip);
  ASSERT_EQ(splitter.split(t.run, "\"fourth\",4,\"y\""), kKept);
  // Example: after "fifth" closes, the front sits past the appended comma. Both later fields
  // report a missing delimiter and keep the values they were cleared to.
  EXPECT_EQ(splitter.split(t.run, "\"fifth\""), kDropped);
  EXPECT_EQ(t.run.fieldTable.values, (Values{"fifth", "", ""}));
}

// With 5000 fields each failing or searching the same megabyte, only the cached answers of
// findSeparator and findClosingQuote keep the run from scanning the record thousands of times.
TEST(SplitRecordTest, LongLinesWithUnbalancedQuotes) {
  // A megabyte of text behind an opening quote that never closes, with
  // separators and stray quotes in it, and many fields that could each
  // search it again.
  std::string record = "\"";
  while (record.size() < (1u << 20)) record += "abc,\"d\"e, x ";
  std::vector<FieldDef> fields;
  for (int i = 0; i < 5000; ++i) fields.push_back(i % 2 == 0 ? C : N);

  DataRun t;
  t.setFields(fields);
  // /MISSING keeps every field going after each unclosed quote, which is the worst case for
  // repeated searches.
  setFlags(t.run, kMissing);
  t.run.counters.recordsRead = 1;
  DelimitedSplitter splitter;
  ASSERT_EQ(splitter.split(t.run, record), kKept);
  // The quote stays in front of field 2, which takes '"abc'; field 3 opens
  // at a quote that never closes either, and field 4 takes its text.
  EXPECT_EQ(t.out, "Error: No quotes.  Record:  1, field 1\n  Record: " + record +
                       "\nError: No quotes.  Record:  1, field 3\n  Record: " +
                       record + "\n");
  EXPECT_EQ(t.run.fieldTable.values[0], "");
  EXPECT_EQ(t.run.fieldTable.values[1], "   0.00");
  EXPECT_EQ(t.run.fieldTable.values[4999], "   0.00");

  // The same fields on a megabyte of short values are all filled.
  std::string many;
  for (int i = 0; i < 5000; ++i) many += i % 2 == 0 ? "\"a\"," : "2,";
  many += std::string(1u << 20, 'z');
  t.out.clear();
  ASSERT_EQ(splitter.split(t.run, many), kKept);
  EXPECT_EQ(t.out, "");
  EXPECT_EQ(t.run.fieldTable.values[4998], "a");
  EXPECT_EQ(t.run.fieldTable.values[4999], "   2.00");
}

// The data ends lines with CR LF, a lone CR, LF and nothing, so there are five records. Record 2
// ("cd" alone) and record 4 (empty) lack field 2 and are dropped under /SKIP, which leaves three
// staged. The field with one decimal shows 1.25 as 1.3.
TEST(AsciiReaderTest, EveryLineIsARecordAndDroppedRecordsAreNotStaged) {
  DataRun t;
  t.setFields({field('C', 5, 5), field('N', 6, 6, 1)});
  setFlags(t.run, kSkip);
  testsupport::writeFile("DATA.TXT",
                       "\"ab\",1.25\r\n\"cd\"\r\"ef\",-3\n\n\"gh\",7");
  platform::TextReader input;
  std::string error;
  ASSERT_TRUE(input.open("DATA.TXT", &error)) << error;
  // endStatus gives -1 for an outcome that goes on, and 1 where the abort cases end the run.
  ASSERT_EQ(endStatus(t.run, asciiReader(t.run, input)), -1);
  EXPECT_EQ(t.run.counters.recordsRead, 5);
  EXPECT_EQ(t.run.counters.linesStaged, 3);
  EXPECT_EQ(t.staged(),
            (std::vector<std::string>{"ab" + std::string(8, ' ') + "1.3",
                                      "ef" + std::string(7, ' ') + "-3.0",
                                      "gh" + std::string(8, ' ') + "7.0"}));
  EXPECT_EQ(t.out,
            "Error: Missing delimiter.  Record:  2, field 2\n"
            "  Record: \"cd\"\n"
            "Error: Missing delimiter.  Record:  4, field 2\n"
            "  Record: \n");
}

TEST(AsciiReaderTest, RecordsAreDecodedBeforeTheyAreSplit) {
  // In CP932 the second byte of ポ (83 7C) is the separator "|": only a
  // record decoded first keeps that character whole in its field.
  struct Case {
    const char* codePage;
    std::string data;
    std::vector<std::string> staged;
  } cases[] = {
      {"CP1252", "\"caf\xE9\"|1\n\"na\xEFve\"|2\n",
       {"caf\xC3\xA9" + std::string(6, ' ') + "1.00",
        "na\xC3\xAFve" + std::string(5, ' ') + "2.00"}},
      {"CP932", "\x83\x7C|3\n", {"\xE3\x83\x9D" + std::string(8, ' ') + "3.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    DataRun t;
    // The padding after each staged text follows its count of characters, not of bytes. "caf" plus
    // one character takes six blanks, while "na", one character and "ve" take five.
    t.setFields({field('C', 5, 5), N});
    t.run.settings.fieldSeparator = "|";
    std::string error;
    // The decoder turns each record into the staged encoding before split sees it, as asciiReader
    // calls decodeInPlace first.
    ASSERT_TRUE(t.run.inputDecoder.open(c.codePage, &error)) << error;
    testsupport::writeFile("DATA.TXT", c.data);
    platform::TextReader input;
    ASSERT_TRUE(input.open("DATA.TXT", &error)) << error;
    ASSERT_EQ(endStatus(t.run, asciiReader(t.run, input)), -1) << t.out;
    EXPECT_EQ(t.staged(), c.staged);
  }
}

// atLimit is exactly kRecordByteLimit bytes and is kept. over is the limit plus four bytes (a
// quote, the text, a quote and ",3"), and the message reports its whole length, counted by
// readRecord over the parts past the limit.
TEST(AsciiReaderTest, ARecordOverTheLimitIsReportedNeverCut) {
  const std::string atLimit = "9," + std::string(kRecordByteLimit - 2, 'z');
  const std::string over = "\"" + std::string(kRecordByteLimit, 'x') + "\",3";
  const std::string tooLong = "Error: Record too long.  Record:  2, " +
                              std::to_string(over.size()) + " bytes, limit " +
                              std::to_string(kRecordByteLimit) + "\n";
  const std::string advice =
      "Consider using /SKIP or /MISSING options unless maybe it's FIXED?\n";
  struct Case {
    const char* what;
    Flags flags;
    std::string data;
    int status;
    int64_t recordsRead;
    std::vector<std::string> staged;
    std::string out;
  } cases[] = {
      {"ends the run", kAbort, "1,ab\r\n" + over + "\r\n2,cd\r\n", 1, 2,
       {"1.00  ab"}, tooLong + advice},
      {"is dropped under /SKIP", kSkip, "1,ab\n" + over + "\n2,cd\n", -1, 3,
       {"1.00  ab", "2.00  cd"}, tooLong},
      {"is dropped under /MISSING, its fields unknown", kMissing,
       "1,ab\r" + over + "\r2,cd", -1, 3, {"1.00  ab", "2.00  cd"}, tooLong},
      {"is dropped at the end of the input", kSkip, "1,ab\n" + over, -1, 2,
       {"1.00  ab"}, tooLong},
      {"a record of the limit is kept", kAbort, "1,ab\n" + atLimit + "\n", -1, 2,
       {"1.00  ab", "9.00  zzzzz"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataRun t;
    t.setFields({field('N', 4, 4, 2), field('C', 5, 5)});
    setFlags(t.run, c.flags);
    testsupport::writeFile("DATA.TXT", c.data);
    platform::TextReader input;
    std::string error;
    ASSERT_TRUE(input.open("DATA.TXT", &error)) << error;
    EXPECT_EQ(endStatus(t.run, asciiReader(t.run, input)), c.status);
    EXPECT_EQ(t.run.counters.recordsRead, c.recordsRead);
    EXPECT_EQ(t.staged(), c.staged);
    EXPECT_EQ(t.out, c.out);
  }
}

// Under the default /ABORT, the record "3" lacks field 2 and ends the run with status 1 after one
// staged line. A file already bearing the output name must keep its first line.
TEST(AsciiReaderTest, AbortLeavesAFileOfTheOutputNameAlone) {
  DataRun t;
  t.setFields({N, N});
  t.run.settings.outputName = "OUT.PRN";
  testsupport::writeFile("OUT.PRN", "older output");
  testsupport::writeFile("DATA.TXT", "1,2\n3\n");
  platform::TextReader input;
  std::string error;
  ASSERT_TRUE(input.open("DATA.TXT", &error)) << error;
  EXPECT_EQ(endStatus(t.run, asciiReader(t.run, input)), 1);
  EXPECT_EQ(t.run.counters.recordsRead, 2);
  EXPECT_EQ(t.run.counters.linesStaged, 1);
  std::ifstream kept("OUT.PRN");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "older output");
}

// The staging writer is closed before reading, so the first record's staging fails and the run
// ends at once. One record is read, none is staged, and the console opens with the write error.
TEST(AsciiReaderTest, AStagingFileThatCannotBeWrittenStopsAtOnce) {
  DataRun t;
  t.setFields({N, N});
  testsupport::writeFile("DATA.TXT", "1,2\n3,4\n");
  platform::TextReader input;
  std::string error;
  ASSERT_TRUE(input.open("DATA.TXT", &error)) << error;
  std::string ignored;
  t.run.staging.writer.close(&ignored);
  EXPECT_EQ(endStatus(t.run, asciiReader(t.run, input)), 1);
  EXPECT_EQ(t.out.rfind("Cannot write {TEMP}.TXT: ", 0), 0u) << t.out;
  EXPECT_EQ(t.run.counters.recordsRead, 1);
  EXPECT_EQ(t.run.counters.linesStaged, 0);
}

// A DEF file read first sets the fields. The header line is staged as record 0, since nameRow is
// not set to force skipping it, and its numeric fields come out as zeros.
TEST(AsciiReaderTest, ARealExport) {
  // A comma-separated export made by another program: unquoted text, one
  // quoted value, "NA" for missing numbers, LF line ends, a header line.
  const std::string dir = std::string(FOLIOSET_TESTDATA) + "/ascii/";
  DataRun t;
  t.run.settings.defName = dir + "worldbank.def";
  ASSERT_EQ(endStatus(t.run, readDefFile(t.run)), -1) << t.out;
  platform::TextReader input;
  std::string error;
  ASSERT_TRUE(input.open(dir + "worldbank_df.csv", &error)) << error;
  ASSERT_EQ(endStatus(t.run, asciiReader(t.run, input)), -1);
  EXPECT_EQ(t.out, "");
  EXPECT_EQ(t.run.counters.recordsRead, 178);
  const std::vector<std::string> staged = t.staged();
  ASSERT_EQ(staged.size(), 178u);
  EXPECT_EQ(staged[0],
            "name                      iso  0.000           0     0.0    0.00       0.0");
  EXPECT_EQ(staged[3],
            "Albania                   AL   0.000     1629715    17.5   -0.21       0.0");
  // Namibia's code "NA" is kept as text in a character field, while the last numeric column shows
  // 0.0.
  EXPECT_EQ(staged[113],
            "Namibia                   NA   0.606     1083022    18.5    2.32       0.0");
}

}  // namespace
}  // namespace folioset
