#include "staging/stage_line.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "staging/staging_store.h"
#include "util/picture_format.h"
#include "util/text_helpers.h"
#include "util/text_value.h"

namespace folioset {

namespace {

// The part of stageBuffer under a clipped entry (begin, length).
std::string_view textAt(const Run& run, const ColumnSpec& entry) {
  std::string_view buffer = run.stageBuffer;
  if (entry.begin < 1 || entry.second < 1) return {};
  size_t start = static_cast<size_t>(entry.begin) - 1;
  if (start >= buffer.size()) return {};
  return buffer.substr(start, static_cast<size_t>(entry.second));
}

void buildBreakKey(const Run& run, std::string& key) {
  key.clear();
  for (const ColumnSpec& entry : run.columnSpecs.lists[BREAK]) {
    if (entry.begin > 0) key.append(textAt(run, entry));
  }
}

// Overwrites stageBuffer from the entry's begin with the formatted sum,
// never beyond the entry's length or the buffer's end.
void placeSum(Run& run, int entryIndex, double value) {
  const ColumnSpec& entry = run.columnSpecs.lists[SUM][entryIndex];
  if (entry.begin < 1 || entry.second < 1) return;
  size_t start = static_cast<size_t>(entry.begin) - 1;
  if (start >= run.stageBuffer.size()) return;
  std::string text = formatSum(run.columnSpecs.sumPicture[entryIndex], value);
  size_t count = std::min({static_cast<size_t>(entry.second), text.size(),
                           run.stageBuffer.size() - start});
  run.stageBuffer.replace(start, count, text, 0, count);
}

void stageSubtotal(Run& run) {
  SummaryState& summary = run.summary;
  setStageBuffer(run, "  Ct:" + numberText(summary.groupCount));
  const auto& sums = run.columnSpecs.lists[SUM];
  for (int j = 0; j < kSpecEntries && sums[j].begin > 0; ++j) {
    placeSum(run, j, summary.subtotal[j]);
    summary.grandSum[j] += summary.subtotal[j];
    summary.subtotal[j] = 0;
  }
  putStageRecord(run);
}

void stageNormalLine(Run& run) {
  const ColumnSpecTable& specs = run.columnSpecs;
  SummaryState& summary = run.summary;
  bool breaks = !specs.empty(BREAK);
  bool sums = !specs.empty(SUM);
  if (breaks || sums) {
    buildBreakKey(run, summary.lineKey);
    if (summary.lineKey != summary.previousKey) {
      summary.previousKey.swap(summary.lineKey);
      // Nothing staged yet means there is no group to close.
      if (run.counters.linesStaged > 0) {
        std::string line = run.stageBuffer;
        if (breaks && run.settings.tallyFlag == "Y" && !sums) {
          setStageBuffer(run, "  Ct: " + numberText(summary.groupCount));
          putStageRecord(run);
        }
        if (sums) stageSubtotal(run);
        setStageBuffer(run, "");
        putStageRecord(run);
        run.stageBuffer = std::move(line);
      }
      summary.groupCount = 0;
    }
    summary.groupCount += 1;
  }
  if (sums) {
    const auto& list = specs.lists[SUM];
    for (int j = 0; j < kSpecEntries && list[j].begin > 0; ++j) {
      summary.subtotal[j] += textValue(textAt(run, list[j]));
    }
  }
  summary.grandCount += 1;
  putStageRecord(run);
}

void stageEndOfInput(Run& run) {
  const ColumnSpecTable& specs = run.columnSpecs;
  SummaryState& summary = run.summary;
  bool breaks = !specs.empty(BREAK);
  bool sums = !specs.empty(SUM);
  if (breaks && !sums) {
    if (run.settings.tallyFlag == "Y") {
      setStageBuffer(run, "  Ct: " + numberText(summary.groupCount));
    } else {
      setStageBuffer(run, "");
    }
    putStageRecord(run);
  } else if (sums) {
    stageSubtotal(run);
    setStageBuffer(run, "");
    putStageRecord(run);
    setStageBuffer(run, "  Grand:" + numberText(summary.grandCount));
    for (int j = 0; j < kSpecEntries; ++j) {
      if (specs.lists[SUM][j].begin > 0) placeSum(run, j, summary.grandSum[j]);
    }
    putStageRecord(run);
    setStageBuffer(run, "");
    putStageRecord(run);
  }
}

}  // namespace

std::string formatSum(std::string_view picture, double value) {
  // Sums beyond the double range carry no digits worth showing.
  if (std::isnan(value)) return "%";
  if (std::isinf(value)) return value < 0 ? "%-" : "%";
  if (!picture.empty()) return formatWithPicture(picture, value);
  return plainNumberText(value);
}

void stageLine(Run& run, char flag) {
  switch (flag) {
    case 'N':
      stageNormalLine(run);
      break;
    case 'A':
      stageEndOfInput(run);
      break;
    case 'Y':
      putStageRecord(run);
      break;
    default:
      break;
  }
}

}  // namespace folioset
