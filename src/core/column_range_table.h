// The /BREAK, /SUM and /PRINT column ranges.
#ifndef FOLIOSET_CORE_COLUMN_RANGE_TABLE_H_
#define FOLIOSET_CORE_COLUMN_RANGE_TABLE_H_

#include <array>
#include <string>

namespace folioset {

enum RangeListKind { kBreak = 1, kSum = 2, kPrint = 3 };
constexpr int kRangeListEntries = 10;

// An entry of a range list as typed: its first and last column, or a field
// reference as negative numbers until it is resolved; last is 0 until given.
struct ColumnRange {
  int first = 0;
  int last = 0;
};

// An entry fitted into the page column: where it begins (1-based) and how
// many characters it covers. Staging and composing work with these.
struct ColumnSpan {
  int begin = 0;
  int length = 0;
};

struct RangeListTable {
  // [kind][0..9] are entries 1 to 10.
  std::array<std::array<ColumnRange, kRangeListEntries>, 4> ranges{};
  std::array<std::array<ColumnSpan, kRangeListEntries>, 4> spans{};
  // The picture of each SUM entry: by range before fitting, by span after.
  std::array<std::string, kRangeListEntries> sumPicture;

  // True when `kind` has no span on the page.
  bool empty(int kind) const { return spans[kind][0].begin == 0; }
};

}  // namespace folioset

#endif  // FOLIOSET_CORE_COLUMN_RANGE_TABLE_H_
