// Display columns: widths, cuts, slices, replacements, tab stops and the
// incomplete tail a reader holds back, on any bytes.
//
// Input: a column count, a starting column (one byte each), a tab stop
// distance (one byte), then the text.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "util/display_text.h"
#include "util/text_helpers.h"

using namespace folioset;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const int64_t columns = in.byte();
  const int64_t from = in.byte();
  const int every = in.byte() % 33;
  const std::string text = in.rest();

  const TextReading reading = readingOf(text);
  const bool valid = isValidUtf8(text);
  const int64_t width = displayWidth(text);
  FUZZ_CHECK(width >= 0 && width <= static_cast<int64_t>(text.size()));
  if (reading == TextReading::kBytes) FUZZ_CHECK(width == static_cast<int64_t>(text.size()));

  // A cut is exactly the columns asked for, a start of the text and blanks,
  // and never leaves a character in halves.
  const ColumnPrefix prefix = prefixWithin(text, columns);
  FUZZ_CHECK(prefix.bytes <= text.size() && prefix.columns <= columns);
  FUZZ_CHECK(prefix.columns == displayWidth(text.substr(0, prefix.bytes), reading));
  std::string cut;
  appendColumns(cut, text, columns);
  FUZZ_CHECK(displayWidth(cut, reading) == columns);
  FUZZ_CHECK(cut.compare(0, prefix.bytes, text, 0, prefix.bytes) == 0);
  FUZZ_CHECK(cut.find_first_not_of(' ', prefix.bytes) == std::string::npos);
  if (valid) FUZZ_CHECK(isValidUtf8(cut));
  // The same cut with the reading given says the same.
  std::string given;
  appendColumns(given, text, columns, reading);
  FUZZ_CHECK(given == cut);

  // A slice covers at most the columns asked for and what the text has there.
  std::string scratch;
  const std::string_view slice = columnSlice(text, from, columns, scratch);
  const int64_t sliceWidth = displayWidth(slice, reading);
  FUZZ_CHECK(sliceWidth <= columns);
  FUZZ_CHECK(sliceWidth <= std::max<int64_t>(width - from, 0));
  if (valid) FUZZ_CHECK(isValidUtf8(slice));

  // Replacing columns keeps every other column where it stood.
  if (columns > 0) {
    std::string replaced = text;
    replaceColumns(replaced, from, columns, std::string(static_cast<size_t>(columns), '#'));
    FUZZ_CHECK(displayWidth(replaced, reading) == std::max(width, from + columns));
    if (valid) FUZZ_CHECK(isValidUtf8(replaced));
  }

  // Tabs become blanks up to their stops; the column that comes back is the
  // width of what was written.
  if (every > 0) {
    std::string expanded;
    const int64_t end = expandTabs(text, every, 0, reading, expanded);
    FUZZ_CHECK(expanded.find('\t') == std::string::npos);
    FUZZ_CHECK(end == displayWidth(expanded, reading));
    if (valid) FUZZ_CHECK(isValidUtf8(expanded));
  }

  // What a reader holds back of a part of valid text leaves the rest valid.
  if (valid) {
    const size_t at = text.empty() ? 0 : static_cast<size_t>(columns) % (text.size() + 1);
    const std::string_view part = std::string_view(text).substr(0, at);
    FUZZ_CHECK(isValidUtf8(part.substr(0, part.size() - incompleteTail(part))));
    FUZZ_CHECK(isValidUtf8(upperCaseText(text, upperChar)));
  }
  return 0;
}
