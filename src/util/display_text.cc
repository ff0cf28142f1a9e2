#include "util/display_text.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstring>

#include "util/utf8_decode.h"

namespace folioset {

namespace {

const utf8proc_uint8_t* bytes(std::string_view text) {
  return reinterpret_cast<const utf8proc_uint8_t*>(text.data());
}

int widthFromTables(char32_t codePoint) {
  // One look-up of the tables for both.
  const utf8proc_property_t* property =
      utf8proc_get_property(static_cast<utf8proc_int32_t>(codePoint));
  // Control characters keep the one column every byte always had.
  if (property->category == UTF8PROC_CATEGORY_CC) return 1;
  return property->charwidth;
}

// The widths of the Basic Multilingual Plane, a byte a code point, taken
// from utf8proc once: a look-up per character instead of a call. The planes
// above are rare enough to ask utf8proc each time.
class PlaneWidths {
 public:
  PlaneWidths() {
    for (char32_t c = 0; c < 0x10000; ++c) widths_[c] = static_cast<uint8_t>(widthFromTables(c));
  }
  int below800(unsigned codePoint) const { return widths_[codePoint]; }
  int of(char32_t codePoint) const {
    if (codePoint >= 0x10000) return widthFromTables(codePoint);
    return widths_[codePoint];
  }

 private:
  uint8_t widths_[0x10000];
};

inline const PlaneWidths& planeWidths() {
  static const PlaneWidths widths;
  return widths;
}

// One character of a text: its length in bytes and its width. Text read by
// byte has one-byte characters of width 1.
struct Character {
  size_t length;
  int width;
};

// The character at `at`, which is not a plain byte; length 0 where no valid
// character starts there.
inline Character codePointAt(const PlaneWidths& widths, std::string_view text, size_t at) {
  const unsigned char* p = bytes(text) + at;
  // Two-byte characters (Latin, Greek, Cyrillic, Hebrew, Arabic) are most
  // of what is above 127: their step is known before decoding.
  if (p[0] - 0xC2u <= 0xDFu - 0xC2u && text.size() - at >= 2 && (p[1] & 0xC0u) == 0x80u)
    return {2, widths.below800(((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu))};
  const Utf8Step step = decodeUtf8(p, text.size() - at);
  if (step.length == 0) return {0, 1};
  return {step.length, widths.of(step.codePoint)};
}

// A byte that begins no valid character is a step of one byte and one
// column, and clears `valid` when asked to.
inline Character characterAt(const PlaneWidths& widths, std::string_view text, size_t at,
                             bool* valid = nullptr) {
  if (static_cast<unsigned char>(text[at]) < 0x80) return {1, 1};
  const Character c = codePointAt(widths, text, at);
  if (c.length > 0) return c;
  if (valid != nullptr) *valid = false;
  return {1, 1};
}

// Where the run of plain bytes that starts at `at` ends: text in other
// scripts is still mostly blanks, digits and punctuation.
inline size_t plainRunEnd(std::string_view text, size_t at) {
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Runs between words of other scripts are short: the first high byte of
  // a word is found by its bit rather than byte by byte.
  const size_t size = text.size();
  while (size - at >= 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    if (const uint64_t high = word & kHighBits) return at + (__builtin_ctzll(high) >> 3);
    at += 8;
  }
  if (at >= size) return size;
  if (size >= 8) {
    // The last word, without the bytes before `at`.
    uint64_t word;
    std::memcpy(&word, text.data() + size - 8, 8);
    const uint64_t high = (word & kHighBits) >> ((8 - (size - at)) * 8);
    return high ? at + (__builtin_ctzll(high) >> 3) : size;
  }
#else
  while (text.size() - at >= 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    if (word & kHighBits) break;
    at += 8;
  }
#endif
  while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
  return at;
}

// The width of `text` read by code points, or -1 when it is not valid UTF-8:
// both in one pass.
int64_t codePointWidthOrInvalid(std::string_view text) {
  const PlaneWidths& widths = planeWidths();
  int64_t width = 0;
  size_t at = 0;
  for (;;) {
    const size_t plainEnd = plainRunEnd(text, at);
    width += static_cast<int64_t>(plainEnd - at);
    at = plainEnd;
    // Words of other scripts come as runs of characters above 127.
    while (at < text.size() && static_cast<unsigned char>(text[at]) >= 0x80) {
      const Character c = codePointAt(widths, text, at);
      if (c.length == 0) return -1;
      width += c.width;
      at += c.length;
    }
    if (at >= text.size()) return width;
  }
}

ColumnPrefix cutByCodePoints(std::string_view text, int64_t columns, bool* valid);

}  // namespace

bool isValidUtf8(std::string_view text) {
  size_t at = 0;
  for (;;) {
    at = plainRunEnd(text, at);
    if (at >= text.size()) return true;
    const size_t length = decodeUtf8(bytes(text) + at, text.size() - at).length;
    if (length == 0) return false;
    at += length;
  }
}

int codePointWidth(char32_t codePoint) { return planeWidths().of(codePoint); }

int64_t displayWidth(std::string_view text) {
  if (isAsciiText(text)) return static_cast<int64_t>(text.size());
  const int64_t width = codePointWidthOrInvalid(text);
  return width < 0 ? static_cast<int64_t>(text.size()) : width;
}

int64_t validWidth(std::string_view text) { return codePointWidthOrInvalid(text); }

int64_t validWidth(std::string_view text, int64_t columns, ColumnPrefix* prefix) {
  bool valid = true;
  *prefix = cutByCodePoints(text, columns, &valid);
  const int64_t rest = codePointWidthOrInvalid(text.substr(prefix->bytes));
  return valid && rest >= 0 ? prefix->columns + rest : -1;
}

int64_t displayWidth(std::string_view text, TextReading reading) {
  if (reading == TextReading::kBytes || isAsciiText(text))
    return static_cast<int64_t>(text.size());
  const int64_t width = codePointWidthOrInvalid(text);
  if (width >= 0) return width;
  // Read by code points although not valid: a bad byte is one column.
  const PlaneWidths& widths = planeWidths();
  int64_t columns = 0;
  for (size_t at = 0; at < text.size();) {
    const Character c = characterAt(widths, text, at);
    columns += c.width;
    at += c.length;
  }
  return columns;
}

ColumnPrefix prefixWithin(std::string_view text, int64_t columns) {
  if (columns <= 0) columns = 0;
  // A start of plain bytes followed by a plain byte (or nothing) is cut the
  // same under either reading, so the rest of a long text is never looked
  // at. A byte above 127 right after it could be a mark that belongs to it.
  const size_t n = std::min(text.size(), static_cast<size_t>(columns));
  if (isAsciiText(text.substr(0, n + 1)))
    return {n, static_cast<int64_t>(n)};
  // The cut checks the characters it passes; only the rest is checked
  // apart. Valid throughout, the text is read by code points.
  bool valid = true;
  const ColumnPrefix byCodePoints = cutByCodePoints(text, columns, &valid);
  if (valid && isValidUtf8(text.substr(byCodePoints.bytes))) return byCodePoints;
  return {n, static_cast<int64_t>(n)};
}

ColumnPrefix prefixWithinCodePoints(std::string_view text, int64_t columns) {
  bool ignored = true;
  return cutByCodePoints(text, columns, &ignored);
}

namespace {

ColumnPrefix cutByCodePoints(std::string_view text, int64_t columns, bool* valid) {
  // Nothing fits in no columns, not even a mark: there is nothing before it.
  if (columns <= 0) return {};
  const PlaneWidths& widths = planeWidths();
  ColumnPrefix prefix;
  size_t at = 0;
  while (at < text.size()) {
    // A run of plain bytes is taken whole, as far as it fits.
    const size_t plainEnd = plainRunEnd(text, at);
    if (plainEnd > at) {
      const size_t room = static_cast<size_t>(columns - prefix.columns);
      const size_t taken = std::min(plainEnd - at, room);
      prefix.columns += static_cast<int64_t>(taken);
      at += taken;
      prefix.bytes = at;
      // Cut inside the run: what follows is plain, so no mark rides on it.
      if (at < plainEnd) break;
    }
    // Then the run of characters above 127 that follows it.
    while (at < text.size() && static_cast<unsigned char>(text[at]) >= 0x80) {
      const Character c = characterAt(widths, text, at, valid);
      // A zero-width character belongs to the one before it, so it is kept
      // even when the prefix is already full.
      if (prefix.columns + c.width > columns) return prefix;
      prefix.columns += c.width;
      at += c.length;
      prefix.bytes = at;
    }
  }
  return prefix;
}

}  // namespace

void appendColumns(std::string& out, std::string_view text, int64_t columns) {
  if (columns <= 0) return;
  const ColumnPrefix prefix = prefixWithin(text, columns);
  out.append(text.data(), prefix.bytes);
  if (prefix.columns < columns) out.append(static_cast<size_t>(columns - prefix.columns), ' ');
}

void appendColumns(std::string& out, std::string_view text, int64_t columns,
                   TextReading reading) {
  if (columns <= 0) return;
  const ColumnPrefix prefix = prefixWithin(text, columns, reading);
  out.append(text.data(), prefix.bytes);
  if (prefix.columns < columns) out.append(static_cast<size_t>(columns - prefix.columns), ' ');
}

std::string_view columnSlice(std::string_view text, int64_t from, int64_t count,
                             std::string& scratch) {
  return columnSlice(text, from, count, scratch, readingOf(text));
}

std::string_view columnSlice(std::string_view text, int64_t from, int64_t count,
                             std::string& scratch, TextReading reading) {
  if (from < 0) {
    count += from;
    from = 0;
  }
  if (count <= 0) return {};
  if (reading == TextReading::kBytes) {
    const auto start = static_cast<size_t>(from);
    if (start >= text.size()) return {};
    return text.substr(start, static_cast<size_t>(count));
  }
  // Find the character under column `from`.
  const PlaneWidths& widths = planeWidths();
  size_t at = 0;
  int64_t column = 0;
  while (at < text.size()) {
    const Character c = characterAt(widths, text, at);
    // Zero-width characters at the edge belong to the character before
    // it, so they are passed over too; at column 0 there is none before.
    if (from == 0 || column + c.width > from) break;
    column += c.width;
    at += c.length;
  }
  if (at >= text.size()) return {};
  int64_t leading = 0;  // blanks for the right half of a wide character
  if (column < from) {
    // `from` falls inside a wide character that starts at `column`.
    const Character c = characterAt(widths, text, at);
    at += c.length;
    leading = column + c.width - from;
    // Marks that ride on the split character go with it.
    while (at < text.size()) {
      const Character m = characterAt(widths, text, at);
      if (m.width != 0) break;
      at += m.length;
    }
  }
  const ColumnPrefix rest = prefixWithin(
      text.substr(at), std::max<int64_t>(count - leading, 0), TextReading::kCodePoints);
  const bool endsInWide =
      rest.columns < count - leading && at + rest.bytes < text.size();
  if (leading == 0 && !endsInWide) return text.substr(at, rest.bytes);
  scratch.assign(static_cast<size_t>(std::min(leading, count)), ' ');
  scratch.append(text.data() + at, rest.bytes);
  if (endsInWide) scratch.append(static_cast<size_t>(count - leading - rest.columns), ' ');
  return scratch;
}

void replaceColumns(std::string& text, int64_t from, int64_t count,
                    std::string_view replacement) {
  replaceColumns(text, from, count, replacement, readingOf(text));
}

void replaceColumns(std::string& text, int64_t from, int64_t count,
                    std::string_view replacement, TextReading reading) {
  if (from < 0 || count <= 0) return;
  const int64_t width = displayWidth(text, reading);
  if (width < from + count) text.append(static_cast<size_t>(from + count - width), ' ');
  if (reading == TextReading::kBytes) {
    text.replace(static_cast<size_t>(from), static_cast<size_t>(count), replacement);
    return;
  }
  // The part before `from` and the part from `from + count` on, each kept
  // whole to the column (a split wide character turns into blanks).
  std::string before;
  appendColumns(before, text, from, reading);
  std::string scratch;
  const std::string_view after =
      columnSlice(text, from + count, width + count, scratch, reading);
  std::string rebuilt = std::move(before);
  rebuilt.append(replacement);
  rebuilt.append(after);
  text = std::move(rebuilt);
}

size_t incompleteTail(std::string_view text) {
  // The lead byte of the last character is at most three bytes back.
  const size_t look = std::min<size_t>(text.size(), 3);
  for (size_t back = 1; back <= look; ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    size_t needs = 1;
    if (byte >= 0xF0 && byte <= 0xF4) {
      needs = 4;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      needs = 3;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      needs = 2;
    }
    return needs > back ? back : 0;
  }
  return 0;
}

int64_t expandTabs(std::string_view text, int every, int64_t column,
                   TextReading reading, std::string& out) {
  if (every < 1) every = 1;
  size_t at = 0;
  while (at < text.size()) {
    const size_t tab = text.find('\t', at);
    const std::string_view part =
        text.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at);
    out.append(part);
    column += displayWidth(part, reading);
    if (tab == std::string_view::npos) break;
    const int64_t blanks = every - column % every;
    out.append(static_cast<size_t>(blanks), ' ');
    column += blanks;
    at = tab + 1;
  }
  return column;
}

std::string upperCaseText(std::string_view text, char (*byteUpper)(char)) {
  std::string out;
  out.reserve(text.size());
  if (!readsAsCodePoints(text)) {
    for (char c : text) out.push_back(byteUpper(c));
    return out;
  }
  for (size_t at = 0; at < text.size();) {
    utf8proc_int32_t codePoint = 0;
    const utf8proc_ssize_t length = utf8proc_iterate(
        bytes(text) + at, static_cast<utf8proc_ssize_t>(text.size() - at), &codePoint);
    if (length <= 0) {
      out.push_back(byteUpper(text[at]));
      ++at;
      continue;
    }
    utf8proc_uint8_t encoded[4];
    const utf8proc_ssize_t n = utf8proc_encode_char(utf8proc_toupper(codePoint), encoded);
    out.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(n));
    at += static_cast<size_t>(length);
  }
  return out;
}

}  // namespace folioset
