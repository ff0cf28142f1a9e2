// Reads a text file line by line through a large buffer. A line ends at
// CR LF, at a lone CR or at a lone LF; NUL bytes are dropped; a Ctrl-Z byte
// ends the file.
#ifndef FOLIOSET_PLATFORM_TEXT_READER_H_
#define FOLIOSET_PLATFORM_TEXT_READER_H_

#include <string>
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
  std::string error_;
};

}  // namespace folioset::platform

#endif  // FOLIOSET_PLATFORM_TEXT_READER_H_
