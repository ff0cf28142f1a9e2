// The field definition (.DEF) file.
#ifndef FOLIOSET_DATAIMPORT_DEF_FILE_H_
#define FOLIOSET_DATAIMPORT_DEF_FILE_H_

#include "core/run.h"

namespace folioset {

// Reads settings.defName into run.fieldTable. A file with errors prints
// their messages and the explanation block, and the run ends.
Outcome readDefFile(Run& run);
// Lays out the name line and outputStart of every field, makes the automatic
// column header when the user set none, and resolves field references.
// Shared by .DEF files and dBASE III tables.
Outcome buildNameLine(Run& run);
// "Converting /FROM ASCII using ..." and the field count line.
void printConversionReport(Run& run);

}  // namespace folioset

#endif  // FOLIOSET_DATAIMPORT_DEF_FILE_H_
