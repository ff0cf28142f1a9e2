// dBASE III tables: header, .DEF generation, records.
#ifndef FOLIOSET_DATAIMPORT_DBASE_H_
#define FOLIOSET_DATAIMPORT_DBASE_H_

#include "driver/run.h"

namespace folioset {

// Reads the header and descriptors into run.fieldTable and writes the .DEF
// file unless /USEDEF; refuses memo tables and broken headers.
void readDbaseHeader(Run& run);
// Reads, formats and stages every record that is not deleted.
void readDbaseRecords(Run& run);

}  // namespace folioset

#endif  // FOLIOSET_DATAIMPORT_DBASE_H_
