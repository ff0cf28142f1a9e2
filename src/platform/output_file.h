// A file written sequentially through a large buffer, and the rules by which
// an output takes the place of the file it replaces.
#ifndef FOLIOSET_PLATFORM_OUTPUT_FILE_H_
#define FOLIOSET_PLATFORM_OUTPUT_FILE_H_

#include <memory>
#include <string>
#include <string_view>

namespace folioset::platform {

// Where an output goes, decided once, before the run's work. A device, FIFO
// or socket (also behind links) is written in place under its name, never
// removed. Anything else is the file at the end of the name's links as they
// were then: the finished output is renamed over that path, and a link
// found there later is replaced, never followed.
struct OutputTarget {
  std::string path;
  bool inPlace = false;
};
// "-" is standard output, written in place. A directory is refused.
bool resolveOutputTarget(const std::string& name, OutputTarget* target,
                         std::string* error);

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates `path` (or empties it). With `exclusive`, the file must not exist
  // and a link in its place is not followed.
  bool create(const std::string& path, bool exclusive, std::string* error);
  // Starts an output without touching what is there: a file is written to
  // a fresh temporary file in its directory, which commit() puts in its
  // place; a device, FIFO or socket is written in place. Until commit() a
  // signal removes the temporary file.
  // Without `waitForReader` a FIFO that nobody reads is refused at once
  // (ENXIO) instead of waited for.
  bool open(const OutputTarget& target, std::string* error, bool waitForReader = true);
  // The same for the target `name` has now.
  bool open(const std::string& name, std::string* error, bool waitForReader = true);
  // After a successful close(): the temporary file takes the target's
  // place. Without `mayReplace` a file found there by then is kept (EEXIST).
  // Nothing to do for an output written in place.
  bool commit(bool mayReplace, std::string* error);
  // True while a temporary file stands in for the target.
  bool writesTemporaryFile() const { return !temporaryPath_.empty(); }
  bool write(std::string_view bytes, std::string* error);
  // `bytes` followed by `tail`, exactly as one write of the two joined.
  bool write(std::string_view bytes, std::string_view tail, std::string* error);
  // Flushes and closes (a temporary file also reaches the disk: fsync);
  // reports a failure of the last writes.
  bool close(std::string* error);
  bool isOpen() const { return fd_ >= 0; }

 private:
  bool flush(std::string* error);
  bool writeAll(const char* bytes, size_t size, std::string* error);
  void discardTemporaryFile();

  int fd_ = -1;
  std::string temporaryPath_;  // "" when written in place
  std::string finalPath_;      // where the temporary file goes
  // A plain array: most writes are a record or a row, copied in with one
  // memcpy and handed to the system in large blocks.
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
};

// The name standing for standard output as an output file.
constexpr const char* kStandardStream = "-";

// True when `path` is a device, FIFO or socket (also at the end of a link):
// an output there is written in place, and nothing is replaced.
bool isWrittenInPlace(const std::string& path);

// True when an output may take the place of the existing `path`: it is not
// a directory, and for a regular file the directory it lives in lets it be
// replaced and the file is not immutable. A device, FIFO or socket is
// written in place and always may. On refusal `error` gets the reason.
bool mayReplaceFile(const std::string& path, std::string* error);

}  // namespace folioset::platform

#endif  // FOLIOSET_PLATFORM_OUTPUT_FILE_H_
