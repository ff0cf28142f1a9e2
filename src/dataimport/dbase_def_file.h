// The .DEF file generated for a dBASE III table: where it goes and its lines.
#ifndef FOLIOSET_DATAIMPORT_DBASE_DEF_FILE_H_
#define FOLIOSET_DATAIMPORT_DBASE_DEF_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "dataimport/field_table.h"
#include "driver/settings.h"
#include "platform/clock.h"

namespace folioset {

// The picture of a field line: type, lengths and decimals, name, positions.
extern const char* const kDbfDefLinePicture;

// drive + directory + base name + ".DEF": the drive is the first two
// characters when the second is ":", the directory runs to the last "\" or
// "/", the base name to the first "." of what remains.
std::string defaultDefName(std::string_view inputName);

// The path the .DEF file is written to. The default name is made from the
// input name as the user typed it (".def" when the typed name is in small
// letters); a /DEF= name is taken as typed. A file that already exists
// under that name in another case is the one replaced.
std::string defFilePath(const Settings& settings);

// Lines 1 and 2, without line ends.
std::string defTitleLine(std::string_view defName, const platform::LocalTime& today);
extern const char* const kDefPositionsLine;

// One field line, without its line end.
std::string defFieldLine(const FieldDef& field, int64_t start, int64_t end);

}  // namespace folioset

#endif  // FOLIOSET_DATAIMPORT_DBASE_DEF_FILE_H_
