// The objects of a PDF file written one after another into an output file:
// numbered objects, streams compressed as they are written, and at the end
// the cross-reference table that says where each one begins. Nothing is
// held back: a page written is on its way to the disk.
#ifndef FOLIOSET_COMPOSE_PDF_WRITER_H_
#define FOLIOSET_COMPOSE_PDF_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/output_file.h"

namespace folioset {

class PdfWriter {
 public:
  explicit PdfWriter(platform::OutputFile& out);
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  // The file header.
  bool begin(std::string* error);
  // A fresh object number, to be written once later.
  int reserve();
  // `number 0 obj`, the body, `endobj`.
  bool writeObject(int number, std::string_view body, std::string* error);
  // A stream object: `data` compressed (FlateDecode), with `dictionary`
  // entries (such as "/Length1 1234") besides its length and filter.
  bool writeStream(int number, std::string_view data, std::string_view dictionary,
                   std::string* error);
  // The parts of a long object written as they come (an array of every
  // page): `number 0 obj`, any number of put(), then endObject().
  bool beginObject(int number, std::string* error);
  bool put(std::string_view bytes, std::string* error);
  bool endObject(std::string* error);
  // The cross-reference table and the trailer; every reserved object must
  // have been written.
  bool finish(int catalog, int info, std::string* error);

 private:
  platform::OutputFile& out_;
  uint64_t offset_ = 0;            // bytes written so far
  std::vector<uint64_t> offsets_;  // where each object begins; [0] unused
  void* zstream_ = nullptr;        // z_stream, reused for every stream
  std::string compressed_;
};

// Numbers as PDF writes them. A length in thousandths ("milli-points") is
// written exactly: 12345 -> "12.345", -500 -> "-0.5", 7000 -> "7".
void appendMillis(std::string& out, int64_t millis);
void appendInteger(std::string& out, int64_t value);
// A text string: literal where it is printable ASCII, else UTF-16 with its
// byte order mark, in hex.
void appendTextString(std::string& out, std::string_view utf8);

// Four hex digits of a 16-bit value; a character as UTF-16 in such digits.
void appendHex4(std::string& out, unsigned value);
void appendUtf16Hex(std::string& out, char32_t c);

}  // namespace folioset

#endif  // FOLIOSET_COMPOSE_PDF_WRITER_H_
