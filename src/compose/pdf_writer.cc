/*
 * Writes a PDF as a stream of bytes through put(), which adds every byte to offset_ so that
 * beginObject() can record where each numbered object starts in offsets_. reserve() hands out
 * object numbers by growing offsets_. writeStream() deflates its data into compressed_, using one
 * z_stream kept across calls, and puts the exact compressed length in the stream's dictionary.
 * finish() builds the cross-reference table from offsets_ and a trailer that points at the table's
 * own offset, so it comes last, after begin() and every object. The free functions format
 * integers, thousandths, hex and text strings in PDF syntax.
 */
#include "compose/pdf_writer.h"

#include <zlib.h>

#include <cstdio>

#include "util/utf8_decode.h"

namespace folioset {

namespace {

// Fast enough to keep up with the pages and still about a seventh of the
// content's size; the difference to the default level is a few percent of
// the file and twice the time.
constexpr int kCompressionLevel = 1;

// Casts the untyped zstream_ member back to the zlib stream it holds.
z_stream* zs(void* p) { return static_cast<z_stream*>(p); }

}  // namespace

void appendHex4(std::string& out, unsigned value) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

// Code points from 0x10000 up become a surrogate pair: U+1F600 gives 0xF600 after the subtraction,
// so D83D (0xD800 + 0x3D) then DE00 (0xDC00 + 0x200).
void appendUtf16Hex(std::string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    appendHex4(out, 0xD800 + (c >> 10));
    appendHex4(out, 0xDC00 + (c & 0x3FF));
  } else {
    appendHex4(out, c);
  }
}

void appendInteger(std::string& out, int64_t value) {
  char digits[24];
  int n = 0;
  // Negating in unsigned arithmetic makes the most negative int64_t work too, where -value would
  // overflow.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) out += '-';
  while (n > 0) out += digits[--n];
}

void appendMillis(std::string& out, int64_t millis) {
  if (millis < 0) {
    out += '-';
    millis = -millis;
  }
  appendInteger(out, millis / 1000);
  // The fraction's trailing zeros are dropped: 12050 writes "12", then fraction 50 gives digits
  // "050", trimmed to ".05".
  int64_t fraction = millis % 1000;
  if (fraction == 0) return;
  out += '.';
  char digits[3] = {static_cast<char>('0' + fraction / 100),
                    static_cast<char>('0' + fraction / 10 % 10),
                    static_cast<char>('0' + fraction % 10)};
  int n = 3;
  while (digits[n - 1] == '0') --n;
  out.append(digits, static_cast<size_t>(n));
}

void appendTextString(std::string& out, std::string_view utf8) {
  bool plain = true;
  // A byte outside printable ASCII, which includes every byte of a multi-byte UTF-8 sequence,
  // sends the whole string to the hex UTF-16 form.
  for (unsigned char c : utf8)
    if (c < 0x20 || c > 0x7E) plain = false;
  if (plain) {
    out += '(';
    for (char c : utf8) {
      // Parentheses and backslash are escaped so the literal string cannot end early or unbalance.
      if (c == '(' || c == ')' || c == '\\') out += '\\';
      out += c;
    }
    out += ')';
    return;
  }
  out += "<FEFF";
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    Utf8Step step = decodeUtf8(p + i, n - i);
    char32_t c = step.codePoint;
    // A step of length 0 counts as an undecodable byte: it becomes U+FFFD and one byte is
    // consumed, so the loop always advances.
    if (step.length == 0) {
      c = 0xFFFD;  // a byte of some other code page
      step.length = 1;
    }
    appendUtf16Hex(out, c);
    i += step.length;
  }
  out += '>';
}

// offsets_ starts with one slot for object 0, so the first number reserve() gives is 1.
PdfWriter::PdfWriter(platform::OutputFile& out) : out_(out), offsets_(1, 0) {}

PdfWriter::~PdfWriter() {
  if (zstream_ != nullptr) {
    deflateEnd(zs(zstream_));
    delete zs(zstream_);
  }
}

bool PdfWriter::put(std::string_view bytes, std::string* error) {
  if (bytes.empty()) return true;
  if (!out_.write(bytes, error)) return false;
  offset_ += bytes.size();
  return true;
}

bool PdfWriter::begin(std::string* error) {
  // The second line's bytes above 127 tell a transfer program the file is
  // binary.
  return put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", error);
}

int PdfWriter::reserve() {
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size() - 1);
}

bool PdfWriter::beginObject(int number, std::string* error) {
  // The number must come from reserve(); operator[] does no bounds check.
  offsets_[static_cast<size_t>(number)] = offset_;
  std::string head;
  appendInteger(head, number);
  head += " 0 obj\n";
  return put(head, error);
}

bool PdfWriter::endObject(std::string* error) { return put("\nendobj\n", error); }

bool PdfWriter::writeObject(int number, std::string_view body, std::string* error) {
  return beginObject(number, error) && put(body, error) && endObject(error);
}

bool PdfWriter::writeStream(int number, std::string_view data, std::string_view dictionary,
                            std::string* error) {
  if (zstream_ == nullptr) {
    zstream_ = new z_stream{};
    if (deflateInit(zs(zstream_), kCompressionLevel) != Z_OK) {
      delete zs(zstream_);
      zstream_ = nullptr;
      *error = "cannot start the compression";
      return false;
    }
  } else {
    // Resetting makes each stream object a complete deflate stream of its own.
    deflateReset(zs(zstream_));
  }
  z_stream* z = zs(zstream_);
  // deflateBound sizes the buffer for the worst case, so one Z_FINISH call must end the stream;
  // any other result is an error.
  compressed_.resize(deflateBound(z, static_cast<uLong>(data.size())));
  z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z->avail_in = static_cast<uInt>(data.size());
  z->next_out = reinterpret_cast<Bytef*>(&compressed_[0]);
  z->avail_out = static_cast<uInt>(compressed_.size());
  if (deflate(z, Z_FINISH) != Z_STREAM_END) {
    *error = "cannot compress a stream";
    return false;
  }
  // avail_out counts the unused bytes, so the difference is the compressed length written as
  // /Length.
  const size_t length = compressed_.size() - z->avail_out;
  std::string head = "<< /Length ";
  appendInteger(head, static_cast<int64_t>(length));
  head += " /Filter /FlateDecode";
  if (!dictionary.empty()) {
    head += ' ';
    head += dictionary;
  }
  head += " >>\nstream\n";
  return beginObject(number, error) && put(head, error) &&
         put(std::string_view(compressed_.data(), length), error) &&
         put("\nendstream", error) && endObject(error);
}

bool PdfWriter::finish(int catalog, int info, std::string* error) {
  // The table's own start, written after startxref.
  const uint64_t xref = offset_;
  std::string table = "xref\n0 ";
  appendInteger(table, static_cast<int64_t>(offsets_.size()));
  // Entry 0 is the head of the free list with generation 65535; each later entry is a ten-digit
  // offset in a fixed 20-byte line.
  table += "\n0000000000 65535 f \n";
  char entry[32];
  for (size_t i = 1; i < offsets_.size(); ++i) {
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                  static_cast<unsigned long long>(offsets_[i]));
    table += entry;
    // Writes the table out in pieces of about 64 KiB, so many objects never build it whole in
    // memory.
    if (table.size() > 64 * 1024) {
      if (!put(table, error)) return false;
      table.clear();
    }
  }
  table += "trailer\n<< /Size ";
  appendInteger(table, static_cast<int64_t>(offsets_.size()));
  table += " /Root ";
  appendInteger(table, catalog);
  table += " 0 R /Info ";
  appendInteger(table, info);
  table += " 0 R >>\nstartxref\n";
  appendInteger(table, static_cast<int64_t>(xref));
  table += "\n%%EOF\n";
  return put(table, error);
}

}  // namespace folioset
