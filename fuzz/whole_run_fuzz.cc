// A whole run: options, validation, reading, staging, composing. The first
// line of the input is added to the command line, the second gives the keys
// pressed; the rest is the input file, and after a 0xFF 0xFF marker the
// .DEF file of /FROM ASCII (without the marker there is none).
#include <cstdint>
#include <string>

#include "driver/run_driver.h"
#include "fuzz/fuzz_support.h"
#include "options/options.h"
#include "options/validate.h"
#include "platform/files.h"
#include "util/text_helpers.h"
#include "util/text_value.h"

using namespace folioset;

namespace {

// Files outside the private directory (a device that never ends, a FIFO)
// are kept out; so are pages large enough to make one run take minutes
// (a form feed fills a column, however long).
bool outOfBounds(const std::string& options) {
  const std::string upper = upperCase(options);
  for (const char* pattern : {"..", "/C/", "-C/", "DEF=/"})
    if (upper.find(pattern) != std::string::npos) return true;
  return false;
}

bool pageTooLarge(const Settings& s) {
  return textValue(s.linesText) > 400 || textValue(s.columnsText) > 40 ||
         textValue(s.widthText) > 2000;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::enterPrivateDir();
  fuzz::Input in(data, size);
  const std::string options = in.line();
  if (outOfBounds(options)) return 0;
  std::string keys = in.line();
  keys.resize(std::min<size_t>(keys.size(), 16));
  std::string body = in.rest();
  std::string defs;
  const size_t marker = body.find("\xff\xff");
  if (marker != std::string::npos) {
    defs = body.substr(marker + 2);
    body.resize(marker);
  }
  fuzz::writeFile("IN.TXT", body);
  // Without the marker there is no .DEF file: /FROM ASCII reads the layout
  // from the data (and writes IN.DEF).
  if (marker != std::string::npos) {
    fuzz::writeFile("IN.DEF", defs);
  } else {
    std::remove("IN.DEF");
  }
  std::remove("OUT.PRN");

  fuzz::FuzzRun r(keys);
  Run& run = r.run;
  run.commandTail = "IN.TXT OUT.PRN " + options;

  int status = fuzz::endStatus(run, parseOptions(run));
  if (status == -1) status = fuzz::endStatus(run, settleSettings(run));
  if (status == -1) {
    // Pages that large only make the run slow, not more interesting.
    if (pageTooLarge(run.settings)) return 0;
    status = fuzz::endStatus(run, runPhases(run));
  }
  FUZZ_CHECK(status == -1 || status == kExitOk || status == kExitRefused ||
             status == kExitEscape);
  if (status == -1) {
    // A run that ends normally has written its output and removed its
    // staging file, Esc while composing included.
    FUZZ_CHECK(platform::isReadableFile("OUT.PRN"));
    FUZZ_CHECK(!platform::isReadableFile("{TEMP}.TXT"));
  }
  return 0;
}
