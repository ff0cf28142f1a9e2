// Reads a text file line by line through a large buffer. A line ends at
// CR LF, at a lone CR or at a lone LF; NUL bytes are dropped; a Ctrl-Z byte
// ends the file.
#ifndef FOLIOSET_PLATFORM_TEXT_READER_H_
#define FOLIOSET_PLATFORM_TEXT_READER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace folioset::platform {

class TextReader {
 public:
  TextReader() = default;
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Opens `name` (found case-insensitively; "-" is standard input). On
  // failure `error` gets the system's reason. With `regularOnly` anything
  // but a regular file is refused at once (see openForReading).
  bool open(const std::string& name, std::string* error, bool regularOnly = false);
  // Reads the next line into `line` (without its end). False at the end of
  // the file, when no line is left.
  bool readLine(std::string* line);
  // Appends the next part of the current line to `part`: at most `limit`
  // bytes (at least one), so that a line of any length can be read in
  // bounded memory. False at the end of the file, when no line is left.
  // lineEnded() then says whether the part ended its line; if not, the next
  // call continues it, and at least one more byte of it is there.
  bool readLinePart(std::string* part, size_t limit);
  // The same part where it lies, valid until the next read: a line that the
  // buffer holds whole is not copied.
  bool nextLinePart(std::string_view* part, size_t limit);
  bool lineEnded() const { return lineEnded_; }
  // True when no byte of the last part read is above 127.
  bool lastPartIsPlain() const { return (partBits_ & 0x8080808080808080ULL) == 0; }
  // True when the last readLine() found the end of the file.
  bool atEnd() const { return done_; }
  // A read error met on the way, "" when none.
  const std::string& error() const { return error_; }
  void close();

 private:
  bool fill();

  int fd_ = -1;
  std::vector<char> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;  // no more bytes from the file
  bool done_ = false;
  bool lineEnded_ = true;  // the last part read ended its line
  uint64_t partBits_ = 0;  // the bytes of the last part read, folded together
  std::string error_;
  std::string assembled_;  // a part that the buffer does not hold whole
};

}  // namespace folioset::platform

#endif  // FOLIOSET_PLATFORM_TEXT_READER_H_
