// The staging file "{TEMP}.TXT" as the run holds it: every fitted line as one
// record of the bytes it needs, without the blanks that pad it. The run holds
// the file from its creation to its removal, so runs in one directory never
// share one, and reads it back through the descriptor it created it with.
// What is done with it lives in staging/.
#ifndef FOLIOSET_CORE_STAGING_FILE_H_
#define FOLIOSET_CORE_STAGING_FILE_H_

#include <string>

#include "platform/record_file.h"

namespace folioset {

// The columns a staged line has: shorter ones are padded to it with blanks,
// longer ones cut.
constexpr int kRecordLength = 200;
constexpr const char* kStagingFileName = "{TEMP}.TXT";

struct StagingFile {
  platform::RecordWriter writer;
  platform::RecordReader reader;
  // The /PRINT selection of the line being put, kept so that its storage
  // serves every line.
  std::string printSelection;
  // Why the last read failed; kept so that reading takes no storage.
  std::string readError;
};

}  // namespace folioset

#endif  // FOLIOSET_CORE_STAGING_FILE_H_
