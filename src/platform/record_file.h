// Record files: records of any length up to kMaxRecordLength, appended
// through a large buffer and read back by record number. Each record is its
// length (one byte below 128, else two) followed by its bytes; the offset of
// every so many records is kept, so finding a record costs a short scan and
// memory stays bounded whatever the size of the file.
//
// Reading keeps one window of consecutive records per stream, so a caller
// that walks several runs of records at once (the columns of a page) costs
// one large read per window, not one per record, and the windows share
// their records, so none is read twice. The reader reads through the
// writer's own descriptor: nothing is opened again by name.
#ifndef FOLIOSET_PLATFORM_RECORD_FILE_H_
#define FOLIOSET_PLATFORM_RECORD_FILE_H_

#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/held_file.h"

namespace folioset::platform {

// The longest record; two bytes of length hold it.
constexpr size_t kMaxRecordLength = 0x7fff;

// Where every `every`-th record starts. Past `limit` offsets every other one
// goes and the step doubles, so the index stays small for any file.
struct RecordIndex {
  int64_t every = 64;
  size_t limit = size_t{1} << 16;
  std::vector<int64_t> offsets;  // offsets[i] is where record i * every + 1 starts
  int64_t due = 0;  // the count of records before the next offset kept

  // `recordsBefore` records precede the one starting at `offset`.
  void note(int64_t recordsBefore, int64_t offset) {
    if (recordsBefore == due) keep(offset);
  }

 private:
  void keep(int64_t offset);
};

class RecordWriter {
 public:
  RecordWriter() = default;
  // An index of every `indexEvery`-th record, thinned past `indexLimit`.
  RecordWriter(int64_t indexEvery, size_t indexLimit);
  ~RecordWriter() { letGo(); }
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Creates the file, held by this process (see HeldFile): a link left in
  // its place is removed, never followed; a file another process holds is
  // refused.
  bool create(const std::string& path, std::string* error);
  // A record longer than kMaxRecordLength is refused.
  bool append(const char* record, size_t length, std::string* error) {
    return append(record, length, nullptr, 0, error);
  }
  // The record made of `head` followed by `tail`. Inline: a record a staged
  // line, and nearly every one goes straight into the buffer.
  bool append(const char* head, size_t headLength, const char* tail, size_t tailLength,
              std::string* error) {
    const size_t length = headLength + tailLength;
    char* at = length < 0x80 && used_ + 1 + length <= kWriteBuffer && !closed_ &&
                       file_.isOpen()
                   ? takeShortRecord(length)
                   : startRecord(length, error);
    if (at == nullptr) return false;
    // An empty piece may come without storage, which memcpy must not get.
    if (headLength > 0) std::memcpy(at, head, headLength);
    if (tailLength > 0) std::memcpy(at + headLength, tail, tailLength);
    return true;
  }
  // Writes out what is buffered and ends the writing: what is appended
  // after it is refused. The file stays open and held, for a RecordReader.
  bool close(std::string* error);
  // Removes the file's name while it is still this file's, and lets go.
  bool remove(std::string* error);
  // Lets go of the file without removing it: the name stays, as after a
  // run that stopped.
  void letGo();
  // Held: created, and neither removed nor let go.
  bool isOpen() const { return file_.isOpen(); }
  bool isClosed() const { return closed_; }
  int64_t records() const { return records_; }

 private:
  friend class RecordReader;
  bool flush(std::string* error);
  // Room for a record of `length` bytes, its length written in front; null
  // when it cannot be had (`error` says why).
  char* startRecord(size_t length, std::string* error);
  // The same for a record shorter than 128 bytes that the buffer has room
  // for: its length is one byte.
  char* takeShortRecord(size_t length) {
    index_.note(records_, flushed_ + static_cast<int64_t>(used_));
    char* at = buffer_.get() + used_;
    *at++ = static_cast<char>(length);
    used_ += 1 + length;
    ++records_;
    return at;
  }
  static constexpr size_t kWriteBuffer = 256 * 1024;

  HeldFile file_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  int64_t flushed_ = 0;  // bytes in the file
  int64_t records_ = 0;
  bool closed_ = false;
  RecordIndex index_;
  int64_t indexEvery_ = RecordIndex().every;
};

class RecordReader {
 public:
  RecordReader() = default;
  ~RecordReader();
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // Closes the writer and reads what it wrote, through a copy of its
  // descriptor.
  bool open(RecordWriter& writer, std::string* error);
  // *record points at record n (1-based) inside one of the windows, and
  // *length says how long it is; valid until the next view. nullptr for a
  // record beyond the end or one given back by release(). `stream` names
  // the window looked in first (one per page column).
  bool view(int64_t n, int stream, const char** record, size_t* length, std::string* error) {
    // Most records lie in their stream's window: no call.
    if (n >= 1 && n <= records_ && !windows_.empty()) {
      const size_t s = static_cast<size_t>(stream < 0 ? 0 : stream) % windows_.size();
      const Window& w = windows_[lastWindow_[s]];
      if (w.holds(n)) {
        const Slot& slot = w.slots[static_cast<size_t>(n - w.first)];
        *record = w.data.data() + slot.at;
        *length = slot.length;
        return true;
      }
    }
    return refill(n, stream, record, length, error);
  }
  // How many windows to keep; memory is bounded whatever the count.
  void setStreams(int count);
  int64_t records() const { return records_; }
  // Bytes taken from the file so far.
  int64_t bytesRead() const { return bytesRead_; }
  // Records before n will not be read again: the file may give back their
  // storage (and the memory that caches it) in whole steps of `bytes`, so
  // a large file does not hold all of its pages until it is deleted. They
  // read as beyond the end afterwards; the file keeps its size. Only where
  // holes are supported. The work is done on another thread; close() waits
  // for it.
  void release(int64_t n);
  // 0 turns releasing off. Kept across open().
  void setReleaseStep(int64_t bytes) { releaseStep_ = bytes < 0 ? 0 : bytes; }
  void close();

 private:
  struct Slot {
    uint32_t at;  // of the record's bytes in the window
    uint32_t length;
  };
  struct Window {
    int64_t first = 0;  // record number of slots[0]; 0 when empty
    int64_t count = 0;
    int64_t offset = 0;  // in the file, of data[0]
    std::vector<char> data;
    std::vector<Slot> slots;
    bool holds(int64_t n) const { return first != 0 && n >= first && n < first + count; }
    // Where the record after the last one held starts.
    int64_t end() const {
      const Slot& last = slots[static_cast<size_t>(count - 1)];
      return offset + last.at + last.length;
    }
  };

  bool refill(int64_t n, int stream, const char** record, size_t* length,
              std::string* error);
  // The nearest record at or before n whose offset is known.
  void knownStart(int64_t n, int64_t* first, int64_t* offset) const;
  // Fills `w` from record `first` at `offset`, up to `most` records and
  // never from `upto` on.
  bool fill(Window& w, int64_t first, int64_t offset, int64_t most, int64_t upto,
            std::string* error);

  int fd_ = -1;
  int64_t records_ = 0;
  int64_t fileBytes_ = 0;
  RecordIndex index_;
  size_t windowBytes_ = 0;
  int64_t windowRecords_ = 0;
  int64_t bytesRead_ = 0;
  int64_t releaseStep_ = int64_t{64} << 20;
  int64_t released_ = 0;  // bytes from the start already given back
  bool canRelease_ = false;
  std::future<bool> releasing_;
  std::vector<Window> windows_;
  // Per stream, the window its last record was found in: the columns of a
  // page share windows, and a column keeps finding its records in the same
  // one.
  std::vector<size_t> lastWindow_;
};

}  // namespace folioset::platform

#endif  // FOLIOSET_PLATFORM_RECORD_FILE_H_
