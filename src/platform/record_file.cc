#include "platform/record_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "platform/files.h"

namespace folioset::platform {

namespace {
// Read windows together stay within this many bytes, each within the
// bounds below; a record longer than its window grows that one window.
constexpr int64_t kWindowBudget = 4 * 1024 * 1024;
constexpr int64_t kMaxWindowBytes = 256 * 1024;
constexpr int64_t kMinWindowBytes = 512;
constexpr int64_t kMaxWindowRecords = 4096;

bool fail(int errnum, std::string* error) {
  if (error != nullptr) *error = systemError(errnum);
  return false;
}

// The length in front of a record: one byte below 0x80, else two with the
// high bit of the first set.
size_t putLength(char* at, size_t length) {
  if (length < 0x80) {
    at[0] = static_cast<char>(length);
    return 1;
  }
  at[0] = static_cast<char>(0x80 | (length >> 8));
  at[1] = static_cast<char>(length & 0xff);
  return 2;
}

// Reads the length at `at` of `available` bytes: false when they end first.
bool getLength(const char* at, size_t available, size_t* head, size_t* length) {
  if (available < 1) return false;
  const unsigned char first = static_cast<unsigned char>(at[0]);
  if (first < 0x80) {
    *head = 1;
    *length = first;
    return true;
  }
  if (available < 2) return false;
  *head = 2;
  *length = (size_t{first} & 0x7f) << 8 | static_cast<unsigned char>(at[1]);
  return true;
}
}  // namespace

void RecordIndex::keep(int64_t offset) {
  if (offsets.size() >= limit) {
    // Thinned: every other offset, twice the step.
    size_t kept = 0;
    for (size_t i = 0; i < offsets.size(); i += 2) offsets[kept++] = offsets[i];
    offsets.resize(kept);
    every *= 2;
    if (due % every != 0) {
      // Half way between two of the new steps: the next one is kept.
      due += every / 2;
      return;
    }
  }
  offsets.push_back(offset);
  due += every;
}

RecordWriter::RecordWriter(int64_t indexEvery, size_t indexLimit) {
  indexEvery_ = indexEvery < 1 ? 1 : indexEvery;
  index_.every = indexEvery_;
  index_.limit = indexLimit < 2 ? 2 : indexLimit;
}

bool RecordWriter::create(const std::string& path, std::string* error) {
  letGo();
  if (!file_.create(path, error)) return false;
  if (!buffer_) buffer_.reset(new char[kWriteBuffer]);
  used_ = 0;
  flushed_ = 0;
  records_ = 0;
  closed_ = false;
  index_.offsets.clear();
  index_.every = indexEvery_;
  index_.due = 0;
  return true;
}

bool RecordWriter::flush(std::string* error) {
  size_t done = 0;
  while (done < used_) {
    ssize_t n = ::write(file_.descriptor(), buffer_.get() + done, used_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno, error);
    done += static_cast<size_t>(n);
  }
  flushed_ += static_cast<int64_t>(used_);
  used_ = 0;
  return true;
}

char* RecordWriter::startRecord(size_t length, std::string* error) {
  if (!file_.isOpen() || closed_) {
    fail(EBADF, error);
    return nullptr;
  }
  if (length > kMaxRecordLength) {
    if (error != nullptr)
      *error = "a record of " + std::to_string(length) + " bytes, longer than " +
               std::to_string(kMaxRecordLength);
    return nullptr;
  }
  if (used_ + 2 + length > kWriteBuffer && !flush(error)) return nullptr;
  index_.note(records_, flushed_ + static_cast<int64_t>(used_));
  char* at = buffer_.get() + used_;
  at += putLength(at, length);
  used_ = static_cast<size_t>(at - buffer_.get()) + length;
  ++records_;
  return at;
}

bool RecordWriter::close(std::string* error) {
  if (!file_.isOpen()) return fail(EBADF, error);
  if (closed_) return true;
  closed_ = true;
  return flush(error);
}

bool RecordWriter::remove(std::string* error) {
  used_ = 0;
  closed_ = true;
  return file_.remove(error);
}

void RecordWriter::letGo() {
  // The file stays: with what was appended, as far as it can be written.
  if (file_.isOpen() && !closed_) flush(nullptr);
  used_ = 0;
  closed_ = true;
  file_.close();
}

RecordReader::~RecordReader() { close(); }

bool RecordReader::open(RecordWriter& writer, std::string* error) {
  close();
  if (!writer.close(error)) return false;
  fd_ = ::fcntl(writer.file_.descriptor(), F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) return fail(errno, error);
  records_ = writer.records_;
  fileBytes_ = writer.flushed_;
  index_ = writer.index_;
  // The writer's descriptor may write: holes can be punched.
  canRelease_ = true;
  released_ = 0;
  setStreams(1);
  return true;
}

void RecordReader::setStreams(int count) {
  if (count < 1) count = 1;
  windows_.assign(static_cast<size_t>(count), Window());
  lastWindow_.assign(static_cast<size_t>(count), 0);
  windowBytes_ = static_cast<size_t>(
      std::clamp<int64_t>(kWindowBudget / count, kMinWindowBytes, kMaxWindowBytes));
  // A slot for every record of typical length, so that small windows keep
  // their slots small too.
  windowRecords_ =
      std::clamp<int64_t>(static_cast<int64_t>(windowBytes_) / 16, 16, kMaxWindowRecords);
}

void RecordReader::knownStart(int64_t n, int64_t* first, int64_t* offset) const {
  const size_t entry = static_cast<size_t>((n - 1) / index_.every);
  if (entry < index_.offsets.size()) {
    *first = static_cast<int64_t>(entry) * index_.every + 1;
    *offset = index_.offsets[entry];
  } else {
    *first = 1;
    *offset = 0;
  }
  // A window that ends closer before n saves the scan.
  for (const Window& w : windows_) {
    if (w.first == 0) continue;
    const int64_t next = w.first + w.count;
    if (next <= n && next > *first) {
      *first = next;
      *offset = w.end();
    }
  }
}

bool RecordReader::fill(Window& w, int64_t first, int64_t offset, int64_t most,
                        int64_t upto, std::string* error) {
  w.first = 0;
  w.count = 0;
  w.offset = offset;
  if (w.data.size() < windowBytes_) w.data.resize(windowBytes_);
  // The index and the file disagree: never read past what was written.
  if (offset >= upto) return fail(EIO, error);
  for (;;) {
    const size_t want = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(w.data.size()), upto - offset));
    size_t got = 0;
    while (got < want) {
      ssize_t n = ::pread(fd_, w.data.data() + got, want - got,
                          static_cast<off_t>(offset + static_cast<int64_t>(got)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail(errno, error);
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    bytesRead_ += static_cast<int64_t>(got);
    w.slots.clear();
    size_t at = 0;
    size_t head = 0;
    size_t length = 0;
    while (static_cast<int64_t>(w.slots.size()) < most &&
           getLength(w.data.data() + at, got - at, &head, &length) &&
           head + length <= got - at) {
      w.slots.push_back({static_cast<uint32_t>(at + head), static_cast<uint32_t>(length)});
      at += head + length;
    }
    if (!w.slots.empty()) break;
    // Not one whole record: the file ended early, or the record is longer
    // than the window, which grows to hold it.
    if (got < want || got < w.data.size() || head == 0) return fail(EIO, error);
    w.data.resize(head + length);
  }
  w.first = first;
  w.count = static_cast<int64_t>(w.slots.size());
  return true;
}

bool RecordReader::refill(int64_t n, int stream, const char** record, size_t* length,
                          std::string* error) {
  *record = nullptr;
  *length = 0;
  if (n < 1 || n > records_ || fd_ < 0) return true;
  size_t& last = lastWindow_[static_cast<size_t>(stream < 0 ? 0 : stream) % windows_.size()];
  // The columns of a page lie close together, so another stream's window
  // usually holds the record already.
  for (const Window& other : windows_) {
    if (other.holds(n)) {
      last = static_cast<size_t>(&other - windows_.data());
      const Slot& slot = other.slots[static_cast<size_t>(n - other.first)];
      *record = other.data.data() + slot.at;
      *length = slot.length;
      return true;
    }
  }
  int64_t first = 0;
  int64_t offset = 0;
  knownStart(n, &first, &offset);
  // Given back: only zeros are left there.
  if (offset < released_) return true;
  // Refilled: an empty window, else the one furthest behind. The columns
  // move forward together, so the records a lagging column still needs stay
  // in the other windows and every record is read from the file once.
  Window* victim = &windows_[0];
  for (Window& candidate : windows_) {
    if (candidate.first == 0) {
      victim = &candidate;
      break;
    }
    if (candidate.first < victim->first) victim = &candidate;
  }
  Window& w = *victim;
  // No window starts between `first` and n (its end would be nearer), so
  // stopping at the next window only ever stops after n: what that one
  // holds is not read twice.
  for (;;) {
    // No window starts between `first` and n (its end would be nearer), so
    // stopping at the next window only ever stops after n: what that one
    // holds is not read twice.
    int64_t most = std::min(windowRecords_, records_ - first + 1);
    int64_t upto = fileBytes_;
    for (const Window& other : windows_) {
      if (&other != &w && other.first > n) {
        most = std::min(most, other.first - first);
        upto = std::min(upto, other.offset);
      }
    }
    if (!fill(w, first, offset, most, upto, error)) return false;
    if (w.holds(n)) break;
    // n lies further on than one window reaches from the known start.
    first += w.count;
    offset = w.end();
  }
  last = static_cast<size_t>(&w - windows_.data());
  const Slot& slot = w.slots[static_cast<size_t>(n - w.first)];
  *record = w.data.data() + slot.at;
  *length = slot.length;
  return true;
}

namespace {

// Punches [from, upto) out of the file on a thread of its own: freeing the
// pages, and on file systems that discard freed blocks waiting for the
// disk, then runs beside the composing instead of in its way. Signals stay
// with the main thread, which restores the terminal.
std::future<bool> punchBeside(int fd, int64_t from, int64_t upto) {
  auto punch = [fd, from, upto] {
    return ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, from,
                       upto - from) == 0;
  };
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  std::future<bool> done;
  try {
    done = std::async(std::launch::async, punch);
  } catch (const std::system_error&) {
    // No thread to be had: punched here, as it would be without one.
    std::promise<bool> now;
    now.set_value(punch());
    done = now.get_future();
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return done;
}

}  // namespace

void RecordReader::release(int64_t n) {
  if (!canRelease_ || releaseStep_ <= 0 || fd_ < 0 || n <= 1) return;
  // From the index alone, never a window: a record read later starts at
  // or after that offset whatever the windows hold by then.
  int64_t before = fileBytes_;
  if (n <= records_) {
    const size_t entry = static_cast<size_t>((n - 1) / index_.every);
    before = entry < index_.offsets.size() ? index_.offsets[entry] : 0;
  }
  const int64_t upto = before / releaseStep_ * releaseStep_;
  if (upto <= released_) return;
  if (releasing_.valid()) {
    // Still at the last step: this one waits for the next call.
    if (releasing_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
      return;
    if (!releasing_.get()) {
      // Nothing lost: the pages simply stay until the file is deleted.
      canRelease_ = false;
      return;
    }
  }
  releasing_ = punchBeside(fd_, released_, upto);
  released_ = upto;
}

void RecordReader::close() {
  // The punch in flight uses the descriptor.
  if (releasing_.valid()) releasing_.wait();
  releasing_ = std::future<bool>();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  records_ = 0;
  fileBytes_ = 0;
  windows_.clear();
  lastWindow_.clear();
}

}  // namespace folioset::platform
