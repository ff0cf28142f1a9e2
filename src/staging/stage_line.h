// The staged-line writer: the one entry through which lines are staged,
// with the break, tally and sum logic.
#ifndef FOLIOSET_STAGING_STAGE_LINE_H_
#define FOLIOSET_STAGING_STAGE_LINE_H_

#include <string>
#include <string_view>

#include "core/run.h"

namespace folioset {

// 'N': a normal line in stageBuffer; 'A': the input has ended; 'Y': a
// finished summary line in stageBuffer.
void stageLine(Run& run, char flag);

// A sum as it is placed on a subtotal or grand total line: through the
// entry's picture, or, without one, as sign position and the shortest digits
// that give the value back. A sum that overflowed shows the "%" marker.
std::string formatSum(std::string_view picture, double value);

}  // namespace folioset

#endif  // FOLIOSET_STAGING_STAGE_LINE_H_
