#include "platform/command_line.h"

namespace folioset::platform {

std::string joinArguments(const std::vector<std::string>& args) {
  std::string tail;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (i > 0) tail += ' ';
    bool needsQuotes = (arg.empty() || arg.find(' ') != std::string::npos) &&
                       arg.find('"') == std::string::npos;
    if (!needsQuotes) {
      tail += arg;
      continue;
    }
    // /WORD=value keeps the word outside the quotes, as typed on DOS; a
    // path such as "/tmp/my dir/a=b.txt" is no option word and stays whole.
    size_t eq = arg.find('=');
    if ((arg[0] == '/' || arg[0] == '-') && eq != std::string::npos &&
        arg.find_first_of(" /", 1) > eq) {
      tail += arg.substr(0, eq + 1) + '"' + arg.substr(eq + 1) + '"';
    } else {
      tail += '"' + arg + '"';
    }
  }
  return tail;
}

}  // namespace folioset::platform
