// The exact decimal digits of a number, whatever it is later laid out in:
// of a double (the 16 most significant, rounded half up from its exact
// value), of an integer (all of them) and of a plain decimal text (as
// written), and rounding them.
#ifndef FOLIOSET_UTIL_DECIMAL_DIGITS_H_
#define FOLIOSET_UTIL_DECIMAL_DIGITS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace folioset {

// A number as significant digits:
// magnitude = 0.digits[0]digits[1]...digits[count - 1] * 10^exponent,
// so a positive exponent is the number of digits before the point.
// count == 0 means zero (and then exponent is 0).
struct Digits {
  char digits[24];
  int count = 0;
  int exponent = 0;
  bool negative = false;
};

// Keeps the first `keep` digits, 0 <= keep < count, rounding the magnitude
// half up.
void roundToFewerDigits(Digits& x, int keep);

// The same for any keep: nothing changes when it is negative or not below
// count. The test is inline, as most values of a data file have no more
// digits than their field shows.
inline void roundDigits(Digits& x, int keep) {
  if (keep < 0 || keep >= x.count) return;
  roundToFewerDigits(x, keep);
}

// The 16 most significant digits of a finite value, the nearest such
// decimal with an exact half going up; no digits for zero. A negative zero
// is not negative.
void realDigits(double value, Digits& x);

// The fewest significant digits (at most 17) that read back as exactly this
// finite value; no digits for zero. A negative zero is not negative.
void shortestDigits(double value, Digits& x);

// All the digits of `value`.
void integerDigits(int64_t value, Digits& x);

// The digits of a plain decimal (blanks, a sign, digits with at most one
// point, blanks) that is not zero and has at most 15 significant digits;
// false for any other text (x may then hold some of its digits). Inline: it
// reads every numeric field of a data file.
inline bool decimalDigits(std::string_view text, Digits& x) {
  const size_t size = text.size();
  size_t i = 0;
  while (i < size && text[i] == ' ') ++i;
  bool negative = false;
  if (i < size && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int count = 0;
  // The whole part and the fraction in loops of their own: a digit then
  // costs one test of its kind, not one for the point as well.
  auto isDigit = [](char c) { return static_cast<unsigned char>(c - '0') <= 9; };
  while (i < size && text[i] == '0') ++i;
  for (; i < size && isDigit(text[i]); ++i) {
    if (count == static_cast<int>(sizeof x.digits)) return false;
    x.digits[count++] = text[i];
  }
  int exponent = count;
  if (i < size && text[i] == '.') {
    ++i;
    if (count == 0) {
      for (; i < size && text[i] == '0'; ++i) --exponent;
    }
    for (; i < size && isDigit(text[i]); ++i) {
      if (count == static_cast<int>(sizeof x.digits)) return false;
      x.digits[count++] = text[i];
    }
  }
  while (i < size && text[i] == ' ') ++i;
  if (i != size) return false;
  while (count > 0 && x.digits[count - 1] == '0') --count;
  if (count == 0 || count > 15) return false;
  x.count = count;
  x.exponent = exponent;
  x.negative = negative;
  return true;
}

}  // namespace folioset

#endif  // FOLIOSET_UTIL_DECIMAL_DIGITS_H_
