// Test helpers for .DEF files, ASCII-delimited records and the record
// formatter: a Run whose console writes into a string, working in a fresh
// temporary directory that holds the staging file.
#ifndef FOLIOSET_DATAIMPORT_ASCII_TEST_SUPPORT_H_
#define FOLIOSET_DATAIMPORT_ASCII_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dataimport/field_table.h"
#include "driver/run_test_support.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "staging/staging_store.h"
#include "util/picture_format.h"

namespace folioset::asciitest {

namespace fs = std::filesystem;

using WorkDir = testsupport::TempWorkDir;
using testsupport::endStatus;

using testsupport::writeFile;

// A field as a .DEF line would make it, with its picture for type N.
inline FieldDef field(char type, int inputLength, int outputLength,
                      int decimals = 0, std::string name = "") {
  FieldDef f;
  f.typeLetter = type;
  f.inputLength = inputLength;
  f.outputLength = outputLength;
  f.decimals = decimals;
  f.fieldName = std::move(name);
  if (type == 'N') f.picture = fieldPicture(outputLength, decimals);
  return f;
}

struct DataRun {
  WorkDir dir;
  std::string out;
  platform::Console console{&out};
  platform::ScriptedKeyboard keyboard;
  platform::FixedClock clock{platform::LocalTime{1993, 4, 1, 9, 30, 0}};
  Run run{console, keyboard, clock};

  DataRun() {
    run.settings.fromKind = "A";
    run.settings.gapWidth = 2;
    run.settings.gapString = "  ";
    run.geometry.columnWidth = 200;
    createStagingFile(run);
  }

  void setFields(const std::vector<FieldDef>& fields) {
    run.fieldTable.fields = fields;
    run.fieldTable.values.assign(fields.size(), std::string());
  }

  // The staged records without the blanks that pad them to 200.
  std::vector<std::string> staged() {
    closeStagingFile(run);
    EXPECT_EQ(fs::file_size(kStagingFileName) % kRecordLength, 0u);
    return testsupport::stagedLines();
  }
};

}  // namespace folioset::asciitest

#endif  // FOLIOSET_DATAIMPORT_ASCII_TEST_SUPPORT_H_
