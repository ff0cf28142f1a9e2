// Where composed pages go. The composer sees the destination only through
// this interface.
#ifndef FOLIOSET_COMPOSE_PAGE_SINK_H_
#define FOLIOSET_COMPOSE_PAGE_SINK_H_

#include <string>
#include <string_view>

namespace folioset {

// The composer calls, in this order:
//   open, writeSetup, { beginPage, writeLine..., endPage }..., writeReset, close
// Every page begun is ended. After Esc nothing more is written: the page in
// hand ends with an empty eject (its footer is not written) and no reset
// follows. After any failure the composer only calls close(), ignoring its
// result, and stops.
//
// Each call returns false with the reason in `error` when the destination
// cannot take it; the composer names the file in the message.
class PageSink {
 public:
  virtual ~PageSink() = default;

  // Starts the destination; nothing is written before. A file already
  // there need not change before the run is done with it.
  virtual bool open(std::string* error) = 0;

  // The printer control strings of the run, possibly empty: the setup goes
  // before the first page, the reset after the last. They are meant for a
  // printer and need not be kept by a destination that is not one.
  virtual bool writeSetup(std::string_view setup, std::string* error) = 0;
  virtual bool writeReset(std::string_view reset, std::string* error) = 0;

  virtual bool beginPage(std::string* error) = 0;
  // One line of the page, titles and footers included, without a line end.
  // `text` is only valid during the call.
  virtual bool writeLine(std::string_view text, std::string* error) = 0;
  // `eject` is the run's eject string after the footer, or empty when the
  // page was cut short or had no rows at all.
  virtual bool endPage(std::string_view eject, std::string* error) = 0;

  // Finishes the destination; reports a failure of the last writes. Also
  // called after a failed open() or write.
  virtual bool close(std::string* error) = 0;
};

// A sink that writes a file: the pages take the place of the file of that
// name only when committed after close(); until then, and when the sink goes
// without it, the file there is untouched.
class FilePageSink : public PageSink {
 public:
  // See platform::OutputFile::commit.
  virtual bool commit(bool mayReplace, std::string* error) = 0;
};

}  // namespace folioset

#endif  // FOLIOSET_COMPOSE_PAGE_SINK_H_
