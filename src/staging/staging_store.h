// Writing the staging file while reading and reading it back by record
// number while composing.
#ifndef FOLIOSET_STAGING_STAGING_STORE_H_
#define FOLIOSET_STAGING_STAGING_STORE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "core/outcome.h"
#include "core/run.h"
#include "core/staging_file.h"
#include "util/display_text.h"

namespace folioset {

// Puts `text` into the run's stageBuffer: cut to 200 columns or padded with
// blanks to 200 columns, a character never split. Where the text is UTF-8
// the buffer holds more than 200 bytes.
void setStageBuffer(Run& run, std::string_view text);
// The same with the text's reading given by a caller that knows it.
void setStageBuffer(Run& run, std::string_view text, TextReading reading);
// The same for `lead` (plain bytes: the blanks of an indent) followed by
// `text`, without joining them first; neither may lie in the buffer.
void setStageBuffer(Run& run, std::string_view lead, std::string_view text);
void setStageBuffer(Run& run, std::string_view lead, std::string_view text,
                    TextReading reading);
// The same for `text` read by code points, `columns` wide as its caller has
// just measured: a text that fits is not measured again. Neither `lead` nor
// `text` may lie in the buffer.
void setStageBuffer(Run& run, std::string_view lead, std::string_view text, int64_t columns);

// Deletes a leftover "{TEMP}.TXT" and creates it afresh, held by this run:
// one that another run holds is refused. When that fails the run stops
// with a line naming the file and the reason.
Outcome createStagingFile(Run& run);
// Writes stageBuffer as the next record (after the /PRINT selection),
// without its trailing blanks, and counts it in linesStaged. A file that
// cannot be written is removed before the run stops.
Outcome putStageRecord(Run& run);
// Writes `lead` followed by `text`, without trailing blanks, as the next
// record, as putStageRecord would from a stageBuffer holding them and
// nothing in /PRINT; stageBuffer is left as it is.
Outcome putStageText(Run& run, std::string_view lead, std::string_view text);
// Flushes the file after the reading phase; it stays open for composing.
Outcome closeStagingFile(Run& run);
// Reads record n (1-based) into stageBuffer, padded with blanks to 200
// characters; beyond the end: 200 NULs.
Outcome readStageRecord(Run& run, int64_t n, int stream = 0);

// "Cannot read {TEMP}.TXT: reason".
Outcome stagingReadFailure(const std::string& reason);
// Opens the file for reading by record number; `streams` windows (one per
// page column) are kept for contiguous reads.
Outcome openStagingForReading(Run& run, int streams);
// Record n as it was staged, without the blanks that padded it (so it may be
// empty, and longer than 200 bytes), valid until the next read of the file.
// A record beyond the end gives 200 NULs. Inline: the composer asks for
// every record of every page column.
inline Outcome stageRecordView(Run& run, int64_t n, int stream,
                               std::string_view* view) {
  static const char kNulRecord[kRecordLength] = {};
  const char* record = nullptr;
  size_t length = 0;
  if (n >= 1 &&
      !run.staging.reader.view(n, stream, &record, &length, &run.staging.readError))
    return stagingReadFailure(run.staging.readError);
  *view = record != nullptr ? std::string_view(record, length)
                            : std::string_view(kNulRecord, kRecordLength);
  return Outcome::goOn();
}
// The composer is past every record before n: the file may give their
// storage back early instead of holding it all until it is deleted.
void releaseStageRecordsBefore(Run& run, int64_t n);
// Closes and deletes "{TEMP}.TXT" while it is still this run's file.
Outcome deleteStagingFile(Run& run);

}  // namespace folioset

#endif  // FOLIOSET_STAGING_STAGING_STORE_H_
