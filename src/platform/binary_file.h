// A file read byte for byte, by position or sequentially through a buffer.
#ifndef FOLIOSET_PLATFORM_BINARY_FILE_H_
#define FOLIOSET_PLATFORM_BINARY_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace folioset::platform {

class BinaryFile {
 public:
  BinaryFile() = default;
  ~BinaryFile();
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  // Opens `name` (found case-insensitively) for reading.
  bool open(const std::string& name, std::string* error);
  // Size of the file in bytes when it was opened.
  int64_t size() const { return size_; }
  // Reads up to `length` bytes at `offset`; returns the count read (short at
  // the end of the file), or -1 on a read error.
  int64_t readAt(int64_t offset, char* out, int64_t length);
  // Sequential reading through a large buffer, starting at `offset`.
  void seek(int64_t offset);
  // Reads up to `length` bytes from the current position; returns the count
  // read (short at the end of the file), or -1 on a read error.
  int64_t read(char* out, int64_t length);
  void close();

 private:
  int fd_ = -1;
  int64_t size_ = 0;
  int64_t position_ = 0;  // file offset of buffer_[0]
  std::vector<char> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
};

}  // namespace folioset::platform

#endif  // FOLIOSET_PLATFORM_BINARY_FILE_H_
