// Settings, RunCounters and the derived page geometry of one run.
#ifndef FOLIOSET_DRIVER_SETTINGS_H_
#define FOLIOSET_DRIVER_SETTINGS_H_

#include <cstdint>
#include <string>

namespace folioset {

// Every option value of the run. Numbers stay texts as typed until the
// geometry is derived; flags are one-letter texts compared as texts.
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

  std::string columnsText = "2";
  std::string linesText = "60";
  std::string widthText = "80";
  std::string indentText = "2";
  std::string gapText = "2";
  std::string wrapMode = "N";       // "N", "Y" or "R"
  std::string overwriteMode;        // "", "O" or "N"
  std::string ejectString;
  std::string columnDelimiter = " | ";
  std::string setupString;
  std::string resetString;
  std::string fromKind = "F";       // "F", "A" or "D"
  std::string fieldSeparator = ",";
  std::string defName;              // /DEF= as typed, or derived from inputName
  std::string skipFlag = "N";
  std::string missingFlag = "N";
  std::string useDefFlag = "N";
  std::string tallyFlag = "N";
  std::string sumText;
  std::string breakText;
  std::string printText;
  std::string controlFileName;

  int gapWidth = 0;
  std::string gapString;
};

// Counters are 64-bit so that they never wrap: page numbers, totals and
// record counts beyond the old 16-bit range show their true values.
struct RunCounters {
  int64_t recordsRead = 0;
  int64_t longestLine = 0;
  int64_t linesStaged = 0;
  int64_t linesTruncated = 0;
  int64_t linesWrapped = 0;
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

#endif  // FOLIOSET_DRIVER_SETTINGS_H_
