// How a step that may end the run comes back to the driver, which alone
// prints the closing line, shows the help and ends the run.
#ifndef FOLIOSET_CORE_OUTCOME_H_
#define FOLIOSET_CORE_OUTCOME_H_

#include <memory>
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

  bool stopped() const { return stop_ != nullptr; }
  int status() const { return stop_ ? stop_->status : kExitOk; }
  bool hasLine() const { return stop_ && stop_->hasLine; }
  const std::string& line() const;
  bool showsHelp() const { return stop_ && stop_->showsHelp; }

 private:
  struct Stop {
    int status;
    bool hasLine;
    bool showsHelp;
    std::string line;
  };

  Outcome() = default;
  Outcome(int status, bool hasLine, std::string line, bool showsHelp)
      : stop_(new Stop{status, hasLine, showsHelp, std::move(line)}) {}

  // Null while the run goes on: the outcome of a step that went well, given
  // back once per line, costs one pointer.
  std::unique_ptr<Stop> stop_;
};

}  // namespace folioset

#endif  // FOLIOSET_CORE_OUTCOME_H_
