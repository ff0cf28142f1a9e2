/*
 * Writes pages as printer text through an OutputFile: setup, reset and each eject go as given,
 * each line gets CR LF, and beginPage() writes nothing.
 */
#include "compose/text_page_sink.h"

namespace folioset {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
}

bool TextPageSink::open(std::string* error) {
  return resolved_ ? output_.open(target_, error) : output_.open(path_, error);
}

bool TextPageSink::writeSetup(std::string_view setup, std::string* error) {
  return put(setup, error);
}

bool TextPageSink::writeReset(std::string_view reset, std::string* error) {
  return put(reset, error);
}

bool TextPageSink::beginPage(std::string*) { return true; }

bool TextPageSink::writeLine(std::string_view text, std::string* error) {
  // Taken whole with its line end, as one write.
  return output_.write(text, kLineEnd, error);
}

bool TextPageSink::endPage(std::string_view eject, std::string* error) {
  return put(eject, error);
}

bool TextPageSink::close(std::string* error) { return output_.close(error); }

bool TextPageSink::commit(bool mayReplace, std::string* error) {
  return output_.commit(mayReplace, error);
}

// Empty strings skip the write call entirely.
bool TextPageSink::put(std::string_view bytes, std::string* error) {
  return bytes.empty() || output_.write(bytes, error);
}

}  // namespace folioset
