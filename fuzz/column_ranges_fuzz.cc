// /BREAK, /SUM and /PRINT: parsing, resolving field references, clipping to
// the column width, then staging lines through the break, tally and sum
// logic and the /PRINT selection.
//
// Input: a flag byte (/FROM ASCII, /TALLY, gap), the column width, the three
// column range lists one a line, then the lines to stage.
#include <cstdint>
#include <string>

#include "dataimport/def_file.h"
#include "fuzz/fuzz_support.h"
#include "staging/column_ranges.h"
#include "staging/stage_line.h"
#include "staging/staging_store.h"
#include "util/display_text.h"
#include "util/picture_format.h"
#include "util/text_helpers.h"

using namespace folioset;

namespace {

// Six fields of the kinds a .DEF file gives, for "V" references.
void addFields(Run& run) {
  const struct { char type; int length; int decimals; } kFields[] = {
      {'C', 10, 0}, {'N', 8, 2}, {'D', 8, 0}, {'L', 1, 0}, {'N', 0, 0}, {'N', 25, 3}};
  for (const auto& f : kFields) {
    FieldDef field;
    field.typeLetter = f.type;
    field.inputLength = f.length;
    field.outputLength = f.length;
    field.decimals = f.decimals;
    if (f.type == 'N') field.picture = fieldPicture(f.length, f.decimals);
    field.fieldName = "F";
    run.fieldTable.fields.push_back(field);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::enterPrivateDir();
  fuzz::Input in(data, size);
  fuzz::FuzzRun r;
  Run& run = r.run;
  Settings& s = run.settings;

  const uint8_t flags = in.byte();
  s.inputKind = (flags & 1) ? InputKind::kDelimited : InputKind::kText;
  s.tally = (flags & 2) != 0;
  s.gapWidth = (flags >> 2) & 3;
  s.gapString.assign(static_cast<size_t>(s.gapWidth), ' ');
  const uint8_t widthByte = in.byte();
  run.geometry.columnWidth = (flags & 16) ? 1 + widthByte * 128 : 1 + widthByte;
  s.breakText = upperCase(in.line());
  s.sumText = upperCase(in.line());
  s.printText = upperCase(in.line());

  const int status = fuzz::endStatus(run, [&]() -> Outcome {
    if (Outcome parsed = parseRangeLists(run); parsed.stopped()) return parsed;
    if (s.inputKind == InputKind::kDelimited) {
      addFields(run);
      if (Outcome built = buildNameLine(run); built.stopped()) return built;
    }
    fitRangeLists(run);
    // Every column an entry covers is on the page; a field of no width
    // (as after a zero-width field at the line's end) covers none.
    for (int kind : {kBreak, kSum, kPrint})
      for (const ColumnSpan& span : run.rangeLists.spans[kind]) {
        FUZZ_CHECK(span.length >= 0);
        if (span.begin > 0 && span.length > 0)
          FUZZ_CHECK(span.begin <= run.geometry.columnWidth &&
                     span.begin + span.length - 1 <= run.geometry.columnWidth);
      }

    if (Outcome created = createStagingFile(run); created.stopped())
      return created;
    for (int n = 0; n < 64 && !in.empty(); ++n) {
      setStageBuffer(run, in.line());
      if (Outcome staged = stageLine(run); staged.stopped()) return staged;
      // 200 columns: 200 bytes, or more where characters take several. (A
      // line read by bytes and cut may read as UTF-8 afterwards, so its
      // byte count is what holds then.)
      FUZZ_CHECK(run.stageBuffer.size() == static_cast<size_t>(kRecordLength) ||
                 displayWidth(run.stageBuffer) == kRecordLength);
    }
    if (Outcome ended = stageEndOfInput(run); ended.stopped()) return ended;
    if (s.tally && run.rangeLists.empty(kSum)) {
      setStageBuffer(run, "    Grand:" + numberText(run.summary.grandCount));
      if (Outcome put = stageFinishedLine(run); put.stopped()) return put;
    }
    return closeStagingFile(run);
  }());
  FUZZ_CHECK(status == -1 || status == kExitRefused);
  if (status == -1) {
    FUZZ_CHECK(fuzz::stagedWholeRecords(run));
  }
  return 0;
}
