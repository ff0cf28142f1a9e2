/*
 * Reads a regular file in two ways: readAt reads at an absolute offset with pread, and read goes
 * sequentially through a 1 MiB buffer. open resolves the name through openForReading and refuses
 * anything but a regular file. seek and read share position_, pos_ and end_: pos_ and end_ mark
 * the consumed and filled bytes of buffer_.
 */
#include "platform/binary_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace folioset::platform {

namespace {
constexpr size_t kBufferSize = 1024 * 1024;
}

BinaryFile::~BinaryFile() { close(); }

bool BinaryFile::open(const std::string& name, std::string* error) {
  close();
  fd_ = openForReading(name, error);
  if (fd_ < 0) return false;
  struct stat st;
  if (fstat(fd_, &st) != 0) {
    if (error != nullptr) *error = systemError(errno);
    close();
    return false;
  }
  // Read by position: a pipe or a device cannot be.
  if (!S_ISREG(st.st_mode)) {
    if (error != nullptr) *error = "not a regular file";
    close();
    return false;
  }
  size_ = st.st_size;
  position_ = 0;
  // An empty window makes the first read refill from offset 0.
  pos_ = end_ = 0;
  return true;
}

void BinaryFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
  buffer_.shrink_to_fit();
  pos_ = end_ = 0;
}

int64_t BinaryFile::readAt(int64_t offset, char* out, int64_t length) {
  if (fd_ < 0 || offset < 0 || length < 0) return -1;
  int64_t done = 0;
  while (done < length) {
    ssize_t n = ::pread(fd_, out + done, static_cast<size_t>(length - done), offset + done);
    // A signal interrupted the call before any data arrived, so it is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // End of file: the count read so far is returned short.
    if (n == 0) break;
    done += n;
  }
  return done;
}

void BinaryFile::seek(int64_t offset) {
  position_ = offset < 0 ? 0 : offset;
  pos_ = end_ = 0;
}

int64_t BinaryFile::read(char* out, int64_t length) {
  if (fd_ < 0 || length < 0) return -1;
  // The buffer is allocated lazily and released again by close.
  if (buffer_.empty()) buffer_.resize(kBufferSize);
  int64_t done = 0;
  while (done < length) {
    if (pos_ >= end_) {
      // Moving past the consumed chunk makes position_ the offset of the next refill; after
      // seek(100) and a full buffer, the next read asks pread for offset 100 + 1048576.
      position_ += static_cast<int64_t>(end_);
      pos_ = end_ = 0;
      int64_t n = readAt(position_, buffer_.data(), static_cast<int64_t>(buffer_.size()));
      if (n < 0) return -1;
      if (n == 0) break;
      end_ = static_cast<size_t>(n);
    }
    size_t take = std::min(end_ - pos_, static_cast<size_t>(length - done));
    std::memcpy(out + done, buffer_.data() + pos_, take);
    pos_ += take;
    done += static_cast<int64_t>(take);
  }
  return done;
}

}  // namespace folioset::platform
