#include "options/validate.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "options/options.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/paper.h"
#include "util/charset_decoder.h"
#include "util/text_helpers.h"
#include "util/text_value.h"

namespace folioset {

namespace {

constexpr char kQuote = '"';
constexpr int kLargestTabStop = 32;

std::string padLabel(std::string label) {
  if (label.size() < 25) label.append(25 - label.size(), ' ');
  return label;
}

// The values of the numeric options, each read once from its text.
struct OptionValues {
  double columns;
  double width;
  double lines;
  double indent;
  double gap;
};

OptionValues readValues(const Settings& s) {
  return {textValue(s.columnsText), textValue(s.widthText),
          textValue(s.linesText), textValue(s.indentText),
          textValue(s.gapText)};
}

// The geometry options must also make sense as numbers: the page cannot be
// laid out with a negative count or one beyond what the layout can hold.
Outcome checkRange(const std::string& option, double value, int64_t highest) {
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

void storeNumbers(Settings& s, const OptionValues& v) {
  s.width = clampToInt(roundHalfEven(v.width));
  s.lines = roundHalfEven(v.lines);
  s.columns = clampToInt(roundHalfEven(v.columns));
  s.indent = static_cast<int>(std::clamp<int64_t>(roundHalfEven(v.indent), 0, 32767));
}

// /TABS= and /CHARSET=. A code page is opened here, so that a name the
// system does not know is refused before any file is written.
Outcome checkCharsetAndTabs(Run& run) {
  Settings& s = run.settings;
  s.tabStops = 0;
  if (!s.tabsText.empty()) {
    const double tabs = textValue(s.tabsText);
    if (tabs < 1 || tabs > kLargestTabStop)
      return Outcome::refuse("Invalid /TABS=n specification.  n must be 1 to " +
                             std::to_string(kLargestTabStop) + ".");
    s.tabStops = static_cast<int>(roundHalfEven(tabs));
  }
  s.bytesOnly = namesBytes(s.charset);
  run.inputDecoder.close();
  if (s.charset.empty() || s.bytesOnly || namesUtf8(s.charset))
    return Outcome::goOn();
  std::string error;
  if (!run.inputDecoder.open(s.charset, &error))
    return Outcome::refuse("Invalid /CHARSET= specification.  Unknown code page \"" +
                           s.charset + "\".");
  return Outcome::goOn();
}

bool endsWithPdf(const std::string& upperName) {
  return upperName.size() >= 4 && upperName.compare(upperName.size() - 4, 4, ".PDF") == 0;
}

// PDF output and its paper and font. The paper library and the installed
// fonts are asked here, so that a name they do not know is refused before
// any file is written.
Outcome checkPdf(Settings& s) {
  s.pdf = s.pdfChoice == 1 || (s.pdfChoice == -1 && endsWithPdf(s.outputName));
  if (!s.pdf) return Outcome::goOn();
  platform::PaperSize paper;
  std::string error;
  if (!platform::findPaper(s.paperName, &paper, &error)) {
    if (s.paperName.empty())
      return Outcome::refuse("Invalid paper size of the system (PAPERSIZE, /etc/papersize): " +
                             error + ".  Give /PAPER=name.");
    return Outcome::refuse("Invalid /PAPER= specification.  Unknown paper \"" + s.paperName +
                           "\" (A4, LETTER, LEGAL, A3, A5, ...).");
  }
  s.paperShown = upperCase(paper.name);
  s.paperWidth = s.landscape ? paper.height : paper.width;
  s.paperHeight = s.landscape ? paper.width : paper.height;
  platform::FontFallback fonts;
  const std::string family = s.fontFamily.empty() ? kDefaultFontFamily : s.fontFamily;
  if (!fonts.open(family, &error)) {
    if (!error.empty() && error[0] >= 'a' && error[0] <= 'z')
      error[0] = static_cast<char>(error[0] - 'a' + 'A');
    return Outcome::refuse("Invalid /FONT= specification.  " + error + ".");
  }
  return Outcome::goOn();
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
  // Shown when the input is read otherwise than by the line rule, or with
  // tabs expanded.
  std::string charset = s.charset;
  if (charset.empty() && !s.tableCharset.empty())
    charset = s.tableCharset + " (named by the table)";
  if (!charset.empty() || !s.tabsText.empty())
    console.writeLine("  /CHARSET=" + charset + "   /TABS=" + s.tabsText);
  if (s.pdf) {
    console.writeLine("  /PDF   /PAPER=" + s.paperShown + (s.landscape ? " /LANDSCAPE" : "") +
                      "   /FONT=" + kQuote +
                      (s.fontFamily.empty() ? kDefaultFontFamily : s.fontFamily) + kQuote);
    if (!s.setupString.empty() || !s.resetString.empty())
      console.writeLine("  /SETUP and /RESET are for a printer: a PDF is written without them");
  }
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
  // A name the user gave must be there; the default one may be missing.
  const bool defNamed = !s.defName.empty();
  applyDefaultDefName(s);
  s.layoutFromData = false;
  if (s.inputKind == InputKind::kDelimited && !platform::isReadableFile(s.defName)) {
    // Anything else of the default name (a file that cannot be read, a
    // directory, a link to nowhere) is the user's and is never written over.
    if (defNamed || platform::pathExists(s.defName))
      return Outcome::refuse("Could not find the field definition file " +
                             s.defName);
    // The layout is read from the data in a pass of its own before the
    // records are read: the input must be there to be read twice.
    if (s.inputIsStandardInput() || !platform::isRegularFile(s.inputPath()))
      return Outcome::refuse("The layout of " + s.inputName +
                             " can be read from its data only in a file: give its"
                             " .DEF file with /DEF=");
    s.layoutFromData = true;
  }
  if (s.inputKind == InputKind::kDbase && s.useDef &&
      !platform::isReadableFile(s.defName))
    return Outcome::refuse("Could not find the field definition file " + s.defName +
                           " that /USEDEF reads");
  if (s.isDataInput()) s.longLines = LongLines::kTruncate;

  OptionValues v = readValues(s);
  if (v.columns == 0)
    return Outcome::refuse("Invalid /COLUMNS= specification.  Must be numeric.");
  if (v.width == 0)
    return Outcome::refuse("Invalid /WIDTH= specification.  Must be numeric.");
  if (v.lines == 0)
    return Outcome::refuse("Invalid /LINES= specification.  Must be numeric.");
  if (v.indent == 0 && s.indentText != "0")
    return Outcome::refuse("Invalid /INDENT= specification.  Must be numeric.");
  if (s.gapText != "0" && (v.gap < 1 || v.gap > 20))
    return Outcome::refuse("Invalid /GAP=n specification.  n must be 1 to 20.");
  s.gapWidth = s.gapText == "0" ? 0 : static_cast<int>(roundHalfEven(v.gap));
  s.gapString.assign(s.gapWidth, ' ');
  if (s.longLines != LongLines::kWrap) {
    s.indentText = "0";
    v.indent = 0;
  }

  if (Outcome columns = checkRange("/COLUMNS", v.columns, 32767);
      columns.stopped())
    return columns;
  // A count that rounds to 0 (such as 0.4) would leave no column at all.
  if (roundHalfEven(v.columns) == 0)
    return Outcome::refuse(
        "Invalid /COLUMNS= specification.  Must be at least 1.");
  const struct {
    const char* option;
    double value;
    int64_t highest;
  } ranges[] = {
      {"/WIDTH", v.width, 32767},
      {"/LINES", v.lines, 2147483647},
      {"/INDENT", v.indent, 32767},
  };
  for (const auto& range : ranges)
    if (Outcome inRange = checkRange(range.option, range.value, range.highest);
        inRange.stopped())
      return inRange;
  storeNumbers(s, v);
  if (Outcome charset = checkCharsetAndTabs(run); charset.stopped()) return charset;
  return checkPdf(s);
}

void parseNumbers(Settings& s) { storeNumbers(s, readValues(s)); }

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
