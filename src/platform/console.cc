#include "platform/console.h"

#include <unistd.h>

#include <string>

namespace folioset::platform {

bool stdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

Console::Console(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {
  // Console text to a file or pipe goes out in large writes.
  if (!terminal_ && out_ != nullptr) std::setvbuf(out_, nullptr, _IOFBF, 64 * 1024);
}

Console::Console(std::string* sink) : sink_(sink), terminal_(false) {}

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
  if (terminal_) std::fflush(out_);
}

void Console::settleProgress() {
  if (!progressPending_) return;
  progressPending_ = false;
  emit("\n");
  ++row_;
  column_ = 0;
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

void Console::clearScreen() {
  settleProgress();
  if (!terminal_) return;
  emit("\x1b[2J\x1b[H");
  row_ = 1;
  column_ = 0;
}

void Console::moveToRow(int row) {
  settleProgress();
  if (terminal_) {
    emit("\x1b[" + std::to_string(row < 1 ? 1 : row) + ";1H");
    row_ = row;
    column_ = 0;
    return;
  }
  if (column_ != 0) endLine();
  row_ = row;
}

void Console::moveToColumnOne() {
  settleProgress();
  if (terminal_) {
    emit("\r");
    column_ = 0;
    return;
  }
  if (column_ != 0) endLine();
}

void Console::setColour(Colour foreground, Colour background) {
  if (!terminal_) return;
  settleProgress();
  if (foreground == kBrightWhite)
    emit("\x1b[1;37;40m");
  else if (foreground == kWhite && background == kBlack)
    emit("\x1b[0m");
  else
    emit("\x1b[0;" + std::to_string(30 + (foreground & 7)) + ";" +
         std::to_string(40 + (background & 7)) + "m");
}

void Console::clearToLineEnd() {
  if (!terminal_) return;
  settleProgress();
  emit("\x1b[K");
}

void Console::progress(std::string_view text) {
  if (progressPending_) {
    emit("\r");
  } else if (column_ != 0) {
    endLine();
  }
  emit(text);
  if (terminal_) emit("\x1b[K");
  progressPending_ = true;
  column_ = static_cast<int>(text.size());
}

void Console::endProgress() { settleProgress(); }

void Console::flush() {
  if (out_ != nullptr) std::fflush(out_);
}

}  // namespace folioset::platform
