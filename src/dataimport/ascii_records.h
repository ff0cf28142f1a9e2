// ASCII-delimited records.
#ifndef FOLIOSET_DATAIMPORT_ASCII_RECORDS_H_
#define FOLIOSET_DATAIMPORT_ASCII_RECORDS_H_

#include <string>
#include <string_view>
#include <vector>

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

// True when `line` is no record for an X line of value `value`: after its
// leading blanks it begins with the value. An empty value marks the lines
// that are empty or blank.
bool ignoredByValue(std::string_view line, std::string_view value);

// One value of a record as the layout of a file is read from its data.
struct LayoutValue {
  std::string_view text;  // what a character field takes
  bool quoted = false;    // the value began with a double quote
  // The value ends where a numeric field would end it too: an unquoted
  // value, or a quoted one whose closing quote stands right before the
  // separator or the end of the record.
  bool plainEnd = true;
};

// Splits a record into the values that character fields take, as many as
// the record holds, without messages: a quote that is never closed takes
// the value to the next separator, as a numeric field would.
class LayoutSplitter {
 public:
  // The values of `record`, at most `limit` of them; valid until the next
  // call.
  const std::vector<LayoutValue>& split(std::string_view record,
                                        std::string_view separator,
                                        size_t limit = static_cast<size_t>(-1));
  // The same through the working text the records are read from: slower,
  // for any separator; split() gives the same values for separators of one
  // character other than a blank or a quote.
  const std::vector<LayoutValue>& splitSlowly(std::string_view record,
                                              std::string_view separator,
                                              size_t limit = static_cast<size_t>(-1));

 private:
  std::string work_;
  std::vector<LayoutValue> values_;
};

// The reading loop for /FROM ASCII: every line is a record, split, formatted
// and staged; but a line that an X line marks is none, and with /NAMES
// neither is the first line.
Outcome asciiReader(Run& run, platform::TextReader& input);

}  // namespace folioset

#endif  // FOLIOSET_DATAIMPORT_ASCII_RECORDS_H_
