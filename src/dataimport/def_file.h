// The field definition (.DEF) file.
#ifndef FOLIOSET_DATAIMPORT_DEF_FILE_H_
#define FOLIOSET_DATAIMPORT_DEF_FILE_H_

#include <string>
#include <string_view>

#include "core/run.h"

namespace folioset {

// Reads settings.defName into run.fieldTable and lays out its name line
// (buildNameLine). A file with errors prints their messages and the
// explanation block, and the run ends.
Outcome readDefFile(Run& run);
// Which input a .DEF file describes. The file written for a dBASE table
// holds the table's own type letters, which a table's file may hold again.
enum class DefFileKind { kDelimited, kTable };
// The first half of readDefFile: the lines of settings.defName into
// run.fieldTable, without the name line.
Outcome readDefLines(Run& run, DefFileKind kind);
// The name of a field line (the text after its fourth word) without the
// two whole numbers that end it, the positions a generated file writes
// there: 'Balance due  23   32' gives 'Balance due'.
std::string nameWithoutPositions(std::string_view rest);
// Lays out the name line and outputStart of every field, makes the automatic
// column header when the user set none, and resolves field references.
// Shared by .DEF files and dBASE III tables.
Outcome buildNameLine(Run& run);
// "Converting /FROM ASCII using ..." and the field count line.
void printConversionReport(Run& run);

}  // namespace folioset

#endif  // FOLIOSET_DATAIMPORT_DEF_FILE_H_
