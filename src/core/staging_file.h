// The staging file "{TEMP}.TXT" as the run holds it: every fitted line as one
// 200-byte record. What is done with it lives in staging/.
#ifndef FOLIOSET_CORE_STAGING_FILE_H_
#define FOLIOSET_CORE_STAGING_FILE_H_

#include <string>

#include "platform/record_file.h"

namespace folioset {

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
