// The reading phase for plain text: truncation, wrapping and reflow.
#ifndef FOLIOSET_TEXTFLOW_READERS_H_
#define FOLIOSET_TEXTFLOW_READERS_H_

#include <cstdint>
#include <string>

#include "core/run.h"
#include "platform/text_reader.h"
#include "util/display_text.h"

namespace folioset {

// Reads the next line into `line` (tabs expanded under /TABS), counts it in
// recordsRead and its display width in longestLine,
// and polls the keyboard: Esc prints "Escape pressed.  Aborting..." and the
// run ends (status 2), leaving the StagingFile behind. At the end of the
// input it counts nothing and gives "" with `length` -1; a read error stops
// the run with a line naming the input file. `length` is the line's width in
// display columns.
Outcome readInputLine(Run& run, platform::TextReader& input, std::string& line,
                      int64_t& length);
// Stages every full piece of `rest` and leaves the last piece in it; `count`
// is the number of breaks made. Blanks inside the indent just put in front
// of a continuation are no break points, so every piece takes at least one
// character of the text; an indent that leaves no such room is left out.
// A columnWidth below 1 cuts as a width of 1. Pieces are measured in display
// columns and never split a character; a character wider than the column
// is a piece of its own.
Outcome wrapLine(Run& run, std::string& rest, int64_t& count);
// The same, with the reading of `rest` given rather than judged on it.
Outcome wrapLine(Run& run, std::string& rest, int64_t& count, TextReading reading);

// Each reads `input` to its end and stages every fitted line.
Outcome truncationReader(Run& run, platform::TextReader& input);
Outcome wrapReader(Run& run, platform::TextReader& input);
Outcome reflowReader(Run& run, platform::TextReader& input);

}  // namespace folioset

#endif  // FOLIOSET_TEXTFLOW_READERS_H_
