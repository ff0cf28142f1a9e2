// The /BREAK, /SUM and /PRINT column ranges.
#ifndef FOLIOSET_CORE_COLUMN_RANGE_TABLE_H_
#define FOLIOSET_CORE_COLUMN_RANGE_TABLE_H_

#include <array>
#include <string>

namespace folioset {

enum ColumnKind { BREAK = 1, SUM = 2, PRINT = 3 };
constexpr int kSpecEntries = 10;

// Before clipping: (first column, last column), a field reference as
// negative numbers, second 0 while not given. After clipping: (begin, length).
struct ColumnSpec {
  int begin = 0;
  int second = 0;
};

struct ColumnSpecTable {
  // lists[kind][0..9] are entries 1 to 10.
  std::array<std::array<ColumnSpec, kSpecEntries>, 4> lists{};
  std::array<std::string, kSpecEntries> sumPicture;

  bool empty(int kind) const { return lists[kind][0].begin == 0; }
};

}  // namespace folioset

#endif  // FOLIOSET_CORE_COLUMN_RANGE_TABLE_H_
