// The value of a text: the leading number it holds.
#ifndef FOLIOSET_UTIL_TEXT_VALUE_H_
#define FOLIOSET_UTIL_TEXT_VALUE_H_

#include <string_view>

namespace folioset {

// Blanks, tabs, CR and LF are skipped wherever they stand; an optional sign,
// digits with at most one point and an optional exponent (E or D, either
// case) are read up to the first other character; no digits gives 0.
// "&H..." is hexadecimal, "&O..." and "&digit..." octal. Out-of-range values
// saturate to +-infinity rather than failing.
double textValue(std::string_view text);

}  // namespace folioset

#endif  // FOLIOSET_UTIL_TEXT_VALUE_H_
