/*
 * Stages lines into the staging file and, when /BREAK or /SUM entries are set, groups them by key
 * and keeps counts and sums. stageLine builds the line's key from its /BREAK columns. When the key
 * differs from the last one, the finished group's tally or subtotal line and an empty line are
 * staged first. /SUM columns feed per-entry subtotals, which move into the grand sums as each
 * subtotal line is staged. stageEndOfInput must follow the last line, to close the final group and
 * stage the grand totals.
 */
#include "staging/stage_line.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/text_reading.h"
#include "staging/staging_store.h"
#include "util/picture_format.h"
#include "util/text_helpers.h"
#include "util/text_value.h"

namespace folioset {

namespace {

// The part of stageBuffer under a clipped entry (begin, length), in display
// columns; `scratch` holds it where a wide character at an edge turns into
// a blank.
std::string_view textAt(const Run& run, const ColumnSpan& entry, TextReading reading,
                        std::string& scratch) {
  // Entries are 1-based; an unused entry or one of no width gives an empty view.
  if (entry.begin < 1 || entry.length < 1) return {};
  return columnSlice(run.stageBuffer, entry.begin - 1, entry.length, scratch, reading);
}

void buildBreakKey(const Run& run, TextReading reading, std::string& key) {
  key.clear();
  std::string scratch;
  // The key joins the entries' texts without a separator: entries {1,1} and {3,1} give "AB" for
  // "A1B".
  for (const ColumnSpan& entry : run.rangeLists.spans[kBreak]) {
    if (entry.begin > 0) key.append(textAt(run, entry, reading, scratch));
  }
}

// Overwrites stageBuffer from the entry's begin with the formatted sum,
// never beyond the entry's length or the line's 200 columns.
void placeSum(Run& run, int entryIndex, double value) {
  const ColumnSpan& entry = run.rangeLists.spans[kSum][entryIndex];
  if (entry.begin < 1 || entry.length < 1) return;
  const int64_t start = entry.begin - 1;
  if (start >= kRecordLength) return;
  const std::string text = formatSum(run.rangeLists.sumPicture[entryIndex], value);
  // The text is cut to whole display columns: entry {5,4} and the sum 1234 place " 123" of "
  // 1234", so nothing past column 8 changes.
  const ColumnPrefix shown =
      prefixWithin(text, std::min<int64_t>(entry.length, kRecordLength - start),
                   textReading(run.settings, text));
  replaceColumns(run.stageBuffer, start, shown.columns, std::string_view(text).substr(0, shown.bytes),
                 textReading(run.settings, run.stageBuffer));
}

Outcome stageSubtotal(Run& run) {
  SummaryState& summary = run.summary;
  // This line is staged with or without /TALLY, and has no blank before the count, so a count of 2
  // gives "  Ct: 2".
  setStageBuffer(run, "  Ct:" + numberText(summary.groupCount));
  const auto& sums = run.rangeLists.spans[kSum];
  for (int j = 0; j < kRangeListEntries && sums[j].begin > 0; ++j) {
    placeSum(run, j, summary.subtotal[j]);
    // Each subtotal is moved into its grand sum and zeroed here, so it holds one group only.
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
  // The summary lines are built in stageBuffer, so the line opening the new group is saved and
  // restored for stageLine to stage after them.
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
  // C positions are display columns of the staged line.
  const TextReading reading =
      breaks || sums ? textReading(run.settings, run.stageBuffer) : TextReading::kBytes;
  if (breaks || sums) {
    buildBreakKey(run, reading, summary.lineKey);
    if (summary.lineKey != summary.previousKey) {
      // Swapping keeps the new key in previousKey without a copy; buildBreakKey clears lineKey on
      // the next line.
      summary.previousKey.swap(summary.lineKey);
      // Nothing staged yet means there is no group to close.
      if (run.counters.linesStaged > 0) {
        // This runs before groupCount is reset, so the closing lines show the finished group's
        // count.
        if (Outcome closed = closeGroup(run, breaks, sums); closed.stopped())
          return closed;
      }
      // With no /BREAK entries the key is empty on every line, so all lines form one group, closed
      // by stageEndOfInput.
      summary.groupCount = 0;
    }
    summary.groupCount += 1;
  }
  if (sums) {
    const auto& list = lists.spans[kSum];
    std::string scratch;
    for (int j = 0; j < kRangeListEntries && list[j].begin > 0; ++j) {
      summary.subtotal[j] += textValue(textAt(run, list[j], reading, scratch));
    }
  }
  // Every line staged here is counted; summary lines are not.
  summary.grandCount += 1;
  return putStageRecord(run);
}

Outcome stageEndOfInput(Run& run) {
  const RangeListTable& lists = run.rangeLists;
  SummaryState& summary = run.summary;
  bool breaks = !lists.empty(kBreak);
  bool sums = !lists.empty(kSum);
  // /BREAK alone closes the last group with one line, the tally or a blank, even after no input at
  // all.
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

Outcome stageText(Run& run, std::string_view lead, std::string_view text,
                  TextReading reading) {
  if (reading == TextReading::kBytes && stagesAsIs(run)) {
    const size_t at = std::min(lead.size(), static_cast<size_t>(kRecordLength));
    // This path skips setStageBuffer, which would count a cut line, and stageLine, which would
    // count grandCount, so both are counted here.
    if (lead.size() + text.size() > static_cast<size_t>(kRecordLength)) ++run.counters.linesCut;
    run.summary.grandCount += 1;
    return putStageText(run, lead.substr(0, at), text.substr(0, kRecordLength - at));
  }
  setStageBuffer(run, lead, text, reading);
  return stageLine(run);
}

Outcome stageText(Run& run, std::string_view lead, std::string_view text,
                  int64_t columns) {
  // The caller's width decides: a 10-byte lead with 190 columns fits, while 191 goes through
  // setStageBuffer, which cuts and counts the line.
  if (static_cast<int64_t>(lead.size()) + columns <= kRecordLength && stagesAsIs(run)) {
    run.summary.grandCount += 1;
    return putStageText(run, lead, text);
  }
  setStageBuffer(run, lead, text, columns);
  return stageLine(run);
}

}  // namespace folioset
