#include "util/charset_decoder.h"

#include <cerrno>

#include "util/display_text.h"

namespace folioset {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool namesUtf8(std::string_view charset) {
  return equalsIgnoringCase(charset, "UTF-8");
}

bool namesBytes(std::string_view charset) {
  return equalsIgnoringCase(charset, "BYTES");
}

CharsetDecoder::~CharsetDecoder() { close(); }

void CharsetDecoder::close() {
  if (converter_ != kClosed) iconv_close(converter_);
  converter_ = kClosed;
  name_.clear();
  keepsAscii_ = false;
}

bool CharsetDecoder::open(const std::string& name, std::string* error) {
  close();
  // An empty name would ask iconv for the locale's character set, and the
  // program must not depend on the locale.
  if (!name.empty()) converter_ = iconv_open("UTF-8", name.c_str());
  if (converter_ == kClosed) {
    if (error) *error = "unknown code page \"" + name + "\"";
    return false;
  }
  name_ = name;
  std::string ascii(128, '\0');
  for (int i = 0; i < 128; ++i) ascii[i] = static_cast<char>(i);
  std::string decoded;
  convert(ascii, decoded);
  keepsAscii_ = decoded == ascii;
  return true;
}

void CharsetDecoder::convert(std::string_view in, std::string& out) {
  // Back to the initial shift state: every call starts afresh.
  iconv(converter_, nullptr, nullptr, nullptr, nullptr);
  char* from = const_cast<char*>(in.data());
  size_t fromLeft = in.size();
  size_t used = 0;
  out.resize(in.size() * 3 + 16);
  while (fromLeft > 0) {
    char* to = out.data() + used;
    size_t toLeft = out.size() - used;
    const size_t result = iconv(converter_, &from, &fromLeft, &to, &toLeft);
    used = static_cast<size_t>(to - out.data());
    if (result != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ, or EINVAL for a sequence cut off by the end: the byte means
    // nothing in this code page and goes through as it is.
    if (used == out.size()) out.resize(out.size() * 2);
    out[used++] = *from;
    ++from;
    --fromLeft;
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(used);
}

void CharsetDecoder::decode(std::string_view in, std::string& out) {
  if (converter_ == kClosed || (keepsAscii_ && isAsciiText(in))) {
    out.assign(in.data(), in.size());
    return;
  }
  convert(in, out);
}

void CharsetDecoder::decodeInPlace(std::string& text) {
  if (converter_ == kClosed || (keepsAscii_ && isAsciiText(text))) return;
  convert(text, scratch_);
  text.swap(scratch_);
}

}  // namespace folioset
