#include "core/run.h"

namespace folioset {


bool escapePressed(Run& run) {
  // Polled once per line or record: at the end of the keys, cheaply.
  if (run.keyboard.exhausted()) return false;
  std::string key = run.keyboard.poll();
  if (key.size() != 1 || key[0] != platform::kEscape) return false;
  run.console.endProgress();
  run.console.writeLine("Escape pressed.  Aborting...");
  run.escapeSeen = true;
  return true;
}

}  // namespace folioset
