// The command text the options are cut from: the typed tail behind the
// default title, upper-cased or as typed.
#ifndef FOLIOSET_OPTIONS_COMMAND_TEXT_H_
#define FOLIOSET_OPTIONS_COMMAND_TEXT_H_

#include <string>
#include <string_view>

namespace folioset {

// /TITLE1="Page ^B" in front of the tail (case kept or upperTail).
std::string firstPassCommandText(std::string_view caseKeptTail);
// Leading blanks removed, cut at the first CR or NUL, a-z upper-cased.
std::string upperTail(std::string_view caseKeptTail);
// The same cut without the upper-casing: the tail as typed. Since only a-z
// differ, a command text built from it cuts into the same slots.
std::string typedTail(std::string_view caseKeptTail);
// Every '="' becomes ' "'.
std::string rewriteQuotedValues(std::string text);

}  // namespace folioset

#endif  // FOLIOSET_OPTIONS_COMMAND_TEXT_H_
