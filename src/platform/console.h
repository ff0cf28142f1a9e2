// The console: text output with the few screen operations the program uses.
// On a terminal that knows cursor movement they are relative ANSI moves,
// never a clear or an absolute position, so the user's earlier output stays;
// otherwise plain text (a move to a row starts a new line). On a terminal
// the progress line is rewritten in place; to a file or pipe each one shown
// is a line of its own, and not every one is shown.
#ifndef FOLIOSET_PLATFORM_CONSOLE_H_
#define FOLIOSET_PLATFORM_CONSOLE_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace folioset::platform {

// What the other end of the console can take.
struct TerminalSupport {
  bool interactive = false;    // a person watches: every write shows at once
  bool cursorControl = false;  // relative moves and erases may be written
  bool emphasis = false;       // bold may be written
  int width = 0;               // columns; 0 when unknown
};

// A terminal that knows cursor movement: TERM set and not "dumb". NO_COLOR
// (set to anything) turns emphasis off. Pure, for the tests.
TerminalSupport terminalSupport(bool isTerminal, const char* term,
                                const char* noColor, int width);
// The same for standard output and the environment.
TerminalSupport stdoutSupport();
// The same for descriptor `fd` (standard error when the pages take
// standard output).
TerminalSupport descriptorSupport(int fd);

class Console {
 public:
  // Writes to `out` (usually stdout), as `support` allows.
  Console(std::FILE* out, TerminalSupport support);
  // Collects everything in `sink` instead; plain text unless told otherwise.
  explicit Console(std::string* sink, TerminalSupport support = {});
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;


  void write(std::string_view text);
  void endLine();
  void writeLine(std::string_view text) { write(text); endLine(); }
  // Makes the cursor's line row 1: on a terminal, after a line end when the
  // cursor is not at the start of a line.
  void startOnFreshLine();
  // Moves the cursor to column 1 of `row` (1-based, counted from the line of
  // startOnFreshLine), down by line ends or up relative to where it is;
  // moving back up erases what the console wrote below.
  void moveToRow(int row);
  // Moves the cursor to column 1 of its current row.
  void moveToColumnOne();
  // Bold on or off, where the terminal takes it.
  void setEmphasis(bool on);
  // Blanks the row from the cursor to its end; the cursor stays.
  void clearToLineEnd();
  // Writes `text` as the progress line, replacing the previous one, at
  // `atMilliseconds` on a steady clock. Not to a terminal: the first one of
  // a series and the last (written when the series ends) always show, the
  // others when a second has passed since the last one shown.
  void progress(std::string_view text, int64_t atMilliseconds);
  // Ends a series of progress lines so that later text starts on a fresh
  // line.
  void endProgress();
  // The cursor's row (1-based) as far as this console has moved it.
  int cursorRow() const { return row_; }
  void flush();

 private:
  void emit(std::string_view bytes);
  void emitLine(std::string_view text);
  void logProgress(std::string_view text, int64_t atMilliseconds);
  void settleProgress();

  std::FILE* out_ = nullptr;
  std::string* sink_ = nullptr;
  TerminalSupport support_;
  bool progressPending_ = false;  // on a terminal: a line without its end
  // Not to a terminal: a series has begun, and the latest line not yet shown.
  bool progressLogged_ = false;
  int64_t progressShownAt_ = 0;
  bool progressHeld_ = false;
  std::string heldProgress_;
  int row_ = 1;
  int column_ = 0;
  std::string buffer_;
};

}  // namespace folioset::platform

#endif  // FOLIOSET_PLATFORM_CONSOLE_H_
