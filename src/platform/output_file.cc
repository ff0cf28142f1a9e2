#include "platform/output_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/signals.h"

namespace folioset::platform {

namespace {
constexpr size_t kBufferSize = 256 * 1024;
constexpr int kMostLinks = 40;  // as the system allows in a path

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Where the file `name` names lives: the name itself, or the end of the
// chain of symbolic links at it, a dangling one included. The links stay.
bool followLinks(const std::string& name, std::string* path, std::string* error) {
  std::string at = name;
  std::vector<char> target(PATH_MAX);
  for (int hops = 0; hops < kMostLinks; ++hops) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *path = at;
      return true;
    }
    const ssize_t n = readlink(at.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) {
      if (error != nullptr) *error = systemError(n < 0 ? errno : ENAMETOOLONG);
      return false;
    }
    std::string next(target.data(), static_cast<size_t>(n));
    if (next.empty() || next[0] != '/') {
      const size_t slash = at.rfind('/');
      if (slash != std::string::npos) next = at.substr(0, slash + 1) + next;
    }
    at = next;
  }
  if (error != nullptr) *error = systemError(ELOOP);
  return false;
}

// A fresh name beside `path` that nobody can foresee, and its descriptor.
int createTemporaryBeside(const std::string& path, std::string* temporary) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  // Named after the target, so that a leftover says whose it was.
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.size() > 200) base.resize(200);
  std::string pattern = dir + "." + base + ".XXXXXX";
  const int fd = mkostemp(&pattern[0], O_CLOEXEC);
  if (fd >= 0) *temporary = pattern;
  return fd;
}

// The rights a new file of that name would get, or the ones of the file it
// replaces (and its owner, where that may be given).
void takeOverRights(int fd, const std::string& replaced) {
  struct stat st;
  if (lstat(replaced.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      [[maybe_unused]] int ignored = fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    }
    fchmod(fd, st.st_mode & 0777);
    return;
  }
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
}

bool putInPlace(const std::string& from, const std::string& to, bool mayReplace) {
  if (mayReplace) return ::rename(from.c_str(), to.c_str()) == 0;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: a link fails as well when
  // the name is taken.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

bool isWrittenInPlace(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool mayReplaceFile(const std::string& path, std::string* error) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return true;  // a dangling link: a new file
  int refused = 0;
  if (S_ISDIR(st.st_mode)) {
    refused = EISDIR;
  } else if (S_ISREG(st.st_mode)) {
    std::string final;
    if (!followLinks(path, &final, error)) return false;
    if (access(directoryOf(final).c_str(), W_OK | X_OK) != 0) {
      refused = errno;
    } else {
      // The rename at the end would fail on such a file; say so before any
      // work is done.
      const int fd = ::open(final.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      int flags = 0;
      if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
          (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0)
        refused = EPERM;
      if (fd >= 0) ::close(fd);
    }
  }
  if (refused == 0) return true;
  if (error != nullptr) *error = systemError(refused);
  return false;
}

OutputFile::~OutputFile() {
  std::string ignored;
  close(&ignored);
  discardTemporaryFile();
}

bool resolveOutputTarget(const std::string& name, OutputTarget* target,
                         std::string* error) {
  *target = OutputTarget{name, true};
  if (name == kStandardStream) return true;
  struct stat st;
  if (stat(name.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      if (error != nullptr) *error = systemError(EISDIR);
      return false;
    }
    // Followed by the system when opened: /dev/stdout leads to a pipe
    // that has no name to follow.
    if (!S_ISREG(st.st_mode)) return true;
  } else if (errno != ENOENT) {
    if (error != nullptr) *error = systemError(errno);
    return false;
  }
  target->inPlace = false;
  return followLinks(name, &target->path, error);
}

bool OutputFile::open(const std::string& name, std::string* error, bool waitForReader) {
  OutputTarget target;
  return resolveOutputTarget(name, &target, error) && open(target, error, waitForReader);
}

bool OutputFile::open(const OutputTarget& target, std::string* error, bool waitForReader) {
  std::string ignored;
  close(&ignored);
  discardTemporaryFile();
  used_ = 0;
  if (target.path == kStandardStream) {
    fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  } else if (target.inPlace) {
    // Never emptied or removed: the device or the reader gets the pages.
    fd_ = ::open(target.path.c_str(),
                 O_WRONLY | O_CLOEXEC | O_NOCTTY | (waitForReader ? 0 : O_NONBLOCK));
    if (fd_ >= 0 && !waitForReader) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    struct stat st;
    // A file put there since is not written over in place.
    if (fd_ >= 0 && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
      ::close(fd_);
      fd_ = -1;
      errno = EEXIST;
    }
  } else {
    struct stat st;
    if (lstat(target.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      if (error != nullptr) *error = systemError(EISDIR);
      return false;
    }
    finalPath_ = target.path;
    std::string temporary;
    fd_ = createTemporaryBeside(finalPath_, &temporary);
    if (fd_ >= 0) {
      temporaryPath_ = temporary;
      removeOnSignal(temporaryPath_.c_str());
      takeOverRights(fd_, finalPath_);
    }
  }
  if (fd_ < 0) {
    if (error != nullptr) *error = systemError(errno);
    return false;
  }
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  return true;
}

bool OutputFile::commit(bool mayReplace, std::string* error) {
  if (temporaryPath_.empty()) return true;
  if (fd_ >= 0 && !close(error)) return false;
  if (!putInPlace(temporaryPath_, finalPath_, mayReplace)) {
    if (error != nullptr) *error = systemError(errno);
    discardTemporaryFile();
    return false;
  }
  keepOnSignal(temporaryPath_.c_str());
  temporaryPath_.clear();
  // The new name reaches the disk with the directory.
  const int dir = ::open(directoryOf(finalPath_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    ::close(dir);
  }
  return true;
}

void OutputFile::discardTemporaryFile() {
  if (temporaryPath_.empty()) return;
  ::unlink(temporaryPath_.c_str());
  keepOnSignal(temporaryPath_.c_str());
  temporaryPath_.clear();
}

bool OutputFile::create(const std::string& path, bool exclusive, std::string* error) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  flags |= exclusive ? (O_EXCL | O_NOFOLLOW) : O_TRUNC;
  fd_ = ::open(path.c_str(), flags, 0666);
  if (fd_ < 0) {
    if (error != nullptr) *error = systemError(errno);
    return false;
  }
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  used_ = 0;
  return true;
}

bool OutputFile::flush(std::string* error) {
  const bool ok = writeAll(buffer_.get(), used_, error);
  used_ = 0;
  return ok;
}

bool OutputFile::writeAll(const char* bytes, size_t size, std::string* error) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error != nullptr) *error = systemError(errno);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool OutputFile::write(std::string_view bytes, std::string* error) {
  if (fd_ < 0) {
    if (error != nullptr) *error = systemError(EBADF);
    return false;
  }
  if (bytes.empty()) return true;  // may have no storage for memcpy
  if (used_ + bytes.size() > kBufferSize && !flush(error)) return false;
  if (bytes.size() >= kBufferSize) return writeAll(bytes.data(), bytes.size(), error);
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
  return true;
}

bool OutputFile::write(std::string_view bytes, std::string_view tail,
                       std::string* error) {
  const size_t size = bytes.size() + tail.size();
  if (fd_ < 0 || size >= kBufferSize) {
    // Closed, or more than the buffer holds: the two joined, as one write.
    std::string joined;
    joined.reserve(size);
    joined.append(bytes).append(tail);
    return write(joined, error);
  }
  if (size == 0) return true;
  if (used_ + size > kBufferSize && !flush(error)) return false;
  // An empty part may have no storage, which memcpy must not get.
  if (!bytes.empty()) std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  if (!tail.empty())
    std::memcpy(buffer_.get() + used_ + bytes.size(), tail.data(), tail.size());
  used_ += size;
  return true;
}

bool OutputFile::close(std::string* error) {
  if (fd_ < 0) return true;
  bool ok = flush(error);
  if (ok && !temporaryPath_.empty() && fsync(fd_) != 0) {
    if (error != nullptr) *error = systemError(errno);
    ok = false;
  }
  if (::close(fd_) != 0 && ok) {
    if (error != nullptr) *error = systemError(errno);
    ok = false;
  }
  fd_ = -1;
  return ok;
}

}  // namespace folioset::platform
