// dBASE III tables: header, .DEF generation, records.
#ifndef FOLIOSET_DATAIMPORT_DBASE_H_
#define FOLIOSET_DATAIMPORT_DBASE_H_

#include "core/run.h"

namespace folioset {

// Reads the header and descriptors into run.fieldTable and writes the .DEF
// file; with /USEDEF reads the .DEF file instead, which must describe the
// table's fields in order and input length. Refuses memo tables and broken
// headers.
Outcome readDbaseHeader(Run& run);
// Reads, formats and stages every record that is not deleted.
Outcome readDbaseRecords(Run& run);

}  // namespace folioset

#endif  // FOLIOSET_DATAIMPORT_DBASE_H_
