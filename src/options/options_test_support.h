// Helpers shared by the option tests: a Run whose console writes into a
// string, the run's end status, and a temporary working directory.
#ifndef FOLIOSET_OPTIONS_OPTIONS_TEST_SUPPORT_H_
#define FOLIOSET_OPTIONS_OPTIONS_TEST_SUPPORT_H_

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "driver/run.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace folioset::optionstest {

struct TestRun {
  explicit TestRun(std::string keys = "") : keyboard(std::move(keys)) {}
  std::string out;
  platform::Console console{&out};
  platform::ScriptedKeyboard keyboard;
  platform::FixedClock clock{platform::LocalTime{2024, 3, 5, 14, 7, 9}};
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
    char pattern[] = "/tmp/options_test_XXXXXX";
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

inline void writeFile(const std::filesystem::path& path,
                      const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// The first line of the help text, which follows every refusal.
inline const std::string& helpBanner() {
  static const std::string banner =
      "FOLIOSET " FOLIOSET_VERSION
      " -- multi-column print-ready pages from text and data files\n";
  return banner;
}

}  // namespace folioset::optionstest

#endif  // FOLIOSET_OPTIONS_OPTIONS_TEST_SUPPORT_H_
