// Helpers shared by the option tests: a Run whose console writes into a
// string, the run's end status, and a temporary working directory.
#ifndef FOLIOSET_OPTIONS_OPTIONS_TEST_SUPPORT_H_
#define FOLIOSET_OPTIONS_OPTIONS_TEST_SUPPORT_H_

#include <string>

#include "toolkit/toolkit.h"

namespace folioset::optionstest {

using testsupport::endStatus;
using testsupport::fileBytes;
using testsupport::TempWorkDir;
using testsupport::TestRun;
using testsupport::writeFile;

// The first line of the help text, which follows every refusal.
inline const std::string& helpBanner() {
  static const std::string banner =
      "FOLIOSET " FOLIOSET_VERSION
      " -- multi-column print-ready pages from text and data files\n";
  return banner;
}

}  // namespace folioset::optionstest

#endif  // FOLIOSET_OPTIONS_OPTIONS_TEST_SUPPORT_H_
