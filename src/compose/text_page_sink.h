// Pages as a text file for a printer: CR LF line ends, the printer control
// strings and the eject string written as given.
#ifndef FOLIOSET_COMPOSE_TEXT_PAGE_SINK_H_
#define FOLIOSET_COMPOSE_TEXT_PAGE_SINK_H_

#include <string>
#include <string_view>
#include <utility>

#include "compose/page_sink.h"
#include "platform/output_file.h"

namespace folioset {

class TextPageSink : public FilePageSink {
 public:
  // Resolves `path` when opened.
  explicit TextPageSink(std::string path) : path_(std::move(path)) {}
  // A target resolved before the run's work (see platform::OutputTarget).
  explicit TextPageSink(platform::OutputTarget target)
      : target_(std::move(target)), resolved_(true) {}

  bool open(std::string* error) override;
  bool writeSetup(std::string_view setup, std::string* error) override;
  bool writeReset(std::string_view reset, std::string* error) override;
  bool beginPage(std::string* error) override;
  bool writeLine(std::string_view text, std::string* error) override;
  bool endPage(std::string_view eject, std::string* error) override;
  bool close(std::string* error) override;
  // After close(): the pages take the place of the file of that name, if
  // `mayReplace` allows (see platform::OutputFile::commit). Until then, and
  // when the sink goes without it, the file there is untouched.
  bool commit(bool mayReplace, std::string* error) override;

 private:
  bool put(std::string_view bytes, std::string* error);

  const std::string path_;
  const platform::OutputTarget target_;
  const bool resolved_ = false;
  platform::OutputFile output_;
};

}  // namespace folioset

#endif  // FOLIOSET_COMPOSE_TEXT_PAGE_SINK_H_
