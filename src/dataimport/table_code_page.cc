/*
 * Works out which code page a dBASE table's text uses, either from the language driver byte in its
 * header through a fixed switch or from the text of a .cpg file found beside the table. The .cpg
 * text loses a byte order mark, surrounding blanks and line ends, and an "ANSI " prefix, and bare
 * numbers become names such as CP1252 or ISO-8859-1. Each function returns "" when it finds
 * nothing.
 */
#include "dataimport/table_code_page.h"

#include "platform/files.h"
#include "util/text_helpers.h"

namespace folioset {

namespace {

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::string codePageOfDriverByte(unsigned char driver) {
  switch (driver) {
    case 0x01: return "CP437";
    case 0x02: return "CP850";
    case 0x03:
    case 0x57: return "CP1252";
    case 0x64: return "CP852";
    case 0x26:
    case 0x65: return "CP866";
    case 0xC8: return "CP1250";
    case 0xC9: return "CP1251";
    case 0x7B: return "CP932";
    case 0x4D:
    case 0x7A: return "CP936";
    default: return "";
  }
}

std::string codePageOfCpgText(std::string_view text) {
  // Files written on Windows may begin with a byte order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string name = trimBlanks(text);
  while (!name.empty() && (name.back() == '\r' || name.back() == '\n' ||
                           name.back() == '\t' || name.back() == ' '))
    name.pop_back();
  const std::string upper = upperCase(name);
  if (upper.rfind("ANSI ", 0) == 0) name = trimBlanks(name.substr(5));
  if (upper == "UTF8" || upper == "UTF-8" || name == "65001") return "UTF-8";
  if (name.rfind("8859", 0) == 0) {
    std::string part = name.substr(4);
    if (!part.empty() && part[0] == '-') part.erase(0, 1);
    if (allDigits(part)) return "ISO-8859-" + part;
  }
  if (allDigits(name)) return "CP" + name;
  return name;
}

std::string cpgFileBeside(const std::string& tablePath) {
  const size_t slash = tablePath.find_last_of('/');
  const size_t dot = tablePath.find_last_of('.');
  // A dot counts only after the last slash, so "dir.v2/table" keeps its whole path and looks for
  // "dir.v2/table.cpg".
  const size_t baseEnd =
      dot != std::string::npos && (slash == std::string::npos || dot > slash)
          ? dot
          : tablePath.size();
  const std::string path = platform::findPath(tablePath.substr(0, baseEnd) + ".cpg");
  return !path.empty() && platform::isReadableFile(path) ? path : std::string();
}

}  // namespace folioset
