// How a step that may end the run comes back to the driver, which alone
// prints the closing line, shows the help and ends the run.
#ifndef FOLIOSET_CORE_OUTCOME_H_
#define FOLIOSET_CORE_OUTCOME_H_

#include <string>
#include <utility>

namespace folioset {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitRefused = 1;
constexpr int kExitEscape = 2;

class [[nodiscard]] Outcome {
 public:
  // The run goes on.
  static Outcome goOn() { return Outcome(); }
  // The run ends with `status`; whatever had to be said is said already.
  static Outcome end(int status) { return Outcome(status, false, {}, false); }
  // The run ends with status 1 after `line`: a file that could not be read
  // or written, named with the reason.
  static Outcome stop(std::string line) {
    return Outcome(kExitRefused, true, std::move(line), false);
  }
  // The run is refused: `line` says why, and the help text follows.
  static Outcome refuse(std::string line) {
    return Outcome(kExitRefused, true, std::move(line), true);
  }
  // The help text, then the run ends with `status`.
  static Outcome help(int status) { return Outcome(status, false, {}, true); }

  bool stopped() const { return stopped_; }
  int status() const { return status_; }
  bool hasLine() const { return hasLine_; }
  const std::string& line() const { return line_; }
  bool showsHelp() const { return showsHelp_; }

 private:
  Outcome() = default;
  Outcome(int status, bool hasLine, std::string line, bool showsHelp)
      : stopped_(true),
        status_(status),
        hasLine_(hasLine),
        showsHelp_(showsHelp),
        line_(std::move(line)) {}

  bool stopped_ = false;
  int status_ = kExitOk;
  bool hasLine_ = false;
  bool showsHelp_ = false;
  std::string line_;
};

}  // namespace folioset

#endif  // FOLIOSET_CORE_OUTCOME_H_
