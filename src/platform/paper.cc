#include "platform/paper.h"

#include <paper.h>

#include <cstdlib>
#include <mutex>

#include "platform/files.h"

namespace folioset::platform {

namespace {

constexpr const char* kFallbackPaper = "a4";

// The library's own fallback is the one it was built with (letter or a4);
// the rule here is A4 when the system names none.
std::string systemPaperName() {
  const char* variable = std::getenv("PAPERSIZE");
  if (variable != nullptr && *variable != '\0') return variable;
  // $PAPERCONF or /etc/papersize.
  const char* file = systempapersizefile();
  if (file == nullptr || !isReadableFile(file)) return kFallbackPaper;
  char* named = systempapername();
  if (named == nullptr) return kFallbackPaper;
  std::string result = named;
  std::free(named);
  return result.empty() ? kFallbackPaper : result;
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
