// The paged help text and the pause prompt.
#ifndef FOLIOSET_OPTIONS_HELP_H_
#define FOLIOSET_OPTIONS_HELP_H_

#include <string_view>

#include "driver/run.h"

namespace folioset {

// Prints the four help screens and ends the run with `status` (0 when help
// was asked for, 1 after a refusal); Esc at a pause ends it with status 2.
[[noreturn]] void showHelp(Run& run, int status);
// Writes the line that says why the run is refused, then the help.
[[noreturn]] void refuseWithHelp(Run& run, std::string_view line);
void pausePrompt(Run& run, std::string_view message, std::string_view clearFlag);

}  // namespace folioset

#endif  // FOLIOSET_OPTIONS_HELP_H_
