// Text measured in display columns. A text that is valid UTF-8 is read as
// code points, each as wide as a terminal shows it: East Asian wide and
// fullwidth characters and emoji take 2 columns, combining marks and other
// zero-width characters 0 (they go with the character before them), the
// rest 1. Any other text is read byte by byte, one column each, so a stray
// byte never changes how the rest of a file is laid out. Control bytes count
// as one column either way, as they always did.
//
// A cut never splits a character: where a cut falls inside a wide character,
// that character is left out and a blank fills its first column, so the cut
// keeps its exact width.
#ifndef FOLIOSET_UTIL_DISPLAY_TEXT_H_
#define FOLIOSET_UTIL_DISPLAY_TEXT_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace folioset {

// True when no byte is above 127: then bytes are columns. Inline: plain text
// is checked on every line, and most lines are short.
inline bool isAsciiText(std::string_view text) {
  const char* p = text.data();
  size_t n = text.size();
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  // Words are folded together without a branch and checked once a block.
  while (n >= 64) {
    uint64_t folded = 0;
    for (int i = 0; i < 8; ++i) {
      uint64_t word;
      std::memcpy(&word, p + 8 * i, 8);
      folded |= word;
    }
    if (folded & kHighBits) return false;
    p += 64;
    n -= 64;
  }
  if (n >= 8) {
    // Every word but the last, then the last eight bytes, overlapping what
    // was folded already: a loop with a known count, which vectorizes.
    uint64_t folded = 0;
    const size_t words = (n - 1) / 8;
    for (size_t i = 0; i < words; ++i) {
      uint64_t word;
      std::memcpy(&word, p + 8 * i, 8);
      folded |= word;
    }
    uint64_t word;
    std::memcpy(&word, p + n - 8, 8);
    return ((folded | word) & kHighBits) == 0;
  }
  unsigned char tail = 0;
  for (; n > 0; ++p, --n) tail |= static_cast<unsigned char>(*p);
  return tail < 0x80;
}
// True for well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool isValidUtf8(std::string_view text);
// True when the text is read by code point rather than by byte.
inline bool readsAsCodePoints(std::string_view text) {
  return !isAsciiText(text) && isValidUtf8(text);
}

// How the characters of a text are read. The functions below that take no
// TextReading apply the line rule to the text they are given; a caller that
// holds only a part of a line, or reads every byte as a character whatever
// the text, says how.
enum class TextReading { kBytes, kCodePoints };
inline TextReading readingOf(std::string_view text) {
  return readsAsCodePoints(text) ? TextReading::kCodePoints : TextReading::kBytes;
}

// The display width of `text` when it is valid UTF-8, else -1: the check
// and the measure in one pass.
int64_t validWidth(std::string_view text);
struct ColumnPrefix;
// The same, and in that one pass the start of `text` that fits in `columns`
// columns as prefixWithinCodePoints finds it.
int64_t validWidth(std::string_view text, int64_t columns, ColumnPrefix* prefix);

// Columns of one code point (0, 1 or 2).
int codePointWidth(char32_t codePoint);

// The display width of `text`.
int64_t displayWidth(std::string_view text);
int64_t displayWidth(std::string_view text, TextReading reading);

// The longest start of `text` that fits in `columns` columns, with the
// zero-width characters that follow its last character.
struct ColumnPrefix {
  size_t bytes = 0;     // length of the start in bytes
  int64_t columns = 0;  // its width: `columns`, one less where a wide
                        // character did not fit, or less when the text ends
};
ColumnPrefix prefixWithin(std::string_view text, int64_t columns);
ColumnPrefix prefixWithinCodePoints(std::string_view text, int64_t columns);
// Inline: read by bytes, a prefix is a plain count, asked for every line.
inline ColumnPrefix prefixWithin(std::string_view text, int64_t columns, TextReading reading) {
  if (reading == TextReading::kCodePoints) return prefixWithinCodePoints(text, columns);
  const size_t n = columns <= 0 ? 0 : std::min(text.size(), static_cast<size_t>(columns));
  return {n, static_cast<int64_t>(n)};
}

// Appends exactly `columns` columns of `text` to `out`: its start, then
// blanks for what a wide character at the cut or the end of the text leaves.
void appendColumns(std::string& out, std::string_view text, int64_t columns);
void appendColumns(std::string& out, std::string_view text, int64_t columns,
                   TextReading reading);

// The text under columns [from, from + count) (0-based), as a view of `text`
// when the edges fall between characters, otherwise built in `scratch` with a
// blank for each half of a wide character at an edge. Columns past the end
// of the text are not filled.
std::string_view columnSlice(std::string_view text, int64_t from, int64_t count,
                             std::string& scratch);
std::string_view columnSlice(std::string_view text, int64_t from, int64_t count,
                             std::string& scratch, TextReading reading);

// Replaces columns [from, from + count) of `text` with `replacement`, which
// must be exactly `count` columns wide; halves of wide characters at the
// edges become blanks. Columns past the end of the text are appended as
// blanks first.
void replaceColumns(std::string& text, int64_t from, int64_t count,
                    std::string_view replacement);
void replaceColumns(std::string& text, int64_t from, int64_t count,
                    std::string_view replacement, TextReading reading);

// How many bytes at the end of `text` begin a character that is not complete
// yet (0 to 3): what a reader that hands out a line in parts holds back, so
// that no part ends inside a character.
size_t incompleteTail(std::string_view text);

// Appends `text` to `out` with every tab turned into the blanks that reach
// the next stop; stops stand every `every` columns, and `column` is the
// column `text` starts at (0 for the start of a line). Gives the column
// after the text.
int64_t expandTabs(std::string_view text, int every, int64_t column,
                   TextReading reading, std::string& out);

// Upper case character by character: code points by the Unicode tables where
// the text is valid UTF-8, otherwise `byteUpper` for each byte.
std::string upperCaseText(std::string_view text, char (*byteUpper)(char));

}  // namespace folioset

#endif  // FOLIOSET_UTIL_DISPLAY_TEXT_H_
