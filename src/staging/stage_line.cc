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
std::string_view textAt(const Run& run, const ColumnSpan& entry) {
  std::string_view buffer = run.stageBuffer;
  if (entry.begin < 1 || entry.length < 1) return {};
  size_t start = static_cast<size_t>(entry.begin) - 1;
  if (start >= buffer.size()) return {};
  return buffer.substr(start, static_cast<size_t>(entry.length));
}

void buildBreakKey(const Run& run, std::string& key) {
  key.clear();
  for (const ColumnSpan& entry : run.rangeLists.spans[kBreak]) {
    if (entry.begin > 0) key.append(textAt(run, entry));
  }
}

// Overwrites stageBuffer from the entry's begin with the formatted sum,
// never beyond the entry's length or the buffer's end.
void placeSum(Run& run, int entryIndex, double value) {
  const ColumnSpan& entry = run.rangeLists.spans[kSum][entryIndex];
  if (entry.begin < 1 || entry.length < 1) return;
  size_t start = static_cast<size_t>(entry.begin) - 1;
  if (start >= run.stageBuffer.size()) return;
  std::string text = formatSum(run.rangeLists.sumPicture[entryIndex], value);
  size_t count = std::min({static_cast<size_t>(entry.length), text.size(),
                           run.stageBuffer.size() - start});
  run.stageBuffer.replace(start, count, text, 0, count);
}

Outcome stageSubtotal(Run& run) {
  SummaryState& summary = run.summary;
  setStageBuffer(run, "  Ct:" + numberText(summary.groupCount));
  const auto& sums = run.rangeLists.spans[kSum];
  for (int j = 0; j < kRangeListEntries && sums[j].begin > 0; ++j) {
    placeSum(run, j, summary.subtotal[j]);
    summary.grandSum[j] += summary.subtotal[j];
    summary.subtotal[j] = 0;
  }
  return putStageRecord(run);
}

Outcome stageEmptyLine(Run& run) {
  setStageBuffer(run, "");
  return putStageRecord(run);
}

// The tally and subtotal lines and the empty line that close a group, staged
// in front of the line in stageBuffer, which is kept.
Outcome closeGroup(Run& run, bool breaks, bool sums) {
  std::string line = run.stageBuffer;
  if (breaks && run.settings.tally && !sums) {
    setStageBuffer(run, "  Ct: " + numberText(run.summary.groupCount));
    if (Outcome put = putStageRecord(run); put.stopped()) return put;
  }
  if (sums) {
    if (Outcome put = stageSubtotal(run); put.stopped()) return put;
  }
  if (Outcome put = stageEmptyLine(run); put.stopped()) return put;
  run.stageBuffer = std::move(line);
  return Outcome::goOn();
}

}  // namespace

std::string formatSum(std::string_view picture, double value) {
  // Sums beyond the double range carry no digits worth showing.
  if (std::isnan(value)) return "%";
  if (std::isinf(value)) return value < 0 ? "%-" : "%";
  if (!picture.empty()) return formatWithPicture(picture, value);
  return plainNumberText(value);
}

Outcome stageLine(Run& run) {
  const RangeListTable& lists = run.rangeLists;
  SummaryState& summary = run.summary;
  bool breaks = !lists.empty(kBreak);
  bool sums = !lists.empty(kSum);
  if (breaks || sums) {
    buildBreakKey(run, summary.lineKey);
    if (summary.lineKey != summary.previousKey) {
      summary.previousKey.swap(summary.lineKey);
      // Nothing staged yet means there is no group to close.
      if (run.counters.linesStaged > 0) {
        if (Outcome closed = closeGroup(run, breaks, sums); closed.stopped())
          return closed;
      }
      summary.groupCount = 0;
    }
    summary.groupCount += 1;
  }
  if (sums) {
    const auto& list = lists.spans[kSum];
    for (int j = 0; j < kRangeListEntries && list[j].begin > 0; ++j) {
      summary.subtotal[j] += textValue(textAt(run, list[j]));
    }
  }
  summary.grandCount += 1;
  return putStageRecord(run);
}

Outcome stageEndOfInput(Run& run) {
  const RangeListTable& lists = run.rangeLists;
  SummaryState& summary = run.summary;
  bool breaks = !lists.empty(kBreak);
  bool sums = !lists.empty(kSum);
  if (breaks && !sums) {
    if (run.settings.tally) {
      setStageBuffer(run, "  Ct: " + numberText(summary.groupCount));
    } else {
      setStageBuffer(run, "");
    }
    return putStageRecord(run);
  }
  if (!sums) return Outcome::goOn();
  if (Outcome put = stageSubtotal(run); put.stopped()) return put;
  if (Outcome put = stageEmptyLine(run); put.stopped()) return put;
  setStageBuffer(run, "  Grand:" + numberText(summary.grandCount));
  for (int j = 0; j < kRangeListEntries; ++j) {
    if (lists.spans[kSum][j].begin > 0) placeSum(run, j, summary.grandSum[j]);
  }
  if (Outcome put = putStageRecord(run); put.stopped()) return put;
  return stageEmptyLine(run);
}

Outcome stageFinishedLine(Run& run) { return putStageRecord(run); }

}  // namespace folioset
