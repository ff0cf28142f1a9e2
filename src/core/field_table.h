// Field definitions of data input and the current record's values.
#ifndef FOLIOSET_CORE_FIELD_TABLE_H_
#define FOLIOSET_CORE_FIELD_TABLE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "util/picture_format.h"

namespace folioset {

struct FieldDef {
  char typeLetter = 'C';  // C, N, L, D; X and Z entries; any letter from a table
  int inputLength = 0;    // 0: not in the input
  int decimals = 0;
  int outputLength = 0;   // 0: not shown
  std::string fieldName;
  std::string picture;    // field picture for type N, else empty
  int outputStart = 0;    // 1-based position on the name line
  int sourceLine = 0;     // the .DEF line it was read from; 0 for none
};

// The width a field takes on a formatted line: a type the formatter does
// not lay out takes none, however long it is.
inline int shownWidth(const FieldDef& field) {
  if (field.outputLength <= 0) return 0;
  switch (field.typeLetter) {
    case 'C':
    case 'D':
    case 'L':
    case 'N':
      return field.outputLength;
    default:
      return 0;
  }
}

// Field numbers are 1-based: field n is fields[n - 1] and its value is
// values[n - 1]. There is no fixed limit on the number of fields.
struct FieldTable {
  std::vector<FieldDef> fields;
  std::vector<std::string> values;
  // formatNumericField's parse of each field's picture, so no value parses it again.
  std::vector<NumericPicture> parsedPictures;
  int64_t totalInputWidth = 0;
  int64_t totalOutputWidth = 0;
  std::string nameLine;
  // The X line's value: a data line that begins with it (after its leading
  // blanks) is no record. Without an X line no line is skipped.
  std::string ignoreValue;
  bool ignoresLines = false;

  int fieldCount() const { return static_cast<int>(fields.size()); }
};

}  // namespace folioset

#endif  // FOLIOSET_CORE_FIELD_TABLE_H_
