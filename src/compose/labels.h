// Page labels: preparing the lines and formatting them.
#ifndef FOLIOSET_COMPOSE_LABELS_H_
#define FOLIOSET_COMPOSE_LABELS_H_

#include <string>
#include <string_view>

#include "core/run.h"

namespace folioset {

// Fills gaps, builds rules, substitutes the run-constant pseudo-variables
// and compacts each kind's lines; sets lineCount.
void prepareLabels(Run& run);
// Substitutes ^B and ^C, aligns and cuts to `width`, trailing blanks removed.
std::string formatLabelLine(Run& run, std::string_view storedLine, int kind,
                            int width);
void reportLabelOverflows(Run& run);

}  // namespace folioset

#endif  // FOLIOSET_COMPOSE_LABELS_H_
