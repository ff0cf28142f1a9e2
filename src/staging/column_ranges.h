// The /BREAK, /SUM and /PRINT range lists.
#ifndef FOLIOSET_STAGING_COLUMN_RANGES_H_
#define FOLIOSET_STAGING_COLUMN_RANGES_H_

#include <string>
#include <string_view>

#include "core/run.h"

namespace folioset {

// Parses breakText, sumText and printText. A list in error prints the error
// block, and the run ends.
Outcome parseRangeLists(Run& run);
// Turns field references into the columns of their fields (FieldTable
// outputStart and outputLength) and gives SUM entries the field's picture.
// A reference past the last field is reported, and the run ends.
Outcome resolveFieldRanges(Run& run);
// Fits the ranges into columnWidth as spans (begin, length).
void fitRangeLists(Run& run);
// The /PRINT ranges of `text` (after `skip` columns), each followed by
// gapString, appended to `out`; `text` must not lie in `out`.
void appendPrintColumns(const Run& run, std::string_view text, int skip,
                        std::string& out);
std::string selectPrintColumns(const Run& run, std::string_view text, int skip);

}  // namespace folioset

#endif  // FOLIOSET_STAGING_COLUMN_RANGES_H_
