// Checking the Settings in their fixed order, the settings report and
// printer codes.
#ifndef FOLIOSET_OPTIONS_VALIDATE_H_
#define FOLIOSET_OPTIONS_VALIDATE_H_

#include <string>
#include <string_view>

#include "driver/run.h"

namespace folioset {

void validateSettings(Run& run);
std::string decodePrinterCodes(std::string_view text);

}  // namespace folioset

#endif  // FOLIOSET_OPTIONS_VALIDATE_H_
