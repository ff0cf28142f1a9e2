#include "util/display_text.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include "util/text_helpers.h"

namespace folioset {
namespace {

// U+4E2D (3 bytes, 2 columns), U+0301 combining acute (2 bytes, 0 columns),
// U+1F600 emoji (4 bytes, 2 columns), U+200D zero-width joiner.
const std::string kWide = "\xE4\xB8\xAD";
const std::string kAcute = "\xCC\x81";
const std::string kEmoji = "\xF0\x9F\x98\x80";
const std::string kJoiner = "\xE2\x80\x8D";

TEST(DisplayText, WidthsByTheLineRule) {
  struct Case {
    std::string text;
    int64_t width;
  } cases[] = {
      {"", 0},
      {"plain ascii", 11},
      {"a\tb\fc", 5},                       // controls keep one column
      {"Z\xC3\xBCrich", 6},                 // Zürich
      {kWide + kWide + "x", 5},
      {"e" + kAcute + "x", 2},
      {kEmoji + kJoiner + kEmoji, 4},       // joined emoji measured one by one
      {"Z\xFCrich", 6},                     // Latin-1 byte: read by byte
      {kWide + "\xFF", 4},                  // one bad byte: the whole line by byte
      {"\xE4\xB8", 2},                      // truncated sequence
      {"\xC0\xAF", 2},                      // overlong form
      {"\xED\xA0\x80", 3},                  // surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(displayWidth(c.text), c.width);
  }
}

TEST(DisplayText, CutsNeverSplitACharacter) {
  struct Case {
    std::string text;
    int64_t columns;
    std::string appended;  // appendColumns: exactly `columns` wide
  } cases[] = {
      {"abcdef", 4, "abcd"},
      {"ab", 4, "ab  "},
      {kWide + kWide, 3, kWide + " "},      // wide at the cut: left out, blank
      {kWide + kWide, 4, kWide + kWide},
      {"a" + kWide, 2, "a "},
      {"e" + kAcute + "f", 1, "e" + kAcute},  // the mark stays with its base
      {kEmoji + kJoiner + kEmoji, 2, kEmoji + kJoiner},
      {kEmoji + kJoiner + kEmoji, 3, kEmoji + kJoiner + " "},
      {"\xE4\xB8\xAD\xFF", 2, "\xE4\xB8"},  // invalid line: bytes as they are
      {"xyz", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.columns));
    std::string out = "|";
    appendColumns(out, c.text, c.columns);
    EXPECT_EQ(out, "|" + c.appended);
    EXPECT_TRUE(!isValidUtf8(c.text) || isValidUtf8(out));
  }
}

TEST(DisplayText, SlicesByColumns) {
  struct Case {
    std::string text;
    int64_t from, count;
    std::string slice;
  } cases[] = {
      {"Zurich A", 0, 8, "Zurich A"},
      {"Z\xC3\xBCrich A", 0, 8, "Z\xC3\xBCrich A"},   // columns, not bytes
      {"Z\xC3\xBCrich B", 7, 1, "B"},
      {"abc", 5, 2, ""},
      {"abc", 1, 10, "bc"},
      {kWide + kWide + "x", 1, 3, " " + kWide},        // starts inside a wide one
      {kWide + kWide + "x", 0, 3, kWide + " "},        // ends inside one
      {kWide + kWide + "x", 1, 1, " "},
      {"a" + kAcute + "b", 1, 1, "b"},                 // the mark went with "a"
      {kAcute + "b", 0, 1, kAcute + "b"},              // a mark with no base
      {"Z\xFC" "rich", 1, 2, "\xFCr"},                 // by byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string scratch;
    EXPECT_EQ(std::string(columnSlice(c.text, c.from, c.count, scratch)), c.slice);
  }
}

TEST(DisplayText, ReplacesColumnsKeepingTheRestInPlace) {
  struct Case {
    std::string text;
    int64_t from, count;
    std::string replacement, result;
  } cases[] = {
      {"abcdef", 2, 2, "XY", "abXYef"},
      {"ab", 4, 2, "XY", "ab  XY"},
      {"\xC3\xBC" "bcdef", 2, 2, "XY", "\xC3\xBC" "bXYef"},
      {kWide + kWide + kWide, 1, 2, "XY", " XY " + kWide},
      {"Z\xFC" "rich", 1, 2, "XY", "ZXYich"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    replaceColumns(text, c.from, c.count, c.replacement);
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(displayWidth(text), std::max(displayWidth(c.text), c.from + c.count));
  }
}

TEST(DisplayText, AReadingGivenByTheCallerOverridesTheLineRule) {
  // A part of a line that is invalid elsewhere is still read by byte, and
  // every byte is a character when the run keeps bytes.
  const std::string wide = kWide + kWide;
  EXPECT_EQ(displayWidth(wide, TextReading::kBytes), 6);
  EXPECT_EQ(displayWidth(wide, TextReading::kCodePoints), 4);
  EXPECT_EQ(prefixWithin(wide, 4, TextReading::kBytes).bytes, 4u);
  EXPECT_EQ(prefixWithin(wide, 3, TextReading::kCodePoints).bytes, 3u);
  std::string out;
  appendColumns(out, wide, 5, TextReading::kBytes);
  EXPECT_EQ(out, "\xE4\xB8\xAD\xE4\xB8");
  std::string scratch;
  EXPECT_EQ(std::string(columnSlice(wide, 1, 2, scratch, TextReading::kBytes)),
            "\xB8\xAD");
  // The shortcut for a plain start must not drop a mark that follows it.
  EXPECT_EQ(prefixWithin("ab" + kAcute + "c", 2).bytes, 4u);
  EXPECT_EQ(prefixWithin("ab" + std::string(500, 'x') + "\xFF", 2).bytes, 2u);
}

TEST(DisplayText, IncompleteTailIsWhatAPartMustHoldBack) {
  struct Case {
    std::string text;
    size_t tail;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"a" + kWide, 0},
      {"a\xE4", 1},
      {"a\xE4\xB8", 2},
      {"a\xF0\x9F\x98", 3},
      {kEmoji, 0},
      {"a\xC3", 1},
      {"a\xB8", 0},              // a stray continuation byte waits for nothing
      {"a\xFF", 0},              // nor does a byte that begins no character
      {"\x80\x80\x80\x80", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(incompleteTail(c.text), c.tail);
  }
}

TEST(DisplayText, ExpandsTabsToStopsCountedInColumns) {
  struct Case {
    std::string text;
    int every;
    int64_t column;
    std::string expanded;
    int64_t after;
  } cases[] = {
      {"a\tb", 4, 0, "a   b", 5},
      {"\t", 4, 0, "    ", 4},
      {"abcd\tx", 4, 0, "abcd    x", 9},        // on a stop: a whole stop
      {"\t\t", 3, 0, "      ", 6},
      {kWide + "\tx", 4, 0, kWide + "  x", 5},   // the wide character is 2
      {"e" + kAcute + "\tx", 4, 0, "e" + kAcute + "   x", 5},
      {"\tx", 8, 6, "  x", 9},                  // a part that starts later
      {"no tabs", 4, 0, "no tabs", 7},
      {"a\tb", 1, 0, "a b", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out = "|";
    const int64_t after = expandTabs(c.text, c.every, c.column, readingOf(c.text), out);
    EXPECT_EQ(out, "|" + c.expanded);
    EXPECT_EQ(after, c.after);
  }
  // Read by byte, a character of three bytes takes three columns.
  std::string out;
  EXPECT_EQ(expandTabs(kWide + "\tx", 4, 0, TextReading::kBytes, out), 5);
  EXPECT_EQ(out, kWide + " x");
}

TEST(DisplayText, EveryCodePointAsWideAsUtf8procSays) {
  for (utf8proc_int32_t c = 0; c <= 0x10FFFF; ++c) {
    const utf8proc_property_t* property = utf8proc_get_property(c);
    // Control characters keep one column, as every byte had.
    const int expected =
        property->category == UTF8PROC_CATEGORY_CC ? 1 : property->charwidth;
    ASSERT_EQ(codePointWidth(static_cast<char32_t>(c)), expected) << std::hex << c;
    // Measured inside a text as well, where surrogates are no characters.
    unsigned char encoded[4];
    const auto n = static_cast<size_t>(utf8proc_encode_char(c, encoded));
    const std::string text(reinterpret_cast<const char*>(encoded), n);
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    ASSERT_EQ(validWidth("a" + text), surrogate ? -1 : 1 + expected) << std::hex << c;
  }
}

// The width of a text as utf8proc reads it, or -1 where it is not valid.
int64_t widthByUtf8proc(std::string_view text) {
  int64_t width = 0;
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  for (size_t at = 0; at < text.size();) {
    utf8proc_int32_t c = 0;
    const utf8proc_ssize_t n =
        utf8proc_iterate(p + at, static_cast<utf8proc_ssize_t>(text.size() - at), &c);
    if (n <= 0) return -1;
    const utf8proc_property_t* property = utf8proc_get_property(c);
    width += property->category == UTF8PROC_CATEGORY_CC ? 1 : property->charwidth;
    at += static_cast<size_t>(n);
  }
  return width;
}

TEST(DisplayText, EveryShortSequenceMeasuredAsUtf8procReadsIt) {
  // Behind a plain byte and before one, as in a line; two- and three-byte
  // sequences take their own paths.
  std::string text = "a...z";
  for (unsigned a = 0x80; a < 0x100; ++a)
    for (unsigned b = 0; b < 0x100; ++b) {
      text[1] = static_cast<char>(a);
      text[2] = static_cast<char>(b);
      text[3] = 'z';
      ASSERT_EQ(validWidth(text.substr(0, 3)), widthByUtf8proc(text.substr(0, 3)))
          << std::hex << a << " " << b;
      ASSERT_EQ(validWidth(text.substr(0, 4)), widthByUtf8proc(text.substr(0, 4)));
      for (unsigned c = 0x80; c < 0xC0; ++c) {
        text[3] = static_cast<char>(c);
        ASSERT_EQ(validWidth(text), widthByUtf8proc(text)) << std::hex << a << " " << b
                                                           << " " << c;
      }
    }
}

TEST(DisplayText, UpperCasesCharacters) {
  EXPECT_EQ(upperCaseText("m\xC3\xBCller.txt", upperChar), "M\xC3\x9CLLER.TXT");
  EXPECT_EQ(upperCaseText("\xCF\x80-file", upperChar), "\xCE\xA0-FILE");  // π → Π
  // Not UTF-8: each byte by the old table, exactly as before.
  EXPECT_EQ(upperCaseText("m\x81ller\xFF", upperChar), upperCase("m\x81ller\xFF"));
}

TEST(DisplayText, BytesOnlyReadsValidUtf8ByteByByte) {
  // The same valid UTF-8 text, read as /CHARSET=BYTES reads it: every byte
  // one character of one column, cut wherever the count falls.
  const std::string text = "Z\xC3\xBC" + kWide + "x";  // Zü中x: 7 bytes
  EXPECT_EQ(displayWidth(text, TextReading::kBytes), 7);
  EXPECT_EQ(displayWidth(text, TextReading::kCodePoints), 5);

  const ColumnPrefix prefix = prefixWithin(text, 2, TextReading::kBytes);
  EXPECT_EQ(prefix.bytes, 2u);
  EXPECT_EQ(prefix.columns, 2);

  std::string out;
  appendColumns(out, text, 4, TextReading::kBytes);
  EXPECT_EQ(out, text.substr(0, 4));  // the wide character cut after one byte

  std::string scratch;
  EXPECT_EQ(columnSlice(text, 2, 3, scratch, TextReading::kBytes), text.substr(2, 3));

  std::string replaced = text;
  replaceColumns(replaced, 1, 2, "--", TextReading::kBytes);
  EXPECT_EQ(replaced, "Z--" + text.substr(3));
}

}  // namespace
}  // namespace folioset
