#include "util/numform.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "util/text_helpers.h"
#include "util/text_value.h"

namespace folioset {

namespace {

// ---------------------------------------------------------------- digits

// A number as significant digits: value = 0.d[0]d[1]... * 10^E, so E is the
// number of digits before the point. n == 0 means zero.
struct Digits {
  char d[24];
  int n = 0;
  int E = 0;
  bool negative = false;
};

void dropTrailingZeros(Digits& x) {
  while (x.n > 0 && x.d[x.n - 1] == '0') --x.n;
  if (x.n == 0) x.E = 0;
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
  x.E = 17 - k;
  if (sixteen == static_cast<uint64_t>(kPowers[16])) {
    x.d[0] = '1';
    x.n = 1;
    ++x.E;
    return true;
  }
  // Trailing zeros go before the digits are written: at most 15 of them,
  // taken off in steps of 8, 4, 2 and 1.
  int n = 16;
  for (const auto& [power, count] : {std::pair<uint64_t, int>{100000000, 8},
                                     {10000, 4}, {100, 2}, {10, 1}}) {
    if (sixteen % power == 0) {
      sixteen /= power;
      n -= count;
    }
  }
  x.n = n;
  // Two digits a step: half the dependent divisions.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  int i = n;
  while (i >= 2) {
    const uint64_t pair = sixteen % 100;
    sixteen /= 100;
    i -= 2;
    std::memcpy(x.d + i, kPairs + 2 * pair, 2);
  }
  if (i == 1) x.d[0] = static_cast<char>('0' + sixteen);
  return true;
}
#endif

// Keeps the first `keep` digits, rounding the magnitude half up.
void roundDigits(Digits& x, int keep) {
  if (keep < 0 || keep >= x.n) return;
  const bool up = x.d[keep] >= '5';
  if (keep == 0) {
    if (up) {
      x.d[0] = '1';
      x.n = 1;
      ++x.E;
    } else {
      x.n = 0;
      x.E = 0;
    }
    return;
  }
  x.n = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && x.d[i] == '9') x.d[i--] = '0';
    if (i >= 0) {
      ++x.d[i];
    } else {
      x.d[0] = '1';
      x.n = 1;
      ++x.E;
    }
  }
  dropTrailingZeros(x);
}

// The 16 most significant digits of a finite non-zero magnitude, the nearest
// such decimal with an exact half going up.
void realDigits(double value, Digits& x) {
  x.negative = std::signbit(value) && value != 0;
  x.n = 0;
  x.E = 0;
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
  std::memcpy(x.d, digits, 17);
  x.n = 17;
  x.E = exponent + 1;
  roundDigits(x, 16);
  dropTrailingZeros(x);
}

void integerDigits(int64_t value, Digits& x) {
  x.negative = value < 0;
  uint64_t magnitude = x.negative ? 0 - static_cast<uint64_t>(value)
                                  : static_cast<uint64_t>(value);
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude);
  x.n = static_cast<int>(res.ptr - buf);
  std::memcpy(x.d, buf, x.n);
  x.E = x.n;
  if (magnitude == 0) x.n = 0;
  dropTrailingZeros(x);
}

// ---------------------------------------------------------------- picture

using numform_internal::Field;
using numform_internal::FieldKind;

// The next field at or after `from`; kind kNone (start = end = size) when
// the rest of the picture is literal.
Field nextField(std::string_view pic, size_t from) {
  Field f;
  const size_t size = pic.size();
  for (size_t i = from; i < size; ++i) {
    const char c = pic[i];
    if (c == '#' || (c == '.' && i + 1 < size && pic[i + 1] == '#')) {
      f.kind = FieldKind::kNumeric;
      f.start = i;
      size_t j = i;
      for (; j < size; ++j) {
        if (pic[j] == '#') {
          (f.hasPoint ? f.F : f.P)++;
        } else if (pic[j] == '.' && !f.hasPoint) {
          f.hasPoint = true;
        } else {
          break;
        }
      }
      if (j < size && pic[j] == '-') {
        f.trailingSign = true;
        ++j;
      }
      f.end = j;
      return f;
    }
    if (c == '!' || c == '&') {
      f.kind = c == '!' ? FieldKind::kFirstChar : FieldKind::kWhole;
      f.start = i;
      f.end = i + 1;
      return f;
    }
    if (c == '\\') {
      size_t j = i + 1;
      while (j < size && pic[j] == ' ') ++j;
      if (j < size && pic[j] == '\\') {
        f.kind = FieldKind::kFixed;
        f.start = i;
        f.end = j + 1;
        f.width = j + 1 - i;
        return f;
      }
    }
  }
  f.start = f.end = size;
  return f;
}

// ---------------------------------------------------------------- layout

// Collects a number's characters on the stack and hands them to the result
// in one append: the pieces are single characters and short runs.
class Sink {
 public:
  explicit Sink(std::string& out) : out_(out) {}
  ~Sink() { flush(); }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  void push_back(char c) {
    if (used_ == sizeof buffer_) flush();
    buffer_[used_++] = c;
  }
  void append(size_t count, char c) {
    if (count > sizeof buffer_ - used_) {
      flush();
      if (count > sizeof buffer_) {
        out_.append(count, c);
        return;
      }
    }
    std::memset(buffer_ + used_, c, count);
    used_ += count;
  }
  void append(const char* text, size_t count) {
    if (count > sizeof buffer_ - used_) {
      flush();
      if (count > sizeof buffer_) {
        out_.append(text, count);
        return;
      }
    }
    std::memcpy(buffer_ + used_, text, count);
    used_ += count;
  }
  void append(const char* first, const char* last) {
    append(first, static_cast<size_t>(last - first));
  }

 private:
  void flush() {
    out_.append(buffer_, used_);
    used_ = 0;
  }

  std::string& out_;
  char buffer_[64];
  size_t used_ = 0;
};

template <class Out>
void appendRepeated(Out& out, char c, int count) {
  if (count > 0) out.append(static_cast<size_t>(count), c);
}

// The positions before and after the point for a number already rounded to
// the field; an integer part too wide is written in full after "%".
template <class Out>
void layoutFixed(const Field& f, const Digits& x, Out& out) {
  const bool leadingMinus = x.negative && !f.trailingSign;
  const int intDigits = x.E > 0 ? x.E : 0;
  const int need = intDigits + (leadingMinus ? 1 : 0);
  if (need <= f.P) {
    int free = f.P - need;
    const bool leadZero = x.E <= 0 && free >= 1;
    if (leadZero) --free;
    appendRepeated(out, ' ', free);
    if (leadingMinus) out.push_back('-');
    if (leadZero) out.push_back('0');
  } else {
    out.push_back('%');
    if (leadingMinus) out.push_back('-');
  }
  // Digit i of the number is x.d[i] for 0 <= i < x.n and "0" elsewhere.
  const int kept = std::min(intDigits, x.n);
  out.append(x.d, static_cast<size_t>(kept));
  appendRepeated(out, '0', intDigits - kept);
  if (f.hasPoint) {
    out.push_back('.');
    const int leading = std::min(f.F, std::max(0, -x.E));
    appendRepeated(out, '0', leading);
    const int from = x.E + leading;
    const int shown = std::max(0, std::min(x.n - from, f.F - leading));
    if (shown > 0) out.append(x.d + from, static_cast<size_t>(shown));
    appendRepeated(out, '0', f.F - leading - shown);
  }
}

template <class Out>
void appendExponent(Out& out, int exponent) {
  out.push_back('D');
  out.push_back(exponent < 0 ? '-' : '+');
  const unsigned magnitude =
      exponent < 0 ? 0u - static_cast<unsigned>(exponent)
                   : static_cast<unsigned>(exponent);
  char buf[16];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude);
  if (res.ptr - buf < 2) out.push_back('0');
  out.append(buf, res.ptr);
}

template <class Out>
void appendTrailingSign(const Field& f, bool negative, Out& out) {
  if (f.trailingSign) out.push_back(negative ? '-' : ' ');
}

// One position before the point stays for the mantissa's sign.
int mantissaPositions(const Field& f) { return f.P > 0 ? f.P - 1 : 0; }

// True when x, already rounded to the field, takes the fixed form rather
// than the exponent form; the short way for texts asks here too, so the two
// ways cannot decide apart.
bool takesFixedForm(const Field& f, const Digits& x) {
  const bool leadingMinus = x.negative && !f.trailingSign;
  const int need = (x.E > 0 ? x.E : 0) + (leadingMinus ? 1 : 0);
  // The mantissa needs at least one significant digit and, when negative
  // with a leading sign, a position for the "-"; where it has neither the
  // integer part is written in full instead.
  const bool mantissaFits =
      mantissaPositions(f) + f.F > 0 && !(f.P == 0 && leadingMinus);
  return need - f.P < 5 || !mantissaFits;
}

void formatNumber(const Field& f, const Digits& value, std::string& result) {
  Sink out(result);
  Digits x = value;
  roundDigits(x, x.E + f.F);
  if (takesFixedForm(f, x)) {
    layoutFixed(f, x, out);
    appendTrailingSign(f, x.negative, out);
    return;
  }
  const int m = mantissaPositions(f);
  Digits mantissa = value;
  roundDigits(mantissa, m + f.F);
  const int exponent = mantissa.E - m;
  mantissa.E = m;
  out.push_back('%');
  layoutFixed(f, mantissa, out);
  appendExponent(out, exponent);
  // A field with a trailing sign keeps it, so a negative value stays
  // negative.
  appendTrailingSign(f, mantissa.negative, out);
}

// Infinity and NaN have no digits: they overflow any field.
void formatNonFinite(const Field& f, double value, std::string& out) {
  out.push_back('%');
  if (std::isnan(value)) {
    out.append("NAN");
    appendTrailingSign(f, false, out);
    return;
  }
  const bool negative = value < 0;
  if (negative && !f.trailingSign) out.push_back('-');
  out.append("INF");
  appendTrailingSign(f, negative, out);
}

void appendPlainReal(double value, std::string& out) {
  if (!std::signbit(value) || value == 0 || std::isnan(value)) {
    out.push_back(' ');
  } else {
    out.push_back('-');
  }
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                           std::chars_format::fixed);
  out.append(buf, res.ptr);
}

void formatReal(const Field& f, double value, std::string& out) {
  if (!std::isfinite(value)) {
    formatNonFinite(f, value, out);
    return;
  }
  Digits x;
  realDigits(value, x);
  formatNumber(f, x, out);
}

void formatString(const Field& f, std::string_view text, std::string& out) {
  switch (f.kind) {
    case FieldKind::kFirstChar:
      out.push_back(text.empty() ? ' ' : text[0]);
      break;
    case FieldKind::kFixed:
      if (text.size() >= f.width) {
        out.append(text.substr(0, f.width));
      } else {
        out.append(text);
        out.append(f.width - text.size(), ' ');
      }
      break;
    default:
      out.append(text);
      break;
  }
}

// An item in a field of its own kind; a text in a numeric field is read as
// a number, a number in a text field is written as its plain text.
void formatItem(const Field& f, const PictureItem& item, std::string& out) {
  if (f.kind == FieldKind::kNumeric) {
    if (const auto* i = std::get_if<int64_t>(&item)) {
      Digits x;
      integerDigits(*i, x);
      formatNumber(f, x, out);
    } else if (const auto* d = std::get_if<double>(&item)) {
      formatReal(f, *d, out);
    } else {
      formatReal(f, textValue(std::get<std::string>(item)), out);
    }
    return;
  }
  if (const auto* s = std::get_if<std::string>(&item)) {
    formatString(f, *s, out);
  } else if (const auto* i = std::get_if<int64_t>(&item)) {
    formatString(f, numberText(*i), out);
  } else {
    std::string text;
    appendPlainReal(std::get<double>(item), text);
    formatString(f, text, out);
  }
}

void appendPlainItem(const PictureItem& item, std::string& out) {
  if (const auto* s = std::get_if<std::string>(&item)) {
    out.append(*s);
  } else if (const auto* i = std::get_if<int64_t>(&item)) {
    out.append(numberText(*i));
  } else {
    appendPlainReal(std::get<double>(item), out);
  }
}

// The picture's literal text before field f, the field as `writeField`
// writes it, and the literal text up to the next field.
template <class WriteField>
void layoutInPicture(std::string_view picture, const Field& f,
                     std::string& result, WriteField writeField) {
  result.clear();
  if (f.start > 0) result.append(picture.substr(0, f.start));
  writeField(result);
  if (f.end < picture.size()) {
    const Field after = nextField(picture, f.end);
    result.append(picture.substr(f.end, after.start - f.end));
  }
}

void numformWith(std::string_view picture, const Field& f, double value,
                 std::string& result) {
  layoutInPicture(picture, f, result, [&](std::string& out) {
    if (f.kind == FieldKind::kNone) {
      appendPlainReal(value, out);
    } else if (f.kind == FieldKind::kNumeric) {
      formatReal(f, value, out);
    } else {
      formatItem(f, PictureItem(value), out);
    }
  });
}

}  // namespace

std::string plainNumberText(double value) {
  std::string out;
  appendPlainReal(value, out);
  return out;
}

namespace {

// The digits of a plain decimal (blanks, a sign, digits with at most one
// point, blanks) that is not zero and has at most 15 significant digits.
bool decimalDigits(std::string_view text, Digits& x) {
  const size_t size = text.size();
  size_t i = 0;
  while (i < size && text[i] == ' ') ++i;
  bool negative = false;
  if (i < size && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int n = 0;
  int e = 0;
  bool point = false;
  for (; i < size; ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (n == 0 && c == '0') {
      if (point) --e;
      continue;
    }
    if (n == static_cast<int>(sizeof x.d)) return false;
    x.d[n++] = c;
    if (!point) ++e;
  }
  while (i < size && text[i] == ' ') ++i;
  if (i != size) return false;
  while (n > 0 && x.d[n - 1] == '0') --n;
  if (n == 0 || n > 15) return false;
  x.n = n;
  x.E = e;
  x.negative = negative;
  return true;
}

// The same rounded digits as the double nearest to x would give, or false
// where that is not certain. The double lies within 1.12 units of the 16th
// digit of x, so its 16 digits are x's own or one unit off in the 16th; a
// rounding at the 15th digit or before, with the part dropped not exactly a
// half, ends the same either way. The field must take the fixed form, which
// is laid out from the rounded digits alone.
bool roundedAsDouble(const Field& f, const Digits& x, Digits& rounded) {
  const int keep = x.E + f.F;
  if (keep < 1 || keep > 15) return false;
  if (keep == x.n - 1 && x.d[keep] == '5') return false;
  rounded = x;
  roundDigits(rounded, keep);
  return takesFixedForm(f, rounded);
}

void numformTextWith(std::string_view picture, const Field& f,
                     std::string_view text, std::string& result) {
  Digits x;
  Digits rounded;
  if (f.kind != FieldKind::kNumeric || !decimalDigits(text, x) ||
      !roundedAsDouble(f, x, rounded)) {
    numformWith(picture, f, textValue(text), result);
    return;
  }
  // The text's digits are in x now, so the result may overwrite it.
  layoutInPicture(picture, f, result, [&](std::string& into) {
    Sink out(into);
    layoutFixed(f, rounded, out);
    appendTrailingSign(f, rounded.negative, out);
  });
}

}  // namespace

NumericPicture::NumericPicture(std::string_view picture)
    : text_(picture), first_(nextField(picture, 0)) {}

void formatWithPicture(std::string_view picture, double value, std::string& result) {
  numformWith(picture, nextField(picture, 0), value, result);
}

void formatTextWithPicture(std::string_view picture, std::string_view text,
                 std::string& result) {
  numformTextWith(picture, nextField(picture, 0), text, result);
}

void formatTextWithPicture(const NumericPicture& picture, std::string_view text,
                 std::string& result) {
  numformTextWith(picture.text_, picture.first_, text, result);
}

std::string formatWithPicture(std::string_view picture, double value) {
  std::string result;
  formatWithPicture(picture, value, result);
  return result;
}

std::string printWithPicture(std::string_view picture,
                             const std::vector<PictureItem>& items) {
  std::string out;
  Field f = nextField(picture, 0);
  out.append(picture.substr(0, f.start));
  if (f.kind == FieldKind::kNone) {
    // Nothing to lay the items out with: they follow in their plain form.
    for (const PictureItem& item : items) appendPlainItem(item, out);
    return out;
  }
  for (size_t k = 0; k < items.size(); ++k) {
    formatItem(f, items[k], out);
    Field next = nextField(picture, f.end);
    out.append(picture.substr(f.end, next.start - f.end));
    if (next.kind == FieldKind::kNone) {
      // More items than fields: the picture starts over.
      if (k + 1 == items.size()) break;
      next = nextField(picture, 0);
      out.append(picture.substr(0, next.start));
    }
    f = next;
  }
  return out;
}

bool fieldPictureValid(int w, int d) {
  if (d <= 0) return true;
  const long long k = static_cast<long long>(w) - d;
  return k >= 1 && k <= 21;
}

std::string fieldPicture(int w, int d) {
  const int length = w < 0 ? 0 : (w > 21 ? 21 : w);
  std::string picture(static_cast<size_t>(length), '#');
  if (d > 0 && fieldPictureValid(w, d)) {
    picture[static_cast<size_t>(w - d) - 1] = '.';
  }
  return picture;
}

}  // namespace folioset
