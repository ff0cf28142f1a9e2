// Input from a legacy code page turned into UTF-8 before anything reads it,
// by the C library's iconv. A byte the code page does not define is kept as
// it is, so it is still printed exactly (and read byte by byte).
#ifndef FOLIOSET_UTIL_CHARSET_DECODER_H_
#define FOLIOSET_UTIL_CHARSET_DECODER_H_

#include <iconv.h>

#include <string>
#include <string_view>

namespace folioset {

class CharsetDecoder {
 public:
  CharsetDecoder() = default;
  ~CharsetDecoder();
  CharsetDecoder(const CharsetDecoder&) = delete;
  CharsetDecoder& operator=(const CharsetDecoder&) = delete;

  // Opens the conversion from the code page `name` (any name iconv knows,
  // in any case). False, with a reason naming it in `error`, when there is
  // no such code page; the decoder is then closed.
  bool open(const std::string& name, std::string* error);
  void close();
  bool isOpen() const { return converter_ != kClosed; }
  // The name it was opened with; "" when closed.
  const std::string& name() const { return name_; }

  // `in` in UTF-8, into `out` (replacing it). A closed decoder copies.
  void decode(std::string_view in, std::string& out);
  // The same in place, reusing the decoder's storage.
  void decodeInPlace(std::string& text);

 private:
  static inline const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);

  void convert(std::string_view in, std::string& out);

  iconv_t converter_ = kClosed;
  std::string name_;
  // ASCII bytes come out unchanged, so a line without high bytes is copied.
  bool keepsAscii_ = false;
  std::string scratch_;
};

// True for the two /CHARSET= names that are no code page: "UTF-8" (the
// line rule) and "BYTES" (every byte one character), in any case.
bool namesUtf8(std::string_view charset);
bool namesBytes(std::string_view charset);

}  // namespace folioset

#endif  // FOLIOSET_UTIL_CHARSET_DECODER_H_
