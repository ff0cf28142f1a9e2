// Checking the Settings in their fixed order, the settings report and
// printer codes. Validation decides; the driver reads and writes files.
#ifndef FOLIOSET_OPTIONS_VALIDATE_H_
#define FOLIOSET_OPTIONS_VALIDATE_H_

#include <string>
#include <string_view>

#include "core/run.h"

namespace folioset {

// The input and output names: given, the input found. Sets a table input
// from its name.
Outcome checkFileNames(Run& run);
// The .DEF name and the numeric options, each parsed once into Settings.
Outcome checkSettings(Run& run);
// The numbers of the numeric options from their texts, as checkSettings
// leaves them.
void parseNumbers(Settings& settings);
// "Settings:" and the option values the run goes by.
void printSettingsReport(Run& run);
std::string decodePrinterCodes(std::string_view text);

}  // namespace folioset

#endif  // FOLIOSET_OPTIONS_VALIDATE_H_
