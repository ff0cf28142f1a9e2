// Helpers shared by the staging tests: a Run that writes its console into a
// string, a temporary working directory, and reading the staged records back.
#ifndef FOLIOSET_STAGING_STAGING_TEST_SUPPORT_H_
#define FOLIOSET_STAGING_STAGING_TEST_SUPPORT_H_

#include "toolkit/toolkit.h"

namespace folioset::stagingtest {

using testsupport::endStatus;
using testsupport::fileBytes;
using testsupport::stagedLines;
using testsupport::TempWorkDir;
using testsupport::TestRun;

}  // namespace folioset::stagingtest

#endif  // FOLIOSET_STAGING_STAGING_TEST_SUPPORT_H_
