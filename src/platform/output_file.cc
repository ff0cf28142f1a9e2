#include "platform/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace folioset::platform {

namespace {
constexpr size_t kBufferSize = 256 * 1024;
}

OutputFile::~OutputFile() {
  std::string ignored;
  close(&ignored);
}

bool OutputFile::create(const std::string& path, bool exclusive, std::string* error) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  flags |= exclusive ? (O_EXCL | O_NOFOLLOW) : O_TRUNC;
  fd_ = ::open(path.c_str(), flags, 0666);
  if (fd_ < 0) {
    if (error != nullptr) *error = systemError(errno);
    return false;
  }
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  return true;
}

bool OutputFile::flush(std::string* error) {
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error != nullptr) *error = systemError(errno);
      buffer_.clear();
      return false;
    }
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool OutputFile::write(std::string_view bytes, std::string* error) {
  if (fd_ < 0) {
    if (error != nullptr) *error = systemError(EBADF);
    return false;
  }
  if (buffer_.size() + bytes.size() > kBufferSize && !flush(error)) return false;
  if (bytes.size() >= kBufferSize) {
    buffer_.assign(bytes.data(), bytes.size());
    return flush(error);
  }
  buffer_.append(bytes.data(), bytes.size());
  return true;
}

bool OutputFile::close(std::string* error) {
  if (fd_ < 0) return true;
  bool ok = flush(error);
  if (::close(fd_) != 0 && ok) {
    if (error != nullptr) *error = systemError(errno);
    ok = false;
  }
  fd_ = -1;
  return ok;
}

}  // namespace folioset::platform
