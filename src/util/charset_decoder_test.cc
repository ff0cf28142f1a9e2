#include "util/charset_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace folioset {
namespace {

TEST(CharsetDecoder, DecodesCodePagesIntoUtf8) {
  struct Case {
    const char* codePage;
    std::string in;
    std::string out;
  } cases[] = {
      {"CP1252", "caf\xE9", "caf\xC3\xA9"},                    // café
      {"cp1252", "\x80 5", "\xE2\x82\xAC 5"},                  // € in any case of name
      {"CP437", "\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},  // ╔═╗
      {"CP850", "Z\x81rich", "Z\xC3\xBCrich"},                 // Zürich
      {"CP866", "\x8C\xA8\xE0", "\xD0\x9C\xD0\xB8\xD1\x80"},   // Мир
      {"CP932", "\x82\xA0x", "\xE3\x81\x82x"},                 // あ: two bytes, one character
      {"ISO-8859-15", "\xA4", "\xE2\x82\xAC"},
      {"CP1252", "plain ASCII, unchanged", "plain ASCII, unchanged"},
      {"CP1252", "", ""},
      // Bytes the code page does not define go through as they are.
      {"CP1252", "a\x81" "b\x9D", "a\x81" "b\x9D"},
      {"CP932", "x\x82", "x\x82"},                             // lead byte cut off by the end
      {"CP932", "\x82\xA0\xFF\x82\xA0", "\xE3\x81\x82\xFF\xE3\x81\x82"},
      // A code page that does not keep ASCII is converted even for ASCII bytes.
      {"CP037", "\xC1\x40\x81", "A a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codePage) + ": " + c.in);
    CharsetDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.open(c.codePage, &error)) << error;
    std::string out = "old text";
    decoder.decode(c.in, out);
    EXPECT_EQ(out, c.out);
    std::string inPlace = c.in;
    decoder.decodeInPlace(inPlace);
    EXPECT_EQ(inPlace, c.out);
  }
}

TEST(CharsetDecoder, EveryCallStartsAfresh) {
  // A lead byte left at the end of one line must not join the next line.
  CharsetDecoder decoder;
  std::string error;
  ASSERT_TRUE(decoder.open("CP932", &error)) << error;
  std::string out;
  decoder.decode("\x82", out);
  EXPECT_EQ(out, "\x82");
  decoder.decode("\xB1", out);
  EXPECT_EQ(out, "\xEF\xBD\xB1");  // U+FF71 on its own, not the U+3053 of 82 B1
}

TEST(CharsetDecoder, LongTextGrowsItsStorage) {
  CharsetDecoder decoder;
  std::string error;
  ASSERT_TRUE(decoder.open("CP437", &error)) << error;
  const std::string in(10000, '\xDB');  // full block, three bytes in UTF-8
  std::string out;
  decoder.decode(in, out);
  std::string want;
  for (int i = 0; i < 10000; ++i) want += "\xE2\x96\x88";
  EXPECT_EQ(out, want);
}

TEST(CharsetDecoder, UnknownNamesAreRefusedAndAClosedDecoderCopies) {
  CharsetDecoder decoder;
  std::string error;
  for (const char* name : {"NO-SUCH-PAGE", "", "BYTES"}) {
    SCOPED_TRACE(name);
    error.clear();
    EXPECT_FALSE(decoder.open(name, &error));
    EXPECT_NE(error.find(std::string("\"") + name + "\""), std::string::npos) << error;
    EXPECT_FALSE(decoder.isOpen());
  }
  ASSERT_TRUE(decoder.open("CP850", &error));
  EXPECT_EQ(decoder.name(), "CP850");
  // A failed open closes what was open before.
  EXPECT_FALSE(decoder.open("NO-SUCH-PAGE", &error));
  std::string out;
  decoder.decode("Z\x81rich", out);
  EXPECT_EQ(out, "Z\x81rich");
  EXPECT_EQ(decoder.name(), "");
}

TEST(CharsetDecoder, SpecialNamesInAnyCase) {
  EXPECT_TRUE(namesUtf8("utf-8"));
  EXPECT_TRUE(namesUtf8("UTF-8"));
  EXPECT_FALSE(namesUtf8("UTF-16"));
  EXPECT_TRUE(namesBytes("Bytes"));
  EXPECT_FALSE(namesBytes("BYTE"));
  EXPECT_FALSE(namesBytes(""));
}

}  // namespace
}  // namespace folioset
