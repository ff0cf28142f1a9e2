/*
 * Returns the stopping line, or a shared empty string while the run goes on.
 */
#include "core/outcome.h"

namespace folioset {

const std::string& Outcome::line() const {
  static const std::string kNone;
  return stop_ ? stop_->line : kNone;
}

}  // namespace folioset
