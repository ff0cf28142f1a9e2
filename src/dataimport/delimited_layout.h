// The layout of an ASCII-delimited file read from its data, for /FROM ASCII
// without a .DEF file: the separator, whether the first line names the
// columns, and the type and widths of every column.
#ifndef FOLIOSET_DATAIMPORT_DELIMITED_LAYOUT_H_
#define FOLIOSET_DATAIMPORT_DELIMITED_LAYOUT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/field_table.h"
#include "core/run.h"
#include "dataimport/ascii_records.h"

namespace folioset {

// The separators tried when /FROM ASCII=c names none, in this order.
extern const char* const kLayoutSeparators[4];
// The lines whose field counts choose the separator: at most this many
// non-empty lines from the start, and no more bytes than kSampleBytes (but
// always the first line).
constexpr size_t kSampleLines = 10;
constexpr size_t kSampleBytes = 256 * 1024;

// True for the marks that exports put where a value is missing: the empty
// text, NA, N/A, NaN, null and "-", in any case, with blanks around them.
bool isMissingMark(std::string_view value);

// A value written as a plain number: blanks around it, an optional sign,
// digits with at most one point, an optional exponent (E or e, a sign,
// digits). `integer` gets its integer digits without leading zeros and
// `fraction` the digits after the point, the exponent applied (the views
// point into the value or into `scratch`). kHuge: a number, but one with
// more digits than any numeric picture holds.
enum class NumberKind { kNotNumber, kNumber, kHuge };
struct NumberText {
  bool negative = false;  // written with a leading "-"
  std::string_view integer;
  std::string_view fraction;
};
NumberKind readNumberText(std::string_view value, NumberText* number, std::string& scratch);

// What the first pass knows of one column.
struct ColumnStats {
  int64_t numbers = 0;   // values that are numbers
  bool text = false;     // a value that is neither a number nor missing
  bool huge = false;     // a number no picture can hold
  int decimals = 0;      // the most decimals of a number
  int64_t widest = 0;    // display columns of the widest value
  // The numbers that format widest: the largest one not written with "-",
  // and the one of largest magnitude written with it (its text, and its
  // digits to compare others with).
  struct Extreme {
    bool seen = false;
    std::string text;
    std::string integer;
    std::string fraction;
  };
  Extreme largest;
  Extreme mostNegative;

  void merge(const ColumnStats& other);
};

// How the layout is to be read.
struct LayoutChoices {
  std::string separator;  // empty: chosen from the first lines
  NameRow nameRow = NameRow::kDetect;
  bool bytesOnly = false;  // /CHARSET=BYTES: every byte a column
};

struct DelimitedLayout {
  std::string separator;
  bool nameRow = false;       // line 1 holds the column names
  std::string ignoreValue;    // line 1 without its leading blanks
  std::vector<FieldDef> fields;
  bool firstLineTooLong = false;  // line 1 is no record: no layout
};

// Takes the lines of a file one by one, keeping only what the layout needs:
// the first line, a few lines to choose the separator by, and the figures
// of every column. Memory does not grow with the file.
class LayoutReader {
 public:
  explicit LayoutReader(LayoutChoices choices);
  // The next line, without its line end, decoded into the text the records
  // are read from; at most kRecordByteLimit bytes.
  void addLine(std::string_view line);
  // The next line is longer than a record may be: it is no part of the
  // layout (the reading pass reports it).
  void addOverlongLine();
  DelimitedLayout finish();

 private:
  void chooseSeparator();
  void readLine(std::string_view line, bool first);
  void addValue(ColumnStats& stats, const LayoutValue& value, bool plainLine);

  LayoutChoices choices_;
  bool separatorKnown_ = false;
  std::vector<std::string> sample_;  // lines waiting for the separator
  std::vector<bool> sampleOverlong_;
  size_t sampleBytes_ = 0;
  size_t sampleLines_ = 0;  // non-empty lines among them
  int64_t lines_ = 0;       // lines read, the overlong ones too
  bool firstTooLong_ = false;

  size_t columns_ = 0;  // the fields of line 1
  std::vector<std::string> names_;
  bool namesHoldNumber_ = false;
  std::string firstKey_;  // line 1 without its leading blanks
  std::vector<ColumnStats> first_;     // line 1
  std::vector<ColumnStats> below_;     // the other lines
  std::vector<ColumnStats> likeFirst_; // other lines that begin like line 1
  LayoutSplitter splitter_;
  std::string scratch_;
};

// The first pass of /FROM ASCII without a .DEF file: reads the input's
// layout into run.fieldTable (the fields, then a Z entry for a separator
// other than the comma and an X entry holding the name row), reports it,
// lays out the name line and, unless /USEDEF, writes the .DEF file of the
// default name, which must not exist.
Outcome readLayoutFromData(Run& run);

}  // namespace folioset

#endif  // FOLIOSET_DATAIMPORT_DELIMITED_LAYOUT_H_
