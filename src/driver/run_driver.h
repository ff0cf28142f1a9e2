// The run from start to end.
#ifndef FOLIOSET_DRIVER_RUN_DRIVER_H_
#define FOLIOSET_DRIVER_RUN_DRIVER_H_

#include "core/run.h"

namespace folioset {

// Says what the run ends with: the outcome's line, then the help when it
// asks for it. Gives the exit status.
int concludeRun(Run& run, const Outcome& outcome);
// The whole run on run.commandTail: banner, options, settleSettings(), then
// runPhases(). Returns the exit status.
int runFolioset(Run& run);
// The checks of the Settings, the output name cleared as the policy allows,
// the range lists and the field layout of a data input read, and the
// settings report.
Outcome settleSettings(Run& run);
// Everything after option processing, on Settings already filled: geometry,
// labels, reading, statistics, composing and the closing report.
Outcome runPhases(Run& run);
// The derived geometry from the Settings (no labels yet).
void deriveGeometry(Run& run);

}  // namespace folioset

#endif  // FOLIOSET_DRIVER_RUN_DRIVER_H_
