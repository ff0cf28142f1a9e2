/*
 * Exercises the text helpers with table-driven gtest cases: replacement, number text, date and
 * time templates, code-page upper-casing, blank trimming and half-even rounding. Date filling runs
 * against a FixedClock, so month 0 has a known today. The FileHelpers fixture creates files in a
 * temporary working directory for the platform readability check and for the file date and time
 * readers. Its cases cover missing names, directories, embedded NULs, long paths and stamps set a
 * whole second apart.
 */
#include "util/text_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "toolkit/toolkit.h"

namespace folioset {
namespace {

namespace fs = std::filesystem;

TEST(Replacst, ReplacesEveryOccurrenceLeftToRight) {
  struct Case {
    std::string text;
    std::string search;
    std::string replacement;
    std::string expected;
    bool replacedAny;
  };
  // The cases cover overlapping matches, replacements containing the search and empty
  // replacements. They also cover text that, once a match is removed, joins into a new match that
  // is not looked at again: "^^BB" keeps "^B".
  const std::vector<Case> cases = {
      {"a^B^B", "^B", "12", "a1212", true},
      {"x", "x", "xx", "xx", true},  // never looks inside the replacement
      {"aaa", "aa", "b", "ba", true},
      {"abcabc", "b", "", "acac", true},
      {"page ^B of ^B", "^B", "^B^B", "page ^B^B of ^B^B", true},
      {"abc", "abc", "abc", "abc", false},  // search equals replacement
      {"abc", "x", "y", "abc", false},
      {"", "x", "y", "", false},
      {"^Bab^", "^B", "7", "7ab^", true},  // the text after the last one stays
      {"^^BB", "^B", "", "^B", true},      // nor does it look at what is joined
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // Starting the flags opposite to what is expected proves that replaceAll writes both of them.
    bool replaced = !c.replacedAny;
    bool empty = true;
    replaceAll(text, c.search, c.replacement, &replaced, &empty);
    EXPECT_EQ(text, c.expected) << c.text << " / " << c.search;
    EXPECT_EQ(replaced, c.replacedAny) << c.text << " / " << c.search;
    EXPECT_FALSE(empty);
  }
}

TEST(Replacst, AMillionOccurrencesEachReplaced) {
  std::string text = "<";
  for (int i = 0; i < 1000000; ++i) text += "^B";
  text += ">";
  replaceAll(text, "^B", "123");
  // One "<", a million two-character matches each becoming three characters, and one ">": 1 +
  // 3,000,000 + 1 = 3,000,002.
  ASSERT_EQ(text.size(), 3000002u);
  EXPECT_EQ(text.front(), '<');
  EXPECT_EQ(text.back(), '>');
  // Searching from index 1, the first character outside "123" must be the final ">", so every
  // match was replaced.
  EXPECT_EQ(text.find_first_not_of("123", 1), text.size() - 1);
  EXPECT_EQ(text.compare(1, 6, "123123"), 0);
}

TEST(Replacst, EmptySearchLeavesTextAndSaysSo) {
  std::string text = "abc";
  // Flags start opposite to the expected result, so both must be written.
  bool replaced = true;
  bool empty = false;
  replaceAll(text, "", "x", &replaced, &empty);
  EXPECT_EQ(text, "abc");
  EXPECT_TRUE(empty);
  EXPECT_FALSE(replaced);
  // The flags are optional.
  replaceAll(text, "b", "B");
  EXPECT_EQ(text, "aBc");
}

TEST(NumberForms, NumberTextAndItem) {
  struct Case {
    int64_t n;
    const char* digits;
    const char* text;
    const char* item;
  };
  // Non-negative values gain a blank in the sign position; negative ones keep only the "-". This
  // holds down to the int64 minimum, whose magnitude has no positive int64.
  const Case cases[] = {
      {0, "0", " 0", " 0 "},
      {7, "7", " 7", " 7 "},
      {-12, "-12", "-12", "-12 "},
      {-32768, "-32768", "-32768", "-32768 "},
      {40000, "40000", " 40000", " 40000 "},
      {std::numeric_limits<int64_t>::min(), "-9223372036854775808",
       "-9223372036854775808", "-9223372036854775808 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numberText(c.n), c.text);
    EXPECT_EQ(numberItem(c.n), c.item);
  }
}

TEST(Datefill, FillsTheTemplate) {
  // Today is 9 March 2024, so month 0 gives "03/09/24" or "03/09/2024".
  platform::FixedClock clock(platform::LocalTime{2024, 3, 9, 10, 11, 12});
  struct Case {
    int month, day, year;
    const char* templ;
    const char* expected;
  };
  // Year 5 becomes 2005, 99 becomes 1999, and 1993 loses its century in a two-digit template. 80
  // and 79 are the edges of the 1900 and 2000 windows, and 100 lands on 2000.
  const Case cases[] = {
      {7, 4, 93, "xx/xx/xx", "07/04/93"},
      {7, 4, 5, "xx/xx/xxxx", "07/04/2005"},
      {12, 31, 99, "xx-xx-xxxx", "12-31-1999"},
      {7, 4, 1993, "xx/xx/xx", "07/04/93"},
      {1, 2, 80, "xx/xx/xxxx", "01/02/1980"},
      {1, 2, 79, "xx/xx/xxxx", "01/02/2079"},
      {1, 2, 100, "xx/xx/xxxx", "01/02/2000"},
      {1, 2, 1993, "xx/xx/xxx", "01/02/93x"},   // 9 characters: two digits
      {1, 2, 1993, "xx/xx/xxxxYZ", "01/02/1993YZ"},
      {1, 2, 93, "xx/xx/x", "xx/xx/x"},         // too short: unchanged
      {7, 4, 93, "xx.xx/xx", "07.04.93"},       // the sixth becomes the separator
      {0, 1, 1, "xx/xx/xx", "03/09/24"},        // month 0: today
      {0, 1, 1, "xx/xx/xxxx", "03/09/2024"},
      {-1, 5, 1993, "xx/xx/xxxx", "-1/05/1993"},  // no file stamp
  };
  for (const Case& c : cases) {
    std::string templ = c.templ;
    fillDateTemplate(c.month, c.day, c.year, templ, clock);
    EXPECT_EQ(templ, c.expected)
        << c.month << "/" << c.day << "/" << c.year << " into " << c.templ;
  }
}

TEST(Timefill, FillsNeverPastTheEnd) {
  struct Case {
    int hour, minute, second;
    const char* templ;
    const char* expected;
  };
  // The full time is "09:05:30", and each template keeps only its own length of it, whatever
  // separators it had. "abc" becomes "09:", an empty template stays empty, and a -1 hour from a
  // failed file read shows as "-1".
  const Case cases[] = {
      {9, 5, 30, "xx:xx", "09:05"},
      {9, 5, 30, "xx.xx.xx", "09:05:30"},
      {23, 59, 58, "xx:xx:xxYZ", "23:59:58YZ"},
      {9, 5, 30, "abc", "09:"},
      {9, 5, 30, "", ""},
      {-1, 5, 30, "xx:xx", "-1:05"},
  };
  for (const Case& c : cases) {
    std::string templ = c.templ;
    fillTimeTemplate(c.hour, c.minute, c.second, templ);
    EXPECT_EQ(templ, c.expected) << c.templ;
  }
}

TEST(UpperCase, FollowsTheCodePageTable) {
  // Only a-z change among these; digits, blanks and punctuation map to themselves.
  EXPECT_EQ(upperCase("abc xyz ABC 019{}~"), "ABC XYZ ABC 019{}~");
  const std::pair<unsigned char, unsigned char> samples[] = {
      {0x81, 0x9A}, {0x87, 0x80}, {0x8D, 0xDE}, {0x98, 0x59}, {0xA4, 0xA5},
      {0xA6, 0x41}, {0xA7, 0x4F}, {0xEC, 0xED}, {0xE7, 0xE8}, {0x9B, 0x9D}};
  for (const auto& [small, capital] : samples) {
    EXPECT_EQ(static_cast<unsigned char>(upperChar(static_cast<char>(small))),
              capital)
        << std::hex << int{small};
  }
  // a-z and the 32 accented small letters change; nothing else does.
  int changed = 0;
  // Counting over all 256 byte values checks that the table changes nothing beyond a-z and the
  // listed pairs.
  for (int c = 0; c < 256; ++c) {
    if (upperChar(static_cast<char>(c)) != static_cast<char>(c)) ++changed;
  }
  EXPECT_EQ(changed, 26 + 32);
  // A byte that is only a target in the table maps to itself, as does one the table never lists.
  EXPECT_EQ(upperChar('\x9A'), '\x9A');
  EXPECT_EQ(upperChar('\xFF'), '\xFF');
}

TEST(Trim, RemovesBlanksOnly) {
  EXPECT_EQ(trimBlanks("  a b  "), "a b");
  // Tabs are not blanks, so this string comes back whole.
  EXPECT_EQ(trimBlanks("\t a \t"), "\t a \t");
  EXPECT_EQ(trimBlanks("   "), "");
  EXPECT_EQ(trimBlanks(""), "");
  EXPECT_EQ(trimLeadingBlanks("  a  "), "a  ");
  EXPECT_EQ(trimTrailingBlanks("  a  "), "  a");
  EXPECT_EQ(trimTrailingBlanks("    "), "");
}

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
  struct Case {
    double value;
    int64_t expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Ties at .5 go to the even neighbour for both signs. 0.49999999999999994, the largest double
  // below 0.5, must give 0. 2^63 and beyond clamp to the maximum, while -2^63 is exactly the
  // minimum. 4503599627370497 is 2^52 + 1, an exact integer that must pass unchanged.
  const Case cases[] = {
      {2.5, 2},   {3.5, 4},   {-2.5, -2}, {-3.5, -4},
      {0.5, 0},   {1.5, 2},   {2.4, 2},   {2.6, 3},
      {0.49999999999999994, 0},
      {-0.0, 0},  {nan, 0},
      {1e300, std::numeric_limits<int64_t>::max()},
      {inf, std::numeric_limits<int64_t>::max()},
      {-inf, std::numeric_limits<int64_t>::min()},
      {9223372036854775808.0, std::numeric_limits<int64_t>::max()},
      {-9223372036854775808.0, std::numeric_limits<int64_t>::min()},
      {4503599627370497.0, 4503599627370497},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(roundHalfEven(c.value), c.expected) << c.value;
  }
}

// Files in a fresh temporary directory.
class FileHelpers : public ::testing::Test {
 protected:
  std::string makeFile(const std::string& name) {
    // Each file holds "x\r\n" inside the fixture's temporary directory. dir_ is read from
    // workDir_, so it must stay declared after it, since members are initialised in declaration
    // order.
    const std::string path = (fs::path(dir_) / name).string();
    testsupport::writeFile(path, "x\r\n");
    return path;
  }
  testsupport::TempWorkDir workDir_;
  const std::string dir_ = workDir_.path().string();
};

TEST_F(FileHelpers, ExistsOnlyForReadableFiles) {
  const std::string path = makeFile("a.txt");
  EXPECT_TRUE(platform::isReadableFile(path));
  EXPECT_FALSE(platform::isReadableFile(""));
  EXPECT_FALSE(platform::isReadableFile(dir_ + "/missing.txt"));
  EXPECT_FALSE(platform::isReadableFile(dir_));  // a directory is not a file
  // The name ends at its first NUL.
  EXPECT_TRUE(platform::isReadableFile(path + std::string("\0junk", 5)));
  EXPECT_FALSE(platform::isReadableFile(std::string("\0", 1) + path));
}

TEST_F(FileHelpers, LongPathsAreNotCut) {
  const std::string sub = dir_ + "/" + std::string(60, 'd');
  fs::create_directory(sub);
  const std::string path = sub + "/" + std::string(40, 'f') + ".txt";
  std::ofstream(path) << "x";
  // Over 100 characters, so a reader limited to shorter names would fail here.
  ASSERT_GT(path.size(), 100u);
  EXPECT_TRUE(platform::isReadableFile(path));
  int month = 0, day = 0, year = 0;
  readFileDate(path, month, day, year);
  // A month of at least 1 shows the stamp was read rather than reported missing as -1.
  EXPECT_GE(month, 1);
}

TEST_F(FileHelpers, MissingFileMarksOnlyMonthOrHour) {
  // The other outputs start at sentinel values, showing that a failure writes only month or hour.
  int month = 5, day = 6, year = 1999;
  readFileDate(dir_ + "/missing", month, day, year);
  EXPECT_EQ(month, -1);
  EXPECT_EQ(day, 6);
  EXPECT_EQ(year, 1999);
  int hour = 5, minute = 6, second = 7;
  readFileTime(dir_ + "/missing", hour, minute, second);
  EXPECT_EQ(hour, -1);
  EXPECT_EQ(minute, 6);
  EXPECT_EQ(second, 7);
  month = 3;
  readFileDate("", month, day, year);
  EXPECT_EQ(month, -1);
  hour = 3;
  readFileTime(dir_, hour, minute, second);  // a directory cannot be opened
  EXPECT_EQ(hour, -1);
}

TEST_F(FileHelpers, StampOfAFreshFileIsNow) {
  platform::SystemClock clock;
  const platform::LocalTime before = clock.now();
  const std::string path = makeFile("fresh.txt");
  const platform::LocalTime after = clock.now();

  int month = 0, day = 0, year = 0;
  readFileDate(path, month, day, year);
  // Either reading may match, so the test holds when midnight falls between them.
  const bool sameAsBefore =
      month == before.month && day == before.day && year == before.year;
  const bool sameAsAfter =
      month == after.month && day == after.day && year == after.year;
  EXPECT_TRUE(sameAsBefore || sameAsAfter)
      << month << "/" << day << "/" << year;

  int hour = 0, minute = 0, second = 0;
  readFileTime(path, hour, minute, second);
  // Times are compared only when both readings fall on the same day. The lower bound allows two
  // seconds because the stamp is rounded down to an even second.
  if (before.day == after.day) {
    const int stamp = hour * 3600 + minute * 60 + second;
    const int from = before.hour * 3600 + before.minute * 60 + before.second;
    const int to = after.hour * 3600 + after.minute * 60 + after.second;
    EXPECT_GE(stamp, from - 2);
    EXPECT_LE(stamp, to);
  }
}

TEST_F(FileHelpers, SecondsAreEven) {
  const std::string path = makeFile("stamp.txt");
  const auto base = fs::last_write_time(path);
  // Of consecutive whole seconds one is odd.
  for (int k = 0; k < 4; ++k) {
    // Stamps a whole second apart cover both odd and even seconds, so an unrounded odd value would
    // show.
    fs::last_write_time(path, base + std::chrono::seconds(k));
    // -5 lies outside every checked range, so any field left unwritten fails.
    int hour = -5, minute = -5, second = -5;
    readFileTime(path, hour, minute, second);
    EXPECT_EQ(second % 2, 0) << second;
    EXPECT_GE(second, 0);
    EXPECT_LE(second, 58);
    EXPECT_GE(hour, 0);
    EXPECT_LE(hour, 23);
    EXPECT_GE(minute, 0);
    EXPECT_LE(minute, 59);
  }
}

}  // namespace
}  // namespace folioset
