// The .DEF file generated for a dBASE III table: where it goes and its lines.
#ifndef FOLIOSET_DATAIMPORT_DBASE_DEF_FILE_H_
#define FOLIOSET_DATAIMPORT_DBASE_DEF_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "core/field_table.h"
#include "platform/clock.h"

namespace folioset {

// The picture of a field line: type, lengths and decimals, name, positions.
extern const char* const kDbfDefLinePicture;

// Lines 1 and 2, without line ends.
std::string defTitleLine(std::string_view defName, const platform::LocalTime& today);
extern const char* const kDefPositionsLine;

// One field line, without its line end.
std::string defFieldLine(const FieldDef& field, int64_t start, int64_t end);

}  // namespace folioset

#endif  // FOLIOSET_DATAIMPORT_DBASE_DEF_FILE_H_
