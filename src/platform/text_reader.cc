#include "platform/text_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/files.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace folioset::platform {

namespace {
constexpr size_t kBufferSize = 256 * 1024;
constexpr char kCtrlZ = 26;

// Eight bytes at a time: a byte of `word` equal to `c` sets its high bit in
// the result (exact for the lowest such byte, which is all that is used).
inline uint64_t bytesEqual(uint64_t word, unsigned char c) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  const uint64_t x = word ^ (kOnes * c);
  return (x - kOnes) & ~x & kHighs;
}

// The first CR, LF, NUL or Ctrl-Z in [p, end), or end. Lines are mostly
// plain bytes, so scanning them word by word is what reading costs; the
// bytes before the break are folded into `seen` on the way, which tells
// whether any of them is above 127 at no extra pass.
[[gnu::always_inline]] inline const char* findLineBreak(const char* p, const char* end,
                                                       uint64_t& seen) {
#if defined(__SSE2__)
  // Sixteen at a time where the instructions are there. The four breaks are
  // control bytes, which text seldom holds, so a block is first asked only
  // whether it has any.
  const __m128i lastControl = _mm_set1_epi8(0x1f);
  __m128i high = _mm_setzero_si128();
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, lastControl), v)) != 0) {
      const __m128i breaks = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                       _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
          _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()),
                       _mm_cmpeq_epi8(v, _mm_set1_epi8(kCtrlZ))));
      const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(breaks));
      if (hits != 0) {
        const unsigned before = static_cast<unsigned>(__builtin_ctz(hits));
        const unsigned highBytes = static_cast<unsigned>(_mm_movemask_epi8(high)) |
                                   (static_cast<unsigned>(_mm_movemask_epi8(v)) &
                                    ((1u << before) - 1));
        if (highBytes != 0) seen |= 0x80;
        return p + before;
      }
    }
    high = _mm_or_si128(high, v);
    p += 16;
  }
  if (_mm_movemask_epi8(high) != 0) seen |= 0x80;
#endif
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    const uint64_t hits = bytesEqual(word, '\r') | bytesEqual(word, '\n') |
                          bytesEqual(word, '\0') |
                          bytesEqual(word, static_cast<unsigned char>(kCtrlZ));
    if (hits != 0) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      const unsigned before = static_cast<unsigned>(__builtin_ctzll(hits)) >> 3;
      if (before > 0) seen |= word & (~0ULL >> (64 - 8 * before));
      return p + before;
#else
      break;
#endif
    }
    seen |= word;
    p += 8;
  }
  while (p < end && *p != '\r' && *p != '\n' && *p != '\0' && *p != kCtrlZ) {
    seen |= static_cast<unsigned char>(*p);
    ++p;
  }
  return p;
}
}  // namespace

TextReader::~TextReader() { close(); }

bool TextReader::open(const std::string& name, std::string* error, bool regularOnly) {
  close();
  fd_ = openForReading(name, error, regularOnly);
  if (fd_ < 0) return false;
  buffer_.resize(kBufferSize);
  pos_ = end_ = 0;
  eof_ = done_ = false;
  lineEnded_ = true;
  error_.clear();
  return true;
}

void TextReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool TextReader::fill() {
  if (eof_ || fd_ < 0) return false;
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = systemError(errno);
      eof_ = true;
      return false;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    pos_ = 0;
    end_ = static_cast<size_t>(n);
    return true;
  }
}

bool TextReader::readLine(std::string* line) {
  line->clear();
  return readLinePart(line, std::numeric_limits<size_t>::max());
}

bool TextReader::nextLinePart(std::string_view* part, size_t limit) {
  if (lineEnded_ && !done_ && pos_ < end_ && limit > 0) {
    // A line ended by CR or LF inside the buffer, and for a CR the byte
    // after it there as well: the part is seen in place.
    const char* data = buffer_.data();
    const size_t stop = limit < end_ - pos_ ? pos_ + limit : end_;
    uint64_t seen = 0;
    const size_t at =
        static_cast<size_t>(findLineBreak(data + pos_, data + stop, seen) - data);
    if (at < stop && (data[at] == '\n' || (data[at] == '\r' && at + 1 < end_))) {
      *part = std::string_view(data + pos_, at - pos_);
      partBits_ = seen;
      pos_ = at + 1;
      if (data[at] == '\r' && data[pos_] == '\n') ++pos_;
      return true;
    }
  }
  assembled_.clear();
  const bool any = readLinePart(&assembled_, limit);
  *part = assembled_;
  return any;
}

bool TextReader::readLinePart(std::string* part, size_t limit) {
  if (limit == 0) limit = 1;
  // A line that has begun exists even if nothing more of it comes.
  bool any = !lineEnded_;
  lineEnded_ = true;
  partBits_ = 0;
  if (done_) return false;
  size_t taken = 0;
  for (;;) {
    if (pos_ >= end_ && !fill()) {
      done_ = true;
      return any;
    }
    const char* data = buffer_.data();
    if (taken < limit) {
      const size_t room = limit - taken;
      const size_t stop = room < end_ - pos_ ? pos_ + room : end_;
      const size_t start = pos_;
      pos_ = static_cast<size_t>(findLineBreak(data + pos_, data + stop, partBits_) - data);
      if (pos_ > start) {
        part->append(data + start, pos_ - start);
        taken += pos_ - start;
        any = true;
      }
      if (pos_ >= end_) continue;
    }
    // Either a line break or, with the part full, the byte after it:
    // the line ends here only if no kept byte follows.
    const char c = data[pos_];
    if (c != '\r' && c != '\n' && c != '\0' && c != kCtrlZ) {
      lineEnded_ = false;
      return true;
    }
    ++pos_;
    if (c == '\0') continue;
    if (c == kCtrlZ) {
      done_ = true;
      eof_ = true;
      return any;
    }
    if (c == '\r') {
      if (pos_ >= end_) fill();
      if (pos_ < end_ && buffer_[pos_] == '\n') ++pos_;
    }
    return true;
  }
}

}  // namespace folioset::platform
