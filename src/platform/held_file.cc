#include "platform/held_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/files.h"

namespace folioset::platform {

namespace {

// Rounds of "remove what is there, then link ours" before giving up; only
// runs starting and ending around us in a tight loop need more than two.
constexpr int kAttempts = 50;

bool fail(int errnum, std::string* error) {
  if (error != nullptr) *error = systemError(errnum);
  return false;
}

bool sameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

enum class Cleared { kGone, kHeld, kFailed };

// Makes room at `path` for our file. A regular file may be another run's:
// it goes only when its lock can be taken, and only if the name still names
// the file locked by then (it may have been replaced meanwhile).
Cleared clearName(const std::string& path, std::string* error) {
  struct stat named;
  if (::lstat(path.c_str(), &named) != 0) {
    if (errno == ENOENT) return Cleared::kGone;
    fail(errno, error);
    return Cleared::kFailed;
  }
  if (S_ISDIR(named.st_mode)) {
    fail(EISDIR, error);
    return Cleared::kFailed;
  }
  if (S_ISREG(named.st_mode)) {
    const int other = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (other >= 0) {
      if (::flock(other, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(other);
        if (why == EWOULDBLOCK) {
          if (error != nullptr) *error = kHeldByAnotherRun;
        } else {
          fail(why, error);
        }
        return Cleared::kHeld;
      }
      struct stat held;
      struct stat now;
      const bool still = ::fstat(other, &held) == 0 && ::lstat(path.c_str(), &now) == 0 &&
                         sameInode(held, now);
      int why = 0;
      if (still && ::unlink(path.c_str()) != 0 && errno != ENOENT) why = errno;
      // Closed only after the unlink: until then nobody else may decide the
      // file is free.
      ::close(other);
      if (why != 0) {
        fail(why, error);
        return Cleared::kFailed;
      }
      return Cleared::kGone;
    }
    // A file we may not open cannot be asked for its lock. Its name is all
    // we take: a run that holds it reads and writes it through its own
    // descriptor and removes the name only while it is still its file.
    if (errno == ENOENT || errno == ELOOP) return Cleared::kGone;  // changed meanwhile
    if (errno != EACCES && errno != EPERM) {
      fail(errno, error);
      return Cleared::kFailed;
    }
  }
  // A link, a FIFO, a socket: never a run's file.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    fail(errno, error);
    return Cleared::kFailed;
  }
  return Cleared::kGone;
}

// Gives the locked file at `temporary` the name `path`.
bool linkInPlace(const std::string& temporary, const std::string& path, std::string* error) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (::link(temporary.c_str(), path.c_str()) == 0) {
      ::unlink(temporary.c_str());
      return true;
    }
    if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK) {
      // A file system without hard links. The name was free a moment ago;
      // rename takes it in one step, still never naming an unlocked file.
      if (::rename(temporary.c_str(), path.c_str()) == 0) return true;
      return fail(errno, error);
    }
    if (errno != EEXIST) return fail(errno, error);
    if (clearName(path, error) != Cleared::kGone) return false;
  }
  if (error != nullptr) *error = kHeldByAnotherRun;
  return false;
}

}  // namespace

bool HeldFile::create(const std::string& path, std::string* error) {
  close();
  // Beside the final name, so that linking it there stays in one file system.
  std::vector<char> temporary(path.begin(), path.end());
  for (char c : std::string(".XXXXXX")) temporary.push_back(c);
  temporary.push_back('\0');
  lockFd_ = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (lockFd_ < 0) return fail(errno, error);
  const std::string temporaryName(temporary.data());
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    ::unlink(temporaryName.c_str());
    close();
    return fail(why, error);
  }
  if (!linkInPlace(temporaryName, path, error)) {
    ::unlink(temporaryName.c_str());
    close();
    return false;
  }
  // Opened again by its final name, which is the name the system then shows
  // for it; the lock stays with the first descriptor.
  fd_ = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  struct stat locked;
  struct stat opened;
  if (fd_ < 0 || ::fstat(lockFd_, &locked) != 0 || ::fstat(fd_, &opened) != 0 ||
      !sameInode(locked, opened)) {
    const int why = fd_ < 0 ? errno : 0;
    // Our name, if it still is, goes with the file that failed.
    struct stat named;
    if (::fstat(lockFd_, &locked) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        sameInode(locked, named))
      ::unlink(path.c_str());
    close();
    if (why != 0) return fail(why, error);
    if (error != nullptr) *error = kHeldByAnotherRun;
    return false;
  }
  path_ = path;
  return true;
}

bool HeldFile::remove(std::string* error) {
  if (fd_ < 0) return true;
  struct stat mine;
  struct stat named;
  int why = 0;
  if (::fstat(fd_, &mine) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
      sameInode(mine, named) && ::unlink(path_.c_str()) != 0 && errno != ENOENT)
    why = errno;
  close();
  return why == 0 || fail(why, error);
}

void HeldFile::close() {
  if (fd_ >= 0) ::close(fd_);
  if (lockFd_ >= 0) ::close(lockFd_);
  fd_ = -1;
  lockFd_ = -1;
  path_.clear();
}

}  // namespace folioset::platform
