// How a run reads the characters of a text it lays out.
#ifndef FOLIOSET_CORE_TEXT_READING_H_
#define FOLIOSET_CORE_TEXT_READING_H_

#include <string_view>

#include "core/settings.h"
#include "util/display_text.h"

namespace folioset {

// /CHARSET=BYTES keeps every byte one character, as the old program did.
inline bool keepsBytes(const Settings& settings) {
  const std::string& name = settings.charset;
  if (name.size() != 5) return false;
  for (size_t i = 0; i < 5; ++i) {
    const char c = name[i];
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper != "BYTES"[i]) return false;
  }
  return true;
}

// Every byte a character when the run keeps bytes, otherwise the line rule.
inline TextReading textReading(const Settings& settings, std::string_view text) {
  return keepsBytes(settings) ? TextReading::kBytes : readingOf(text);
}

}  // namespace folioset

#endif  // FOLIOSET_CORE_TEXT_READING_H_
