// ASCII-delimited records.
#ifndef FOLIOSET_DATAIMPORT_ASCII_RECORDS_H_
#define FOLIOSET_DATAIMPORT_ASCII_RECORDS_H_

#include <string_view>

#include "core/run.h"
#include "platform/text_reader.h"

namespace folioset {

// Splits one record into run.fieldTable.values. Returns false when the
// record had an error and is to be dropped (/SKIP); ends the run on an error
// under /ABORT.
bool splitDelimitedRecord(Run& run, std::string_view record);
// The reading loop for /FROM ASCII: every line is a record, split, formatted
// and staged.
void asciiReader(Run& run, platform::TextReader& input);

}  // namespace folioset

#endif  // FOLIOSET_DATAIMPORT_ASCII_RECORDS_H_
