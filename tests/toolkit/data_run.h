// Fields and runs for the tests of .DEF files, delimited records and the
// record formatter.
#ifndef FOLIOSET_TOOLKIT_DATA_RUN_H_
#define FOLIOSET_TOOLKIT_DATA_RUN_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/field_table.h"
#include "staging/staging_store.h"
#include "toolkit/toolkit.h"
#include "util/picture_format.h"

namespace folioset::testsupport {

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

// A run of delimited input in its own working directory, its staging file
// open.
struct DataRun : TestRun {
  TempWorkDir dir;

  DataRun() : TestRun("", {1993, 4, 1, 9, 30, 0}) {
    run.settings.inputKind = InputKind::kDelimited;
    run.settings.gapWidth = 2;
    run.settings.gapString = "  ";
    run.geometry.columnWidth = 200;
    EXPECT_EQ(endStatus(run, createStagingFile(run)), -1) << out;
  }

  void setFields(const std::vector<FieldDef>& fields) {
    run.fieldTable.fields = fields;
    run.fieldTable.values.assign(fields.size(), std::string());
  }

  // The staged records without the blanks that pad them to 200; as many as
  // were counted.
  std::vector<std::string> staged() {
    std::vector<std::string> lines = stagedLines(run);
    EXPECT_EQ(static_cast<int64_t>(lines.size()), run.counters.linesStaged);
    return lines;
  }
};

}  // namespace folioset::testsupport

#endif  // FOLIOSET_TOOLKIT_DATA_RUN_H_
