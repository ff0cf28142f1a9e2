// Helpers shared by the staging tests: a Run that writes its console into a
// string, a temporary working directory, and reading the staged records back.
#ifndef FOLIOSET_STAGING_STAGING_TEST_SUPPORT_H_
#define FOLIOSET_STAGING_STAGING_TEST_SUPPORT_H_

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace folioset::stagingtest {

struct TestRun {
  std::string out;
  platform::Console console{&out};
  platform::ScriptedKeyboard keyboard;
  platform::FixedClock clock{platform::LocalTime{2024, 3, 5, 14, 7, 9}};
  Run run{console, keyboard, clock};
};

// Runs `body` and returns the status it ends the run with, or -1 when it
// returns normally.
template <typename Body>
int endStatus(Body body) {
  try {
    body();
  } catch (const RunEnd& end) {
    return end.status;
  }
  return -1;
}

// A fresh directory under /tmp that is the working directory while the
// object lives.
class TempWorkDir {
 public:
  TempWorkDir() {
    char pattern[] = "/tmp/staging_test_XXXXXX";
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

// The records of the staging file in the working directory, each with its
// trailing blanks removed (the record form cannot tell them from padding).
inline std::vector<std::string> stagedLines() {
  std::string bytes = fileBytes("{TEMP}.TXT");
  std::vector<std::string> lines;
  for (size_t at = 0; at + 200 <= bytes.size(); at += 200) {
    std::string record = bytes.substr(at, 200);
    size_t end = record.find_last_not_of(' ');
    record.resize(end == std::string::npos ? 0 : end + 1);
    lines.push_back(record);
  }
  return lines;
}

}  // namespace folioset::stagingtest

#endif  // FOLIOSET_STAGING_STAGING_TEST_SUPPORT_H_
