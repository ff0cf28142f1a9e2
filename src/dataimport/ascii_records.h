// ASCII-delimited records.
#ifndef FOLIOSET_DATAIMPORT_ASCII_RECORDS_H_
#define FOLIOSET_DATAIMPORT_ASCII_RECORDS_H_

#include <string>
#include <string_view>

#include "core/run.h"
#include "platform/text_reader.h"

namespace folioset {

// The splitter needs a record whole, so no more of one is held: a longer
// record is a bad record (reported, and dropped or the end of the run),
// never cut.
constexpr size_t kRecordByteLimit = 1024 * 1024;

// What becomes of a record once it is split.
enum class RecordSplit {
  kKept,     // its values are in run.fieldTable.values
  kDropped,  // it had an error and is left out (/SKIP)
  kStopRun,  // it had an error under /ABORT: the run ends with status 1
};

// Splits records into run.fieldTable.values. One splitter serves a whole
// input, so that the storage a record is split in is allocated once.
class DelimitedSplitter {
 public:
  RecordSplit split(Run& run, std::string_view record);

 private:
  std::string work_;
};

// The reading loop for /FROM ASCII: every line is a record, split, formatted
// and staged.
Outcome asciiReader(Run& run, platform::TextReader& input);

}  // namespace folioset

#endif  // FOLIOSET_DATAIMPORT_ASCII_RECORDS_H_
