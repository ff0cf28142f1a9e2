// The .DEF file the program writes: for a dBASE III table from its header,
// for delimited data from the layout read from the data. Where it goes and
// its lines.
#ifndef FOLIOSET_DATAIMPORT_DBASE_DEF_FILE_H_
#define FOLIOSET_DATAIMPORT_DBASE_DEF_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "core/field_table.h"
#include "core/run.h"
#include "platform/clock.h"

namespace folioset {

// The picture of a field line: type, lengths and decimals, name, positions.
// A name longer than its 29 columns is written whole, and the positions
// move to the right, so that the file reads back with the same name.
extern const char* const kDbfDefLinePicture;

// Lines 1 and 2, without line ends.
std::string defTitleLine(std::string_view defName, const platform::LocalTime& today);
extern const char* const kDefPositionsLine;

// One field line, without its line end. The name's columns are display
// columns, or bytes with `bytesOnly`.
std::string defFieldLine(const FieldDef& field, int64_t start, int64_t end,
                         bool bytesOnly = false);

// What the entries of the field table become in the file.
enum class DefEntries {
  kTable,      // every entry is a field of the table: a field line each
  kDelimited,  // X and Z entries are written as their "X=" and "Z=" lines
};

// Writes the .DEF file of run.fieldTable to defFilePath(): the two title
// lines, then a line per entry, with the positions the fields have on the
// formatted line counted in full. The file is written whole before it takes
// its place; without `mayReplace` a file found there by then is kept and
// the run stops. Refused when it would replace the input or control file.
Outcome writeGeneratedDefFile(Run& run, DefEntries entries, bool mayReplace);

}  // namespace folioset

#endif  // FOLIOSET_DATAIMPORT_DBASE_DEF_FILE_H_
