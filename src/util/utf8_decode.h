// One step of a strict UTF-8 decoder, inline for the loops that measure text
// character by character; code that is not hot decodes with utf8proc, which
// this one agrees with on every input.
#ifndef FOLIOSET_UTIL_UTF8_DECODE_H_
#define FOLIOSET_UTIL_UTF8_DECODE_H_

#include <cstddef>

namespace folioset {

struct Utf8Step {
  size_t length;         // 1 to 4, or 0 where no valid character starts
  char32_t codePoint;
};

// Decodes the character at the start of `p` (`n` bytes, at least 1).
// Overlong forms, surrogates, values past U+10FFFF and sequences cut short
// are not valid.
inline Utf8Step decodeUtf8(const unsigned char* p, size_t n) {
  const unsigned lead = p[0];
  if (lead < 0x80) return {1, lead};
  auto continues = [](unsigned byte) { return (byte & 0xC0) == 0x80; };
  if (lead < 0xC2) return {0, 0};  // a continuation byte or an overlong lead
  if (lead < 0xE0) {
    if (n < 2 || !continues(p[1])) return {0, 0};
    return {2, ((lead & 0x1Fu) << 6) | (p[1] & 0x3Fu)};
  }
  if (lead < 0xF0) {
    if (n < 3 || !continues(p[1]) || !continues(p[2])) return {0, 0};
    const char32_t c = ((lead & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
    return {3, c};
  }
  if (lead < 0xF5) {
    if (n < 4 || !continues(p[1]) || !continues(p[2]) || !continues(p[3])) return {0, 0};
    const char32_t c = ((lead & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) |
                       ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    if (c < 0x10000 || c > 0x10FFFF) return {0, 0};
    return {4, c};
  }
  return {0, 0};
}

}  // namespace folioset

#endif  // FOLIOSET_UTIL_UTF8_DECODE_H_
