#include "dataimport/dbase_def_file.h"

#include <cstdio>

#include "util/picture_format.h"

namespace folioset {

const char* const kDbfDefLinePicture =
    "! ### # ### \\                           \\ ####-####";
const char* const kDefPositionsLine =
    "; Positions in far left are positions on output";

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
