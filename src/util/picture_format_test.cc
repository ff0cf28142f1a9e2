#include "util/picture_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/exact_digits.h"
#include "util/text_value.h"

namespace folioset {
namespace {

using testsupport::exactSixteen;

struct Case {
  std::string picture;
  double value;
  std::string expected;
};

void expectForms(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(formatWithPicture(c.picture, c.value), c.expected)
        << "'" << c.picture << "' with " << c.value;
  }
}

TEST(PictureFormat, FittingNumbers) {
  expectForms({
      {"#####.##", 1234.5, " 1234.50"},
      {"#####.##", -1234.567, "-1234.57"},
      {"#####.##", -3, "   -3.00"},
      {"##.##", 0.5, " 0.50"},
      {"#.##", 0.5, "0.50"},
      {"#.##", -0.5, "-.50"},
      {".##", 0.5, ".50"},
      {"##", 0.5, " 1"},
      {"#", 2.5, "3"},
      {"##", -2.5, "-3"},
      {"#####", 42, "   42"},
      {"####-", 1, "   1 "},
      {"####-", -1, "   1-"},
      {"##.", 12.3, "12."},
      {"##.", 5, " 5."},
  });
}

TEST(PictureFormat, ZeroAndValuesThatRoundToZero) {
  expectForms({
      {"#####.##", 0, "    0.00"},
      {".##", 0, ".00"},
      {"#.##", 0, "0.00"},
      {"#", 0, "0"},
      {"#.##", -0.0, "0.00"},
      {"#.##", -0.004, "-.00"},
      {"##.##", -0.004, "-0.00"},
      {".##", 0.004, ".00"},
      {".##", 0.005, ".01"},
      {"##.##", 0.0004, " 0.00"},
      {"##.##", -0.0004, "-0.00"},
      {"#.##", 5e-324, "0.00"},
      {"#.##", -5e-324, "-.00"},
      {"##", 0.4, " 0"},
  });
}

TEST(PictureFormat, SixteenDigitsThenHalfUp) {
  expectForms({
      // The binary values lie just below the halves; the 16 digits do not.
      {"#####.##", 0.125, "    0.13"},
      {"#####.##", 12.345, "   12.35"},
      {"#.##", 1.005, "1.01"},
      // Exact halves in the 17th digit go up, values below them go down.
      {"#################", 1234567890123456.5, " 1234567890123457"},
      {"#################", 1234567890123456.25, " 1234567890123456"},
      {"#.###############", 3.2956212316547955, "3.295621231654795"},
      {"##.##############", 58.727122551414695, "58.72712255141469"},
      // Digits beyond the 16th show as 0.
      {"##################", 12345678901234567.0, " 12345678901234570"},
  });
}

// The significant digits a fixed-point result shows, and how many of them
// stand before the point.
std::pair<std::string, int> shownDigits(const std::string& text) {
  std::string whole;
  int before = 0;
  for (char c : text) {
    if (c == '.') before = static_cast<int>(whole.size());
    if (c >= '0' && c <= '9') whole += c;
  }
  const size_t first = whole.find_first_not_of('0');
  if (first == std::string::npos) return {"", 0};
  whole.erase(whole.find_last_not_of('0') + 1);
  return {whole.substr(first), before - static_cast<int>(first)};
}

// A picture wide enough to show all 16 digits: whatever way they are
// computed, they are those of the exact value rounded half up.
TEST(PictureFormat, SixteenDigitsOfTheExactValue) {
  const std::string picture = std::string(20, '#') + "." + std::string(22, '#');
  std::mt19937_64 random(99);
  std::vector<double> values = {0.125, 12.345, 1.005, 1234567890123456.5,
                                999999999999999.95, 9999999999999999.0,
                                0.1, 0.3, 1e-6, 9.999999999999999e-7, 1e15, 1e16};
  for (int i = 0; i < 20000; ++i) {
    // Data file values: a few digits and two decimals.
    values.push_back(static_cast<double>(random() % 100000000) / 100);
    // Any bits, from 1e-7 to 1e17.
    values.push_back(std::pow(10.0, -7 + 24 * std::ldexp(static_cast<double>(random() >> 11), -53)));
    // Halves in the 17th digit.
    values.push_back(static_cast<double>(random() % 9000000000000000 + 1000000000000000) + 0.5);
  }
  for (double v : values) {
    for (double value : {v, -v}) {
      const std::string text = formatWithPicture(picture, value);
      ASSERT_NE(text[0], '%') << value;
      ASSERT_EQ(shownDigits(text), exactSixteen(value)) << text;
      ASSERT_EQ(text.find('-') != std::string::npos, value < 0) << text;
    }
  }
}

// A decimal text laid out through its own digits gives exactly what its
// value does, for pictures of any size, signs, literals, halves, carries,
// powers of ten and texts too long or too odd for the short way.
TEST(PictureFormat, TextGivesWhatItsValueGives) {
  std::mt19937_64 random(2024);
  std::vector<std::string> texts = {"12.345", "1.005", "0.125", "-0.004", "0.005",
                                    "99.995", "999999999999999", "0.1", "1e3",
                                    "1 234", "-", ".", "", "0", "-0.00", "+7.5",
                                    "&H10", "100000000000000000000", "0.00000000000000000001"};
  for (int i = 0; i < 60000; ++i) {
    std::string digits;
    const int count = 1 + static_cast<int>(random() % 17);
    for (int d = 0; d < count; ++d) digits += static_cast<char>('0' + random() % 10);
    // Halves and long runs of nines make the roundings that matter.
    if (random() % 4 == 0) digits.back() = '5';
    if (random() % 8 == 0) digits = std::string(static_cast<size_t>(count), '9');
    if (random() % 8 == 0) digits = "1" + std::string(static_cast<size_t>(count - 1), '0');
    const size_t point = random() % (digits.size() + 1);
    if (random() % 4 != 0) digits.insert(point, ".");
    if (random() % 3 == 0) digits.insert(0, "-");
    digits.insert(0, std::string(random() % 3, ' '));
    digits.append(std::string(random() % 2, ' '));
    texts.push_back(digits);
  }
  std::vector<std::string> pictures;
  for (int p = 0; p <= 12; ++p) {
    for (int f = -1; f <= 8; ++f) {
      std::string picture(static_cast<size_t>(p), '#');
      if (f >= 0) picture += "." + std::string(static_cast<size_t>(f), '#');
      if (picture.empty() || picture == ".") continue;
      pictures.push_back(picture);
      pictures.push_back(picture + "-");
    }
  }
  pictures.push_back("$###,.## DM");
  std::vector<NumericPicture> parsed(pictures.begin(), pictures.end());
  std::string result;
  std::string fromParsed;
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string& picture = pictures[i % pictures.size()];
    formatTextWithPicture(picture, texts[i], result);
    ASSERT_EQ(result, formatWithPicture(picture, textValue(texts[i])))
        << "'" << picture << "' with '" << texts[i] << "'";
    formatTextWithPicture(parsed[i % parsed.size()], texts[i], fromParsed);
    ASSERT_EQ(fromParsed, result) << "'" << picture << "' parsed beforehand";
  }
  // The text may be the result itself.
  std::string value = "  1234.5";
  formatTextWithPicture("#####.##", value, value);
  EXPECT_EQ(value, " 1234.50");
}

TEST(PictureFormat, PercentOverflow) {
  expectForms({
      {"#", -2.5, "%-3"},
      {"###", 1234, "%1234"},
      {"##.##", 99.996, "%100.00"},
      {"###.##", 123456, "%123456.00"},
      {"#####", 123456789, "%123456789"},
      {"####-", -12345, "%12345-"},
      {".##", -0.5, "%-.50"},
  });
}

TEST(PictureFormat, ExponentialForm) {
  expectForms({
      {"#####", 1234567890, "% 1235D+06"},
      {"###.##", 123456789, "% 12.35D+07"},
      {"###.##", -123456789, "%-12.35D+07"},
      {"####", -123456789, "%-123D+06"},
      {"#####", 9999999999, "% 1000D+07"},
      {"#.##", 1234567, "%0.12D+07"},
      {"#.##", -1234567, "%-.12D+07"},
      {".##", 1234567, "%.12D+07"},
      // A trailing sign stays after the exponent.
      {"###.##-", -123456789, "% 12.35D+07-"},
      {"###.##-", 123456789, "% 12.35D+07 "},
      // Exponents of three digits are written in full.
      {"#####", 1e300, "% 1000D+297"},
      {"#####.##", 1e308, "% 1000.00D+305"},
      {"#####.##", -1e308, "%-1000.00D+305"},
      {"#####.##", std::numeric_limits<double>::max(), "% 1797.69D+305"},
  });
}

TEST(PictureFormat, MantissaWithoutRoomKeepsAllDigits) {
  expectForms({
      {"#", 1234567, "%1234567"},
      {"#", -1234567, "%-1234567"},
      {"#.", 1234567, "%1234567."},
      {".##", -1234567, "%-1234567.00"},
  });
}

TEST(PictureFormat, InfinityAndNanOverflow) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  expectForms({
      {"###.##", inf, "%INF"},
      {"###.##", -inf, "%-INF"},
      {"###.##", nan, "%NAN"},
      {"###-", -inf, "%INF-"},
      {"###-", nan, "%NAN "},
  });
}

TEST(PictureFormat, LiteralsAroundTheField) {
  expectForms({
      {"Total: ###.## DM", 12.5, "Total:  12.50 DM"},
      {"Total. ##", 7, "Total.  7"},
      {"[#] and [#]", 1, "[1] and ["},
      // Without a field the value follows in its plain form.
      {"", 2.5, " 2.5"},
      {"Sum:", -3, "Sum:-3"},
  });
}

TEST(PictureFormat, ReusesTheResultStorage) {
  std::string result;
  result.reserve(64);
  const char* storage = result.data();
  formatWithPicture("#####.##", 1234.5, result);
  EXPECT_EQ(result, " 1234.50");
  formatWithPicture("###.##", -123456789, result);
  EXPECT_EQ(result, "%-12.35D+07");
  EXPECT_EQ(result.data(), storage);
}

// Whatever the value, a result without "%" is exactly as wide as its field
// and reads back as the value within half a unit of the last place.
TEST(PictureFormat, FittingResultsReadBack) {
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> exponent(-6, 9);
  const std::string picture = "#########.###";
  int fitted = 0;
  for (int i = 0; i < 20000; ++i) {
    double value = std::pow(10.0, exponent(random));
    if (random() & 1) value = -value;
    const std::string text = formatWithPicture(picture, value);
    if (text[0] == '%') continue;
    ++fitted;
    ASSERT_EQ(text.size(), picture.size()) << value;
    ASSERT_LE(std::fabs(textValue(text) - value), 0.0005 * (1 + 1e-9)) << value;
  }
  EXPECT_GT(fitted, 10000);
}

TEST(PrintWithPicture, IntegerItemsAreExact) {
  const std::string p19(19, '#');
  EXPECT_EQ(printWithPicture(p19, {int64_t{9223372036854775807}}),
            "9223372036854775807");
  EXPECT_EQ(printWithPicture(p19, {9223372036854775807.0}),
            "9223372036854776000");
  EXPECT_EQ(printWithPicture(std::string(20, '#'),
                             {std::numeric_limits<int64_t>::min()}),
            "-9223372036854775808");
  EXPECT_EQ(printWithPicture("####.##", {int64_t{-25}}), " -25.00");
  EXPECT_EQ(printWithPicture("##", {int64_t{1234}}), "%1234");
  EXPECT_EQ(printWithPicture("#", {int64_t{0}}), "0");
}

TEST(PrintWithPicture, StringFields) {
  const std::string width29 = "\\" + std::string(27, ' ') + "\\";
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  struct StringCase {
    std::string picture;
    std::string text;
    std::string expected;
  };
  const std::vector<StringCase> cases = {
      {"!", "", " "},
      {"!", "abc", "a"},
      {width29, thirty, thirty.substr(0, 29)},
      {width29, "ab", "ab" + std::string(27, ' ')},
      {"\\\\", "abc", "ab"},
      {"&", "hello", "hello"},
      {"&", "", ""},
      {"<&>", "x", "<x>"},
  };
  for (const StringCase& c : cases) {
    EXPECT_EQ(printWithPicture(c.picture, {c.text}), c.expected)
        << "'" << c.picture << "' with '" << c.text << "'";
  }
}

TEST(PrintWithPicture, SeveralItems) {
  EXPECT_EQ(printWithPicture("Field \\   \\ at ### (&)",
                             {std::string("ABCDEFG"), int64_t{12},
                              std::string("note")}),
            "Field ABCDE at  12 (note)");
  // A backslash not closed by one after blanks is a literal.
  EXPECT_EQ(printWithPicture("x\\y ##", {int64_t{5}}), "x\\y  5");
  // Fewer items than fields: the output stops at the next field.
  EXPECT_EQ(printWithPicture("# and #!", {int64_t{1}}), "1 and ");
  // More items than fields: the picture starts over.
  EXPECT_EQ(printWithPicture("<#>", {int64_t{1}, int64_t{2}}), "<1><2>");
  // No field at all: the items follow in their plain form.
  EXPECT_EQ(printWithPicture("abc", {int64_t{1}, std::string("x")}), "abc 1x");
  EXPECT_EQ(printWithPicture("abc", {}), "abc");
}

TEST(PrintWithPicture, ItemsOfTheOtherKind) {
  // A text in a numeric field is read as a number; a number in a text field
  // is written as its text.
  EXPECT_EQ(printWithPicture("###.##", {std::string("12.5")}), " 12.50");
  EXPECT_EQ(printWithPicture("&", {int64_t{-5}}), "-5");
  EXPECT_EQ(printWithPicture("&", {2.5}), " 2.5");
  EXPECT_EQ(formatWithPicture("!", 7.0), " ");
}

TEST(PlainNumberText, ShortestDigitsWithSignPosition) {
  EXPECT_EQ(plainNumberText(2.5), " 2.5");
  EXPECT_EQ(plainNumberText(-3), "-3");
  EXPECT_EQ(plainNumberText(0.1), " 0.1");
  EXPECT_EQ(plainNumberText(-0.0), " 0");
  EXPECT_EQ(plainNumberText(1e20), " 100000000000000000000");
  EXPECT_EQ(plainNumberText(123456.78), " 123456.78");
  // Beyond 2^53 the digits are the shortest ones, padded with zeros to the
  // point, not the double's exact value.
  EXPECT_EQ(plainNumberText(1e23), " 100000000000000000000000");
  EXPECT_EQ(plainNumberText(-1e23), "-100000000000000000000000");
  EXPECT_EQ(plainNumberText(0x1p53 + 1), " 9007199254740992");
  EXPECT_EQ(plainNumberText(1e300), " 1" + std::string(300, '0'));
  EXPECT_EQ(plainNumberText(1.5e-7), " 0.00000015");
  EXPECT_EQ(plainNumberText(-0x1p-1074), "-0." + std::string(323, '0') + "5");
  // A number in a text field takes the same form.
  EXPECT_EQ(printWithPicture("&", {1e23}), " 100000000000000000000000");
}

TEST(FieldPicture, BuiltFromWidthAndDecimals) {
  struct PictureCase {
    int w, d;
    std::string expected;
  };
  const std::vector<PictureCase> cases = {
      {8, 2, "#####.##"},
      {5, 0, "#####"},
      {3, 2, ".##"},
      {1, 0, "#"},
      {25, 0, std::string(21, '#')},
      {25, 5, std::string(19, '#') + ".#"},
      {22, 1, std::string(20, '#') + "."},
      {21, 20, "." + std::string(20, '#')},
      {0, 0, ""},
  };
  for (const PictureCase& c : cases) {
    EXPECT_EQ(fieldPicture(c.w, c.d), c.expected) << c.w << "," << c.d;
    EXPECT_TRUE(fieldPictureValid(c.w, c.d)) << c.w << "," << c.d;
  }
  // No place for the point.
  for (const auto& [w, d] : std::vector<std::pair<int, int>>{
           {3, 3}, {2, 3}, {25, 3}, {23, 1}, {0, 1}}) {
    EXPECT_FALSE(fieldPictureValid(w, d)) << w << "," << d;
    EXPECT_EQ(fieldPicture(w, d).find('.'), std::string::npos);
  }
}

TEST(FieldPicture, WideFieldFormatsSoundly) {
  EXPECT_EQ(formatWithPicture(fieldPicture(22, 1), 5), std::string(19, ' ') + "5.");
  EXPECT_EQ(formatWithPicture(fieldPicture(3, 2), 0), ".00");
}

}  // namespace
}  // namespace folioset
