// A file written sequentially through a large buffer.
#ifndef FOLIOSET_PLATFORM_OUTPUT_FILE_H_
#define FOLIOSET_PLATFORM_OUTPUT_FILE_H_

#include <memory>
#include <string>
#include <string_view>

namespace folioset::platform {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates `path` (or empties it). With `exclusive`, the file must not exist
  // and a link in its place is not followed.
  bool create(const std::string& path, bool exclusive, std::string* error);
  bool write(std::string_view bytes, std::string* error);
  // `bytes` followed by `tail`, exactly as one write of the two joined.
  bool write(std::string_view bytes, std::string_view tail, std::string* error);
  // Flushes and closes; reports a failure of the last writes.
  bool close(std::string* error);
  bool isOpen() const { return fd_ >= 0; }

 private:
  bool flush(std::string* error);
  bool writeAll(const char* bytes, size_t size, std::string* error);

  int fd_ = -1;
  // A plain array: most writes are a record or a row, copied in with one
  // memcpy and handed to the system in large blocks.
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
};

}  // namespace folioset::platform

#endif  // FOLIOSET_PLATFORM_OUTPUT_FILE_H_
