// Fixed-length record files: appended through a large buffer, read back by
// record number. Reading keeps one window of consecutive records per stream,
// so a caller that walks several runs of records at once (the columns of a
// page) costs one large read per window, not one per record, and the windows
// share their records, so none is read twice.
#ifndef FOLIOSET_PLATFORM_RECORD_FILE_H_
#define FOLIOSET_PLATFORM_RECORD_FILE_H_

#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "platform/output_file.h"

namespace folioset::platform {

class RecordWriter {
 public:
  // Removes whatever has that name and creates the file exclusively, never
  // through a link left in its place.
  bool create(const std::string& path, std::string* error);
  bool append(const char* record, size_t length, std::string* error);
  bool close(std::string* error);
  bool isOpen() const { return file_.isOpen(); }

 private:
  OutputFile file_;
};

class RecordReader {
 public:
  RecordReader() = default;
  ~RecordReader();
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  bool open(const std::string& path, int recordLength, std::string* error);
  // Copies record n (1-based) into `out` (recordLength bytes). A record beyond
  // the end of the file reads as NUL bytes. `stream` names the window looked
  // in first (one per page column).
  bool read(int64_t n, char* out, int stream, std::string* error);
  // Like read, without the copy: *record points at record n inside one of
  // the windows, valid until the next read or view; nullptr for a record
  // beyond the end.
  bool view(int64_t n, int stream, const char** record, std::string* error) {
    // Most records lie in their stream's window: no call, no copy.
    if (n >= 1 && n <= recordsInFile_ && !windows_.empty()) {
      const Window& w = windows_[static_cast<size_t>(stream < 0 ? 0 : stream) % windows_.size()];
      if (const char* held = w.find(n, recordLength_)) {
        *record = held;
        return true;
      }
    }
    return refill(n, record, error);
  }
  // How many windows to keep; memory is bounded whatever the count.
  void setStreams(int count);
  // Bytes taken from the file so far.
  int64_t bytesRead() const { return bytesRead_; }
  // Records before n will not be read again: the file may give back their
  // storage (and the memory that caches it) in whole steps of `bytes`, so
  // a large file does not hold all of its pages until it is deleted. They
  // read as NUL bytes afterwards; the file keeps its size. Only a reader
  // that may write the file does this, and only where holes are supported.
  // The work is done on another thread; close() waits for it.
  void release(int64_t n);
  // 0 turns releasing off. Kept across open().
  void setReleaseStep(int64_t bytes) { releaseStep_ = bytes < 0 ? 0 : bytes; }
  void close();

 private:
  bool refill(int64_t n, const char** record, std::string* error);

  struct Window {
    int64_t first = 0;  // record number of data[0]; 0 when empty
    int64_t count = 0;
    std::vector<char> data;
    // Record n inside this window, nullptr when it holds no such record.
    const char* find(int64_t n, int recordLength) const {
      if (first == 0 || n < first || n >= first + count) return nullptr;
      return data.data() + (n - first) * recordLength;
    }
  };
  int fd_ = -1;
  int recordLength_ = 0;
  int64_t recordsInFile_ = 0;
  int64_t windowRecords_ = 0;
  int64_t bytesRead_ = 0;
  int64_t releaseStep_ = int64_t{64} << 20;
  int64_t released_ = 0;  // bytes from the start already given back
  bool canRelease_ = false;
  std::future<bool> releasing_;
  std::vector<Window> windows_;
};

}  // namespace folioset::platform

#endif  // FOLIOSET_PLATFORM_RECORD_FILE_H_
