// The layout of delimited data read from the data (readLayoutFromData), the
// records then read with it (asciiReader), and the .DEF file it wrote read
// back by a second run (readDefFile): the same layout, the same lines.
//
// Input: a flag byte (the separator given or chosen, /NAMES or /-NAMES,
// /CHARSET=BYTES), then the data file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dataimport/ascii_records.h"
#include "dataimport/def_file.h"
#include "dataimport/delimited_layout.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "platform/text_reader.h"
#include "staging/staging_store.h"

using namespace folioset;

namespace {

void setUp(Run& run, uint8_t flags) {
  Settings& s = run.settings;
  s.inputName = "IN.CSV";
  s.inputTyped = "IN.CSV";
  s.defName = "IN.DEF";
  s.inputKind = InputKind::kDelimited;
  s.gapWidth = 2;
  s.gapString = "  ";
  // Bad records are reported and left out, so every input is read to its end.
  s.badRecords = BadRecords::kSkip;
  static const char* const kGiven[] = {",", ";", "\t", "|", ":"};
  if (flags & 8) {
    s.fieldSeparator = kGiven[(flags & 7) % 5];
    s.separatorGiven = true;
  }
  s.nameRow = (flags & 16) ? NameRow::kForce : (flags & 32) ? NameRow::kForbid : NameRow::kDetect;
  s.bytesOnly = (flags & 64) != 0;
  run.geometry.columnWidth = 80;
}

// The records of IN.CSV read with the run's layout: their staged lines.
std::vector<std::string> readRecords(Run& run, int* status) {
  std::vector<std::string> lines;
  *status = fuzz::endStatus(run, [&]() -> Outcome {
    if (Outcome created = createStagingFile(run); created.stopped()) return created;
    platform::TextReader input;
    std::string error;
    if (!input.open("IN.CSV", &error)) return Outcome::stop(error);
    if (Outcome read = asciiReader(run, input); read.stopped()) return read;
    return closeStagingFile(run);
  }());
  if (*status != -1) return lines;
  FUZZ_CHECK(fuzz::stagedWholeRecords(run));
  std::string_view record;
  for (int64_t n = 1; n <= run.counters.linesStaged; ++n) {
    FUZZ_CHECK(!stageRecordView(run, n, 0, &record).stopped());
    lines.emplace_back(record);
  }
  FUZZ_CHECK(!deleteStagingFile(run).stopped());
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::enterPrivateDir();
  fuzz::Input in(data, size);
  const uint8_t flags = in.byte();
  const std::string body = in.rest();
  fuzz::writeFile("IN.CSV", body);

  // Records split where they lie give the values of the working text.
  {
    LayoutSplitter fast;
    LayoutSplitter slow;
    size_t start = 0;
    for (int n = 0; n < 16 && start <= body.size(); ++n) {
      size_t end = body.find('\n', start);
      if (end == std::string::npos) end = body.size();
      const std::string_view record(body.data() + start, end - start);
      for (const char* separator : {",", ";", "\t", "|"}) {
        const std::vector<LayoutValue> a = fast.split(record, separator);
        const std::vector<LayoutValue>& b = slow.splitSlowly(record, separator);
        FUZZ_CHECK(a.size() == b.size());
        for (size_t i = 0; i < a.size(); ++i)
          FUZZ_CHECK(a[i].text == b[i].text && a[i].quoted == b[i].quoted &&
                     a[i].plainEnd == b[i].plainEnd);
      }
      start = end + 1;
    }
  }
  std::remove("IN.DEF");

  fuzz::FuzzRun first;
  setUp(first.run, flags);
  const int layoutStatus = fuzz::endStatus(first.run, readLayoutFromData(first.run));
  FUZZ_CHECK(layoutStatus == -1 || layoutStatus == kExitRefused);
  if (layoutStatus != -1) return 0;
  const FieldTable& inferred = first.run.fieldTable;
  int columns = 0;
  for (const FieldDef& field : inferred.fields) {
    if (field.typeLetter == 'X' || field.typeLetter == 'Z') continue;
    ++columns;
    FUZZ_CHECK(field.typeLetter == 'C' || field.typeLetter == 'N');
    FUZZ_CHECK(field.inputLength >= 1 && field.outputLength >= 1);
    FUZZ_CHECK(field.inputLength <= 32767 && field.outputLength <= 32767);
    if (field.typeLetter == 'N') {
      FUZZ_CHECK(!field.picture.empty());
      FUZZ_CHECK(fieldPictureValid(field.outputLength, field.decimals));
    }
  }
  int status = -1;
  const std::vector<std::string> lines = readRecords(first.run, &status);
  FUZZ_CHECK(status == -1);
  // An empty file has no layout to write.
  if (columns == 0) {
    FUZZ_CHECK(!platform::pathExists("IN.DEF"));
    return 0;
  }
  FUZZ_CHECK(platform::isReadableFile("IN.DEF"));

  // The next run finds the file and reads it as designed.
  fuzz::FuzzRun second;
  setUp(second.run, flags);
  second.run.settings.fieldSeparator = ",";
  second.run.settings.separatorGiven = false;
  const int readStatus = fuzz::endStatus(second.run, readDefFile(second.run));
  FUZZ_CHECK(readStatus == -1);
  const FieldTable& read = second.run.fieldTable;
  FUZZ_CHECK(read.fieldCount() == inferred.fieldCount());
  for (int i = 0; i < read.fieldCount(); ++i) {
    const FieldDef& a = inferred.fields[i];
    const FieldDef& b = read.fields[i];
    FUZZ_CHECK(a.typeLetter == b.typeLetter);
    FUZZ_CHECK(a.inputLength == b.inputLength);
    FUZZ_CHECK(a.decimals == b.decimals);
    FUZZ_CHECK(a.outputLength == b.outputLength);
    FUZZ_CHECK(a.picture == b.picture);
    if (a.typeLetter != 'X' && a.typeLetter != 'Z') FUZZ_CHECK(a.fieldName == b.fieldName);
  }
  FUZZ_CHECK(read.nameLine == inferred.nameLine);
  FUZZ_CHECK(read.totalOutputWidth == inferred.totalOutputWidth);
  FUZZ_CHECK(read.ignoresLines == inferred.ignoresLines);
  if (read.ignoresLines) FUZZ_CHECK(read.ignoreValue == inferred.ignoreValue);
  FUZZ_CHECK(second.run.settings.fieldSeparator == first.run.settings.fieldSeparator);

  // /NAMES keeps line 1 from being a record in both runs alike.
  const std::vector<std::string> again = readRecords(second.run, &status);
  FUZZ_CHECK(status == -1);
  FUZZ_CHECK(again == lines);
  FUZZ_CHECK(second.run.counters.recordsRead == first.run.counters.recordsRead);
  return 0;
}
