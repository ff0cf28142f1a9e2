// Formatting one data record into one fixed-layout line.
#ifndef FOLIOSET_DATAIMPORT_RECORD_FORMAT_H_
#define FOLIOSET_DATAIMPORT_RECORD_FORMAT_H_

#include "core/run.h"

namespace folioset {

// Replaces the value of field i (1-based) by its picture's text.
void formatNumericField(Run& run, int i);
// Lays out the shown fields with the gap, counts a line wider than the
// column, and stages it.
Outcome stageFormattedRecord(Run& run);

}  // namespace folioset

#endif  // FOLIOSET_DATAIMPORT_RECORD_FORMAT_H_
