// ASCII-delimited records through DelimitedSplitter, formatNumericField and stageFormattedRecord, with a
// field table made from the front of the input.
//
// Input: a flag byte (separator, /SKIP, /MISSING), a field count, four bytes
// per field (type, input length, decimals, output length), then the records,
// one a line.
#include <cstdint>
#include <string>

#include "dataimport/ascii_records.h"
#include "dataimport/def_file.h"
#include "dataimport/record_format.h"
#include "fuzz/fuzz_support.h"
#include "staging/staging_store.h"
#include "util/picture_format.h"

using namespace folioset;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::enterPrivateDir();
  fuzz::Input in(data, size);
  fuzz::FuzzRun r;
  Run& run = r.run;
  Settings& s = run.settings;

  const uint8_t flags = in.byte();
  static const char* const kSeparators[] = {",", ";", " ", "|", "::", "\t", "\"", ", "};
  s.fieldSeparator = kSeparators[flags & 7];
  s.badRecords = (flags & 8)    ? BadRecords::kSkip
                 : (flags & 16) ? BadRecords::kFillMissing
                                : BadRecords::kAbort;
  s.inputKind = InputKind::kDelimited;
  s.gapWidth = (flags >> 5) & 3;
  s.gapString.assign(static_cast<size_t>(s.gapWidth), ' ');
  run.geometry.columnWidth = 1 + in.byte();

  static const char kTypes[] = {'C', 'N', 'L', 'D', 'X', 'Z', 'C', 'N'};
  const int count = in.byte() % 13;
  FieldTable& table = run.fieldTable;
  for (int i = 0; i < count; ++i) {
    FieldDef field;
    field.typeLetter = kTypes[in.byte() & 7];
    field.inputLength = in.byte() % 40;
    field.decimals = in.byte() % 25;
    field.outputLength = in.byte() % 40;
    if (field.typeLetter == 'X' || field.typeLetter == 'Z') {
      field.inputLength = field.outputLength = field.decimals = 0;
    }
    if (field.typeLetter == 'N') {
      // readDefFile refuses a field with no place for its point.
      if (!fieldPictureValid(field.outputLength, field.decimals)) field.decimals = 0;
      field.picture = fieldPicture(field.outputLength, field.decimals);
    }
    field.fieldName = "F" + std::to_string(i + 1);
    table.fields.push_back(field);
  }

  const int status = fuzz::endStatus(run, [&]() -> Outcome {
    if (Outcome built = buildNameLine(run); built.stopped()) return built;
    if (Outcome created = createStagingFile(run); created.stopped())
      return created;
    DelimitedSplitter splitter;
    for (int n = 0; n < 64 && !in.empty(); ++n) {
      const std::string record = in.line();
      ++run.counters.recordsRead;
      const RecordSplit split = splitter.split(run, record);
      if (split == RecordSplit::kStopRun) return Outcome::end(kExitRefused);
      if (split == RecordSplit::kKept) {
        FUZZ_CHECK(table.values.size() == table.fields.size());
        if (Outcome staged = stageFormattedRecord(run); staged.stopped())
          return staged;
      } else {
        FUZZ_CHECK(s.badRecords == BadRecords::kSkip);
      }
    }
    return closeStagingFile(run);
  }());
  // Only /ABORT ends the run on a bad record.
  FUZZ_CHECK(status == -1 || (status == kExitRefused && s.badRecords != BadRecords::kSkip));
  if (status == -1) {
    FUZZ_CHECK(fuzz::stagedWholeRecords(run));
  }
  return 0;
}
