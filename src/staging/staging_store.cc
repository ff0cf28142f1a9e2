#include "staging/staging_store.h"

#include <string>

#include "driver/run.h"
#include "platform/files.h"
#include "staging/column_specs.h"

namespace folioset {

namespace {

[[noreturn]] void stagingFailure(Run& run, const char* what,
                                 const std::string& reason) {
  std::string message = std::string(what) + " " + kStagingFileName;
  if (!reason.empty()) message += ": " + reason;
  stopWithMessage(run, message);
}

}  // namespace

void setStageBuffer(Run& run, std::string_view text) {
  std::string& buffer = run.stageBuffer;
  if (text.size() >= static_cast<size_t>(kRecordLength)) {
    buffer.assign(text.data(), kRecordLength);
  } else {
    buffer.assign(text.data(), text.size());
    buffer.append(kRecordLength - text.size(), ' ');
  }
}

void createStagingFile(Run& run) {
  std::string error;
  if (run.staging.writer.isOpen()) run.staging.writer.close(&error);
  error.clear();
  if (!run.staging.writer.create(kStagingFileName, &error)) {
    stagingFailure(run, "Cannot create", error);
  }
}

void putStageRecord(Run& run) {
  if (!run.columnSpecs.empty(PRINT)) {
    // Selecting builds a new text from the buffer, so it cannot alias it.
    std::string selected = selectPrintColumns(run, run.stageBuffer, 0);
    setStageBuffer(run, selected);
  }
  if (run.stageBuffer.size() != static_cast<size_t>(kRecordLength)) {
    run.stageBuffer.resize(kRecordLength, ' ');
  }
  std::string error;
  if (!run.staging.writer.append(run.stageBuffer.data(), kRecordLength,
                                 &error)) {
    stagingFailure(run, "Cannot write", error);
  }
  run.counters.linesStaged += 1;
}

void closeStagingFile(Run& run) {
  if (!run.staging.writer.isOpen()) return;
  std::string error;
  if (!run.staging.writer.close(&error)) {
    stagingFailure(run, "Cannot write", error);
  }
}

void openStagingForReading(Run& run, int streams) {
  closeStagingFile(run);
  run.staging.reader.close();
  std::string error;
  if (!run.staging.reader.open(kStagingFileName, kRecordLength, &error)) {
    stagingFailure(run, "Cannot read", error);
  }
  run.staging.reader.setStreams(streams < 1 ? 1 : streams);
}

void readStageRecord(Run& run, int64_t n, int stream) {
  run.stageBuffer.assign(kRecordLength, '\0');
  // Record numbers start at 1; anything before that is as empty as a
  // record beyond the end.
  if (n < 1) return;
  std::string error;
  if (!run.staging.reader.read(n, &run.stageBuffer[0], stream, &error)) {
    stagingFailure(run, "Cannot read", error);
  }
}

void deleteStagingFile(Run& run) {
  run.staging.reader.close();
  std::string error;
  if (run.staging.writer.isOpen()) run.staging.writer.close(&error);
  error.clear();
  // A file already gone is as good as removed.
  if (!platform::removeFile(kStagingFileName, &error) &&
      platform::pathExists(kStagingFileName)) {
    stagingFailure(run, "Cannot delete", error);
  }
}

}  // namespace folioset
