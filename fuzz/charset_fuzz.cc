// Code page decoding and the display columns of what it gives:
// CharsetDecoder on any bytes in a few code pages, then displayWidth,
// appendColumns and columnSlice on the result.
//
// Input: a byte choosing the code page, a byte for a column count, the text.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "util/charset_decoder.h"
#include "util/display_text.h"

using namespace folioset;

namespace {

// The single-byte code pages first: their bytes decode one at a time.
const char* const kCodePages[] = {"CP437", "CP850", "CP1252", "CP866",
                                  "ISO-8859-15", "CP932", "CP936", "CP037"};
constexpr int kSingleByte = 5;
constexpr int kCodePageCount = sizeof kCodePages / sizeof kCodePages[0];

CharsetDecoder& decoderFor(int index) {
  static CharsetDecoder decoders[kCodePageCount];
  CharsetDecoder& decoder = decoders[index];
  if (!decoder.isOpen()) {
    std::string error;
    FUZZ_CHECK(decoder.open(kCodePages[index], &error));
  }
  return decoder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const int index = in.byte() % kCodePageCount;
  const int64_t columns = in.byte() % 64;
  const std::string text = in.rest();
  CharsetDecoder& decoder = decoderFor(index);

  std::string out;
  decoder.decode(text, out);
  // Every call starts afresh, and in place gives the same.
  std::string again;
  decoder.decode(text, again);
  FUZZ_CHECK(again == out);
  std::string inPlace = text;
  decoder.decodeInPlace(inPlace);
  FUZZ_CHECK(inPlace == out);
  if (index == 2 || index == 4) FUZZ_CHECK(isAsciiText(text) ? out == text : true);

  if (index < kSingleByte) {
    // A byte is decoded alone or passed through alone, wherever it stands.
    std::string joined;
    std::string one;
    for (char c : text) {
      decoder.decode(std::string_view(&c, 1), one);
      joined += one;
    }
    FUZZ_CHECK(joined == out);
  }

  // Whatever came out, a cut to a column count is exactly that wide, by
  // the reading of the text it was cut from, and never leaves half a
  // character behind. (A cut of a line read by bytes may itself be valid
  // UTF-8, so it is measured as bytes, not measured again.)
  for (bool bytesOnly : {false, true}) {
    const bool codePoints = !bytesOnly && readsAsCodePoints(out);
    const TextReading reading = codePoints ? TextReading::kCodePoints : TextReading::kBytes;
    auto width = [&](std::string_view piece) {
      return codePoints ? displayWidth(piece) : static_cast<int64_t>(piece.size());
    };
    std::string cut;
    appendColumns(cut, out, columns, reading);
    FUZZ_CHECK(width(cut) == columns);
    if (codePoints) FUZZ_CHECK(isValidUtf8(cut));
    std::string scratch;
    const std::string_view slice = columnSlice(out, columns / 2, columns, scratch, reading);
    FUZZ_CHECK(width(slice) <= columns);
    if (codePoints) FUZZ_CHECK(isValidUtf8(slice));
  }
  return 0;
}
