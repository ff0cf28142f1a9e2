// A dBASE III table written from the input: readDbaseHeader, then readDbaseRecords. When the
// generated .DEF file describes plain fields, reading it back with readDefFile
// must give the same layout.
#include <cstdint>
#include <string>

#include "dataimport/dbase.h"
#include "dataimport/def_file.h"
#include "fuzz/fuzz_support.h"
#include "staging/staging_store.h"

using namespace folioset;

namespace {

void setUp(Run& run) {
  Settings& s = run.settings;
  s.inputName = "T.DBF";
  s.inputTyped = "T.DBF";
  s.defName = "T.DEF";
  s.inputKind = InputKind::kDbase;
  s.gapWidth = 2;
  s.gapString = "  ";
  run.geometry.columnWidth = 60;
}

// The .DEF line of such a field can be read back as it was written: its
// numbers fit their picture positions and its name is one plain word.
bool readableBack(const FieldDef& field) {
  if (std::string("CNLD").find(field.typeLetter) == std::string::npos) return false;
  if (field.decimals > 9 || field.fieldName.empty()) return false;
  for (char c : field.fieldName) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                       (c >= '0' && c <= '9') || c == '_';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::enterPrivateDir();
  fuzz::writeFile("T.DBF", std::string_view(reinterpret_cast<const char*>(data), size));
  std::remove("T.DEF");

  fuzz::FuzzRun r;
  Run& run = r.run;
  setUp(run);
  const int headStatus = fuzz::endStatus(run, readDbaseHeader(run));
  FUZZ_CHECK(headStatus == -1 || headStatus == kExitRefused);
  if (headStatus != -1) return 0;

  const FieldTable& table = run.fieldTable;
  const int readStatus = fuzz::endStatus(run, [&]() -> Outcome {
    if (Outcome created = createStagingFile(run); created.stopped())
      return created;
    if (Outcome read = readDbaseRecords(run); read.stopped()) return read;
    return closeStagingFile(run);
  }());
  FUZZ_CHECK(readStatus == -1);
  FUZZ_CHECK(fuzz::stagedWholeRecords(run));

  bool plain = true;
  for (const FieldDef& field : table.fields) plain = plain && readableBack(field);
  if (!plain) return 0;
  fuzz::FuzzRun back;
  setUp(back.run);
  back.run.settings.inputKind = InputKind::kDelimited;
  const int defStatus = fuzz::endStatus(back.run, readDefFile(back.run));
  FUZZ_CHECK(defStatus == -1);
  const FieldTable& read = back.run.fieldTable;
  FUZZ_CHECK(read.fieldCount() == table.fieldCount());
  for (int i = 0; i < table.fieldCount(); ++i) {
    FUZZ_CHECK(read.fields[i].typeLetter == table.fields[i].typeLetter);
    FUZZ_CHECK(read.fields[i].inputLength == table.fields[i].inputLength);
    FUZZ_CHECK(read.fields[i].decimals == table.fields[i].decimals);
    FUZZ_CHECK(read.fields[i].outputLength == table.fields[i].outputLength);
  }
  FUZZ_CHECK(read.totalOutputWidth == table.totalOutputWidth);
  return 0;
}
