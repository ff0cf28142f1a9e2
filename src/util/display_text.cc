#include "util/display_text.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstring>

namespace folioset {

namespace {

const utf8proc_uint8_t* bytes(std::string_view text) {
  return reinterpret_cast<const utf8proc_uint8_t*>(text.data());
}

// One character of a text: its length in bytes and its width. Text read by
// byte has one-byte characters of width 1.
struct Character {
  size_t length;
  int width;
};

Character characterAt(std::string_view text, size_t at, bool codePoints) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  if (!codePoints || lead < 0x80) return {1, 1};
  utf8proc_int32_t codePoint = 0;
  const utf8proc_ssize_t length =
      utf8proc_iterate(bytes(text) + at, static_cast<utf8proc_ssize_t>(text.size() - at),
                       &codePoint);
  // The text was checked whole; a failure here cannot happen, but a byte
  // is still a safe step.
  if (length <= 0) return {1, 1};
  return {static_cast<size_t>(length), codePointWidth(static_cast<char32_t>(codePoint))};
}

}  // namespace

bool isAsciiText(std::string_view text) {
  const char* p = text.data();
  size_t n = text.size();
  // Eight bytes at a time: plain text is checked on every line.
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  while (n >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & kHighBits) return false;
    p += 8;
    n -= 8;
  }
  while (n > 0) {
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
    ++p;
    --n;
  }
  return true;
}

bool isValidUtf8(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    utf8proc_int32_t codePoint = 0;
    const utf8proc_ssize_t length = utf8proc_iterate(
        bytes(text) + at, static_cast<utf8proc_ssize_t>(text.size() - at), &codePoint);
    if (length <= 0) return false;
    at += static_cast<size_t>(length);
  }
  return true;
}

int codePointWidth(char32_t codePoint) {
  const auto cp = static_cast<utf8proc_int32_t>(codePoint);
  // Control characters keep the one column every byte always had.
  if (utf8proc_category(cp) == UTF8PROC_CATEGORY_CC) return 1;
  return utf8proc_charwidth(cp);
}

int64_t displayWidth(std::string_view text, bool bytesOnly) {
  if (!readsAsCodePoints(text, bytesOnly)) return static_cast<int64_t>(text.size());
  int64_t width = 0;
  for (size_t at = 0; at < text.size();) {
    const Character c = characterAt(text, at, true);
    width += c.width;
    at += c.length;
  }
  return width;
}

ColumnPrefix prefixWithin(std::string_view text, int64_t columns, bool bytesOnly) {
  if (columns <= 0) columns = 0;
  if (!readsAsCodePoints(text, bytesOnly)) {
    const size_t n = std::min(text.size(), static_cast<size_t>(columns));
    return {n, static_cast<int64_t>(n)};
  }
  ColumnPrefix prefix;
  size_t at = 0;
  while (at < text.size()) {
    const Character c = characterAt(text, at, true);
    // A zero-width character belongs to the one before it, so it is kept
    // even when the prefix is already full.
    if (prefix.columns + c.width > columns) break;
    if (c.width == 0 && at == 0 && columns == 0) break;
    prefix.columns += c.width;
    at += c.length;
    prefix.bytes = at;
  }
  return prefix;
}

void appendColumns(std::string& out, std::string_view text, int64_t columns,
                   bool bytesOnly) {
  if (columns <= 0) return;
  const ColumnPrefix prefix = prefixWithin(text, columns, bytesOnly);
  out.append(text.data(), prefix.bytes);
  out.append(static_cast<size_t>(columns - prefix.columns), ' ');
}

std::string_view columnSlice(std::string_view text, int64_t from, int64_t count,
                             std::string& scratch, bool bytesOnly) {
  if (from < 0) {
    count += from;
    from = 0;
  }
  if (count <= 0) return {};
  if (!readsAsCodePoints(text, bytesOnly)) {
    const auto start = static_cast<size_t>(from);
    if (start >= text.size()) return {};
    return text.substr(start, static_cast<size_t>(count));
  }
  // Find the character under column `from`.
  size_t at = 0;
  int64_t column = 0;
  while (at < text.size()) {
    const Character c = characterAt(text, at, true);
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
    const Character c = characterAt(text, at, true);
    at += c.length;
    leading = column + c.width - from;
    // Marks that ride on the split character go with it.
    while (at < text.size()) {
      const Character m = characterAt(text, at, true);
      if (m.width != 0) break;
      at += m.length;
    }
  }
  const ColumnPrefix rest =
      prefixWithin(text.substr(at), std::max<int64_t>(count - leading, 0));
  const bool endsInWide =
      rest.columns < count - leading && at + rest.bytes < text.size();
  if (leading == 0 && !endsInWide) return text.substr(at, rest.bytes);
  scratch.assign(static_cast<size_t>(std::min(leading, count)), ' ');
  scratch.append(text.data() + at, rest.bytes);
  if (endsInWide) scratch.append(static_cast<size_t>(count - leading - rest.columns), ' ');
  return scratch;
}

void replaceColumns(std::string& text, int64_t from, int64_t count,
                    std::string_view replacement, bool bytesOnly) {
  if (from < 0 || count <= 0) return;
  const int64_t width = displayWidth(text, bytesOnly);
  if (width < from + count) text.append(static_cast<size_t>(from + count - width), ' ');
  if (!readsAsCodePoints(text, bytesOnly)) {
    text.replace(static_cast<size_t>(from), static_cast<size_t>(count), replacement);
    return;
  }
  // The part before `from` and the part from `from + count` on, each kept
  // whole to the column (a split wide character turns into blanks).
  std::string before;
  appendColumns(before, text, from);
  std::string scratch;
  const std::string_view after =
      columnSlice(text, from + count, width + count, scratch);
  std::string rebuilt = std::move(before);
  rebuilt.append(replacement);
  rebuilt.append(after);
  text = std::move(rebuilt);
}

std::string upperCaseText(std::string_view text, char (*byteUpper)(char),
                          bool bytesOnly) {
  std::string out;
  out.reserve(text.size());
  if (!readsAsCodePoints(text, bytesOnly)) {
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
