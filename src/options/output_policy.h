// What happens to an output file that already exists.
#ifndef FOLIOSET_OPTIONS_OUTPUT_POLICY_H_
#define FOLIOSET_OPTIONS_OUTPUT_POLICY_H_

#include "driver/run.h"

namespace folioset {

void outputFilePolicy(Run& run);

}  // namespace folioset

#endif  // FOLIOSET_OPTIONS_OUTPUT_POLICY_H_
