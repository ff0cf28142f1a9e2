// A .DEF file written from the input, read by readDefFile; a record of every
// field is then formatted and staged as the ASCII reader would.
#include <cstdint>
#include <string>

#include "dataimport/def_file.h"
#include "dataimport/record_format.h"
#include "fuzz/fuzz_support.h"
#include "staging/staging_store.h"

using namespace folioset;

// Writes the fuzz input to IN.DEF and reads it with readDefFile as a delimited run would, printing
// the conversion report only when reading went on. A refused file ends the case. An accepted one
// must give one value slot per field, output starts from 1, a picture for each numeric field with
// width, and a header line number when header labels are set. Then one record is formatted and
// staged, and the staging file must hold exactly that whole record.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::enterPrivateDir();
  fuzz::writeFile("IN.DEF",
                  std::string_view(reinterpret_cast<const char*>(data), size));

  fuzz::FuzzRun r;
  Run& run = r.run;
  run.settings.inputKind = InputKind::kDelimited;
  run.settings.defName = "in.def";
  run.settings.gapWidth = 2;
  run.settings.gapString = "  ";
  run.geometry.columnWidth = 38;
  const Outcome read = readDefFile(run);
  if (!read.stopped()) printConversionReport(run);
  const int status = fuzz::endStatus(run, read);
  FUZZ_CHECK(status == -1 || status == kExitRefused);
  if (status != -1) return 0;

  const FieldTable& table = run.fieldTable;
  FUZZ_CHECK(table.values.size() == table.fields.size());
  for (const FieldDef& field : table.fields) {
    FUZZ_CHECK(field.outputStart >= 1);
    if (field.typeLetter == 'N' && field.outputLength > 0)
      FUZZ_CHECK(!field.picture.empty());
  }
  if (run.labels.anySet(kHeader)) FUZZ_CHECK(run.labels.highestLine[kHeader] >= 1);

  const int formatStatus = fuzz::endStatus(run, [&]() -> Outcome {
    if (Outcome created = createStagingFile(run); created.stopped())
      return created;
    for (int i = 0; i < table.fieldCount(); ++i)
      run.fieldTable.values[i] = i % 2 ? "-12345.678" : "9.5e3";
    // formatNumericField counts fields from 1, while values is indexed from 0.
    for (int i = 1; i <= table.fieldCount(); ++i) formatNumericField(run, i);
    if (Outcome staged = stageFormattedRecord(run); staged.stopped())
      return staged;
    return closeStagingFile(run);
  }());
  FUZZ_CHECK(formatStatus == -1);
  // One record is staged whatever the field count, including none.
  FUZZ_CHECK(run.counters.linesStaged == 1);
  FUZZ_CHECK(fuzz::stagedWholeRecords(run));
  return 0;
}
