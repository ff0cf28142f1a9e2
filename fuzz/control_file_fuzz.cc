// A control file written from the input, named on the command line.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "options/options.h"

using namespace folioset;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::enterPrivateDir();
  fuzz::writeFile("CTL.OPT",
                  std::string_view(reinterpret_cast<const char*>(data), size));

  // Options on the command line come after the control file's; a second /C
  // in the file is ignored, so nothing outside this directory is read.
  static const char* const kTails[] = {"/Cctl.opt", "/CCTL.OPT in.txt /COLUMNS=3"};
  {
    const char* tail = kTails[size % 2];
    fuzz::FuzzRun r;
    r.run.commandTail = tail;
    const int status = fuzz::endStatus(r.run, parseOptions(r.run));
    FUZZ_CHECK(status == -1 || status == kExitOk || status == kExitRefused);
    FUZZ_CHECK(r.out.find("Processing control file: ") != std::string::npos);
  }
  return 0;
}
