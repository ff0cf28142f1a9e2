#include "util/text_value.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <system_error>

namespace folioset {

namespace {

// Powers of ten that are exact doubles.
constexpr double kExactPowers[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reads characters of a text, passing over the ones that never count.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) { skip(); }

  bool atEnd() const { return pos_ >= text_.size(); }
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }
  void next() {
    ++pos_;
    skip();
  }

 private:
  void skip() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
      ++pos_;
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
};

int digitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') {
    v = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    v = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    v = c - 'A' + 10;
  }
  return v < base ? v : -1;
}

// Hexadecimal or octal digits, accumulated in a double so that any number
// of them is safe (a very long one ends at infinity).
double readRadix(Cursor& cur, int base) {
  double value = 0;
  for (int d; (d = digitValue(cur.peek(), base)) >= 0; cur.next()) {
    value = value * base + d;
  }
  return value;
}

// Significant digits kept before the rest only counts as "something more":
// more than any double needs to be rounded correctly.
constexpr int kMaxDigits = 800;
// Exponent digits beyond this bound no longer change the result (infinity or
// zero), and stopping there keeps the sum with the digit scale in range.
constexpr long long kExponentLimit = 1000000000000LL;

double readDecimal(Cursor& cur) {
  bool negative = false;
  if (cur.peek() == '+' || cur.peek() == '-') {
    negative = cur.peek() == '-';
    cur.next();
  }
  // value = digits * 10^scale
  char digits[kMaxDigits + 24];
  int count = 0;
  long long scale = 0;
  bool anyDigit = false;
  bool sticky = false;
  bool seenPoint = false;
  for (;; cur.next()) {
    const char c = cur.peek();
    if (c == '.' && !seenPoint) {
      seenPoint = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    anyDigit = true;
    if (count == 0 && c == '0') {
      if (seenPoint) --scale;
      continue;
    }
    if (count < kMaxDigits) {
      digits[count++] = c;
      if (seenPoint) --scale;
    } else {
      if (!seenPoint) ++scale;
      if (c != '0') sticky = true;
    }
  }
  if (!anyDigit) return 0;

  const char letter = cur.peek();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    cur.next();
    bool expNegative = false;
    if (cur.peek() == '+' || cur.peek() == '-') {
      expNegative = cur.peek() == '-';
      cur.next();
    }
    long long exponent = 0;
    for (char c; (c = cur.peek()) >= '0' && c <= '9'; cur.next()) {
      if (exponent < kExponentLimit) exponent = exponent * 10 + (c - '0');
    }
    scale += expNegative ? -exponent : exponent;
  }
  if (count == 0) return negative ? -0.0 : 0.0;

  // Up to 15 digits and a power of ten up to 1e22 are both exact doubles,
  // so one multiplication or division rounds correctly: the value from_chars
  // would give, without building its text.
  if (!sticky && count <= 15 && scale >= -22 && scale <= 22) {
    int64_t mantissa = 0;
    for (int i = 0; i < count; ++i) mantissa = mantissa * 10 + (digits[i] - '0');
    double value = static_cast<double>(mantissa);
    value = scale >= 0 ? value * kExactPowers[scale] : value / kExactPowers[-scale];
    return negative ? -value : value;
  }

  const double huge = std::numeric_limits<double>::infinity();
  const long long magnitude = count + scale;  // digits before the point
  if (magnitude > 400) return negative ? -huge : huge;
  if (magnitude < -400) return negative ? -0.0 : 0.0;
  if (sticky) {
    // Stands for the dropped non-zero digits: the value stays strictly
    // between the same two neighbours of the kept digits.
    digits[count++] = '1';
    --scale;
  }
  int length = count;
  digits[length++] = 'e';
  const auto written =
      std::to_chars(digits + length, digits + sizeof digits, scale);
  length = static_cast<int>(written.ptr - digits);

  double value = 0;
  const auto parsed = std::from_chars(digits, digits + length, value);
  if (parsed.ec == std::errc::result_out_of_range) {
    value = magnitude > 0 ? huge : 0.0;
  }
  return negative ? -value : value;
}

// The form numbers in data files take: blanks, a sign, up to 15 significant
// digits with at most one point, blanks. Gives the value readDecimal would
// give, or false for any other text.
bool plainDecimal(std::string_view text, double* value) {
  const size_t size = text.size();
  size_t i = 0;
  while (i < size && text[i] == ' ') ++i;
  bool negative = false;
  if (i < size && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint64_t mantissa = 0;
  int significant = 0;  // digits from the first non-zero one on
  int scale = 0;
  const size_t digitsFrom = i;
  for (; i < size; ++i) {
    const auto d = static_cast<unsigned>(static_cast<unsigned char>(text[i]) - '0');
    if (d > 9) break;
    mantissa = mantissa * 10 + d;
    if (mantissa != 0 && ++significant > 15) return false;
  }
  bool anyDigit = i > digitsFrom;
  if (i < size && text[i] == '.') {
    const size_t fractionFrom = ++i;
    for (; i < size; ++i) {
      const auto d = static_cast<unsigned>(static_cast<unsigned char>(text[i]) - '0');
      if (d > 9) break;
      mantissa = mantissa * 10 + d;
      --scale;
      if (mantissa != 0 && ++significant > 15) return false;
    }
    anyDigit = anyDigit || i > fractionFrom;
  }
  while (i < size && text[i] == ' ') ++i;
  // Anything more (inner blanks, an exponent, "&H") takes the full reading.
  if (i != size || scale < -22) return false;
  if (!anyDigit) {
    *value = 0;
  } else if (mantissa == 0) {
    *value = negative ? -0.0 : 0.0;
  } else {
    const double v = static_cast<double>(mantissa) / kExactPowers[-scale];
    *value = negative ? -v : v;
  }
  return true;
}

}  // namespace

double textValue(std::string_view text) {
  double plain = 0;
  if (plainDecimal(text, &plain)) return plain;
  Cursor cur(text);
  if (cur.peek() == '&') {
    cur.next();
    const char kind = cur.peek();
    if (kind == 'H' || kind == 'h') {
      cur.next();
      return readRadix(cur, 16);
    }
    if (kind == 'O' || kind == 'o') {
      cur.next();
      return readRadix(cur, 8);
    }
    return readRadix(cur, 8);
  }
  return readDecimal(cur);
}

}  // namespace folioset
