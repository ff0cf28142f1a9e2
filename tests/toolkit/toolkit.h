// Test helpers shared by every subsystem's tests: a Run whose console writes
// into a string, the status a step's Outcome ends the run with, a temporary
// working directory, file bytes, staged records, label options and the
// letters the option tables use for the modes.
#ifndef FOLIOSET_TOOLKIT_TOOLKIT_H_
#define FOLIOSET_TOOLKIT_TOOLKIT_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/run.h"
#include "driver/run_driver.h"
#include "options/label_options.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "staging/staging_store.h"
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

// The one-letter names the option tables of the tests use for the modes.
inline std::string letter(InputKind kind) {
  switch (kind) {
    case InputKind::kText: return "F";
    case InputKind::kDelimited: return "A";
    case InputKind::kDbase: return "D";
  }
  return "?";
}
inline std::string letter(LongLines mode) {
  switch (mode) {
    case LongLines::kTruncate: return "N";
    case LongLines::kWrap: return "Y";
    case LongLines::kReflow: return "R";
  }
  return "?";
}
inline std::string letter(OverwritePolicy policy) {
  switch (policy) {
    case OverwritePolicy::kAsk: return "";
    case OverwritePolicy::kReplace: return "O";
    case OverwritePolicy::kRefuse: return "N";
  }
  return "?";
}
// /SKIP and /MISSING as two flags: "YN", "NY" or "NN".
inline std::string letters(BadRecords policy) {
  return std::string(policy == BadRecords::kSkip ? "Y" : "N") +
         (policy == BadRecords::kFillMissing ? "Y" : "N");
}
inline std::string letter(bool flag) { return flag ? "Y" : "N"; }
inline InputKind inputKindOf(std::string_view letter) {
  return letter == "A" ? InputKind::kDelimited
         : letter == "D" ? InputKind::kDbase
                         : InputKind::kText;
}

// The status a step's outcome ends the run with, after the driver has said
// what the run ends with; -1 when the run goes on.
inline int endStatus(Run& run, const Outcome& outcome) {
  if (!outcome.stopped()) return -1;
  return concludeRun(run, outcome);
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

// Stores one label option the way the option parser hands it over: the
// upper-cased option, its slot, and the label text in the next slot.
inline Outcome storeLabel(Run& run, const std::string& typed,
                          const std::string& text, int* indexAfter = nullptr) {
  TokenList tokens(2);
  tokens[1] = typed;
  tokens[2] = text;
  int index = 1;
  std::string upper = upperCase(typed);
  int kind = upper.compare(0, 6, "/TITLE") == 0    ? kTitle
             : upper.compare(0, 7, "/HEADER") == 0 ? kHeader
                                                   : kFooter;
  char alignment = kind == kHeader ? 'L' : 'C';
  int first = kind == kTitle ? 7 : 8;
  Outcome stored =
      parseLabelOption(run, upper, index, tokens, kind, alignment, first);
  if (indexAfter) *indexAfter = index;
  return stored;
}
// storeLabel for a label that is to be taken: true when it was.
inline bool parseOne(Run& run, const std::string& typed, const std::string& text,
                     int* indexAfter = nullptr) {
  return !storeLabel(run, typed, text, indexAfter).stopped();
}

// The first line of the help text, which follows every refusal.
inline const std::string& helpBanner() {
  static const std::string banner =
      "FOLIOSET " FOLIOSET_VERSION
      " -- multi-column print-ready pages from text and data files\n";
  return banner;
}

// The records of the run's staging file, read back after closing it (which
// must go cleanly), each with its trailing blanks removed (the file cannot
// tell them from padding).
inline std::vector<std::string> stagedLines(Run& run) {
  std::vector<std::string> lines;
  const Outcome closed = closeStagingFile(run);
  EXPECT_FALSE(closed.stopped()) << closed.line();
  const Outcome opened = openStagingForReading(run, 1);
  EXPECT_FALSE(opened.stopped()) << opened.line();
  if (closed.stopped() || opened.stopped()) return lines;
  for (int64_t n = 1; n <= run.staging.reader.records(); ++n) {
    std::string_view record;
    const Outcome read = stageRecordView(run, n, 0, &record);
    EXPECT_FALSE(read.stopped()) << read.line();
    lines.emplace_back(withoutTrailingBlanks(record));
  }
  return lines;
}

}  // namespace folioset::testsupport

#endif  // FOLIOSET_TOOLKIT_TOOLKIT_H_
