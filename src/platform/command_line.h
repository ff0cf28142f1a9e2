// The command tail: the arguments joined with single blanks, an argument with
// a blank (or an empty one) re-quoted so it stays one word.
#ifndef FOLIOSET_PLATFORM_COMMAND_LINE_H_
#define FOLIOSET_PLATFORM_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace folioset::platform {

std::string joinArguments(const std::vector<std::string>& args);

}  // namespace folioset::platform

#endif  // FOLIOSET_PLATFORM_COMMAND_LINE_H_
