/*
 * Resolves file names case-insensitively and wraps POSIX calls on what they denote. findPath first
 * tries the name as given, then walks it component by component. It keeps each component that
 * exists and otherwise substitutes a case-insensitive match from its directory. The remaining
 * functions call findPath first and then stat, open or unlink the result. "-" means standard input
 * for the readability test, for opening and for isStandardInput, and errors come back as strerror
 * text.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

namespace folioset::platform {

namespace {

// Only ASCII letters fold, so other bytes, such as UTF-8 letters, must match exactly.
char foldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool equalFolded(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  return true;
}

bool exists(const std::string& path) {
  struct stat st;
  // lstat, so a dangling link still counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name matches `component` case-insensitively;
// the first in byte order when several do.
std::string findEntry(const std::string& dir, const std::string& component) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return "";
  std::vector<std::string> matches;
  while (struct dirent* e = readdir(d)) {
    if (equalFolded(component, e->d_name)) matches.emplace_back(e->d_name);
  }
  closedir(d);
  if (matches.empty()) return "";
  // Taking the smallest name makes the choice independent of readdir's order.
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::string findPath(const std::string& name) {
  if (name.empty()) return "";
  if (exists(name)) return name;
  std::string resolved;
  size_t pos = 0;
  if (name[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  // pos becomes size + 1 after the last component, which ends the loop; for "docs/Readme.TXT" the
  // first pass leaves "docs/" and pos 5, and the second leaves pos 16, so no trailing slash is
  // added.
  while (pos <= name.size()) {
    size_t slash = name.find('/', pos);
    std::string component =
        name.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    pos = slash == std::string::npos ? name.size() + 1 : slash + 1;
    // Empty components come from doubled or trailing slashes and add nothing.
    if (component.empty()) continue;
    std::string candidate = resolved + component;
    // "." and ".." are kept as written and never searched for.
    if (component != "." && component != ".." && !exists(candidate)) {
      std::string entry = findEntry(resolved, component);
      // One unmatched component makes the whole lookup fail.
      if (entry.empty()) return "";
      candidate = resolved + entry;
    }
    resolved = candidate;
    if (pos <= name.size()) resolved += "/";
  }
  return exists(resolved) ? resolved : "";
}

namespace {
constexpr const char* kStandardInput = "-";
}

bool isReadableFile(const std::string& name) {
  if (name == kStandardInput) {
    const int flags = fcntl(STDIN_FILENO, F_GETFL);
    // F_GETFL fails when standard input is closed; any access mode but write-only can read.
    return flags != -1 && (flags & O_ACCMODE) != O_WRONLY;
  }
  // The system sees a name up to its first NUL.
  std::string path = findPath(name.substr(0, name.find('\0')));
  if (path.empty()) return false;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  // Opening and closing a FIFO to test it would let its writer go on into a
  // pipe with no reader, and the real open would then wait for ever.
  if (S_ISFIFO(st.st_mode)) return access(path.c_str(), R_OK) == 0;
  // Non-blocking, so that testing a device does not wait.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool isRegularFile(const std::string& name) {
  const std::string path = findPath(name);
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int openForReading(const std::string& name, std::string* error, bool regularOnly) {
  if (name == kStandardInput) {
    // The duplicate sits at 3 or above and is close-on-exec, so closing it leaves standard input
    // open.
    const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0 && error != nullptr) *error = systemError(errno);
    return fd;
  }
  std::string path = findPath(name);
  // With no match the name is opened as given, so open's errno gives the reason.
  if (path.empty()) path = name;
  const int fd =
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK | O_NOCTTY : 0));
  struct stat st;
  if (fd < 0) {
    const int reason = errno;
    // An unreadable directory fails with EACCES; it is still a directory.
    const bool dir = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (error != nullptr) *error = systemError(dir ? EISDIR : reason);
    return -1;
  }
  // refused holds fstat's errno, EISDIR for a directory, or 0 to accept.
  const int refused = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (refused == 0 && regularOnly && !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error != nullptr) *error = "not a regular file";
    return -1;
  }
  if (refused == 0) {
    // Later reads must wait for data as usual, so the non-blocking flag is cleared.
    if (regularOnly) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }
  ::close(fd);
  if (error != nullptr) *error = systemError(refused);
  return -1;
}

bool isStandardInput(const std::string& name) {
  if (name == kStandardInput) return true;
  const std::string path = findPath(name);
  struct stat file, in;
  // The same device and inode means standard input was redirected from this file.
  return !path.empty() && stat(path.c_str(), &file) == 0 &&
         fstat(STDIN_FILENO, &in) == 0 && file.st_dev == in.st_dev &&
         file.st_ino == in.st_ino;
}

bool pathExists(const std::string& name) { return !findPath(name).empty(); }

bool lastWriteTime(const std::string& name, LocalTime* stamp) {
  std::string path = findPath(name);
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return false;
  struct tm parts = {};
  std::time_t t = st.st_mtime;
  localtime_r(&t, &parts);
  stamp->year = parts.tm_year + 1900;
  stamp->month = parts.tm_mon + 1;
  stamp->day = parts.tm_mday;
  stamp->hour = parts.tm_hour;
  stamp->minute = parts.tm_min;
  stamp->second = parts.tm_sec;
  return true;
}

bool removeFile(const std::string& path, std::string* error) {
  // Only files are ever replaced: a device, FIFO or socket of that name is
  // left alone.
  struct stat st;
  // lstat, so a link is removed itself and its target is not judged; a missing name falls through
  // to unlink, which reports it.
  if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    if (error != nullptr) *error = S_ISDIR(st.st_mode) ? systemError(EISDIR) : "not a regular file";
    return false;
  }
  if (::unlink(path.c_str()) == 0) return true;
  if (error != nullptr) *error = systemError(errno);
  return false;
}

bool sameFile(const std::string& a, const std::string& b) {
  std::string pa = findPath(a);
  std::string pb = findPath(b);
  if (pa.empty() || pb.empty()) return false;
  struct stat sa, sb;
  // stat follows links, so a link and its target count as the same file.
  if (stat(pa.c_str(), &sa) != 0 || stat(pb.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string systemError(int errnum) { return std::strerror(errnum); }

}  // namespace folioset::platform
