#include "util/decimal_digits.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace folioset {

namespace {

void dropTrailingZeros(Digits& x) {
  while (x.count > 0 && x.digits[x.count - 1] == '0') --x.count;
  if (x.count == 0) x.exponent = 0;
}

// Parses the output of to_chars in scientific form ("d.ddde+XX") into a
// digit string and the exponent of its first digit.
int scientificDigits(const char* first, const char* last, char* out,
                     int* exponent) {
  int count = 0;
  const char* p = first;
  for (; p < last && *p != 'e'; ++p) {
    if (*p != '.') out[count++] = *p;
  }
  int e = 0;
  if (p < last) std::from_chars(p + (p[1] == '+' ? 2 : 1), last, e);
  *exponent = e;
  return count;
}

#ifdef __SIZEOF_INT128__
using Wide = unsigned __int128;

struct PowersOfTen {
  Wide p[23];
  constexpr PowersOfTen() : p() {
    Wide v = 1;
    for (Wide& power : p) {
      power = v;
      v *= 10;
    }
  }
};
constexpr PowersOfTen kPowersOfTen;

// realDigits by exact integer arithmetic, without formatting a text: the
// magnitude is m / 2^shift, so floor(magnitude * 10^k) is a product and a
// shift. Only for magnitudes where that product fits (about 1e-6 up to
// 2^53, what data files hold); false otherwise.
bool realDigitsExact(double magnitude, Digits& x) {
  const Wide* const kPowers = kPowersOfTen.p;
  uint64_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 52) & 0x7ff;
  if (biased == 0) return false;  // subnormal: far out of range anyway
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int shift = 1075 - biased;  // magnitude = m / 2^shift
  if (shift < 0 || shift > 120) return false;
  // k puts the first 17 digits before the point; the estimate of the
  // decimal exponent from the binary one may be one off.
  // floor(e * log10(2)) is (e * 1233) >> 12 for the exponents seen here.
  int k = 16 - (((52 - shift) * 1233) >> 12);
  const Wide low = kPowers[16];
  const Wide high = kPowers[16] * 10;
  Wide q = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (k < 0 || k > 22) return false;
    q = (static_cast<Wide>(m) * kPowers[k]) >> shift;
    if (q < low) {
      ++k;
    } else if (q >= high) {
      --k;
    } else {
      break;
    }
  }
  if (q < low || q >= high) return false;
  // The 17th digit of the exact value decides: 5 or more goes up.
  const auto seventeen = static_cast<uint64_t>(q);
  uint64_t sixteen = seventeen / 10;
  if (seventeen % 10 >= 5) ++sixteen;
  x.exponent = 17 - k;
  if (sixteen == static_cast<uint64_t>(kPowers[16])) {
    x.digits[0] = '1';
    x.count = 1;
    ++x.exponent;
    return true;
  }
  // Trailing zeros go before the digits are written: at most 15 of them,
  // taken off in steps of 8, 4, 2 and 1.
  int count = 16;
  for (const auto& [power, zeros] : {std::pair<uint64_t, int>{100000000, 8},
                                     {10000, 4}, {100, 2}, {10, 1}}) {
    if (sixteen % power == 0) {
      sixteen /= power;
      count -= zeros;
    }
  }
  x.count = count;
  // Two digits a step: half the dependent divisions.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  int i = count;
  while (i >= 2) {
    const uint64_t pair = sixteen % 100;
    sixteen /= 100;
    i -= 2;
    std::memcpy(x.digits + i, kPairs + 2 * pair, 2);
  }
  if (i == 1) x.digits[0] = static_cast<char>('0' + sixteen);
  return true;
}
#endif

}  // namespace

void roundToFewerDigits(Digits& x, int keep) {
  const bool up = x.digits[keep] >= '5';
  if (keep == 0) {
    if (up) {
      x.digits[0] = '1';
      x.count = 1;
      ++x.exponent;
    } else {
      x.count = 0;
      x.exponent = 0;
    }
    return;
  }
  x.count = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && x.digits[i] == '9') x.digits[i--] = '0';
    if (i >= 0) {
      ++x.digits[i];
    } else {
      x.digits[0] = '1';
      x.count = 1;
      ++x.exponent;
    }
  }
  dropTrailingZeros(x);
}

void realDigits(double value, Digits& x) {
  x.negative = std::signbit(value) && value != 0;
  x.count = 0;
  x.exponent = 0;
  if (value == 0) return;
  const double magnitude = std::fabs(value);
#ifdef __SIZEOF_INT128__
  if (realDigitsExact(magnitude, x)) return;
#endif

  // 17 correctly rounded digits decide the 16-digit rounding unless the
  // 17th is a 5, where the rounding may have crossed the half.
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude,
                           std::chars_format::scientific, 16);
  char digits[24];
  int exponent = 0;
  scientificDigits(buf, res.ptr, digits, &exponent);
  if (digits[16] == '5') {
    // The exact expansion of a double never has more than 767 significant
    // digits, so at this precision the digits are the value itself.
    char exact[800];
    char exactDigits[800];
    res = std::to_chars(exact, exact + sizeof exact, magnitude,
                        std::chars_format::scientific, 780);
    scientificDigits(exact, res.ptr, exactDigits, &exponent);
    std::memcpy(digits, exactDigits, 17);
  }
  std::memcpy(x.digits, digits, 17);
  x.count = 17;
  x.exponent = exponent + 1;
  roundDigits(x, 16);
  dropTrailingZeros(x);
}

void shortestDigits(double value, Digits& x) {
  x.negative = std::signbit(value) && value != 0;
  x.count = 0;
  x.exponent = 0;
  if (value == 0) return;
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                           std::chars_format::scientific);
  int exponent = 0;
  x.count = scientificDigits(buf, res.ptr, x.digits, &exponent);
  x.exponent = exponent + 1;
  dropTrailingZeros(x);
}

void integerDigits(int64_t value, Digits& x) {
  x.negative = value < 0;
  uint64_t magnitude = x.negative ? 0 - static_cast<uint64_t>(value)
                                  : static_cast<uint64_t>(value);
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude);
  x.count = static_cast<int>(res.ptr - buf);
  std::memcpy(x.digits, buf, x.count);
  x.exponent = x.count;
  if (magnitude == 0) x.count = 0;
  dropTrailingZeros(x);
}

}  // namespace folioset
