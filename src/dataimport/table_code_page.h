// The code page a dBASE table names for itself: a .cpg file beside it, or
// the language driver byte of its header.
#ifndef FOLIOSET_DATAIMPORT_TABLE_CODE_PAGE_H_
#define FOLIOSET_DATAIMPORT_TABLE_CODE_PAGE_H_

#include <string>
#include <string_view>

namespace folioset {

// The code page of a language driver byte ("CP1252" for 0x57), "" for 0
// and for bytes not in the table.
std::string codePageOfDriverByte(unsigned char driver);
// The code page the text of a .cpg file names, in a form iconv knows:
// "1252" and "ANSI 1252" give "CP1252", "88591" and "8859-1" give
// "ISO-8859-1", "65001" and "UTF8" give "UTF-8"; other names stay as written.
// "" for a file that names nothing.
std::string codePageOfCpgText(std::string_view text);
// The path of the .cpg file beside `tablePath` (same base name, the name
// and its extension in any case), "" when there is none.
std::string cpgFileBeside(const std::string& tablePath);

}  // namespace folioset

#endif  // FOLIOSET_DATAIMPORT_TABLE_CODE_PAGE_H_
