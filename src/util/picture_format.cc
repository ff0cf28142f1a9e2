#include "util/picture_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "util/decimal_digits.h"
#include "util/text_helpers.h"
#include "util/text_value.h"

namespace folioset {

namespace {

using Kind = PictureField::Kind;

// The next field at or after `from`; kind kNone (start = end = size) when
// the rest of the picture is literal.
PictureField nextField(std::string_view pic, size_t from) {
  PictureField f;
  const size_t size = pic.size();
  for (size_t i = from; i < size; ++i) {
    const char c = pic[i];
    if (c == '#' || (c == '.' && i + 1 < size && pic[i + 1] == '#')) {
      f.kind = Kind::kNumeric;
      f.start = i;
      size_t j = i;
      for (; j < size; ++j) {
        if (pic[j] == '#') {
          (f.hasPoint ? f.positionsAfterPoint : f.positionsBeforePoint)++;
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
      f.kind = c == '!' ? Kind::kFirstChar : Kind::kWhole;
      f.start = i;
      f.end = i + 1;
      return f;
    }
    if (c == '\\') {
      size_t j = i + 1;
      while (j < size && pic[j] == ' ') ++j;
      if (j < size && pic[j] == '\\') {
        f.kind = Kind::kFixed;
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

// A number of a field that spans its whole picture, laid out in place of
// its own: no string is touched until the result takes it in one copy.
// Runs are written a word at a time into room kept past the end, and the
// short copies of digits byte by byte, so no piece costs a library call.
class ShortOut {
 public:
  // Room for every layout of a field with at most this many positions.
  static constexpr int kMostPositions = 64;

  void push_back(char c) { buffer_[used_++] = c; }
  void append(size_t count, char c) {
    const uint64_t word = 0x0101010101010101ULL * static_cast<unsigned char>(c);
    for (size_t i = 0; i < count; i += 8) std::memcpy(buffer_ + used_ + i, &word, 8);
    used_ += count;
  }
  void append(const char* text, size_t count) {
    char* to = buffer_ + used_;
    if (count >= 8 && count <= 16) {
      // Two words that overlap in the middle.
      std::memcpy(to, text, 8);
      std::memcpy(to + count - 8, text + count - 8, 8);
    } else if (count >= 4 && count < 8) {
      std::memcpy(to, text, 4);
      std::memcpy(to + count - 4, text + count - 4, 4);
    } else if (count < 4) {
      for (size_t i = 0; i < count; ++i) to[i] = text[i];
    } else {
      std::memcpy(to, text, count);
    }
    used_ += count;
  }
  std::string_view text() const { return std::string_view(buffer_, used_); }

 private:
  // The positions, at most 20 more characters (15 digits, "%", "-", "0",
  // ".", a trailing sign) and 8 for the last word of a run.
  char buffer_[kMostPositions + 20 + 8];
  size_t used_ = 0;
};

template <class Out>
void appendRepeated(Out& out, char c, int count) {
  if (count > 0) out.append(static_cast<size_t>(count), c);
}

// The positions before and after the point for a number already rounded to
// the field; an integer part too wide is written in full after "%".
template <class Out>
void layoutFixed(const PictureField& f, const Digits& x, Out& out) {
  const bool leadingMinus = x.negative && !f.trailingSign;
  const int intDigits = x.exponent > 0 ? x.exponent : 0;
  const int need = intDigits + (leadingMinus ? 1 : 0);
  if (need <= f.positionsBeforePoint) {
    int free = f.positionsBeforePoint - need;
    const bool leadZero = x.exponent <= 0 && free >= 1;
    if (leadZero) --free;
    appendRepeated(out, ' ', free);
    if (leadingMinus) out.push_back('-');
    if (leadZero) out.push_back('0');
  } else {
    out.push_back('%');
    if (leadingMinus) out.push_back('-');
  }
  // Digit i of the number is x.digits[i] for i < x.count and "0" after.
  const int kept = std::min(intDigits, x.count);
  out.append(x.digits, static_cast<size_t>(kept));
  appendRepeated(out, '0', intDigits - kept);
  if (f.hasPoint) {
    out.push_back('.');
    const int after = f.positionsAfterPoint;
    const int leading = std::min(after, std::max(0, -x.exponent));
    appendRepeated(out, '0', leading);
    const int from = x.exponent + leading;
    const int shown = std::max(0, std::min(x.count - from, after - leading));
    if (shown > 0) out.append(x.digits + from, static_cast<size_t>(shown));
    appendRepeated(out, '0', after - leading - shown);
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
void appendTrailingSign(const PictureField& f, bool negative, Out& out) {
  if (f.trailingSign) out.push_back(negative ? '-' : ' ');
}

// One position before the point stays for the mantissa's sign.
int mantissaPositions(const PictureField& f) {
  return f.positionsBeforePoint > 0 ? f.positionsBeforePoint - 1 : 0;
}

// True when x, already rounded to the field, takes the fixed form rather
// than the exponent form; the short way for texts asks here too, so the two
// ways cannot decide apart.
bool takesFixedForm(const PictureField& f, const Digits& x) {
  const bool leadingMinus = x.negative && !f.trailingSign;
  const int need = (x.exponent > 0 ? x.exponent : 0) + (leadingMinus ? 1 : 0);
  // The mantissa needs at least one significant digit and, when negative
  // with a leading sign, a position for the "-"; where it has neither the
  // integer part is written in full instead.
  const bool mantissaFits = mantissaPositions(f) + f.positionsAfterPoint > 0 &&
                            !(f.positionsBeforePoint == 0 && leadingMinus);
  return need - f.positionsBeforePoint < 5 || !mantissaFits;
}

void formatNumber(const PictureField& f, const Digits& value, std::string& result) {
  Sink out(result);
  Digits x = value;
  roundDigits(x, x.exponent + f.positionsAfterPoint);
  if (takesFixedForm(f, x)) {
    layoutFixed(f, x, out);
    appendTrailingSign(f, x.negative, out);
    return;
  }
  const int m = mantissaPositions(f);
  Digits mantissa = value;
  roundDigits(mantissa, m + f.positionsAfterPoint);
  const int exponent = mantissa.exponent - m;
  mantissa.exponent = m;
  out.push_back('%');
  layoutFixed(f, mantissa, out);
  appendExponent(out, exponent);
  // A field with a trailing sign keeps it, so a negative value stays
  // negative.
  appendTrailingSign(f, mantissa.negative, out);
}

// Infinity and NaN have no digits: they overflow any field.
void formatNonFinite(const PictureField& f, double value, std::string& out) {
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
  if (!std::isfinite(value)) {
    out.append(std::isnan(value) ? "nan" : "inf");
    return;
  }
  // The shortest digits, padded with zeros to the point: the fixed form's
  // own shortest text may instead be the exact value when that is no
  // longer (1e23 would show as 99999999999999991611392).
  Digits x;
  shortestDigits(value, x);
  if (x.count == 0) {
    out.push_back('0');
  } else if (x.exponent <= 0) {
    out.append("0.");
    out.append(static_cast<size_t>(-x.exponent), '0');
    out.append(x.digits, x.count);
  } else if (x.exponent < x.count) {
    out.append(x.digits, x.exponent);
    out.push_back('.');
    out.append(x.digits + x.exponent, x.count - x.exponent);
  } else {
    out.append(x.digits, x.count);
    out.append(static_cast<size_t>(x.exponent - x.count), '0');
  }
}

void formatReal(const PictureField& f, double value, std::string& out) {
  if (!std::isfinite(value)) {
    formatNonFinite(f, value, out);
    return;
  }
  Digits x;
  realDigits(value, x);
  formatNumber(f, x, out);
}

void formatString(const PictureField& f, std::string_view text, std::string& out) {
  switch (f.kind) {
    case Kind::kFirstChar:
      out.push_back(text.empty() ? ' ' : text[0]);
      break;
    case Kind::kFixed:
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
void formatItem(const PictureField& f, const PictureItem& item, std::string& out) {
  if (f.kind == Kind::kNumeric) {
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
void layoutInPicture(std::string_view picture, const PictureField& f,
                     std::string& result, WriteField writeField) {
  result.clear();
  if (f.start > 0) result.append(picture.substr(0, f.start));
  writeField(result);
  if (f.end < picture.size()) {
    const PictureField after = nextField(picture, f.end);
    result.append(picture.substr(f.end, after.start - f.end));
  }
}

void layoutValue(std::string_view picture, const PictureField& f, double value,
                 std::string& result) {
  layoutInPicture(picture, f, result, [&](std::string& out) {
    if (f.kind == Kind::kNone) {
      appendPlainReal(value, out);
    } else if (f.kind == Kind::kNumeric) {
      formatReal(f, value, out);
    } else {
      formatItem(f, PictureItem(value), out);
    }
  });
}

// The same rounded digits as the double nearest to x would give, or false
// where that is not certain. The double lies within 1.12 units of the 16th
// digit of x, so its 16 digits are x's own or one unit off in the 16th; a
// rounding at the 15th digit or before, with the part dropped not exactly a
// half, ends the same either way. The field must take the fixed form, which
// is laid out from the rounded digits alone.
bool roundedAsDouble(const PictureField& f, const Digits& x, Digits& rounded) {
  const int keep = x.exponent + f.positionsAfterPoint;
  if (keep < 1 || keep > 15) return false;
  if (keep == x.count - 1 && x.digits[keep] == '5') return false;
  rounded = x;
  roundDigits(rounded, keep);
  return takesFixedForm(f, rounded);
}

void layoutText(std::string_view picture, const PictureField& f,
                std::string_view text, std::string& result) {
  Digits x;
  Digits rounded;
  if (f.kind != Kind::kNumeric || !decimalDigits(text, x) ||
      !roundedAsDouble(f, x, rounded)) {
    layoutValue(picture, f, textValue(text), result);
    return;
  }
  // The text's digits are in x now, so the result may overwrite it.
  if (f.start == 0 && f.end == picture.size() &&
      f.positionsBeforePoint + f.positionsAfterPoint <= ShortOut::kMostPositions) {
    ShortOut out;
    layoutFixed(f, rounded, out);
    appendTrailingSign(f, rounded.negative, out);
    // clear and append: assign's general replace costs more than the copy.
    result.clear();
    result.append(out.text().data(), out.text().size());
    return;
  }
  layoutInPicture(picture, f, result, [&](std::string& into) {
    Sink out(into);
    layoutFixed(f, rounded, out);
    appendTrailingSign(f, rounded.negative, out);
  });
}

}  // namespace

std::string plainNumberText(double value) {
  std::string out;
  appendPlainReal(value, out);
  return out;
}

NumericPicture::NumericPicture(std::string_view picture)
    : text_(picture), first_(nextField(picture, 0)) {}

void formatWithPicture(std::string_view picture, double value, std::string& result) {
  layoutValue(picture, nextField(picture, 0), value, result);
}

void formatTextWithPicture(std::string_view picture, std::string_view text,
                 std::string& result) {
  layoutText(picture, nextField(picture, 0), text, result);
}

void formatTextWithPicture(const NumericPicture& picture, std::string_view text,
                 std::string& result) {
  layoutText(picture.text_, picture.first_, text, result);
}

std::string formatWithPicture(std::string_view picture, double value) {
  std::string result;
  formatWithPicture(picture, value, result);
  return result;
}

std::string printWithPicture(std::string_view picture,
                             const std::vector<PictureItem>& items) {
  std::string out;
  PictureField f = nextField(picture, 0);
  out.append(picture.substr(0, f.start));
  if (f.kind == Kind::kNone) {
    // Nothing to lay the items out with: they follow in their plain form.
    for (const PictureItem& item : items) appendPlainItem(item, out);
    return out;
  }
  for (size_t k = 0; k < items.size(); ++k) {
    formatItem(f, items[k], out);
    PictureField next = nextField(picture, f.end);
    out.append(picture.substr(f.end, next.start - f.end));
    if (next.kind == Kind::kNone) {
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
