#include "util/decimal_digits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/exact_digits.h"

namespace folioset {
namespace {

using testsupport::exactSixteen;

std::string digitText(const Digits& x) {
  return std::string(x.digits, static_cast<size_t>(x.count));
}

// What a Digits holds, for comparing in one assertion.
struct Expected {
  std::string digits;
  int exponent;
  bool negative;
  bool operator==(const Expected& other) const {
    return digits == other.digits && exponent == other.exponent &&
           negative == other.negative;
  }
};

Expected held(const Digits& x) { return {digitText(x), x.exponent, x.negative}; }

std::ostream& operator<<(std::ostream& out, const Expected& e) {
  return out << (e.negative ? "-" : "+") << "0." << e.digits << "e" << e.exponent;
}

TEST(RealDigits, SixteenDigitsRoundedHalfUp) {
  struct Case {
    double value;
    Expected expected;
  };
  const double max = std::numeric_limits<double>::max();
  const std::vector<Case> cases = {
      {0, {"", 0, false}},
      {-0.0, {"", 0, false}},
      {2.5, {"25", 1, false}},
      {-2.5, {"25", 1, true}},
      {0.1, {"1", 0, false}},
      {1200, {"12", 4, false}},
      // The binary values lie just below the halves; the 16 digits do not.
      {0.125, {"125", 0, false}},
      {12.345, {"12345", 2, false}},
      {1.005, {"1005", 1, false}},
      // Exact halves in the 17th digit go up, values below them go down.
      {1234567890123456.5, {"1234567890123457", 16, false}},
      {1234567890123456.25, {"1234567890123456", 16, false}},
      {3.2956212316547955, {"3295621231654795", 1, false}},
      {58.727122551414695, {"5872712255141469", 2, false}},
      // A carry through all 16 digits.
      {999999999999999.95, {"1", 16, false}},
      {9999999999999999.0, {"1", 17, false}},
      // Beyond the range of exact integer arithmetic: the 17 shortest
      // digits end in 5, and only the exact value says which way it goes.
      {8.626903632435094e+20, {"8626903632435094", 21, false}},
      {3.0777988738688585e-10, {"3077798873868859", -9, false}},
      {-9.932890709584584e+200, {"9932890709584584", 201, true}},
      {1e300, {"1", 301, false}},
      {max, {"1797693134862316", 309, false}},
      {5e-324, {"4940656458412465", -323, false}},
  };
  for (const Case& c : cases) {
    Digits x;
    realDigits(c.value, x);
    EXPECT_EQ(held(x), c.expected) << c.value;
  }
}

// Whichever way the digits are found (integer arithmetic, or text with the
// exact expansion for a 5 in the 17th digit), they are the exact value's.
TEST(RealDigits, AgreeWithTheExactExpansion) {
  std::mt19937_64 random(7);
  std::vector<double> values = {1e-6, 9.999999999999999e-7, 1e15, 1e16, 0x1p53,
                                0x1p53 + 2, 0x1p-1022, 0x1p-1074};
  for (int i = 0; i < 20000; ++i) {
    values.push_back(static_cast<double>(random() % 100000000) / 100);
    // Any bits, from 1e-300 to 1e300.
    values.push_back(std::pow(10.0, -300 + 600 * std::ldexp(static_cast<double>(random() >> 11), -53)));
    values.push_back(static_cast<double>(random() % 9000000000000000 + 1000000000000000) + 0.5);
  }
  for (double v : values) {
    if (v == 0) continue;
    for (double value : {v, -v}) {
      Digits x;
      realDigits(value, x);
      const auto [digits, exponent] = exactSixteen(value);
      ASSERT_EQ(held(x), (Expected{digits, exponent, value < 0})) << value;
    }
  }
}

TEST(ShortestDigits, FewestDigitsThatReadBack) {
  struct Case {
    double value;
    Expected expected;
  };
  const std::vector<Case> cases = {
      {0, {"", 0, false}},
      {-0.0, {"", 0, false}},
      {1e23, {"1", 24, false}},  // the double just below 10^23
      {0.1 + 0.2, {"30000000000000004", 0, false}},
      {0x1p53 + 1, {"9007199254740992", 16, false}},
      {-1234.5, {"12345", 4, true}},
      {1e300, {"1", 301, false}},
      {0x1p-1074, {"5", -323, false}},
      {std::numeric_limits<double>::max(), {"17976931348623157", 309, false}},
  };
  for (const Case& c : cases) {
    Digits x;
    shortestDigits(c.value, x);
    EXPECT_EQ(held(x), c.expected) << c.value;
  }
}

TEST(ShortestDigits, ReadBackExactlyAndNoShorterFormDoes) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 20000; ++i) {
    // Any bits of a finite double.
    const uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value) || value == 0) continue;
    Digits x;
    shortestDigits(value, x);
    ASSERT_GE(x.count, 1);
    ASSERT_LE(x.count, 17);
    ASSERT_NE(x.digits[x.count - 1], '0') << value;
    const std::string text = (x.negative ? "-0." : "0.") + digitText(x) + "e" +
                             std::to_string(x.exponent);
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    if (x.count > 1) {
      char shorter[64];
      std::snprintf(shorter, sizeof shorter, "%.*e", x.count - 2, value);
      ASSERT_NE(std::strtod(shorter, nullptr), value) << shorter;
    }
  }
}

TEST(IntegerDigits, AllDigitsWithoutTrailingZeros) {
  struct Case {
    int64_t value;
    Expected expected;
  };
  const std::vector<Case> cases = {
      {0, {"", 0, false}},
      {7, {"7", 1, false}},
      {-25, {"25", 2, true}},
      {1200, {"12", 4, false}},
      {std::numeric_limits<int64_t>::max(), {"9223372036854775807", 19, false}},
      {std::numeric_limits<int64_t>::min(), {"9223372036854775808", 19, true}},
      {-1000000000000000000, {"1", 19, true}},
  };
  for (const Case& c : cases) {
    Digits x;
    integerDigits(c.value, x);
    EXPECT_EQ(held(x), c.expected) << c.value;
  }
}

TEST(DecimalDigits, PlainDecimalsUpToFifteenDigits) {
  struct Case {
    std::string text;
    Expected expected;
  };
  const std::vector<Case> cases = {
      {"12.345", {"12345", 2, false}},
      {"  1234.5", {"12345", 4, false}},
      {"-0.004", {"4", -2, true}},
      {"+7.5 ", {"75", 1, false}},
      {"0012.3400", {"1234", 2, false}},
      {".5", {"5", 0, false}},
      {"5.", {"5", 1, false}},
      {"-100", {"1", 3, true}},
      {"999999999999999", {"999999999999999", 15, false}},
      {"0.00000000000000000001", {"1", -19, false}},
      {"100000000000000000000", {"1", 21, false}},
      // Zeros within the digits are kept on either side of the point;
      // only those in front of the first other digit go.
      {"10.05", {"1005", 2, false}},
      {"-00.0120", {"12", -1, true}},
  };
  for (const Case& c : cases) {
    Digits x;
    ASSERT_TRUE(decimalDigits(c.text, x)) << "'" << c.text << "'";
    EXPECT_EQ(held(x), c.expected) << "'" << c.text << "'";
  }
  // Zero, more than 15 significant digits, and anything but blanks, a sign,
  // digits and one point.
  for (const std::string& text : std::vector<std::string>{
           "", " ", "-", ".", "0", "-0.00", "1234567890123456", "0.1234567890123456",
           "1e3", "1 234", "&H10", "1.2.3", "12a", "--1", std::string(25, '1'),
           "00.000", "0." + std::string(30, '1')}) {
    Digits x;
    EXPECT_FALSE(decimalDigits(text, x)) << "'" << text << "'";
  }
}

TEST(RoundDigits, HalfUpWithCarries) {
  struct Case {
    std::string text;
    int keep;
    Expected expected;
  };
  const std::vector<Case> cases = {
      {"12.344", 4, {"1234", 2, false}},
      {"12.345", 4, {"1235", 2, false}},
      {"-12.345", 4, {"1235", 2, true}},
      // Carries, and the zeros they leave dropped.
      {"12.995", 4, {"13", 2, false}},
      {"99.95", 3, {"1", 3, false}},
      // Nothing kept: a first digit of 5 or more makes one unit above it.
      {"0.5", 0, {"1", 1, false}},
      {"0.049", 0, {"", 0, false}},
      {"-0.7", 0, {"1", 1, true}},
      // Nothing to drop.
      {"12.345", 5, {"12345", 2, false}},
      {"12.345", 9, {"12345", 2, false}},
      {"12.345", -1, {"12345", 2, false}},
  };
  for (const Case& c : cases) {
    Digits x;
    ASSERT_TRUE(decimalDigits(c.text, x)) << c.text;
    roundDigits(x, c.keep);
    EXPECT_EQ(held(x), c.expected) << c.text << " to " << c.keep << " digits";
  }
}

}  // namespace
}  // namespace folioset
