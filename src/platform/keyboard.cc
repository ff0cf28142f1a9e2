#include "platform/keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace folioset::platform {

namespace {

struct termios savedTermios;
volatile sig_atomic_t termiosChanged = 0;
// The terminal whose settings were changed; the signal clean-up reads it.
volatile sig_atomic_t changedFd = STDIN_FILENO;

void installRestorer() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(restoreTerminal);
}

// Waits up to timeoutMs (-1: forever) for a byte on fd. 1: a byte is
// there; 0: none in time; -1: end of input or an error.
int waitReadable(int fd, int timeoutMs) {
  struct pollfd p = {fd, POLLIN, 0};
  for (;;) {
    int n = ::poll(&p, 1, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) return 0;
    if (p.revents & POLLNVAL) return -1;
    return 1;
  }
}

// Reads one byte: 1 read, 0 end of input, -1 error.
int readByte(int fd, char* c) {
  for (;;) {
    ssize_t n = ::read(fd, c, 1);
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? -1 : static_cast<int>(n);
  }
}

}  // namespace

void restoreTerminal() {
  if (termiosChanged) {
    tcsetattr(changedFd, TCSANOW, &savedTermios);
    termiosChanged = 0;
  }
}

StdinKeyboard::StdinKeyboard() { useTerminal(STDIN_FILENO); }

StdinKeyboard::~StdinKeyboard() {
  restoreTerminal();
  if (fd_ != STDIN_FILENO) ::close(fd_);
}

void StdinKeyboard::useTerminal(int fd) {
  fd_ = fd;
  terminal_ = isatty(fd) && tcgetattr(fd, &savedTermios) == 0;
  if (!terminal_) return;
  installRestorer();
  changedFd = fd;
  struct termios raw = savedTermios;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &raw) == 0) termiosChanged = 1;
}

void StdinKeyboard::leaveStandardInput() {
  if (fd_ != STDIN_FILENO) return;
  restoreTerminal();
  terminal_ = false;
  atEnd_ = true;
  const int tty = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return;
  // The data itself coming from the terminal: every byte typed is text.
  // A run in the background must not take the terminal (it would be
  // stopped the moment it changed its settings).
  struct stat ttyStat, inStat;
  if (fstat(tty, &ttyStat) != 0 || tcgetpgrp(tty) != getpgrp() ||
      (fstat(STDIN_FILENO, &inStat) == 0 && S_ISCHR(inStat.st_mode) &&
       inStat.st_rdev == ttyStat.st_rdev)) {
    ::close(tty);
    return;
  }
  atEnd_ = false;
  useTerminal(tty);
}

std::string StdinKeyboard::readKey(int timeoutMs) {
  if (atEnd_) return "";
  int ready = waitReadable(fd_, timeoutMs);
  if (ready < 0) {
    atEnd_ = true;
    return "";
  }
  if (ready == 0) return "";
  char c;
  int got = readByte(fd_, &c);
  if (got <= 0) {
    atEnd_ = true;
    return "";
  }
  if (!terminal_ || c != kEscape) return std::string(1, c);
  // On a terminal a special key arrives as Esc and more bytes at once; a
  // lone Esc is the Esc key.
  if (waitReadable(fd_, 5) != 1) return std::string(1, c);
  char last = c;
  for (int i = 0; i < 8 && waitReadable(fd_, 1) == 1; ++i) {
    if (readByte(fd_, &last) <= 0) break;
    // A letter or "~" ends the usual cursor and function key sequences.
    if ((last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z') || last == '~')
      break;
  }
  return std::string{'\0', last};
}

std::string StdinKeyboard::poll() { return readKey(0); }

std::string StdinKeyboard::wait() {
  if (beforeWait) beforeWait();
  return readKey(-1);
}

void StdinKeyboard::discardWaiting() {
  // Bytes from a file or pipe are answers given in advance, not stray keys.
  if (!terminal_) return;
  while (!atEnd_ && waitReadable(fd_, 0) == 1) {
    char c;
    if (readByte(fd_, &c) <= 0) atEnd_ = true;
  }
}

std::string ScriptedKeyboard::poll() {
  if (next_ >= keys_.size()) return "";
  return std::string(1, keys_[next_++]);
}

}  // namespace folioset::platform
