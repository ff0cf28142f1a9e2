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
// Read windows together stay within this many bytes.
constexpr int64_t kWindowBudget = 4 * 1024 * 1024;
constexpr int64_t kMaxWindowRecords = 1024;
}  // namespace

bool RecordWriter::create(const std::string& path, std::string* error) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      if (error != nullptr) *error = systemError(EISDIR);
      return false;
    }
    if (::unlink(path.c_str()) != 0) {
      if (error != nullptr) *error = systemError(errno);
      return false;
    }
  }
  return file_.create(path, /*exclusive=*/true, error);
}

bool RecordWriter::append(const char* record, size_t length, std::string* error) {
  return file_.write(std::string_view(record, length), error);
}

bool RecordWriter::close(std::string* error) { return file_.close(error); }

RecordReader::~RecordReader() { close(); }

bool RecordReader::open(const std::string& path, int recordLength, std::string* error) {
  close();
  // Read-write only so that release() can punch holes; a file we may not
  // write is still read.
  fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  canRelease_ = fd_ >= 0;
  if (fd_ < 0) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd_ < 0) {
    if (error != nullptr) *error = systemError(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd_, &st) != 0) {
    if (error != nullptr) *error = systemError(errno);
    close();
    return false;
  }
  recordLength_ = recordLength < 1 ? 1 : recordLength;
  recordsInFile_ = st.st_size / recordLength_;
  released_ = 0;
  setStreams(1);
  return true;
}

void RecordReader::setStreams(int count) {
  if (count < 1) count = 1;
  windows_.assign(static_cast<size_t>(count), Window());
  int64_t perWindow = kWindowBudget / (static_cast<int64_t>(count) * recordLength_);
  windowRecords_ = std::clamp<int64_t>(perWindow, 1, kMaxWindowRecords);
}

bool RecordReader::read(int64_t n, char* out, int stream, std::string* error) {
  const char* record = nullptr;
  if (!view(n, stream, &record, error)) return false;
  if (record == nullptr) {
    std::memset(out, 0, static_cast<size_t>(recordLength_));
  } else {
    std::memcpy(out, record, static_cast<size_t>(recordLength_));
  }
  return true;
}

bool RecordReader::refill(int64_t n, const char** record, std::string* error) {
  *record = nullptr;
  if (n < 1 || n > recordsInFile_ || fd_ < 0) return true;
  // The columns of a page lie close together, so another stream's window
  // usually holds the record already.
  for (const Window& other : windows_) {
    if (const char* held = other.find(n, recordLength_)) {
      *record = held;
      return true;
    }
  }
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
  w.first = 0;
  int64_t count = std::min(windowRecords_, recordsInFile_ - n + 1);
  // Up to the next window at most: what that one holds is not read twice.
  for (const Window& other : windows_) {
    if (other.first > n) count = std::min(count, other.first - n);
  }
  const int64_t want = count * recordLength_;
  // Grown once to a whole window: a shorter fill must not make the next
  // one zero the storage again.
  if (w.data.size() < static_cast<size_t>(want))
    w.data.resize(static_cast<size_t>(windowRecords_ * recordLength_));
  int64_t done = 0;
  while (done < want) {
    ssize_t got = ::pread(fd_, w.data.data() + done, static_cast<size_t>(want - done),
                          (n - 1) * recordLength_ + done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      if (error != nullptr) *error = systemError(errno);
      w.first = 0;
      return false;
    }
    if (got == 0) break;
    done += got;
  }
  bytesRead_ += done;
  w.first = n;
  w.count = done / recordLength_;
  if (w.count == 0) {
    w.first = 0;
    return true;
  }
  *record = w.data.data() + (n - w.first) * recordLength_;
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
  const int64_t before = std::min(n - 1, recordsInFile_) * recordLength_;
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
  recordsInFile_ = 0;
  windows_.clear();
}

}  // namespace folioset::platform
