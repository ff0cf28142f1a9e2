// The run from start to end.
#ifndef FOLIOSET_DRIVER_RUN_DRIVER_H_
#define FOLIOSET_DRIVER_RUN_DRIVER_H_

#include "driver/run.h"

namespace folioset {

// The whole run on run.commandTail: banner, options, then runPhases().
// Returns the exit status.
int runFolioset(Run& run);
// Everything after option processing, on Settings already filled: geometry,
// labels, reading, statistics, composing and the closing report. Throws
// RunEnd when the run stops early.
void runPhases(Run& run);
// The derived geometry from the Settings (no labels yet).
void deriveGeometry(Run& run);

}  // namespace folioset

#endif  // FOLIOSET_DRIVER_RUN_DRIVER_H_
