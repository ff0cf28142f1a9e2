// Small text, number-text and file-stamp helpers shared by the subsystems.
// Positions are 1-based; blanks are code 32 only.
#ifndef FOLIOSET_UTIL_TEXT_HELPERS_H_
#define FOLIOSET_UTIL_TEXT_HELPERS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace folioset {

// Replaces every occurrence of `search`, left to right, never looking inside
// an inserted replacement.
void replaceAll(std::string& text, std::string_view search,
              std::string_view replacement, bool* replacedAny = nullptr,
              bool* searchEmpty = nullptr);
// Date and time into a fixed template; month 0 means today (from `clock`).
void fillDateTemplate(int month, int day, int year, std::string& templ,
              const platform::Clock& clock);
void fillTimeTemplate(int hour, int minute, int second, std::string& templ);
// Last-write date; month -1 when the file cannot be opened.
void readFileDate(const std::string& name, int& month, int& day, int& year);
// Last-write time (even seconds); hour -1 when the file cannot be opened.
void readFileTime(const std::string& name, int& hour, int& minute, int& second);

// Upper-casing by the code page 850 table (a-z and accented small letters).
char upperChar(char c);
std::string upperCase(std::string_view text);

std::string trimBlanks(std::string_view text);       // both ends
std::string trimLeadingBlanks(std::string_view text);
std::string trimTrailingBlanks(std::string_view text);
// The same without a copy: a view of `text`, for trimming in place.
std::string_view withoutTrailingBlanks(std::string_view text);

// A number converted to text: sign position (blank or "-") and digits.
std::string numberText(int64_t n);
// A number printed as an item: sign position, digits and a trailing blank.
std::string numberItem(int64_t n);

// Rounds to the nearest integer, ties to even; clamps to the int64 range
// (NaN gives 0).
int64_t roundHalfEven(double value);

}  // namespace folioset

#endif  // FOLIOSET_UTIL_TEXT_HELPERS_H_
