// Settings, RunCounters and the derived page geometry of one run.
#ifndef FOLIOSET_CORE_SETTINGS_H_
#define FOLIOSET_CORE_SETTINGS_H_

#include <cstdint>
#include <string>

namespace folioset {

enum class InputKind { kText, kDelimited, kDbase };
enum class LongLines { kTruncate, kWrap, kReflow };
enum class OverwritePolicy { kAsk, kReplace, kRefuse };
// What a delimited record with a bad or missing field does to the run.
enum class BadRecords { kAbort, kSkip, kFillMissing };
// Whether the first line of delimited data holds the column names: as the
// data show (the default), always (/NAMES) or never (/-NAMES).
enum class NameRow { kDetect, kForce, kForbid };

// "-" as the input or output name: standard input or standard output.
constexpr const char* kStreamName = "-";
constexpr const char* kStandardInputName = "(standard input)";
constexpr const char* kStandardOutputName = "(standard output)";

// Every option value of the run. The numeric options keep the text as typed,
// which the settings report shows; validation parses each once into its
// number.
struct Settings {
  std::string inputName;   // upper-cased, as shown on the console and by ^N
  std::string outputName;  // upper-cased
  // The names as the user typed them: new files are created in this case,
  // existing ones are found whatever their case on disk.
  std::string inputTyped;
  std::string outputTyped;
  // The names to open and create: the typed one when there is one.
  const std::string& inputPath() const {
    return inputTyped.empty() ? inputName : inputTyped;
  }
  const std::string& outputPath() const {
    return outputTyped.empty() ? outputName : outputTyped;
  }
  bool inputIsStandardInput() const { return inputTyped == kStreamName; }
  bool outputIsStandardOutput() const { return outputTyped == kStreamName; }

  std::string columnsText = "2";
  std::string linesText = "60";
  std::string widthText = "80";
  std::string indentText = "2";
  std::string gapText = "2";
  // Parsed by validation, within their limits.
  int columns = 2;
  int64_t lines = 60;
  int width = 80;
  int indent = 2;
  int gapWidth = 0;
  std::string gapString;  // gapWidth blanks

  LongLines longLines = LongLines::kTruncate;
  OverwritePolicy overwrite = OverwritePolicy::kAsk;
  bool eject = false;
  std::string columnDelimiter = " | ";
  std::string setupString;
  std::string resetString;
  InputKind inputKind = InputKind::kText;
  std::string fieldSeparator = ",";
  bool separatorGiven = false;  // /FROM ASCII=c named the separator
  std::string defName;  // /DEF= as typed, or derived from inputName
  // Set by validation: /FROM ASCII without /DEF= found no .DEF file of the
  // default name, so the layout is read from the data.
  bool layoutFromData = false;
  NameRow nameRow = NameRow::kDetect;
  BadRecords badRecords = BadRecords::kAbort;
  bool useDef = false;
  bool tally = false;
  std::string sumText;
  std::string breakText;
  std::string printText;
  std::string controlFileName;
  // /CHARSET= as typed: empty reads text by the line rule (UTF-8 where a
  // line is valid UTF-8, else bytes); "BYTES" keeps every byte a character;
  // any other name is a code page the input is decoded from.
  std::string charset;
  // True for /CHARSET=BYTES: every width, cut and column of the run counts
  // bytes, as the display text functions do when given it.
  bool bytesOnly = false;
  // The code page a dBASE table names for itself (its .cpg file or its
  // language driver byte), which decodes it when /CHARSET= is not given.
  std::string tableCharset;
  std::string tabsText;  // /TABS= as typed; empty when not given
  // /TABS=n: tabs in plain text become blanks to the next stop every n
  // columns; 0 keeps them as they are.
  int tabStops = 0;

  // PDF output. /PDF and /-PDF as given: 1 asks for PDF, 0 for text, -1
  // leaves it to the output file's name (".pdf" in any case is PDF).
  int pdfChoice = -1;
  bool pdf = false;        // decided by validation
  std::string paperName;   // /PAPER= as typed; empty: the system's paper
  bool landscape = false;  // /LANDSCAPE
  std::string fontFamily;  // /FONT= as typed; empty: "Monospace"
  // The sheet validation found, in points, as it lies (turned with
  // /LANDSCAPE), and the name the paper library gives it.
  double paperWidth = 0;
  double paperHeight = 0;
  std::string paperShown;

  bool isDataInput() const { return inputKind != InputKind::kText; }
};

// The font family a PDF is set in when /FONT= names none.
constexpr const char* kDefaultFontFamily = "Monospace";

// Counters are 64-bit so that they never wrap: page numbers, totals and
// record counts beyond the old 16-bit range show their true values.
struct RunCounters {
  int64_t recordsRead = 0;
  int64_t longestLine = 0;
  int64_t linesStaged = 0;
  int64_t linesTruncated = 0;
  int64_t linesWrapped = 0;
  // Lines wider than the 200 columns a staged line keeps, cut there.
  int64_t linesCut = 0;
  int64_t pageNumber = 0;
  int64_t pageTotal = 0;
};

struct Geometry {
  int pageWidth = 80;
  int64_t pageLines = 60;
  int columnCount = 2;
  int columnWidth = 38;
  std::string indentString;
  int64_t textLinesPerPage = 59;
};

}  // namespace folioset

#endif  // FOLIOSET_CORE_SETTINGS_H_
