#include "options/validate.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "options/options.h"
#include "platform/files.h"
#include "util/text_helpers.h"
#include "util/text_value.h"

namespace folioset {

namespace {

constexpr char kQuote = '"';

std::string padLabel(std::string label) {
  if (label.size() < 25) label.append(25 - label.size(), ' ');
  return label;
}

// The geometry options must also make sense as numbers: the page cannot be
// laid out with a negative count or one beyond what the layout can hold.
Outcome checkRange(const std::string& option, const std::string& text,
                   int64_t highest) {
  const double value = textValue(text);
  const std::string head = "Invalid " + option + "= specification.  ";
  if (value < 0) return Outcome::refuse(head + "Must not be negative.");
  if (roundHalfEven(value) > highest)
    return Outcome::refuse(head + "Must not be above " +
                           std::to_string(highest) + ".");
  return Outcome::goOn();
}

int clampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

void printSettingsReport(Run& run) {
  const Settings& s = run.settings;
  platform::Console& console = run.console;
  console.writeLine("Settings:");
  console.writeLine(std::string("  /DELIM=") + kQuote + s.columnDelimiter +
                    kQuote + "      /SETUP=" + kQuote + s.setupString +
                    kQuote + "    /RESET=" + kQuote + s.resetString + kQuote);
  console.writeLine("  /COLUMNS=" + s.columnsText + "   /LINES=" +
                    s.linesText + "   /WIDTH=" + s.widthText);
  if (!s.sumText.empty() || !s.printText.empty() || !s.breakText.empty())
    console.writeLine("  /SUM=" + s.sumText + "   /PRINT=" + s.printText +
                      "   /BREAK=" + s.breakText);
  if (s.inputKind != InputKind::kText)
    console.writeLine(
        "  /FROM " +
        (s.inputKind == InputKind::kDelimited ? "ASCII=" + s.fieldSeparator : std::string("DBF")) +
        "   /DEF=" + s.defName + "  /GAP=" + numberItem(s.gapWidth));
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Outcome checkFileNames(Run& run) {
  Settings& s = run.settings;
  platform::Console& console = run.console;
  if (s.inputName.empty())
    return Outcome::refuse("Input file name is required.");
  console.writeLine(padLabel("Input file name:") + s.inputName);
  if (!platform::isReadableFile(s.inputPath()))
    return Outcome::refuse("Could not find " + s.inputName);
  recogniseDbase(s);
  if (s.outputName.empty())
    return Outcome::refuse("Output file name is required.");
  console.writeLine(padLabel("Output file name:") + s.outputName);
  return Outcome::goOn();
}

Outcome checkSettings(Run& run) {
  Settings& s = run.settings;
  applyDefaultDefName(s);
  if (s.inputKind == InputKind::kDelimited && !platform::isReadableFile(s.defName))
    return Outcome::refuse("Could not find the field definition file " +
                           s.defName);
  if (s.isDataInput()) s.longLines = LongLines::kTruncate;

  if (textValue(s.columnsText) == 0)
    return Outcome::refuse("Invalid /COLUMNS= specification.  Must be numeric.");
  if (textValue(s.widthText) == 0)
    return Outcome::refuse("Invalid /WIDTH= specification.  Must be numeric.");
  if (textValue(s.linesText) == 0)
    return Outcome::refuse("Invalid /LINES= specification.  Must be numeric.");
  if (textValue(s.indentText) == 0 && s.indentText != "0")
    return Outcome::refuse("Invalid /INDENT= specification.  Must be numeric.");
  const double gap = textValue(s.gapText);
  if (s.gapText != "0" && (gap < 1 || gap > 20))
    return Outcome::refuse("Invalid /GAP=n specification.  n must be 1 to 20.");
  s.gapWidth = s.gapText == "0" ? 0 : static_cast<int>(roundHalfEven(gap));
  s.gapString.assign(s.gapWidth, ' ');
  if (s.longLines != LongLines::kWrap) s.indentText = "0";

  if (Outcome columns = checkRange("/COLUMNS", s.columnsText, 32767);
      columns.stopped())
    return columns;
  // A count that rounds to 0 (such as 0.4) would leave no column at all.
  if (roundHalfEven(textValue(s.columnsText)) == 0)
    return Outcome::refuse(
        "Invalid /COLUMNS= specification.  Must be at least 1.");
  const struct {
    const char* option;
    const std::string& text;
    int64_t highest;
  } ranges[] = {
      {"/WIDTH", s.widthText, 32767},
      {"/LINES", s.linesText, 2147483647},
      {"/INDENT", s.indentText, 32767},
  };
  for (const auto& range : ranges)
    if (Outcome inRange = checkRange(range.option, range.text, range.highest);
        inRange.stopped())
      return inRange;
  parseNumbers(s);
  return Outcome::goOn();
}

void parseNumbers(Settings& s) {
  s.width = clampToInt(roundHalfEven(textValue(s.widthText)));
  s.lines = roundHalfEven(textValue(s.linesText));
  s.columns = clampToInt(roundHalfEven(textValue(s.columnsText)));
  s.indent = static_cast<int>(
      std::clamp<int64_t>(roundHalfEven(textValue(s.indentText)), 0, 32767));
}

std::string decodePrinterCodes(std::string_view text) {
  std::string result(text);
  size_t p = result.find('/');
  while (p != std::string::npos) {
    if (p + 3 < result.size() && isDigit(result[p + 1]) &&
        isDigit(result[p + 2]) && isDigit(result[p + 3])) {
      const int code = (result[p + 1] - '0') * 100 +
                       (result[p + 2] - '0') * 10 + (result[p + 3] - '0');
      // A code above 255 names no character and stays as typed.
      if (code <= 255) result.replace(p, 4, 1, static_cast<char>(code));
    }
    p = result.find('/', p + 1);
  }
  return result;
}

}  // namespace folioset
