#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/keyboard.h"

namespace folioset::platform {

namespace {

// The handler may only read what is fully written: a place is filled
// first and marked taken after, and released before it is reused.
constexpr int kPlaces = 8;
struct Place {
  volatile sig_atomic_t taken = 0;
  char path[PATH_MAX] = {};
};
Place places[kPlaces];

void (*volatile lastWordsHook)() = nullptr;
volatile sig_atomic_t stopping = 0;

void cleanUpAndReraise(int sig) {
  // A second signal during the clean-up must not start it again.
  if (!stopping) {
    stopping = 1;
    const int saved = errno;
    for (Place& place : places)
      if (place.taken) ::unlink(place.path);
    restoreTerminal();
    if (lastWordsHook != nullptr) lastWordsHook();
    errno = saved;
  }
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);
}

// SIGQUIT asks for a core file as it is: only the terminal is given back.
void restoreAndReraise(int sig) {
  restoreTerminal();
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

void openClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the one that is closed.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      ::close(opened);
    }
  }
}

void installSignalHandling(void (*lastWords)()) {
  lastWordsHook = lastWords;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
  struct sigaction action = {};
  action.sa_handler = cleanUpAndReraise;
  sigemptyset(&action.sa_mask);
  // One clean-up at a time, whichever of them arrives.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, sig);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old;
    // A signal ignored by whoever started the run (nohup) stays ignored.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
  struct sigaction quit = {};
  quit.sa_handler = restoreAndReraise;
  sigemptyset(&quit.sa_mask);
  sigaction(SIGQUIT, &quit, nullptr);
}

bool removeOnSignal(const char* path) {
  const size_t length = std::strlen(path);
  if (length >= PATH_MAX) return false;
  for (Place& place : places) {
    if (place.taken) continue;
    std::memcpy(place.path, path, length + 1);
    std::atomic_signal_fence(std::memory_order_release);
    place.taken = 1;
    return true;
  }
  return false;
}

void keepOnSignal(const char* path) {
  for (Place& place : places)
    if (place.taken && std::strcmp(place.path, path) == 0) place.taken = 0;
}

}  // namespace folioset::platform
