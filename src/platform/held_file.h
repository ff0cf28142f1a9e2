// A work file of fixed name that one process at a time may hold: created
// under a name of its own, locked, and only then given the fixed name, so
// the name never names a file nobody holds. Another process finds the lock
// and stays away; a file left by a process that ended holds no lock and is
// replaced.
#ifndef FOLIOSET_PLATFORM_HELD_FILE_H_
#define FOLIOSET_PLATFORM_HELD_FILE_H_

#include <string>

namespace folioset::platform {

// The reason create() gives when a live process holds the name.
constexpr const char* kHeldByAnotherRun = "another run is using it";

class HeldFile {
 public:
  HeldFile() = default;
  ~HeldFile() { close(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // Creates `path` empty, open for reading and writing. Whatever has the
  // name and is not held goes first (a link is removed, never followed);
  // a directory, or a file a live process holds, is refused.
  bool create(const std::string& path, std::string* error);
  bool isOpen() const { return fd_ >= 0; }
  // For reading and writing; the lock is held apart from it, so closing a
  // copy of it lets nothing go.
  int descriptor() const { return fd_; }
  // Removes the name, but only while it still names this file, and closes.
  bool remove(std::string* error);
  // Closes and lets the lock go; the name stays.
  void close();

 private:
  int fd_ = -1;
  int lockFd_ = -1;
  std::string path_;
};

}  // namespace folioset::platform

#endif  // FOLIOSET_PLATFORM_HELD_FILE_H_
