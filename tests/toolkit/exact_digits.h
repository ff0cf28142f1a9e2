// The digits a double should give, worked out apart from the code under
// test: from the printf expansion of the exact binary value.
#ifndef FOLIOSET_TOOLKIT_EXACT_DIGITS_H_
#define FOLIOSET_TOOLKIT_EXACT_DIGITS_H_

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace folioset::testsupport {

// The 16 digits of a non-zero value rounded half up from its exact
// expansion, without trailing zeros, and the number of digits before the
// point: what realDigits gives and formatWithPicture works from.
inline std::pair<std::string, int> exactSixteen(double value) {
  static char buffer[1024];
  std::snprintf(buffer, sizeof buffer, "%.780e", std::fabs(value));
  std::string digits = std::string(1, buffer[0]) + std::string(buffer + 2, 15);
  int e = std::atoi(std::strchr(buffer, 'e') + 1) + 1;
  if (buffer[2 + 15] >= '5') {
    int i = 15;
    while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++digits[static_cast<size_t>(i)];
    } else {
      digits.insert(0, "1");
      ++e;
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  return {digits.substr(0, 16), e};
}

}  // namespace folioset::testsupport

#endif  // FOLIOSET_TOOLKIT_EXACT_DIGITS_H_
