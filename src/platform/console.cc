#include "platform/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace folioset::platform {

namespace {

// A log or pipe gets a progress line at most this often.
constexpr int64_t kProgressIntervalMilliseconds = 1000;

}  // namespace

TerminalSupport terminalSupport(bool isTerminal, const char* term,
                                const char* noColor, int width) {
  TerminalSupport support;
  support.interactive = isTerminal;
  support.cursorControl = isTerminal && term != nullptr && *term != '\0' &&
                          std::strcmp(term, "dumb") != 0;
  support.emphasis = support.cursorControl && noColor == nullptr;
  support.width = support.cursorControl ? width : 0;
  return support;
}

TerminalSupport stdoutSupport() { return descriptorSupport(STDOUT_FILENO); }

TerminalSupport descriptorSupport(int fd) {
  const bool isTerminal = isatty(fd) == 1;
  struct winsize size = {};
  int width = 0;
  if (isTerminal && ioctl(fd, TIOCGWINSZ, &size) == 0) width = size.ws_col;
  return terminalSupport(isTerminal, std::getenv("TERM"), std::getenv("NO_COLOR"),
                         width);
}

Console::Console(std::FILE* out, TerminalSupport support)
    : out_(out), support_(support) {
  // Console text to a file or pipe goes out in large writes.
  if (!support_.interactive && out_ != nullptr)
    std::setvbuf(out_, nullptr, _IOFBF, 64 * 1024);
}

Console::Console(std::string* sink, TerminalSupport support)
    : sink_(sink), support_(support) {}

Console::~Console() {
  settleProgress();
  flush();
}

void Console::emit(std::string_view bytes) {
  if (sink_ != nullptr) {
    sink_->append(bytes);
    return;
  }
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out_);
  // A terminal shows every line as it comes; a file or pipe gets large writes.
  if (support_.interactive) std::fflush(out_);
}

void Console::emitLine(std::string_view text) {
  emit(text);
  emit("\n");
  ++row_;
  column_ = 0;
}

void Console::settleProgress() {
  if (progressLogged_) {
    progressLogged_ = false;
    // Where the series ended is always shown.
    if (progressHeld_) emitLine(heldProgress_);
    progressHeld_ = false;
  }
  if (!progressPending_) return;
  progressPending_ = false;
  emitLine("");
}

void Console::write(std::string_view text) {
  if (text.empty()) return;
  settleProgress();
  emit(text);
  for (char c : text) {
    if (c == '\n') {
      ++row_;
      column_ = 0;
    } else if (c == '\r') {
      column_ = 0;
    } else {
      ++column_;
    }
  }
}

void Console::endLine() {
  settleProgress();
  emit("\n");
  ++row_;
  column_ = 0;
}

void Console::startOnFreshLine() {
  settleProgress();
  if (support_.cursorControl && support_.width > 0) {
    // A full row of blanks stays on the cursor's line when it starts there
    // and wraps to a new one when it does not; CR then finds column 1.
    emit(std::string(static_cast<size_t>(support_.width), ' '));
    emit("\r\x1b[K");
  }
  row_ = 1;
  column_ = 0;
}

void Console::moveToRow(int row) {
  settleProgress();
  if (row < 1) row = 1;
  if (!support_.cursorControl) {
    if (column_ != 0) endLine();
    row_ = row;
    return;
  }
  if (row > row_) {
    emit("\r");
    emit(std::string(static_cast<size_t>(row - row_), '\n'));
  } else {
    emit("\r");
    if (row < row_) emit("\x1b[" + std::to_string(row_ - row) + "A");
    // What the console wrote on and below that row is replaced.
    emit("\x1b[J");
  }
  row_ = row;
  column_ = 0;
}

void Console::moveToColumnOne() {
  settleProgress();
  if (support_.cursorControl) {
    emit("\r");
    column_ = 0;
    return;
  }
  if (column_ != 0) endLine();
}

void Console::setEmphasis(bool on) {
  if (!support_.emphasis) return;
  settleProgress();
  emit(on ? "\x1b[1m" : "\x1b[0m");
}

void Console::clearToLineEnd() {
  if (!support_.cursorControl) return;
  settleProgress();
  emit("\x1b[K");
}

void Console::progress(std::string_view text, int64_t atMilliseconds) {
  if (!support_.interactive) {
    logProgress(text, atMilliseconds);
    return;
  }
  if (progressPending_) {
    emit("\r");
  } else if (column_ != 0) {
    endLine();
  }
  emit(text);
  if (support_.cursorControl) emit("\x1b[K");
  progressPending_ = true;
  column_ = static_cast<int>(text.size());
}

// One line per page would flood a log; CR-rewritten lines would make one
// endless line of it.
void Console::logProgress(std::string_view text, int64_t atMilliseconds) {
  if (progressLogged_ &&
      atMilliseconds - progressShownAt_ < kProgressIntervalMilliseconds) {
    heldProgress_.assign(text);
    progressHeld_ = true;
    return;
  }
  if (!progressLogged_ && column_ != 0) endLine();
  emitLine(text);
  progressLogged_ = true;
  progressShownAt_ = atMilliseconds;
  progressHeld_ = false;
  // Seldom enough to let whoever follows the log see how far the run is.
  flush();
}

void Console::endProgress() { settleProgress(); }

void Console::flush() {
  if (out_ != nullptr) std::fflush(out_);
}

}  // namespace folioset::platform
