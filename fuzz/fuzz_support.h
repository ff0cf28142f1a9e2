// Shared pieces of the fuzz targets: a Run that writes its console into a
// string, a private working directory, and a reader that cuts the fuzz input
// into the values a target needs.
#ifndef FOLIOSET_FUZZ_FUZZ_SUPPORT_H_
#define FOLIOSET_FUZZ_FUZZ_SUPPORT_H_

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "toolkit/toolkit.h"

namespace folioset::fuzz {

// A broken invariant is a finding like a crash: stop where it happened.
#define FUZZ_CHECK(cond)                                                    \
  do {                                                                      \
    if (!(cond)) {                                                          \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, \
                   #cond);                                                  \
      std::abort();                                                         \
    }                                                                       \
  } while (0)

// Runs keep the fixed date and time of the seed corpus's generated files.
struct FuzzRun : testsupport::TestRun {
  explicit FuzzRun(std::string keys = "")
      : testsupport::TestRun(std::move(keys), {1993, 10, 28, 9, 30, 0}) {}
};

using testsupport::endStatus;

// Targets that write files (the staging file, a .DEF file, the table or
// control file under test) work in a directory of their own, entered once
// and removed when the process ends.
inline void enterPrivateDir() {
  static bool entered = false;
  if (entered) return;
  entered = true;
  static std::string dir;
  // libFuzzer may end the process without running atexit handlers; the
  // script that runs it points TMPDIR at a directory it clears itself.
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") +
                        "/folioset-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    std::perror("private fuzz directory");
    std::abort();
  }
  dir = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  });
}

using testsupport::writeFile;

// Takes values from the front of the input; once it is used up every value
// is 0 or empty.
class Input {
 public:
  Input(const uint8_t* data, size_t size)
      : data_(reinterpret_cast<const char*>(data), size) {}

  uint8_t byte() {
    if (pos_ >= data_.size()) return 0;
    return static_cast<uint8_t>(data_[pos_++]);
  }
  uint16_t u16() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
  double real() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(byte()) << (8 * i);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // The bytes up to the next LF (which is consumed), or to the end.
  std::string line() {
    size_t end = data_.find('\n', pos_);
    if (end == std::string_view::npos) end = data_.size();
    std::string text(data_.substr(pos_, end - pos_));
    pos_ = end < data_.size() ? end + 1 : end;
    return text;
  }
  std::string rest() {
    std::string text(data_.substr(pos_));
    pos_ = data_.size();
    return text;
  }
  bool empty() const { return pos_ >= data_.size(); }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

// The staging file holds exactly the records the run counts as staged, each
// of them whole: all read back, and nothing after the last.
inline bool stagedWholeRecords(Run& run) {
  if (openStagingForReading(run, 1).stopped()) return false;
  if (run.staging.reader.records() != run.counters.linesStaged) return false;
  std::string_view record;
  for (int64_t n = 1; n <= run.counters.linesStaged; ++n)
    if (stageRecordView(run, n, 0, &record).stopped()) return false;
  const char* beyond = nullptr;
  size_t length = 0;
  return run.staging.reader.view(run.counters.linesStaged + 1, 0, &beyond, &length, nullptr) &&
         beyond == nullptr;
}

}  // namespace folioset::fuzz

#endif  // FOLIOSET_FUZZ_FUZZ_SUPPORT_H_
