// Numeric pictures: formatWithPicture and printWithPicture on any picture, any double
// and any mix of items; the field pictures of numeric fields.
//
// Input: a double, two bytes for a field picture's width and decimals, the
// picture up to the first LF, then items: a kind byte and its value each.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "util/picture_format.h"

using namespace folioset;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const double value = in.real();
  const int width = in.byte() % 40;
  const int decimals = in.byte() % 40;
  const std::string picture = in.line();

  std::string result;
  formatWithPicture(picture, value, result);
  FUZZ_CHECK(result == formatWithPicture(picture, value));
  plainNumberText(value);

  // A field picture is all "#" with at most one point; a value that fits
  // takes exactly its width.
  if (width >= 1 && fieldPictureValid(width, decimals)) {
    const std::string field = fieldPicture(width, decimals);
    FUZZ_CHECK(field.size() == static_cast<size_t>(width < 21 ? width : 21));
    formatWithPicture(field, value, result);
    if (result.find('%') == std::string::npos)
      FUZZ_CHECK(result.size() == field.size());
  }

  std::vector<PictureItem> items;
  while (!in.empty() && items.size() < 16) {
    switch (in.byte() % 3) {
      case 0:
        items.emplace_back(in.line());
        break;
      case 1: {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(in.byte()) << (8 * i);
        items.emplace_back(static_cast<int64_t>(bits));
        break;
      }
      default:
        items.emplace_back(in.real());
        break;
    }
  }
  printWithPicture(picture, items);
  return 0;
}
