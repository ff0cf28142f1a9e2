// Numeric pictures: "#" digit positions, an optional point, a trailing "-",
// the string fields "!", "\  \" and "&", and literal characters. The digits
// laid out come from util/decimal_digits.h.
#ifndef FOLIOSET_UTIL_PICTURE_FORMAT_H_
#define FOLIOSET_UTIL_PICTURE_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace folioset {

// One field of a picture as the formatter reads it: the parse a
// NumericPicture keeps of its first field. kind kNone (start = end = the
// picture's size) when the picture has no field.
struct PictureField {
  enum class Kind {
    kNone,
    kNumeric,    // "#" positions with an optional point and trailing "-"
    kFirstChar,  // "!"
    kFixed,      // "\  \"
    kWhole,      // "&"
  };

  Kind kind = Kind::kNone;
  size_t start = 0;  // 0-based, in the picture
  size_t end = 0;    // one past the field
  // The "#" before and after the point. Those before it hold the integer
  // digits, a leading "-" and, where there is room, a "0".
  int positionsBeforePoint = 0;
  int positionsAfterPoint = 0;
  bool hasPoint = false;
  bool trailingSign = false;  // the field ends in "-"
  size_t width = 0;           // of a "\  \" field, both backslashes counted
};

// A picture parsed once, for a caller that formats many values with it. The
// text and its parse are set together and never apart.
class NumericPicture {
 public:
  NumericPicture() = default;
  explicit NumericPicture(std::string_view picture);
  const std::string& text() const { return text_; }

 private:
  friend void formatTextWithPicture(const NumericPicture& picture, std::string_view text,
                          std::string& result);
  std::string text_;
  PictureField first_;
};

// Formats `value` with `picture` (which must hold a numeric field) into
// `result`, reusing its storage.
void formatWithPicture(std::string_view picture, double value, std::string& result);
std::string formatWithPicture(std::string_view picture, double value);
// formatWithPicture(picture, textValue(text), result); `text` may be `result` itself.
// A short plain decimal is laid out from its own digits where they are sure
// to give the same result, without the detour through a double.
void formatTextWithPicture(std::string_view picture, std::string_view text,
                 std::string& result);
// The same with the picture parsed beforehand, for a picture used per value.
void formatTextWithPicture(const NumericPicture& picture, std::string_view text,
                 std::string& result);

// One item printed through a picture.
using PictureItem = std::variant<std::string, int64_t, double>;

// The text that printing `items` with `picture` produces, without a line end.
std::string printWithPicture(std::string_view picture,
                             const std::vector<PictureItem>& items);

// The sign position (blank or "-") and the shortest digits that give the
// value back, with no exponent; what a number without a picture shows.
std::string plainNumberText(double value);

// True when a field of output length w and d decimals has a place for its
// point (d <= 0, or 1 <= w - d <= 21).
bool fieldPictureValid(int w, int d);
// The field picture of a numeric field: min(w, 21) "#", with "." at w - d.
std::string fieldPicture(int w, int d);

}  // namespace folioset

#endif  // FOLIOSET_UTIL_PICTURE_FORMAT_H_
