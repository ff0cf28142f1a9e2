// The staged-line writer: the one entry through which lines are staged,
// with the break, tally and sum logic.
#ifndef FOLIOSET_STAGING_STAGE_LINE_H_
#define FOLIOSET_STAGING_STAGE_LINE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "core/run.h"
#include "core/text_reading.h"

namespace folioset {

// Stages the line in stageBuffer, closing the group before it when its
// /BREAK key changes and adding it into the /SUM totals.
Outcome stageLine(Run& run);
// The input has ended: closes the last group and stages the grand totals.
Outcome stageEndOfInput(Run& run);
// Stages the summary line in stageBuffer as it is, outside every group and
// total.
Outcome stageFinishedLine(Run& run);

// True when no /BREAK, /SUM or /PRINT list looks at a staged line's
// columns: a line is then staged as it comes, without a 200-column copy.
inline bool stagesAsIs(const Run& run) {
  return run.rangeLists.empty(kBreak) && run.rangeLists.empty(kSum) &&
         run.rangeLists.empty(kPrint);
}
// Stages `lead` followed by `text` as stageLine stages them from
// stageBuffer. Read by bytes, the two are cut to 200 bytes; read by code
// points, `columns` is their width together as the caller measured it.
Outcome stageText(Run& run, std::string_view lead, std::string_view text,
                  TextReading reading);
Outcome stageText(Run& run, std::string_view lead, std::string_view text,
                  int64_t columns);

// A sum as it is placed on a subtotal or grand total line: through the
// entry's picture, or, without one, as sign position and the shortest digits
// that give the value back. A sum that overflowed shows the "%" marker.
std::string formatSum(std::string_view picture, double value);

}  // namespace folioset

#endif  // FOLIOSET_STAGING_STAGE_LINE_H_
