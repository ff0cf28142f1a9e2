#include "dataimport/def_file.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/text_reader.h"
#include "staging/column_ranges.h"
#include "util/display_text.h"
#include "util/picture_format.h"
#include "util/text_helpers.h"
#include "util/tokenizer.h"

namespace folioset {

namespace {

// The largest number a field line may hold.
constexpr int kLargestNumber = 32767;

// Nothing past the widest possible column can ever be printed, so the name
// line is not built beyond it; a field starting there keeps a position that
// is still past every column, which keeps later range arithmetic in bounds.
constexpr size_t kNameLineLimit = 32768;
constexpr int64_t kPositionLimit = 32768;

// No sound .DEF line comes near this; a longer one (a data file given by
// mistake, a file with no line ends) is refused rather than held. An X line
// may hold a whole name row, which is a record of up to kRecordByteLimit.
constexpr size_t kDefLineLimit = 2 * 1024 * 1024;

const char* const kExplanation[] = {
    "Definition file (.DEF) must contain one of following in column 1:",
    "  C = character (double quoted, left-justified)",
    "  N = numeric (right-justified)",
    "  L = logical (T or F)",
    "  D = date (yyyymmdd)",
    "  ; = comments",
    "  X = lines in data file to ignore (defaults to X=\"_)",
    "  Z = delimiter character (defaults to ,)",
    "For C, N, L, and D record types, must provide three or four other fields",
    "separated by one or more spaces:",
    "  (1) length of field on input",
    "  (2) number of decimal places (if numeric) or just \"0\"",
    "  (3) length of field on output",
    "Any fields after these three are treated as comments or field name",
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A whole number as a generated .DEF file writes it: digits, with the "%"
// that a number too wide for its place gets in front.
bool isWrittenNumber(std::string_view word) {
  if (!word.empty() && word[0] == '%') word.remove_prefix(1);
  if (word.empty()) return false;
  for (char c : word)
    if (!isDigit(c)) return false;
  return true;
}

struct DefReader {
  Run& run;
  int64_t lineNumber = 0;
  int64_t errors = 0;

  void report(std::string_view what, std::string_view quoted) {
    std::string message(what);
    message += '"';
    message += quoted;
    message += "\" in line ";
    message += numberItem(lineNumber);
    run.console.writeLine(message);
    ++errors;
  }

  // The number in one of the three numeric words; every character that is
  // not a digit is reported, and so is a number too large for a length.
  int number(std::string_view word) {
    if (word == ".") word = "0";
    // A generated file writes a number too wide for its place with a "%"
    // in front (a decimal count of 10 or more, for example).
    if (isWrittenNumber(word) && word[0] == '%') word.remove_prefix(1);
    bool clean = true;
    int value = 0;
    for (char c : word) {
      if (c >= '0' && c <= '9') {
        value = std::min(value * 10 + (c - '0'), kLargestNumber + 1);
      } else {
        report("Invalid character ", std::string_view(&c, 1));
        clean = false;
      }
    }
    if (clean && value > kLargestNumber) report("Number too large ", word);
    return std::min(value, kLargestNumber);
  }

  void fieldLine(char letter, const TokenList& words) {
    const int64_t errorsBefore = errors;
    FieldDef field;
    field.typeLetter = letter;
    field.inputLength = number(words.at(2));
    field.decimals = number(words.at(3));
    field.outputLength = number(words.at(4));
    field.fieldName = nameWithoutPositions(words.at(0));
    field.sourceLine = static_cast<int>(std::min<int64_t>(lineNumber, INT32_MAX));
    FieldTable& table = run.fieldTable;
    if (field.fieldName.empty())
      field.fieldName = "FIELD_" + std::to_string(table.fieldCount() + 1);
    table.totalInputWidth += field.inputLength;
    if (letter == 'N') {
      if (fieldPictureValid(field.outputLength, field.decimals)) {
        field.picture = fieldPicture(field.outputLength, field.decimals);
      } else if (errors == errorsBefore) {
        report("No place for the decimal point in numeric field ",
               field.fieldName);
      }
    }
    table.fields.push_back(std::move(field));
  }

  void valueLine(char letter, const std::string& line) {
    FieldDef entry;
    entry.typeLetter = letter;
    entry.sourceLine = static_cast<int>(std::min<int64_t>(lineNumber, INT32_MAX));
    run.fieldTable.fields.push_back(entry);

    const size_t equals = line.find('=');
    std::string value =
        equals == std::string::npos
            ? std::string()
            : trimLeadingBlanks(std::string_view(line).substr(equals + 1));
    // A separator of no characters would leave every field empty.
    if (equals == std::string::npos || (letter == 'Z' && value.empty())) {
      run.console.writeLine("Invalid parameter in Def file: ");
      run.console.writeLine("  " + line);
      ++errors;
      return;
    }
    if (letter == 'X') {
      run.fieldTable.ignoreValue = value;
      run.fieldTable.ignoresLines = true;
    } else
      run.settings.fieldSeparator = value;
  }
};

// Appends `text`, `width` columns wide, to a line already `columns` wide,
// never past kNameLineLimit columns.
void appendCapped(std::string& out, int64_t columns, std::string_view text,
                  int64_t width, bool bytesOnly) {
  const TextReading reading = bytesOnly ? TextReading::kBytes : readingOf(text);
  const int64_t room = static_cast<int64_t>(kNameLineLimit) - columns;
  if (room <= 0) return;
  if (width <= room) {
    out.append(text);
  } else {
    appendColumns(out, text, room, reading);
  }
}

}  // namespace

std::string nameWithoutPositions(std::string_view rest) {
  auto dropTrailingBlanks = [](std::string_view& text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  };
  // Takes the last word off `text` when it is a whole number.
  auto takeNumber = [](std::string_view& text) {
    const size_t blank = text.rfind(' ');
    const size_t start = blank == std::string_view::npos ? 0 : blank + 1;
    if (!isWrittenNumber(text.substr(start))) return false;
    text = text.substr(0, start);
    return true;
  };
  std::string_view name = rest;
  dropTrailingBlanks(name);
  if (!takeNumber(name) || name.empty() || name.back() != ' ') return std::string(rest);
  dropTrailingBlanks(name);
  if (!takeNumber(name)) return std::string(rest);
  dropTrailingBlanks(name);
  return std::string(name);
}

Outcome readDefFile(Run& run) {
  if (Outcome read = readDefLines(run, DefFileKind::kDelimited); read.stopped())
    return read;
  return buildNameLine(run);
}

Outcome readDefLines(Run& run, DefFileKind kind) {
  FieldTable& table = run.fieldTable;
  table = FieldTable();

  const std::string& name = run.settings.defName;
  platform::TextReader input;
  std::string error;
  // A FIFO of that name would wait for a writer that never comes.
  if (!input.open(name, &error, /*regularOnly=*/true))
    return Outcome::stop("Could not open the field definition file " + name +
                         ": " + error);

  DefReader reader{run};
  TokenList words(4);
  std::string line;
  for (;;) {
    line.clear();
    if (!input.readLinePart(&line, kDefLineLimit)) break;
    ++reader.lineNumber;
    if (!input.lineEnded()) {
      input.close();
      return Outcome::stop("Could not read the field definition file " + name +
                           ": line" + numberText(reader.lineNumber) +
                           " is longer than" +
                           numberText(static_cast<int64_t>(kDefLineLimit)) + " bytes");
    }
    tokenize(line, " ", words);
    const std::string& first = words.at(1);
    const char letter = first.empty() ? '\0' : upperChar(first[0]);
    switch (letter) {
      case 'C':
      case 'D':
      case 'L':
      case 'N':
        reader.fieldLine(letter, words);
        break;
      case 'X':
      case 'Z':
        reader.valueLine(letter, line);
        break;
      case ';':
      case 'E':
      case '\0':
        break;
      default:
        // A table's header may hold other type letters, and so does the
        // file written for it: they are read back as they were written.
        if (kind == DefFileKind::kTable && letter >= 'A' && letter <= 'Z') {
          reader.fieldLine(letter, words);
          break;
        }
        reader.report("Invalid type code ", first);
        break;
    }
  }
  const std::string readError = input.error();
  input.close();
  if (!readError.empty())
    return Outcome::stop("Could not read the field definition file " + name +
                         ": " + readError);

  if (reader.errors > 0) {
    for (const char* text : kExplanation) run.console.writeLine(text);
    return Outcome::end(kExitRefused);
  }
  table.values.assign(table.fields.size(), std::string());
  return Outcome::goOn();
}

// Entries of width 0 (X and Z lines, fields read but not shown) take neither
// room nor gap, exactly as on the formatted line, so that the names, the
// positions of field references and totalOutputWidth all match the data.
Outcome buildNameLine(Run& run) {
  FieldTable& table = run.fieldTable;
  table.values.resize(table.fields.size());
  std::string& nameLine = table.nameLine;
  nameLine.clear();

  const std::string& gap = run.settings.gapString;
  const bool bytesOnly = run.settings.bytesOnly;
  const int count = table.fieldCount();
  int64_t length = 0;
  std::string cell;
  std::string scratch;
  for (int i = 0; i < count; ++i) {
    FieldDef& field = table.fields[i];
    field.outputStart = static_cast<int>(std::min(length + 1, kPositionLimit));
    const int width = shownWidth(field);
    if (width > 0) {
      // The name takes the field's columns, cut or filled like its values.
      std::string_view name = field.fieldName;
      const TextReading reading = bytesOnly ? TextReading::kBytes : readingOf(name);
      const int64_t nameWidth = displayWidth(name, reading);
      cell.clear();
      if (field.typeLetter == 'C') {
        appendColumns(cell, name, width, reading);
      } else if (nameWidth <= width) {
        cell.append(static_cast<size_t>(width - nameWidth), ' ');
        cell.append(name);
      } else {
        cell.append(columnSlice(name, nameWidth - width, width, scratch, reading));
      }
      appendCapped(nameLine, length, cell, width, bytesOnly);
      length += width;
    }
    if (field.outputLength > 0 && i != count - 1) {
      appendCapped(nameLine, length, gap, static_cast<int64_t>(gap.size()), bytesOnly);
      length += static_cast<int64_t>(gap.size());
    }
  }
  table.totalOutputWidth = length;

  LabelTable& labels = run.labels;
  if (!labels.anySet(kHeader)) {
    labels.lines[kHeader][1] = "L" + nameLine;
    labels.lines[kHeader][6] = "C ";
    labels.highestLine[kHeader] = 1;
  }

  return resolveFieldRanges(run);
}

void printConversionReport(Run& run) {
  const FieldTable& table = run.fieldTable;
  const Settings& s = run.settings;
  // Under /USEDEF a layout read from the data is written to no file.
  run.console.writeLine("Converting /FROM ASCII using " +
                        (s.layoutFromData && s.useDef ? std::string("the layout read from the data")
                                                      : s.defName));
  run.console.writeLine("  Says ASCII-delimited file has" +
                        numberText(table.fieldCount()) + " fields: " +
                        numberText(table.totalInputWidth) + " characters in, " +
                        numberText(table.totalOutputWidth) + " chars out");
}

}  // namespace folioset
