#include "staging/staging_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "core/run.h"
#include "core/text_reading.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "staging/column_ranges.h"
#include "util/text_helpers.h"

namespace folioset {

namespace {

Outcome stagingFailure(const char* what, const std::string& reason) {
  std::string message = std::string(what) + " " + kStagingFileName;
  if (!reason.empty()) message += ": " + reason;
  return Outcome::stop(std::move(message));
}

// A staging file that could not be written whole is of no use, and on a full
// disk it holds the space that ran out: it goes before the run stops.
Outcome writeFailure(Run& run, const std::string& reason) {
  std::string ignored;
  run.staging.writer.remove(&ignored);
  return stagingFailure("Cannot write", reason);
}

// The fixed name may also be the name of a file the run reads (or, for a
// dBASE table, has just generated); that file is not the program's to remove.
Outcome refuseUserFile(Run& run) {
  const Settings& s = run.settings;
  const std::string& input = s.inputPath();
  const bool data = s.isDataInput();
  const std::pair<const char*, const std::string*> files[] = {
      {"the input file", &input},
      {"the control file", &s.controlFileName},
      {"the field definition file", data ? &s.defName : nullptr}};
  for (const auto& [what, name] : files) {
    if (name == nullptr || name->empty()) continue;
    if (platform::sameFile(kStagingFileName, *name))
      return stagingFailure("Cannot create",
                            std::string("it is ") + what + " " +
                                upperCase(*name) + ".  Rename it first.");
  }
  return Outcome::goOn();
}

// The length of `text` without the blanks at its end, which are padding
// and read back as such. Once per staged line over mostly blanks: eight at
// a time.
size_t withoutPadding(std::string_view text) {
  constexpr uint64_t kEightBlanks = 0x2020202020202020ull;
  size_t end = text.size();
  while (end >= 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + end - 8, 8);
    if (word != kEightBlanks) break;
    end -= 8;
  }
  while (end > 0 && text[end - 1] == ' ') --end;
  return end;
}

// A staged line that is not plain bytes is built here and then swapped in,
// as the text may lie in the buffer itself; the two strings take turns, so
// no line needs storage of its own.
std::string& stagingScratch() {
  static thread_local std::string scratch;
  return scratch;
}

// The buffer filled from a text, cut or padded; nothing is counted.
void fillStageBuffer(Run& run, std::string_view text, TextReading reading) {
  std::string& buffer = run.stageBuffer;
  if (reading == TextReading::kCodePoints) {
    std::string& line = stagingScratch();
    line.clear();
    appendColumns(line, text, kRecordLength, TextReading::kCodePoints);
    buffer.swap(line);
    return;
  }
  if (buffer.size() != static_cast<size_t>(kRecordLength)) {
    // Growing could move the storage the text points into.
    std::string copy(text.substr(0, kRecordLength));
    copy.resize(kRecordLength, ' ');
    buffer = std::move(copy);
    return;
  }
  // Once per staged line: filled in place rather than rebuilt.
  const size_t kept = std::min(text.size(), static_cast<size_t>(kRecordLength));
  // The text may be a part of the buffer itself; an empty one may have no
  // storage at all, which memmove must not be given.
  if (kept > 0) std::memmove(&buffer[0], text.data(), kept);
  std::memset(&buffer[kept], ' ', kRecordLength - kept);
}

void fillStageBuffer(Run& run, std::string_view lead, std::string_view text,
                     TextReading reading) {
  if (reading == TextReading::kCodePoints) {
    std::string& line = stagingScratch();
    line.assign(lead.substr(0, kRecordLength));
    appendColumns(line, text, kRecordLength - static_cast<int64_t>(line.size()),
                  TextReading::kCodePoints);
    run.stageBuffer.swap(line);
    return;
  }
  fillStageBuffer(run, lead, TextReading::kBytes);
  const size_t at = std::min(lead.size(), static_cast<size_t>(kRecordLength));
  const size_t kept = std::min(text.size(), kRecordLength - at);
  if (kept > 0) std::memcpy(&run.stageBuffer[at], text.data(), kept);
}

void fillStageBuffer(Run& run, std::string_view lead, std::string_view text,
                     int64_t columns) {
  if (lead.size() >= static_cast<size_t>(kRecordLength) ||
      static_cast<int64_t>(lead.size()) + columns > kRecordLength) {
    fillStageBuffer(run, lead, text, TextReading::kCodePoints);
    return;
  }
  // Filled in place: the buffer keeps its storage from line to line.
  std::string& buffer = run.stageBuffer;
  const size_t blanks =
      static_cast<size_t>(kRecordLength - static_cast<int64_t>(lead.size()) - columns);
  buffer.resize(lead.size() + text.size() + blanks);
  char* out = &buffer[0];
  if (!lead.empty()) std::memcpy(out, lead.data(), lead.size());
  if (!text.empty()) std::memcpy(out + lead.size(), text.data(), text.size());
  std::memset(out + lead.size() + text.size(), ' ', blanks);
}

// True when `lead` and `text` together are wider than a staged line. A
// text of no more bytes than that has no more columns either.
bool widerThanRecord(std::string_view lead, std::string_view text, TextReading reading) {
  const size_t room = static_cast<size_t>(kRecordLength);
  if (lead.size() + text.size() <= room) return false;
  if (lead.size() >= room || reading == TextReading::kBytes) return true;
  return prefixWithin(text, kRecordLength - static_cast<int64_t>(lead.size()), reading).bytes <
         text.size();
}

}  // namespace

void setStageBuffer(Run& run, std::string_view text) {
  setStageBuffer(run, text, textReading(run.settings, text));
}

void setStageBuffer(Run& run, std::string_view text, TextReading reading) {
  if (widerThanRecord({}, text, reading)) ++run.counters.linesCut;
  fillStageBuffer(run, text, reading);
}

void setStageBuffer(Run& run, std::string_view lead, std::string_view text) {
  setStageBuffer(run, lead, text, textReading(run.settings, text));
}

void setStageBuffer(Run& run, std::string_view lead, std::string_view text,
                    TextReading reading) {
  if (widerThanRecord(lead, text, reading)) ++run.counters.linesCut;
  fillStageBuffer(run, lead, text, reading);
}

void setStageBuffer(Run& run, std::string_view lead, std::string_view text, int64_t columns) {
  if (static_cast<int64_t>(lead.size()) + columns > kRecordLength) ++run.counters.linesCut;
  fillStageBuffer(run, lead, text, columns);
}

Outcome createStagingFile(Run& run) {
  std::string error;
  run.staging.reader.close();
  run.staging.writer.letGo();
  if (Outcome refused = refuseUserFile(run); refused.stopped()) return refused;
  if (!run.staging.writer.create(kStagingFileName, &error))
    return stagingFailure("Cannot create", error);
  platform::removeOnSignal(kStagingFileName);
  return Outcome::goOn();
}

Outcome putStageRecord(Run& run) {
  if (!run.rangeLists.empty(kPrint)) {
    // The selection is a string of its own, so it cannot alias the buffer.
    std::string& selected = run.staging.printSelection;
    selected.clear();
    appendPrintColumns(run, run.stageBuffer, 0, selected);
    // What the line lost was counted when it was set.
    fillStageBuffer(run, selected, textReading(run.settings, selected));
  }
  // Short only if set from outside; a longer one holds more bytes than
  // columns, and is stored whole.
  if (run.stageBuffer.size() < static_cast<size_t>(kRecordLength)) {
    run.stageBuffer.resize(kRecordLength, ' ');
  }
  const size_t length = withoutPadding(run.stageBuffer);
  std::string error;
  if (!run.staging.writer.append(run.stageBuffer.data(), length, &error)) {
    return writeFailure(run, error);
  }
  run.counters.linesStaged += 1;
  return Outcome::goOn();
}

Outcome putStageText(Run& run, std::string_view lead, std::string_view text) {
  text = text.substr(0, withoutPadding(text));
  if (text.empty()) lead = lead.substr(0, withoutPadding(lead));
  std::string error;
  if (!run.staging.writer.append(lead.data(), lead.size(), text.data(), text.size(), &error))
    return writeFailure(run, error);
  run.counters.linesStaged += 1;
  return Outcome::goOn();
}

Outcome closeStagingFile(Run& run) {
  platform::RecordWriter& writer = run.staging.writer;
  if (!writer.isOpen() || writer.isClosed()) return Outcome::goOn();
  std::string error;
  if (!writer.close(&error)) return writeFailure(run, error);
  return Outcome::goOn();
}

Outcome readStageRecord(Run& run, int64_t n, int stream) {
  std::string_view record;
  // Record numbers start at 1; anything before that is as empty as a
  // record beyond the end, which the view gives as NULs.
  if (Outcome read = stageRecordView(run, n, stream, &record); read.stopped())
    return read;
  run.stageBuffer.assign(record.data(), record.size());
  if (run.stageBuffer.size() < static_cast<size_t>(kRecordLength))
    run.stageBuffer.resize(kRecordLength, ' ');
  return Outcome::goOn();
}

Outcome openStagingForReading(Run& run, int streams) {
  if (Outcome closed = closeStagingFile(run); closed.stopped()) return closed;
  run.staging.reader.close();
  std::string error;
  // Through the descriptor the file was created with, never by name: the
  // name may by now be another run's.
  if (!run.staging.reader.open(run.staging.writer, &error))
    return stagingReadFailure(error);
  run.staging.reader.setStreams(streams < 1 ? 1 : streams);
  return Outcome::goOn();
}

Outcome stagingReadFailure(const std::string& reason) {
  return stagingFailure("Cannot read", reason);
}

void releaseStageRecordsBefore(Run& run, int64_t n) {
  run.staging.reader.release(n);
}

Outcome deleteStagingFile(Run& run) {
  run.staging.reader.close();
  std::string error;
  // A file already gone is as good as removed; a name that is no longer
  // this run's file is left to its owner.
  if (!run.staging.writer.remove(&error)) return stagingFailure("Cannot delete", error);
  platform::keepOnSignal(kStagingFileName);
  return Outcome::goOn();
}

}  // namespace folioset
