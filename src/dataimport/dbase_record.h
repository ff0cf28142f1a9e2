// Cutting one record of a dBASE III table into its field values.
#ifndef FOLIOSET_DATAIMPORT_DBASE_RECORD_H_
#define FOLIOSET_DATAIMPORT_DBASE_RECORD_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/field_table.h"

namespace folioset {

// True when the record's deletion flag marks it deleted.
inline bool dbfRecordDeleted(std::string_view record) {
  return !record.empty() && record[0] == '*';
}

// Sets values[i] of every field with an input length to its bytes, which
// follow the deletion flag in field order, with the blanks at both ends
// removed (NULs stay). Bytes missing at the end of a short record read as
// nothing. `values` must have one entry per field.
void splitDbfRecord(std::string_view record, const std::vector<FieldDef>& fields,
                    std::vector<std::string>& values);

}  // namespace folioset

#endif  // FOLIOSET_DATAIMPORT_DBASE_RECORD_H_
