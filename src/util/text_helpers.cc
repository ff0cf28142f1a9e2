/*
 * Implements the shared text helpers: a single-pass replace, date and time templates filled in
 * place, file-stamp readers built on the platform file calls, table-driven upper-casing, blank
 * trimming, signed number text and half-even rounding. The template fillers write through
 * writeInto, so a short template is cut off rather than grown. Both file readers go through
 * readStamp and report failure by setting only their first output to -1. The upper-case table is
 * built once at compile time and shared by upperChar and upperCase.
 */
#include "util/text_helpers.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/files.h"

namespace folioset {

namespace {

// Two characters for a number in a date or time template: the last two of
// "0" followed by its digits, so 7 gives "07", 1993 "93" and -1 "-1".
void twoDigits(int64_t value, char out[2]) {
  const std::string digits = "0" + std::to_string(value);
  out[0] = digits[digits.size() - 2];
  out[1] = digits[digits.size() - 1];
}

// Writes `piece` into `templ` from 0-based `at`, never past its end.
void writeInto(std::string& templ, size_t at, const char* piece, size_t n) {
  // Stopping at templ.size() lets the fillers take templates shorter than their full output:
  // "xx:xx" takes only "09:05" of "09:05:30".
  for (size_t i = 0; i < n && at + i < templ.size(); ++i) {
    templ[at + i] = piece[i];
  }
}

// A name that is not a readable file fails before any stamp is asked for. The stamp lookup gets
// the name cut at its first NUL, so bytes after a NUL are ignored.
bool readStamp(const std::string& name, platform::LocalTime* stamp) {
  if (!platform::isReadableFile(name)) return false;
  return platform::lastWriteTime(name.substr(0, name.find('\0')), stamp);
}

// Starts as the identity so every byte not listed maps to itself. Then a-z move down by 32 to A-Z,
// and the listed pairs overwrite their entries.
constexpr std::array<unsigned char, 256> makeUpperTable() {
  std::array<unsigned char, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<unsigned char>(c - 32);
  // Code page 850 small letters and their capitals.
  constexpr unsigned char pairs[][2] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7},
      {0x86, 0x8F}, {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4},
      {0x8B, 0xD8}, {0x8C, 0xD7}, {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2},
      {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA}, {0x97, 0xEB}, {0x98, 0x59},
      {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0}, {0xA3, 0xE9},
      {0xA4, 0xA5}, {0xA6, 0x41}, {0xA7, 0x4F}, {0xC6, 0xC7}, {0xE4, 0xE5},
      {0xE7, 0xE8}, {0xEC, 0xED}};
  for (const auto& pair : pairs) table[pair[0]] = pair[1];
  return table;
}

constexpr std::array<unsigned char, 256> kUpper = makeUpperTable();

}  // namespace

void replaceAll(std::string& text, std::string_view search,
              std::string_view replacement, bool* replacedAny,
              bool* searchEmpty) {
  // Cleared first so every early return reports no replacement.
  if (replacedAny) *replacedAny = false;
  if (search.empty()) {
    if (searchEmpty) *searchEmpty = true;
    return;
  }
  if (searchEmpty) *searchEmpty = false;
  // Equal search and replacement leave the text as it was, and replacedAny stays false even when
  // the search occurs.
  if (search == replacement) return;
  size_t at = text.find(search);
  if (at == std::string::npos) return;
  // Built anew rather than replaced in place, which would move the rest of
  // the text once per occurrence. The search goes on after the replacement,
  // never into it.
  std::string result;
  result.reserve(text.size());
  size_t copied = 0;
  for (; at != std::string::npos; at = text.find(search, copied)) {
    result.append(text, copied, at - copied);
    result.append(replacement);
    // Resuming after the matched piece means overlapping matches are not counted: in "aaa" with
    // "aa" the next search starts at index 2, giving "ba".
    copied = at + search.size();
  }
  result.append(text, copied, std::string::npos);
  text = std::move(result);
  if (replacedAny) *replacedAny = true;
}

void fillDateTemplate(int month, int day, int year, std::string& templ,
              const platform::Clock& clock) {
  // Eight characters hold mm?dd?yy; anything shorter is left unchanged.
  if (templ.size() < 8) return;
  // The character at index 2 is reused as the separator at index 5 too, so "xx.xx/xx" becomes
  // "07.04.93".
  const char separator = templ[2];
  int64_t m = month;
  int64_t d = day;
  int64_t y = year;
  // Month 0 takes the whole date from the clock and ignores day and year. Otherwise years below 80
  // gain 2000 (79 becomes 2079) and 80..100 gain 1900 (100 becomes 2000); larger years pass as
  // they are.
  if (month == 0) {
    const platform::LocalTime today = clock.now();
    m = today.month;
    d = today.day;
    y = today.year;
  } else if (y < 80) {
    y += 2000;
  } else if (y <= 100) {
    y += 1900;
  }
  char piece[2];
  twoDigits(m, piece);
  writeInto(templ, 0, piece, 2);
  writeInto(templ, 2, &separator, 1);
  twoDigits(d, piece);
  writeInto(templ, 3, piece, 2);
  writeInto(templ, 5, &separator, 1);
  // Fewer than four characters after the separator give a two-digit year, so a 9-character
  // template keeps its last character. Ten or more get century then year, e.g. 1993 as "19" and
  // "93".
  if (templ.size() - 6 < 4) {
    twoDigits(y % 100, piece);
    writeInto(templ, 6, piece, 2);
  } else {
    twoDigits(y / 100, piece);
    writeInto(templ, 6, piece, 2);
    twoDigits(y % 100, piece);
    writeInto(templ, 8, piece, 2);
  }
}

void fillTimeTemplate(int hour, int minute, int second, std::string& templ) {
  // The eight characters hh:mm:ss are built whole and then cut to the template's length by
  // writeInto.
  char piece[8];
  twoDigits(hour, piece);
  piece[2] = ':';
  twoDigits(minute, piece + 3);
  piece[5] = ':';
  twoDigits(second, piece + 6);
  writeInto(templ, 0, piece, 8);
}

void readFileDate(const std::string& name, int& month, int& day, int& year) {
  platform::LocalTime stamp;
  if (!readStamp(name, &stamp)) {
    month = -1;
    return;
  }
  month = stamp.month;
  day = stamp.day;
  year = stamp.year;
}

void readFileTime(const std::string& name, int& hour, int& minute, int& second) {
  platform::LocalTime stamp;
  if (!readStamp(name, &stamp)) {
    hour = -1;
    return;
  }
  hour = stamp.hour;
  minute = stamp.minute;
  // The stamp keeps seconds in units of two (a leap second still gives 58).
  int even = stamp.second - stamp.second % 2;
  if (even > 58) even = 58;
  if (even < 0) even = 0;
  second = even;
}

char upperChar(char c) {
  return static_cast<char>(kUpper[static_cast<unsigned char>(c)]);
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperChar(c);
  return out;
}

std::string trimBlanks(std::string_view text) {
  return trimTrailingBlanks(trimLeadingBlanks(text));
}

std::string trimLeadingBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string()
                                         : std::string(text.substr(first));
}

std::string trimTrailingBlanks(std::string_view text) {
  return std::string(withoutTrailingBlanks(text));
}

std::string_view withoutTrailingBlanks(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view()
                                        : text.substr(0, last + 1);
}

std::string numberText(int64_t n) {
  // Negative numbers already carry "-" from to_string, which fills the sign position; others get a
  // blank there, so 7 gives " 7".
  if (n < 0) return std::to_string(n);
  return " " + std::to_string(n);
}

std::string numberItem(int64_t n) { return numberText(n) + " "; }

int64_t roundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  // nearbyint rounds to nearest, ties to even, in the default rounding mode,
  // which this program never changes.
  const double rounded = std::nearbyint(value);
  // 2^63 is exactly a double, while int64 max (2^63-1) is not. Anything at or above 2^63, infinity
  // included, therefore clamps instead of reaching the cast; -2^63 itself converts exactly.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (rounded >= kTwoTo63) return std::numeric_limits<int64_t>::max();
  if (rounded < -kTwoTo63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(rounded);
}

}  // namespace folioset
