// The page labels: titles, column headers and footers.
#ifndef FOLIOSET_CORE_LABEL_TABLE_H_
#define FOLIOSET_CORE_LABEL_TABLE_H_

#include <array>
#include <cstdint>
#include <string>

namespace folioset {

enum LabelKind { kTitle = 1, kHeader = 2, kFooter = 3 };

struct LabelTable {
  // lines[kind][slot]: before preparation slot 0 is the rule above, 1-5 the
  // text lines, 6 the rule below; after it, slots 0..lineCount-1 in print
  // order. A non-empty entry is an alignment letter followed by the text.
  std::array<std::array<std::string, 7>, 4> lines;
  std::array<int, 4> highestLine{};
  std::array<int, 4> lineCount{};
  std::array<int64_t, 4> overflowCount{};

  // True when the user set any line of `kind` (rules included).
  bool anySet(int kind) const {
    for (const std::string& line : lines[kind])
      if (!line.empty()) return true;
    return false;
  }
};

}  // namespace folioset

#endif  // FOLIOSET_CORE_LABEL_TABLE_H_
