// What happens to an output file that already exists.
#ifndef FOLIOSET_OPTIONS_OUTPUT_POLICY_H_
#define FOLIOSET_OPTIONS_OUTPUT_POLICY_H_

#include <string>

#include "core/run.h"

namespace folioset {

// Refuses an output name that is a file the run reads or writes; asks, as
// the overwrite policy says, before an existing output is replaced. Gives
// the file on disk that is to go ("" for none).
Outcome decideOutputReplacement(Run& run, std::string* replaced);
// Refuses, before any work starts, to go on when the file
// decideOutputReplacement gave could not be replaced at the end (a
// directory, no right to replace it). Nothing is removed: the pages take
// its place only once they are complete.
Outcome checkOutputReplaceable(Run& run, const std::string& path);

}  // namespace folioset

#endif  // FOLIOSET_OPTIONS_OUTPUT_POLICY_H_
