// How a run reads the characters of a text it lays out.
#ifndef FOLIOSET_CORE_TEXT_READING_H_
#define FOLIOSET_CORE_TEXT_READING_H_

#include <string_view>

#include "core/settings.h"
#include "util/display_text.h"

namespace folioset {

// /CHARSET=BYTES keeps every byte one character of one column; validation
// decides it once, so the per-line question is one flag.
inline bool keepsBytes(const Settings& settings) { return settings.bytesOnly; }

// Every byte a character when the run keeps bytes, otherwise the line rule.
inline TextReading textReading(const Settings& settings, std::string_view text) {
  return keepsBytes(settings) ? TextReading::kBytes : readingOf(text);
}

}  // namespace folioset

#endif  // FOLIOSET_CORE_TEXT_READING_H_
