// The command tail through the tokenizer and the option parser.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "options/options.h"
#include "util/text_helpers.h"
#include "util/tokenizer.h"

using namespace folioset;

namespace {

// A control file outside the private directory could be a device or a FIFO
// that never ends; the control-file target covers control files.
bool namesOutsideFile(const std::string& tail) {
  const std::string upper = upperCase(tail);
  return upper.find("..") != std::string::npos ||
         upper.find("/C/") != std::string::npos ||
         upper.find("-C/") != std::string::npos;
}

bool isFlag(const std::string& value, const char* allowed) {
  return value.size() == 1 && std::string(allowed).find(value[0]) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::enterPrivateDir();
  const std::string tail(reinterpret_cast<const char*>(data), size);
  if (namesOutsideFile(tail)) return 0;

  // The tokenizer alone, with the separators the program uses.
  for (const char* separator : {" ", ",", ""}) {
    TokenList list(size % 45);
    tokenize(tail, separator, list);
    FUZZ_CHECK(list.size() == static_cast<int>(size % 45));
  }

  fuzz::FuzzRun r;
  r.run.commandTail = tail;
  const int status = fuzz::endStatus(r.run, parseOptions(r.run));
  if (status == -1) {
    recogniseDbase(r.run.settings);
    applyDefaultDefName(r.run.settings);
  }
  FUZZ_CHECK(status == -1 || status == kExitOk || status == kExitRefused);

  const LabelTable& labels = r.run.labels;
  for (int kind = kTitle; kind <= kFooter; ++kind) {
    FUZZ_CHECK(labels.highestLine[kind] >= 0 && labels.highestLine[kind] <= 5);
    for (const std::string& line : labels.lines[kind])
      FUZZ_CHECK(line.empty() || isFlag(line.substr(0, 1), "CLRS"));
  }
  return 0;
}
