// A dBASE III table written from the input: readDbaseHeader, then readDbaseRecords. When the
// generated .DEF file describes plain fields, reading it back as /USEDEF does
// must give the same layout, names included, and the same lines.
#include <cstdint>
#include <string>
#include <vector>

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
// letter is one a table's .DEF file may hold as a field's, and its name
// keeps to its line and neither begins nor ends with a blank.
bool readableBack(const FieldDef& field) {
  const char t = field.typeLetter;
  if (t < 'A' || t > 'Z' || t == 'X' || t == 'Z' || t == 'E') return false;
  const std::string& name = field.fieldName;
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
  for (char c : name)
    if (c == '\r' || c == '\n' || c == '\x1a' || c == '\0') return false;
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
  std::vector<std::string> lines;
  std::string_view record;
  for (int64_t n = 1; n <= run.counters.linesStaged; ++n) {
    FUZZ_CHECK(!stageRecordView(run, n, 0, &record).stopped());
    lines.emplace_back(record);
  }
  FUZZ_CHECK(!deleteStagingFile(run).stopped());

  fuzz::FuzzRun back;
  setUp(back.run);
  back.run.settings.useDef = true;
  const int defStatus = fuzz::endStatus(back.run, [&]() -> Outcome {
    if (Outcome created = createStagingFile(back.run); created.stopped()) return created;
    if (Outcome head = readDbaseHeader(back.run); head.stopped()) return head;
    if (Outcome read = readDbaseRecords(back.run); read.stopped()) return read;
    return closeStagingFile(back.run);
  }());
  FUZZ_CHECK(defStatus == -1);
  const FieldTable& read = back.run.fieldTable;
  FUZZ_CHECK(read.fieldCount() == table.fieldCount());
  for (int i = 0; i < table.fieldCount(); ++i) {
    FUZZ_CHECK(read.fields[i].typeLetter == table.fields[i].typeLetter);
    FUZZ_CHECK(read.fields[i].inputLength == table.fields[i].inputLength);
    FUZZ_CHECK(read.fields[i].decimals == table.fields[i].decimals);
    FUZZ_CHECK(read.fields[i].outputLength == table.fields[i].outputLength);
    FUZZ_CHECK(read.fields[i].fieldName == table.fields[i].fieldName);
  }
  FUZZ_CHECK(read.totalOutputWidth == table.totalOutputWidth);
  FUZZ_CHECK(back.run.counters.linesStaged == run.counters.linesStaged);
  FUZZ_CHECK(fuzz::stagedWholeRecords(back.run));
  for (int64_t n = 1; n <= back.run.counters.linesStaged; ++n) {
    FUZZ_CHECK(!stageRecordView(back.run, n, 0, &record).stopped());
    FUZZ_CHECK(record == lines[static_cast<size_t>(n - 1)]);
  }
  return 0;
}
