// The paged help text and the pause prompt.
#ifndef FOLIOSET_OPTIONS_HELP_H_
#define FOLIOSET_OPTIONS_HELP_H_

#include <string_view>

#include "core/run.h"

namespace folioset {

// Prints the four help screens; gives `status` (0 when help was asked for,
// 1 after a refusal), or 2 when Esc was pressed at a pause.
int showHelp(Run& run, int status);
// "FOLIOSET" and the version number, what a version query prints.
std::string_view versionLine();
// Waits for a key under `message`, then erases the prompt; false when it
// was Esc.
bool pausePrompt(Run& run, std::string_view message);

}  // namespace folioset

#endif  // FOLIOSET_OPTIONS_HELP_H_
