#include "options/validate.h"

#include <cstdint>
#include <string>

#include "dataimport/dbase.h"
#include "dataimport/def_file.h"
#include "options/help.h"
#include "options/options.h"
#include "options/output_policy.h"
#include "platform/files.h"
#include "staging/column_ranges.h"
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
void checkRange(Run& run, const std::string& option, const std::string& text,
                int64_t highest) {
  const double value = textValue(text);
  const std::string head = "Invalid " + option + "= specification.  ";
  if (value < 0) refuseWithHelp(run, head + "Must not be negative.");
  if (roundHalfEven(value) > highest)
    refuseWithHelp(run, head + "Must not be above " + std::to_string(highest) + ".");
}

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
  if (s.fromKind != "F")
    console.writeLine(
        "  /FROM " +
        (s.fromKind == "A" ? "ASCII=" + s.fieldSeparator : std::string("DBF")) +
        "   /DEF=" + s.defName + "  /GAP=" + numberItem(s.gapWidth));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void validateSettings(Run& run) {
  Settings& s = run.settings;
  platform::Console& console = run.console;
  const std::string& inputPath = s.inputPath();

  if (s.inputName.empty()) refuseWithHelp(run, "Input file name is required.");
  console.writeLine(padLabel("Input file name:") + s.inputName);
  if (!platform::isReadableFile(inputPath)) refuseWithHelp(run, "Could not find " + s.inputName);
  recogniseDbase(s);
  if (s.outputName.empty()) refuseWithHelp(run, "Output file name is required.");
  console.writeLine(padLabel("Output file name:") + s.outputName);
  outputFilePolicy(run);
  applyDefaultDefName(s);
  if (s.fromKind == "A" && !platform::isReadableFile(s.defName))
    refuseWithHelp(run, "Could not find the field definition file " + s.defName);
  if (s.fromKind == "A" || s.fromKind == "D") s.wrapMode = "N";

  if (textValue(s.columnsText) == 0)
    refuseWithHelp(run, "Invalid /COLUMNS= specification.  Must be numeric.");
  if (textValue(s.widthText) == 0)
    refuseWithHelp(run, "Invalid /WIDTH= specification.  Must be numeric.");
  if (textValue(s.linesText) == 0)
    refuseWithHelp(run, "Invalid /LINES= specification.  Must be numeric.");
  if (textValue(s.indentText) == 0 && s.indentText != "0")
    refuseWithHelp(run, "Invalid /INDENT= specification.  Must be numeric.");
  const double gap = textValue(s.gapText);
  if (s.gapText != "0" && (gap < 1 || gap > 20))
    refuseWithHelp(run, "Invalid /GAP=n specification.  n must be 1 to 20.");
  s.gapWidth = s.gapText == "0" ? 0 : static_cast<int>(roundHalfEven(gap));
  s.gapString.assign(s.gapWidth, ' ');
  if (s.wrapMode != "Y") s.indentText = "0";

  checkRange(run, "/COLUMNS", s.columnsText, 32767);
  // A count that rounds to 0 (such as 0.4) would leave no column at all.
  if (roundHalfEven(textValue(s.columnsText)) == 0)
    refuseWithHelp(run, "Invalid /COLUMNS= specification.  Must be at least 1.");
  checkRange(run, "/WIDTH", s.widthText, 32767);
  checkRange(run, "/LINES", s.linesText, 2147483647);
  checkRange(run, "/INDENT", s.indentText, 32767);

  parseColumnSpecs(run);
  if (s.fromKind == "A") {
    readDefFile(run);
    printConversionReport(run);
  } else if (s.fromKind == "D") {
    readDbaseHeader(run);
  }
  printSettingsReport(run);
  s.setupString = decodePrinterCodes(s.setupString);
  s.resetString = decodePrinterCodes(s.resetString);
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
