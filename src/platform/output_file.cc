#include "platform/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
  if (::close(fd_) != 0 && ok) {
    if (error != nullptr) *error = systemError(errno);
    ok = false;
  }
  fd_ = -1;
  return ok;
}

}  // namespace folioset::platform
