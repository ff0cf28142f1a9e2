/*
 * Turns the /BREAK, /SUM and /PRINT texts into up to kRangeListEntries column ranges per kind,
 * then into the spans that printing cuts out of each line. The steps run in order. parseRangeLists
 * fills run.rangeLists.ranges and stores a field reference as its negated number.
 * resolveFieldRanges swaps those for the columns the field table gives. fitRangeLists clips the
 * ranges to geometry.columnWidth and packs the kept ones as spans, which appendPrintColumns then
 * reads. Any parse or resolve error is written to the console and ends the run with kExitRefused.
 */
#include "staging/column_ranges.h"

#include <cstdlib>
#include <string>

#include "core/text_reading.h"
#include "util/text_helpers.h"

namespace folioset {

namespace {

// The largest column or field number allowed; the error names the digit that takes a number past
// it.
constexpr int kLargestNumber = 32767;

// Every parse error ends here, even one that printed a message of its own. `position` is 1-based
// in `list`, which is the text with its added comma.
Outcome rangeListError(Run& run, char ch, size_t position,
                       const std::string& list) {
  platform::Console& console = run.console;
  // Three digits, "%" and all the digits when wider. Not formatWithPicture("###"):
  // from eight digits on it turns to an exponent, and a control file can
  // hold a list that long.
  std::string where = std::to_string(position);
  // Position 7 prints as "  7", and position 1000 prints as "%1000", so a wider number is marked
  // rather than cut.
  if (where.size() < 3) {
    where.insert(0, 3 - where.size(), ' ');
  } else if (where.size() > 3) {
    where.insert(0, 1, '%');
  }
  std::string line = "  Invalid character ";
  line += ch;
  line += " at position " + where + " in " + list;
  console.writeLine(line);
  console.writeLine("/BREAK, /SUM, and /PRINT specification is of format:");
  console.writeLine("  { Cn[-n] | Vn } [ , { Cn[-n] | Vn } ]...");
  console.writeLine(
      "where \"C\" indicates physical column on output and \"V\" indicates");
  console.writeLine(
      "the variable number (for /FROM ASCII or /FROM DBASE).  E.g. "
      "\"C1-5,V6\"");
  console.writeLine("Up to 10 of each specification can be provided.");
  return Outcome::end(kExitRefused);
}

// A state machine. State 0 is before any letter, 1 is while digits fill `first`, and 2 is after a
// '-' sends them to `last`. `pending` is reset at each comma but `state` is not. So in "C1,5" the
// bare 5 opens the next entry as a column, and in "C1-3,4" the 4 fills the next entry's end, so
// its comma finds no start.
Outcome parseOne(Run& run, int kind, const std::string& text) {
  auto& list = run.rangeLists.ranges[kind];
  // The added comma closes the last entry by the same path as the others.
  const std::string s = text + ",";
  int e = 0;  // index of the entry being filled (entry e + 1)
  int state = 0;
  char pending = 0;
  // Entries past the tenth do not exist: they read as empty.
  auto firstOf = [&](int index) {
    return index < kRangeListEntries ? list[index].first : 0;
  };

  for (size_t i = 0; i < s.size(); ++i) {
    const char ch = s[i];
    const size_t position = i + 1;
    if (ch == 'C' || ch == 'V') {
      if (pending != 0) return rangeListError(run, ch, position, s);
      if (ch == 'V' && run.settings.inputKind == InputKind::kText) {
        run.console.writeLine(
            "Cannot use Variable specification if not /FROM ASCII or /FROM "
            "DBASE");
        return rangeListError(run, ch, position, s);
      }
      // An eleventh letter is refused here; an eleventh bare digit is refused in the digit branch.
      if (e >= kRangeListEntries) return rangeListError(run, ch, position, s);
      pending = ch;
      state = 1;
    } else if (ch >= '0' && ch <= '9') {
      if (state == 0 || e >= kRangeListEntries)
        return rangeListError(run, ch, position, s);
      // Each field is still 0 from the reset in parseRangeLists, so leading zeros keep it at 0, as
      // in "C007".
      int& field = state == 1 ? list[e].first : list[e].last;
      // Digits build the magnitude; a field reference is stored negated.
      int magnitude = std::abs(field) * 10 + (ch - '0');
      if (magnitude > kLargestNumber)
        return rangeListError(run, ch, position, s);
      field = pending == 'V' ? -magnitude : magnitude;
    } else if (ch == '-') {
      if (state != 1 || firstOf(e) == 0)
        return rangeListError(run, ch, position, s);
      state = 2;
    } else if (ch == ',') {
      // An entry with no start, as in "C0" or a doubled comma, is refused at its comma.
      if (firstOf(e) == 0) return rangeListError(run, ch, position, s);
      ColumnRange& entry = list[e];
      // An end of 0 ("C3", "C3-", "C3-0") means a single column. Equal magnitudes pass.
      if (entry.last == 0) {
        entry.last = entry.first;
      } else if (std::abs(entry.last) < std::abs(entry.first)) {
        run.console.writeLine("End range must be greater than begin range");
        return rangeListError(run, ch, position, s);
      }
      if (pending == 'V' && entry.last != entry.first) {
        // A field range stands for one entry per field.
        const int first = std::abs(entry.first);
        const int last = std::abs(entry.last);
        // "V3-5" at entry e fills entries e to e + 2 with -3, -4 and -5. With e = 0, "V1-11" would
        // need entries 0 to 10, so it is refused at its comma.
        if (e + (last - first) >= kRangeListEntries) {
          return rangeListError(run, ch, position, s);
        }
        entry.last = entry.first;
        for (int field = first + 1; field <= last; ++field) {
          ColumnRange& next = list[e + (field - first)];
          next.first = -field;
          next.last = -field;
        }
        e += last - first;
      }
      ++e;
      pending = 0;
    } else {
      return rangeListError(run, ch, position, s);
    }
  }
  return Outcome::goOn();
}

}  // namespace

// Every list and span is cleared first, so a kind with empty text, or one never reached after an
// earlier failure, stays all zero.
Outcome parseRangeLists(Run& run) {
  for (auto& list : run.rangeLists.ranges) list = {};
  for (auto& list : run.rangeLists.spans) list = {};
  const Settings& settings = run.settings;
  const std::string* texts[] = {nullptr, &settings.breakText,
                                &settings.sumText, &settings.printText};
  for (int kind : {kBreak, kSum, kPrint}) {
    if (texts[kind]->empty()) continue;
    if (Outcome parsed = parseOne(run, kind, *texts[kind]); parsed.stopped())
      return parsed;
  }
  return Outcome::goOn();
}

// Only entries with a negative start are field references. Field n is fields[n - 1], so a field at
// column 13 shown 8 wide gives 13 to 20. Only sum entries that were references get a picture; the
// other sumPicture slots keep what they held.
Outcome resolveFieldRanges(Run& run) {
  const FieldTable& table = run.fieldTable;
  for (int kind : {kBreak, kSum, kPrint}) {
    auto& list = run.rangeLists.ranges[kind];
    for (int j = 0; j < kRangeListEntries; ++j) {
      ColumnRange& entry = list[j];
      if (entry.first >= 0) continue;
      const int n = -entry.first;
      if (n > table.fieldCount()) {
        run.console.writeLine("Variable " + std::to_string(n) +
                              " of /BREAK, /SUM, or /PRINT specification is "
                              "not defined");
        return Outcome::end(kExitRefused);
      }
      const FieldDef& field = table.fields[n - 1];
      entry.first = field.outputStart;
      entry.last = field.outputStart + shownWidth(field) - 1;
      if (kind == kSum) run.rangeLists.sumPicture[j] = field.picture;
    }
  }
  return Outcome::goOn();
}

// For each kind, entries that start before column 1 or past the width are dropped. Those ending
// past the width are shortened. The rest are packed to the front in order, and each warning prints
// at most once per kind. With width 38, 30 to 45 becomes (30, 9) and 40 to 41 is dropped.
void fitRangeLists(Run& run) {
  const int width = run.geometry.columnWidth;
  for (int kind : {kBreak, kSum, kPrint}) {
    const auto& ranges = run.rangeLists.ranges[kind];
    auto& spans = run.rangeLists.spans[kind];
    auto& pictures = run.rangeLists.sumPicture;
    bool warnedBegin = false;
    bool warnedEnd = false;
    int kept = 0;
    for (int j = 0; j < kRangeListEntries; ++j) {
      const ColumnRange& range = ranges[j];
      const std::string picture = pictures[j];
      // Entries that address no column (empty, or a field reference nothing
      // resolved) are left out.
      if (range.first < 1) continue;
      int length;
      if (range.last > width) {
        if (range.first > width) {
          if (!warnedBegin) {
            run.console.writeLine(
                "/SUM, /BREAK, or /PRINT specification begins outside of "
                "printed area.  Skipping.");
            warnedBegin = true;
          }
          continue;
        }
        if (!warnedEnd) {
          run.console.writeLine(
              "/SUM, /BREAK, or /PRINT specification ends outside of printed "
              "area.  Truncating.");
          warnedEnd = true;
        }
        length = width - range.first + 1;
      } else {
        length = range.last - range.first + 1;
      }
      // An end more than one column before its start would give a negative length, so the length
      // is held at 0.
      spans[kept] = ColumnSpan{range.first, length < 0 ? 0 : length};
      // A SUM entry keeps its picture when it moves up.
      if (kind == kSum) pictures[kept] = picture;
      ++kept;
    }
    for (int j = kept; j < kRangeListEntries; ++j) {
      spans[j] = ColumnSpan{};
      if (kind == kSum) pictures[j].clear();
    }
  }
}

// The loop stops at the first span with no begin; fitRangeLists leaves those after the kept ones.
// A gap follows every span, even one that selects nothing. So spans (1, 5) and (20, 3) with gap "
// " turn "ABC" into "ABC    ".
void appendPrintColumns(const Run& run, std::string_view text, int skip,
                        std::string& out) {
  // C positions are display columns; `skip` counts columns too.
  const TextReading reading = textReading(run.settings, text);
  std::string scratch;
  for (const ColumnSpan& span : run.rangeLists.spans[kPrint]) {
    if (span.begin <= 0) break;
    // Spans are 1-based; `skip` shifts each one right by that many display columns.
    const int64_t start = static_cast<int64_t>(span.begin) - 1 + skip;
    if (start >= 0 && span.length > 0)
      out.append(columnSlice(text, start, span.length, scratch, reading));
    out.append(run.settings.gapString);
  }
}

std::string selectPrintColumns(const Run& run, std::string_view text,
                               int skip) {
  std::string result;
  appendPrintColumns(run, text, skip, result);
  return result;
}

}  // namespace folioset
