// The reading phase for plain text: truncation, wrapping and reflow.
#ifndef FOLIOSET_TEXTFLOW_READERS_H_
#define FOLIOSET_TEXTFLOW_READERS_H_

#include <cstdint>
#include <string>

#include "core/run.h"
#include "platform/text_reader.h"

namespace folioset {

// Reads the next line, counts it in recordsRead and longestLine, and polls
// the keyboard: Esc prints "Escape pressed.  Aborting..." and ends the run
// (status 2), leaving the StagingFile behind. At the end of the input it
// counts nothing and returns "" with `length` -1; a read error stops the run
// with a message naming the input file.
std::string readInputLine(Run& run, platform::TextReader& input,
                          int64_t& length);
// Stages every full piece of `rest` and returns the last piece; `count` is
// the number of breaks made. Blanks inside the indent just put in front of a
// continuation are no break points, so every piece takes at least one
// character of the text; an indent that leaves no such room is left out.
// A columnWidth below 1 cuts as a width of 1.
std::string wrapLine(Run& run, std::string rest, int64_t& count);

// Each reads `input` to its end and stages every fitted line.
void truncationReader(Run& run, platform::TextReader& input);
void wrapReader(Run& run, platform::TextReader& input);
void reflowReader(Run& run, platform::TextReader& input);

}  // namespace folioset

#endif  // FOLIOSET_TEXTFLOW_READERS_H_
