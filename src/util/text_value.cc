#include "util/text_value.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <system_error>

namespace folioset {

namespace {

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

}  // namespace

double textValue(std::string_view text) {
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
