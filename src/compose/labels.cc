#include "compose/labels.h"

#include <algorithm>

#include "core/text_reading.h"
#include "util/text_helpers.h"

namespace folioset {

namespace {

const char* const kKindNames[4] = {"", "TITLE", "HEADER", "FOOTER"};

int labelWidth(const Run& run, int kind) {
  return kind == kHeader ? run.geometry.columnWidth : run.geometry.pageWidth;
}

}  // namespace

void prepareLabels(Run& run) {
  const platform::LocalTime now = run.clock.now();
  std::string todayText = "xx/xx/xx";
  fillDateTemplate(now.month, now.day, now.year, todayText, run.clock);
  std::string nowText = "xx:xx";
  fillTimeTemplate(now.hour, now.minute, 0, nowText);

  const std::string& inputName = run.settings.inputName;
  // The stamp is the one of the file actually read: the name as typed.
  const std::string& inputPath = run.settings.inputPath();
  // The stamp helpers leave some parts untouched when the file is gone;
  // start them from a defined value.
  int month = 0, day = 0, year = 0;
  int hour = 0, minute = 0, second = 0;
  if (run.settings.inputIsStandardInput()) {
    // A stream has no stamp of its own: it is as new as the run.
    month = now.month, day = now.day, year = now.year;
    hour = now.hour, minute = now.minute, second = now.second - now.second % 2;
  } else {
    readFileDate(inputPath, month, day, year);
    readFileTime(inputPath, hour, minute, second);
  }
  std::string inputDateText = "xx/xx/xx";
  fillDateTemplate(month, day, year, inputDateText, run.clock);
  std::string inputTimeText = "xx:xx";
  fillTimeTemplate(hour, minute, second, inputTimeText);

  LabelTable& labels = run.labels;
  for (int kind = kTitle; kind <= kFooter; ++kind) {
    auto& lines = labels.lines[kind];
    for (int slot = 1; slot <= labels.highestLine[kind]; ++slot)
      if (lines[slot].empty()) lines[slot] = "C";

    const int width = labelWidth(run, kind);
    int count = 0;
    for (int slot = 0; slot <= 6; ++slot) {
      if (lines[slot].empty()) continue;
      ++count;
      char alignment;
      std::string text;
      if (slot == 0 || slot == 6) {
        alignment = 'S';
        const std::string pattern = lines[slot].substr(1);
        if (!pattern.empty() && width >= 1) {
          // Enough copies to fill the width in columns; a pattern of marks
          // alone counts one a copy, so that the rule still ends.
          const auto patternWidth = static_cast<size_t>(std::max<int64_t>(
              displayWidth(pattern, textReading(run.settings, pattern)), 1));
          size_t times = (static_cast<size_t>(width) + patternWidth - 1) / patternWidth;
          text.reserve(times * pattern.size());
          for (size_t i = 0; i < times; ++i) text += pattern;
        }
      } else {
        alignment = lines[slot][0];
        text = lines[slot].substr(1);
      }
      replaceAll(text, "^D", todayText);
      replaceAll(text, "^T", nowText);
      replaceAll(text, "^A", inputDateText);
      replaceAll(text, "^I", inputTimeText);
      replaceAll(text, "^N", run.settings.inputIsStandardInput()
                                 ? std::string(kStreamName)
                                 : inputName);
      lines[count - 1] = std::string(1, alignment) + text;
    }
    // Slots past the count are never read again; clear them so no stale
    // pre-preparation entry lingers.
    for (int slot = count; slot <= 6; ++slot) lines[slot].clear();
    labels.lineCount[kind] = count;
  }
}

std::string formatLabelLine(Run& run, std::string_view storedLine, int kind,
                            int width) {
  char alignment = storedLine.empty() ? 'L' : storedLine[0];
  std::string text(storedLine.empty() ? std::string_view()
                                      : storedLine.substr(1));
  replaceAll(text, "^B", std::to_string(run.counters.pageNumber));
  replaceAll(text, "^C", "????");

  // A geometry whose delimiters take more than the page gives a negative
  // width; nothing fits then. Alignment and overflow go by display columns.
  const TextReading reading = textReading(run.settings, text);
  const int64_t w = std::max(width, 0);
  const int64_t n = displayWidth(text, reading);
  if (n > w) {
    ++run.labels.overflowCount[kind];
    std::string cut;
    appendColumns(cut, text, w, reading);
    text.swap(cut);
  } else if (n < w) {
    const size_t difference = static_cast<size_t>(w - n);
    size_t blanks = 0;
    if (alignment == 'C') {
      // Half the difference, a tie going to the even neighbour.
      blanks = difference / 2;
      if (difference % 2 == 1 && blanks % 2 == 1) ++blanks;
    } else if (alignment == 'R') {
      blanks = difference;
    }
    if (blanks > 0) text.insert(0, blanks, ' ');
  }
  text.resize(withoutTrailingBlanks(text).size());
  return text;
}

void reportLabelOverflows(Run& run) {
  for (int kind = kTitle; kind <= kFooter; ++kind) {
    int64_t count = run.labels.overflowCount[kind];
    if (count > 0)
      run.console.writeLine(std::string("Number of ") + kKindNames[kind] +
                            " entries exceeding allowed length: " +
                            numberItem(count));
  }
}

}  // namespace folioset
