#include "platform/paper.h"

#include <paper.h>

#include <cstdlib>
#include <fstream>
#include <mutex>


namespace folioset::platform {

namespace {

constexpr const char* kFallbackPaper = "a4";

// The library's own fallback is the one it was built with (letter or a4);
// the rule here is A4 when the system names none. The file is read here
// rather than by the library, which gives up on it when PAPERSIZE is set
// but empty.
std::string systemPaperName() {
  const char* variable = std::getenv("PAPERSIZE");
  if (variable != nullptr && *variable != '\0') return variable;
  // $PAPERCONF or /etc/papersize: the first word that is not a comment.
  const char* file = systempapersizefile();
  if (file != nullptr) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      const size_t start = line.find_first_not_of(" \t\r");
      if (start == std::string::npos || line[start] == '#') continue;
      const size_t end = line.find_first_of(" \t\r", start);
      return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
  }
  return kFallbackPaper;
}

}  // namespace

bool findPaper(const std::string& name, PaperSize* paper, std::string* error) {
  // paperinit() only reads the library's table; once for the process.
  static std::once_flag initialised;
  std::call_once(initialised, [] { paperinit(); });
  const std::string wanted = name.empty() ? systemPaperName() : name;
  const struct paper* found = paperinfo(wanted.c_str());
  if (found == nullptr) {
    if (error != nullptr) *error = "unknown paper \"" + wanted + "\"";
    return false;
  }
  paper->name = papername(found);
  paper->width = paperpswidth(found);
  paper->height = paperpsheight(found);
  return true;
}

}  // namespace folioset::platform
