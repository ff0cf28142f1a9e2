#include "dataimport/dbase_def_file.h"

#include <cstdio>

#include "platform/files.h"
#include "util/picture_format.h"

namespace folioset {

const char* const kDbfDefLinePicture =
    "! ### # ### \\                           \\ ####-####";
const char* const kDefPositionsLine =
    "; Positions in far left are positions on output";

namespace {

bool isSmall(char c) { return c >= 'a' && c <= 'z'; }
bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }

// Where the file part of a name begins: after a drive and the last separator.
size_t filePartStart(std::string_view name) {
  size_t start = (name.size() >= 2 && name[1] == ':') ? 2 : 0;
  size_t sep = name.find_last_of("\\/");
  if (sep != std::string_view::npos && sep + 1 > start) start = sep + 1;
  return start;
}

// True when the letters that decide the case of the extension are small: the
// typed extension's, or the base name's when the extension has none.
bool typedInSmallLetters(std::string_view filePart) {
  size_t dot = filePart.find('.');
  std::string_view base = filePart.substr(0, dot);
  std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : filePart.substr(dot + 1);
  for (std::string_view part : {ext, base}) {
    bool small = false, capital = false;
    for (char c : part) {
      small = small || isSmall(c);
      capital = capital || isCapital(c);
    }
    if (small || capital) return small && !capital;
  }
  return false;
}

}  // namespace

std::string defaultDefName(std::string_view inputName) {
  size_t start = filePartStart(inputName);
  std::string_view filePart = inputName.substr(start);
  std::string name(inputName.substr(0, start));
  name += filePart.substr(0, filePart.find('.'));
  name += ".DEF";
  return name;
}

std::string defFilePath(const Settings& settings) {
  std::string path = settings.defName;
  // The default may have been made from either form of the input name.
  if (!settings.inputTyped.empty() &&
      (settings.defName == defaultDefName(settings.inputName) ||
       settings.defName == defaultDefName(settings.inputTyped))) {
    path = defaultDefName(settings.inputTyped);
    std::string_view typed = settings.inputTyped;
    if (typedInSmallLetters(typed.substr(filePartStart(typed))))
      path.replace(path.size() - 4, 4, ".def");
  }

  std::string existing = platform::findPath(path);
  if (!existing.empty()) return existing;
  size_t sep = path.find_last_of('/');
  if (sep != std::string::npos && sep > 0) {
    std::string dir = platform::findPath(path.substr(0, sep));
    if (!dir.empty()) return dir + path.substr(sep);
  }
  return path;
}

std::string defTitleLine(std::string_view defName,
                         const platform::LocalTime& today) {
  char date[32];
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", today.month, today.day,
                today.year);
  std::string line = "; ";
  line += defName;
  line += " created ";
  line += date;
  return line;
}

std::string defFieldLine(const FieldDef& field, int64_t start, int64_t end) {
  return printWithPicture(
      kDbfDefLinePicture,
      {std::string(1, field.typeLetter), int64_t{field.inputLength},
       int64_t{field.decimals}, int64_t{field.outputLength}, field.fieldName,
       start, end});
}

}  // namespace folioset
