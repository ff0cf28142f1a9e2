#include "platform/keyboard.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace folioset::platform {

namespace {

struct termios savedTermios;
volatile sig_atomic_t termiosChanged = 0;

void restoreAndReraise(int sig) {
  restoreTerminal();
  signal(sig, SIG_DFL);
  raise(sig);
}

void installRestorers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(restoreTerminal);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction action = {};
    action.sa_handler = restoreAndReraise;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
  }
}

// Waits up to timeoutMs (-1: forever) for a byte on stdin. 1: a byte is
// there; 0: none in time; -1: end of input or an error.
int waitReadable(int timeoutMs) {
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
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
int readByte(char* c) {
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, c, 1);
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? -1 : static_cast<int>(n);
  }
}

}  // namespace

void restoreTerminal() {
  if (termiosChanged) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
    termiosChanged = 0;
  }
}

StdinKeyboard::StdinKeyboard() {
  terminal_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &savedTermios) == 0;
  if (!terminal_) return;
  installRestorers();
  struct termios raw = savedTermios;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) termiosChanged = 1;
}

StdinKeyboard::~StdinKeyboard() { restoreTerminal(); }

std::string StdinKeyboard::readKey(int timeoutMs) {
  if (atEnd_) return "";
  int ready = waitReadable(timeoutMs);
  if (ready < 0) {
    atEnd_ = true;
    return "";
  }
  if (ready == 0) return "";
  char c;
  int got = readByte(&c);
  if (got <= 0) {
    atEnd_ = true;
    return "";
  }
  if (!terminal_ || c != kEscape) return std::string(1, c);
  // On a terminal a special key arrives as Esc and more bytes at once; a
  // lone Esc is the Esc key.
  if (waitReadable(5) != 1) return std::string(1, c);
  char last = c;
  for (int i = 0; i < 8 && waitReadable(1) == 1; ++i) {
    if (readByte(&last) <= 0) break;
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
  while (!atEnd_ && waitReadable(0) == 1) {
    char c;
    if (readByte(&c) <= 0) atEnd_ = true;
  }
}

std::string ScriptedKeyboard::poll() {
  if (next_ >= keys_.size()) return "";
  return std::string(1, keys_[next_++]);
}

}  // namespace folioset::platform
