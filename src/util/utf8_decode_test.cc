/*
 * Checks decodeUtf8 against utf8proc_iterate, byte for byte. The inputs are every code point as
 * utf8proc encodes it, and each with its last byte cut off. They also cover every two- and
 * three-byte sequence with a lead byte of 0x80 or above, and four-byte sequences built from
 * boundary byte values.
 */
#include "util/utf8_decode.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <vector>

namespace folioset {
namespace {

// Whatever the bytes, the decoder steps exactly as utf8proc_iterate does.
void expectAgrees(const unsigned char* p, size_t n) {
  // A length of zero or less means utf8proc rejected the bytes; only then must decodeUtf8 give
  // length 0, and its code point is not compared.
  utf8proc_int32_t codePoint = -1;
  const utf8proc_ssize_t length =
      utf8proc_iterate(p, static_cast<utf8proc_ssize_t>(n), &codePoint);
  const Utf8Step step = decodeUtf8(p, n);
  if (length <= 0) {
    // Four bytes are printed even when n is smaller; every caller passes a four-byte buffer.
    ASSERT_EQ(step.length, 0u) << std::hex << int(p[0]) << " " << int(p[1]) << " "
                               << int(p[2]) << " " << int(p[3]) << " n=" << n;
  } else {
    ASSERT_EQ(step.length, static_cast<size_t>(length)) << std::hex << codePoint;
    ASSERT_EQ(step.codePoint, static_cast<char32_t>(codePoint));
  }
}

TEST(Utf8Decode, EveryCodePointAsUtf8procEncodesIt) {
  for (utf8proc_int32_t c = 0; c <= 0x10FFFF; ++c) {
    unsigned char encoded[4];
    const auto n = static_cast<size_t>(utf8proc_encode_char(c, encoded));
    // Surrogates are encoded but are no characters.
    expectAgrees(encoded, n);
    // A sequence missing its last byte must be rejected by both decoders.
    if (n > 1) expectAgrees(encoded, n - 1);  // cut short
  }
}

TEST(Utf8Decode, EveryTwoAndThreeByteSequence) {
  unsigned char p[4] = {};
  // Leads below 0x80 are single bytes, already covered by the first test.
  for (unsigned a = 0x80; a < 0x100; ++a)
    for (unsigned b = 0; b < 0x100; ++b) {
      p[0] = static_cast<unsigned char>(a);
      p[1] = static_cast<unsigned char>(b);
      expectAgrees(p, 2);
      for (unsigned c = 0; c < 0x100; ++c) {
        p[2] = static_cast<unsigned char>(c);
        expectAgrees(p, 3);
      }
    }
}

TEST(Utf8Decode, FourByteSequencesAtEveryEdge) {
  // After F0 a second byte must be 90..BF, and after F4 80..8F, so these limits and their
  // neighbours are tried.
  const std::vector<unsigned> edges = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F,
                                       0xA0, 0xBF, 0xC0, 0xF4, 0xFF};
  unsigned char p[4];
  for (unsigned a = 0x80; a < 0x100; ++a)
    for (unsigned b : edges)
      for (unsigned c : edges)
        for (unsigned d : edges) {
          p[0] = static_cast<unsigned char>(a);
          p[1] = static_cast<unsigned char>(b);
          p[2] = static_cast<unsigned char>(c);
          p[3] = static_cast<unsigned char>(d);
          expectAgrees(p, 4);
        }
}

}  // namespace
}  // namespace folioset
