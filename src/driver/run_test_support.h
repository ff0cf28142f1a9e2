// Test helpers shared by every subsystem's tests: a Run whose console writes
// into a string, the status a step ends the run with, a temporary working
// directory, and file bytes.
#ifndef FOLIOSET_DRIVER_RUN_TEST_SUPPORT_H_
#define FOLIOSET_DRIVER_RUN_TEST_SUPPORT_H_

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/run.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "util/text_helpers.h"

namespace folioset::testsupport {

struct TestRun {
  explicit TestRun(std::string keys = "",
                   platform::LocalTime now = {2024, 3, 5, 14, 7, 9})
      : keyboard(std::move(keys)), clock(now) {}
  std::string out;  // everything written to the console
  platform::Console console{&out};
  platform::ScriptedKeyboard keyboard;
  platform::FixedClock clock;
  Run run{console, keyboard, clock};
};

// Runs `body`; the status it ends the run with, or -1 when it returns.
template <typename Body>
int endStatus(Body body) {
  try {
    body();
  } catch (const RunEnd& end) {
    return end.status;
  }
  return -1;
}

// A fresh directory under /tmp, the working directory while it lives.
class TempWorkDir {
 public:
  TempWorkDir() {
    char pattern[] = "/tmp/folioset_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    path_ = made;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempWorkDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempWorkDir(const TempWorkDir&) = delete;
  TempWorkDir& operator=(const TempWorkDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The records of the staging file in the working directory, each with its
// trailing blanks removed (the record form cannot tell them from padding).
inline std::vector<std::string> stagedLines() {
  std::string bytes = fileBytes(kStagingFileName);
  std::vector<std::string> lines;
  for (size_t at = 0; at + kRecordLength <= bytes.size(); at += kRecordLength) {
    lines.emplace_back(
        withoutTrailingBlanks(std::string_view(bytes).substr(at, kRecordLength)));
  }
  return lines;
}

}  // namespace folioset::testsupport

#endif  // FOLIOSET_DRIVER_RUN_TEST_SUPPORT_H_
