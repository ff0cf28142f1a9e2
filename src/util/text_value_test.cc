/*
 * Checks textValue against exact expected doubles in several groups: decimal forms, hexadecimal
 * and octal, values out of range, long digit strings, and random short decimals compared with
 * strtod. The fixed tables go through expectValues. The random test builds each text from a seeded
 * generator and uses the C library conversion as the reference.
 */
#include "util/text_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace folioset {
namespace {

// One input text and the double it must convert to.
struct Case {
  std::string text;
  double expected;
};

// EXPECT_EQ does not stop at a failure, so every wrong case in a table is reported, each with its
// text in quotes.
void expectValues(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Conversions must be exact: the nearest double, not merely close.
    EXPECT_EQ(textValue(c.text), c.expected) << "'" << c.text << "'";
  }
}

// Traced cases: "1,234" gives 1 because the comma is the first other character. "- 4 2 . 5" gives
// -42.5 because blanks are skipped even inside the number. "1.2.3" stops at the second point.
// "1e-x" keeps 1 because an exponent with no digits adds nothing.
TEST(TextValue, DecimalNumbers) {
  expectValues({
      {"12.50", 12.5},
      {"1 234", 1234},
      {"1,234", 1},
      {"1.5E2", 150},
      {"1.5e2", 150},
      {"1.5D2", 150},
      {"1.5d-2", 0.015},
      {"", 0},
      {"   ", 0},
      {" \t\r\n-3", -3},
      {"+4", 4},
      {"- 4 2 . 5", -42.5},
      {"1 e 2", 100},
      {"1\r\n2", 12},
      {".5", 0.5},
      {"5.", 5},
      {"1.2.3", 1.2},
      {"1e", 1},
      {"1e+", 1},
      {"1e-x", 1},
      {"12abc", 12},
      {"-", 0},
      {".", 0},
      {"abc", 0},
      {"E5", 0},
      {"0.1", 0.1},
      {"000123.4500", 123.45},
      {"0.000", 0},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"1e-321", 1e-321},
  });
}

// "&18" gives 1 because 8 is no octal digit and ends the read. "&HFG" stops at G, giving 15. "&X1"
// gives 0 because no known form follows the ampersand.
TEST(TextValue, HexAndOctal) {
  expectValues({
      {"&H1F", 31},
      {"&hff", 255},
      {"&H", 0},
      {"&HFG", 15},
      {"&O17", 15},
      {"&o17", 15},
      {"&17", 15},
      {"&18", 1},
      {"&", 0},
      {"&X1", 0},
      {" & H 1 0", 16},
      {"&HFFFFFFFFFFFFFFFFFFFF", 1.2089258196146292e24},
  });
}

TEST(TextValue, OutOfRangeSaturates) {
  const double inf = std::numeric_limits<double>::infinity();
  expectValues({
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e308", 1e308},
      {"1.8e308", inf},
      {"1e99999999999999999999999", inf},
      {"1e-400", 0},
      {"1e-99999999999999999999999", 0},
      {"1" + std::string(400, '0'), inf},
      {"0." + std::string(400, '0') + "1", 0},
      {"&H" + std::string(300, 'F'), inf},
      {"&" + std::string(400, '7'), inf},
  });
  // -0.0 compares equal to 0.0, so EXPECT_EQ alone cannot show that an underflowing negative keeps
  // its sign.
  EXPECT_TRUE(std::signbit(textValue("-1e-400")));
}

TEST(TextValue, LongDigitStringsRoundExactly) {
  // 1 + 2^-53 is exactly half way between 1 and the next double: it goes to
  // the even one, 1; any non-zero digit far behind tips it upward.
  const std::string half =
      "1.00000000000000011102230246251565404236316680908203125";
  EXPECT_EQ(textValue(half), 1.0);
  // The deciding digit lies more than 900 places after the point, so the result is
  // 1.0000000000000002 only if every digit is read.
  EXPECT_EQ(textValue(half + std::string(850, '0') + "1"),
            1.0000000000000002);
  // Zeros alone leave the value exactly on the tie, so it still rounds to the even 1.
  EXPECT_EQ(textValue(half + std::string(850, '0')), 1.0);
  // Many integer digits keep their magnitude.
  EXPECT_EQ(textValue("1" + std::string(300, '0')), 1e300);
  // Leading zeros, however many, carry no weight.
  EXPECT_EQ(textValue(std::string(900, '0') + "7"), 7.0);
}


// Short decimals, what data files hold, come out as the correctly rounded
// double that the C library's conversion gives.
TEST(TextValue, ShortDecimalsMatchTheLibrary) {
  // The fixed seed makes every run test the same 200000 texts.
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 17);
    std::string text;
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
    // A point at 0 gives a text like ".123"; a point at digits gives "123.".
    const int point = static_cast<int>(random() % (digits + 1));
    if (random() & 1) text.insert(static_cast<size_t>(point), ".");
    // random() % 61 is 0 to 60, so the exponent ranges from -30 to 30.
    if (random() % 4 == 0) text += "E" + std::to_string(static_cast<int>(random() % 61) - 30);
    if (random() & 1) text.insert(0, random() & 1 ? "-" : "+");
    // Blanks around a number do not count.
    text.insert(0, std::string(random() % 3, ' '));
    text.append(std::string(random() % 3, ' '));
    // strtod skips leading blanks and stops at trailing ones, so it reads the same number from the
    // same text.
    const double expected = std::strtod(text.c_str(), nullptr);
    ASSERT_EQ(textValue(text), expected) << "'" << text << "'";
    // This separates "-0" from "0", which compare equal.
    ASSERT_EQ(std::signbit(textValue(text)), std::signbit(expected)) << "'" << text << "'";
  }
}

}  // namespace
}  // namespace folioset
