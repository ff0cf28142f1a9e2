#include "dataimport/delimited_layout.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "dataimport/dbase_def_file.h"
#include "dataimport/def_file.h"
#include "platform/text_reader.h"
#include "util/display_text.h"
#include "util/picture_format.h"
#include "util/text_helpers.h"

namespace folioset {

const char* const kLayoutSeparators[4] = {",", ";", "\t", "|"};

namespace {

// Widths and lengths are held in the 16-bit range of a .DEF file.
constexpr int64_t kLargestWidth = 32767;
// The widest numeric picture, and the most decimals it can show next to one
// integer digit.
constexpr int kPictureLimit = 21;
constexpr int kMostDecimals = 19;
// Longer number texts, and exponents that move the point further, make a
// number no picture can hold.
constexpr size_t kLongestNumber = 64;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view withoutLeadingZeros(std::string_view digits) {
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// Compares two texts of digits of the same length: short ones, compared for
// nearly every number, so byte by byte rather than by a library call.
int compareDigits(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

// Compares the magnitudes of two numbers given by their digits.
int compareMagnitude(std::string_view integerA, std::string_view fractionA,
                     std::string_view integerB, std::string_view fractionB) {
  if (integerA.size() != integerB.size()) return integerA.size() < integerB.size() ? -1 : 1;
  if (const int c = compareDigits(integerA, integerB); c != 0) return c;
  // A shorter fraction that is a start of the other one counts as smaller:
  // at most equal, which is as good for finding the widest.
  const size_t common = std::min(fractionA.size(), fractionB.size());
  if (const int c = compareDigits(fractionA.substr(0, common), fractionB.substr(0, common));
      c != 0)
    return c;
  return fractionA.size() < fractionB.size() ? -1 : fractionA.size() > fractionB.size();
}

void keepIfLarger(ColumnStats::Extreme& extreme, std::string_view text,
                  std::string_view integer, std::string_view fraction) {
  if (extreme.seen &&
      compareMagnitude(integer, fraction, extreme.integer, extreme.fraction) <= 0)
    return;
  extreme.seen = true;
  extreme.text.assign(text);
  extreme.integer.assign(integer);
  extreme.fraction.assign(fraction);
}

void mergeExtreme(ColumnStats::Extreme& into, const ColumnStats::Extreme& other) {
  if (other.seen) keepIfLarger(into, other.text, other.integer, other.fraction);
}

bool isBlankLine(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

std::string separatorText(const std::string& separator) {
  if (separator == "\t") return "tabs";
  return "\"" + separator + "\"";
}

}  // namespace

bool isMissingMark(std::string_view value) {
  value = trimmed(value);
  switch (value.size()) {
    case 0:
      return true;
    case 1:
      return value[0] == '-';
    case 2:
      return equalsIgnoringCase(value, "na");
    case 3:
      return equalsIgnoringCase(value, "n/a") || equalsIgnoringCase(value, "nan");
    case 4:
      return equalsIgnoringCase(value, "null");
    default:
      return false;
  }
}

NumberKind readNumberText(std::string_view value, NumberText* number, std::string& scratch) {
  // Whole numbers of plain digits, the most common, take the short way.
  if (!value.empty() && value.size() <= static_cast<size_t>(kPictureLimit)) {
    size_t digits = 0;
    while (digits < value.size() && isDigit(value[digits])) ++digits;
    if (digits == value.size()) {
      number->negative = false;
      number->integer = withoutLeadingZeros(value);
      number->fraction = {};
      return NumberKind::kNumber;
    }
  }
  const std::string_view text = trimmed(value);
  const size_t size = text.size();
  size_t i = 0;
  bool negative = false;
  if (i < size && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const size_t integerStart = i;
  while (i < size && isDigit(text[i])) ++i;
  const size_t integerEnd = i;
  size_t fractionStart = i;
  size_t fractionEnd = i;
  if (i < size && text[i] == '.') {
    fractionStart = ++i;
    while (i < size && isDigit(text[i])) ++i;
    fractionEnd = i;
  }
  if (integerEnd == integerStart && fractionEnd == fractionStart) return NumberKind::kNotNumber;
  bool hasExponent = false;
  int64_t exponent = 0;
  if (i < size && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exponentNegative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
      exponentNegative = text[i] == '-';
      ++i;
    }
    const size_t digits = i;
    while (i < size && isDigit(text[i])) {
      if (exponent < 1000000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (i == digits) return NumberKind::kNotNumber;
    if (exponentNegative) exponent = -exponent;
    hasExponent = true;
  }
  if (i != size) return NumberKind::kNotNumber;
  if (size > kLongestNumber) return NumberKind::kHuge;

  std::string_view integer = text.substr(integerStart, integerEnd - integerStart);
  std::string_view fraction = text.substr(fractionStart, fractionEnd - fractionStart);
  if (hasExponent) {
    // The point moves: the digits are laid out again without an exponent.
    const int64_t point = static_cast<int64_t>(integer.size()) + exponent;
    scratch.assign(integer);
    scratch.append(fraction);
    const int64_t digits = static_cast<int64_t>(scratch.size());
    if (point > static_cast<int64_t>(kLongestNumber) ||
        digits - point > static_cast<int64_t>(kLongestNumber))
      return NumberKind::kHuge;
    size_t at = static_cast<size_t>(std::max<int64_t>(point, 0));
    if (point < 0) scratch.insert(0, static_cast<size_t>(-point), '0');
    if (point > digits) scratch.append(static_cast<size_t>(point - digits), '0');
    integer = std::string_view(scratch).substr(0, at);
    fraction = std::string_view(scratch).substr(at);
  }
  number->negative = negative;
  number->integer = withoutLeadingZeros(integer);
  number->fraction = fraction;
  const size_t integerColumns = std::max<size_t>(number->integer.size(), 1) + (negative ? 1 : 0);
  if (integerColumns > static_cast<size_t>(kPictureLimit) ||
      number->fraction.size() > static_cast<size_t>(kMostDecimals))
    return NumberKind::kHuge;
  return NumberKind::kNumber;
}

void ColumnStats::merge(const ColumnStats& other) {
  numbers += other.numbers;
  text = text || other.text;
  huge = huge || other.huge;
  decimals = std::max(decimals, other.decimals);
  widest = std::max(widest, other.widest);
  mergeExtreme(largest, other.largest);
  mergeExtreme(mostNegative, other.mostNegative);
}

LayoutReader::LayoutReader(LayoutChoices choices) : choices_(std::move(choices)) {
  separatorKnown_ = !choices_.separator.empty();
}

void LayoutReader::addLine(std::string_view line) {
  ++lines_;
  if (!separatorKnown_) {
    sample_.emplace_back(line);
    sampleOverlong_.push_back(false);
    sampleBytes_ += line.size();
    if (!isBlankLine(line)) ++sampleLines_;
    if (sampleLines_ >= kSampleLines || sampleBytes_ >= kSampleBytes) chooseSeparator();
    return;
  }
  if (firstTooLong_) return;
  readLine(line, lines_ == 1);
}

void LayoutReader::addOverlongLine() {
  ++lines_;
  if (lines_ == 1) firstTooLong_ = true;
  if (!separatorKnown_) {
    sample_.emplace_back();
    sampleOverlong_.push_back(true);
  }
}

// The separator that splits every non-empty line of the sample into the
// same number of fields, two or more; of several, the one that gives the
// most fields, and of those the first in kLayoutSeparators. None: a comma.
void LayoutReader::chooseSeparator() {
  std::string chosen = kLayoutSeparators[0];
  size_t chosenFields = 0;
  for (const char* separator : kLayoutSeparators) {
    size_t fields = 0;
    bool same = true;
    for (size_t i = 0; i < sample_.size() && same; ++i) {
      if (sampleOverlong_[i] || isBlankLine(sample_[i])) continue;
      const size_t count = splitter_.split(sample_[i], separator).size();
      if (fields == 0) fields = count;
      same = count == fields;
    }
    if (same && fields >= 2 && fields > chosenFields) {
      chosen = separator;
      chosenFields = fields;
    }
  }
  choices_.separator = chosen;
  separatorKnown_ = true;
  std::vector<std::string> sample;
  sample.swap(sample_);
  for (size_t i = 0; i < sample.size() && !firstTooLong_; ++i) {
    if (!sampleOverlong_[i]) readLine(sample[i], i == 0);
  }
  sampleOverlong_.clear();
}

void LayoutReader::readLine(std::string_view line, bool first) {
  const std::string& separator = choices_.separator;
  // In a line of plain bytes every value's width is its length.
  const bool plain = isAsciiText(line);
  if (first) {
    const std::vector<LayoutValue>& values = splitter_.split(line, separator);
    columns_ = values.size();
    firstKey_.assign(line.substr(std::min(line.find_first_not_of(' '), line.size())));
    first_.assign(columns_, ColumnStats());
    below_.assign(columns_, ColumnStats());
    likeFirst_.assign(columns_, ColumnStats());
    names_.clear();
    for (size_t c = 0; c < columns_; ++c) {
      const LayoutValue& value = values[c];
      names_.emplace_back(trimmed(value.text));
      NumberText number;
      if (!value.quoted && !isMissingMark(value.text) &&
          readNumberText(value.text, &number, scratch_) != NumberKind::kNotNumber)
        namesHoldNumber_ = true;
      addValue(first_[c], value, plain);
    }
    return;
  }
  // A line that begins like the first is no record when the first holds
  // the names: the X line of the layout will say so.
  std::vector<ColumnStats>& stats =
      ignoredByValue(line, firstKey_) ? likeFirst_ : below_;
  const std::vector<LayoutValue>& values = splitter_.split(line, separator, columns_);
  for (size_t c = 0; c < values.size(); ++c) addValue(stats[c], values[c], plain);
}

void LayoutReader::addValue(ColumnStats& stats, const LayoutValue& value, bool plainLine) {
  const std::string_view text = value.text;
  const int64_t width = plainLine || choices_.bytesOnly || isAsciiText(text)
                            ? static_cast<int64_t>(text.size())
                            : displayWidth(text, readingOf(text));
  if (width > stats.widest) stats.widest = width;
  if (stats.text) return;
  if (value.quoted) {
    // A quoted mark is missing too, when a numeric field would end it where
    // the quotes do.
    if (!(value.plainEnd && isMissingMark(text))) stats.text = true;
    return;
  }
  // Most values of a column that is still numeric are numbers: they are
  // tried first.
  NumberText number;
  switch (readNumberText(text, &number, scratch_)) {
    case NumberKind::kNotNumber:
      if (!isMissingMark(text)) stats.text = true;
      return;
    case NumberKind::kHuge:
      ++stats.numbers;
      stats.huge = true;
      return;
    case NumberKind::kNumber:
      break;
  }
  ++stats.numbers;
  if (stats.huge) return;
  stats.decimals = std::max(stats.decimals, static_cast<int>(number.fraction.size()));
  ColumnStats::Extreme& extreme = number.negative ? stats.mostNegative : stats.largest;
  // Most numbers have fewer integer digits than the largest so far.
  if (extreme.seen && number.integer.size() < extreme.integer.size()) return;
  keepIfLarger(extreme, trimmed(text), number.integer, number.fraction);
}

DelimitedLayout LayoutReader::finish() {
  if (!separatorKnown_) chooseSeparator();
  DelimitedLayout layout;
  layout.separator = choices_.separator;
  if (firstTooLong_) {
    layout.firstLineTooLong = true;
    return layout;
  }
  if (lines_ == 0) return layout;

  // The first line names the columns when none of its values is a number
  // and some column holds numbers, and nothing but numbers, below it.
  bool names = false;
  if (choices_.nameRow == NameRow::kForce) {
    names = true;
  } else if (choices_.nameRow == NameRow::kDetect && !namesHoldNumber_) {
    for (const ColumnStats& column : below_)
      if (column.numbers > 0 && !column.text) names = true;
  }
  layout.nameRow = names;
  if (names) layout.ignoreValue = firstKey_;

  std::string formatted;
  for (size_t c = 0; c < columns_; ++c) {
    ColumnStats stats = below_[c];
    if (!names) {
      stats.merge(first_[c]);
      stats.merge(likeFirst_[c]);
    }
    FieldDef field;
    field.fieldName = names ? names_[c] : std::string();
    if (field.fieldName.empty()) field.fieldName = "FIELD_" + std::to_string(c + 1);
    const std::string& name = field.fieldName;
    const int64_t nameWidth =
        displayWidth(name, choices_.bytesOnly ? TextReading::kBytes : readingOf(name));

    // A numeric column: its widest number laid out by the widest picture
    // with its decimals, which must hold it whole.
    bool numeric = stats.numbers > 0 && !stats.text && !stats.huge &&
                   stats.decimals <= kMostDecimals;
    int64_t natural = 0;
    if (numeric) {
      const std::string picture = fieldPicture(kPictureLimit, stats.decimals);
      // "0" is how a missing value prints.
      std::vector<std::string_view> widest = {"0"};
      if (stats.largest.seen) widest.push_back(stats.largest.text);
      if (stats.mostNegative.seen) widest.push_back(stats.mostNegative.text);
      for (std::string_view text : widest) {
        formatTextWithPicture(picture, text, formatted);
        if (formatted.find('%') != std::string::npos) numeric = false;
        const size_t start = std::min(formatted.find_first_not_of(' '), formatted.size());
        natural = std::max<int64_t>(natural, static_cast<int64_t>(formatted.size() - start));
      }
    }
    if (numeric) {
      // As wide as the name too, but a picture with decimals shows them
      // all only up to its widest.
      const int64_t cap = stats.decimals > 0 ? kPictureLimit : kLargestWidth;
      const int64_t width = std::max(natural, std::min(std::max(natural, nameWidth), cap));
      field.typeLetter = 'N';
      field.decimals = stats.decimals;
      field.outputLength = static_cast<int>(width);
      field.picture = fieldPicture(field.outputLength, field.decimals);
    } else {
      field.typeLetter = 'C';
      field.outputLength =
          static_cast<int>(std::clamp<int64_t>(std::max(stats.widest, nameWidth), 1, kLargestWidth));
    }
    field.inputLength = static_cast<int>(std::clamp<int64_t>(stats.widest, 1, kLargestWidth));
    layout.fields.push_back(std::move(field));
  }
  return layout;
}

Outcome readLayoutFromData(Run& run) {
  Settings& s = run.settings;
  LayoutChoices choices;
  if (s.separatorGiven) choices.separator = s.fieldSeparator;
  choices.nameRow = s.nameRow;
  choices.bytesOnly = s.bytesOnly;
  LayoutReader reader(choices);

  platform::TextReader input;
  std::string error;
  if (!input.open(s.inputPath(), &error))
    return Outcome::stop("Could not open " + s.inputName + ": " + error);
  std::string line;
  std::string rest;
  for (;;) {
    line.clear();
    if (!input.readLinePart(&line, kRecordByteLimit)) break;
    if (!input.lineEnded()) {
      // Too long to be a record: the rest is passed over.
      do {
        rest.clear();
      } while (input.readLinePart(&rest, kRecordByteLimit) && !input.lineEnded());
      reader.addOverlongLine();
      continue;
    }
    if (!input.error().empty()) break;
    run.inputDecoder.decodeInPlace(line);
    reader.addLine(line);
  }
  const std::string readError = input.error();
  input.close();
  if (!readError.empty())
    return Outcome::stop("Error reading " + s.inputName + ": " + readError);

  DelimitedLayout layout = reader.finish();
  if (layout.firstLineTooLong)
    return Outcome::stop("Could not read the layout of " + s.inputName +
                         " from its data: its first line is longer than" +
                         numberText(static_cast<int64_t>(kRecordByteLimit)) + " bytes");

  FieldTable& table = run.fieldTable;
  table = FieldTable();
  table.fields = std::move(layout.fields);
  const int columns = table.fieldCount();
  for (const FieldDef& field : table.fields) table.totalInputWidth += field.inputLength;
  s.fieldSeparator = layout.separator;
  // The separator and the name row, as the .DEF file writes them: after the
  // fields, so that the fields keep the numbers of their columns.
  if (s.fieldSeparator != ",") {
    FieldDef separator;
    separator.typeLetter = 'Z';
    table.fields.push_back(separator);
  }
  if (layout.nameRow) {
    FieldDef names;
    names.typeLetter = 'X';
    table.fields.push_back(names);
    table.ignoreValue = layout.ignoreValue;
    table.ignoresLines = true;
  }
  table.values.assign(table.fields.size(), std::string());

  run.console.writeLine("Layout read from the data:" + numberText(columns) +
                        " fields separated by " + separatorText(s.fieldSeparator) +
                        (layout.nameRow ? ", names in line 1" : ", no name line"));
  if (Outcome built = buildNameLine(run); built.stopped()) return built;
  // An empty file has no layout to keep for the next run.
  if (s.useDef || columns == 0) {
    run.console.writeLine(std::string("Field definition file not written") +
                          (s.useDef ? " (/USEDEF)" : ""));
    return Outcome::goOn();
  }
  // The file is new: one that appeared since the name was found free is
  // the user's and stays.
  if (Outcome written = writeGeneratedDefFile(run, DefEntries::kDelimited,
                                              /*mayReplace=*/false);
      written.stopped())
    return written;
  run.console.writeLine("Field definition file written: " + s.defName);
  return Outcome::goOn();
}

}  // namespace folioset
