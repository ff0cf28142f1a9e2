// The running state of breaks, tallies and sums.
#ifndef FOLIOSET_CORE_SUMMARY_STATE_H_
#define FOLIOSET_CORE_SUMMARY_STATE_H_

#include <array>
#include <cstdint>
#include <string>

#include "core/column_range_table.h"

namespace folioset {

struct SummaryState {
  std::string previousKey;
  // The key of the line being staged; it trades places with previousKey when
  // the group changes, so neither is allocated again.
  std::string lineKey;
  int64_t groupCount = 0;
  int64_t grandCount = 0;
  std::array<double, kRangeListEntries> subtotal{};
  std::array<double, kRangeListEntries> grandSum{};
};

}  // namespace folioset

#endif  // FOLIOSET_CORE_SUMMARY_STATE_H_
