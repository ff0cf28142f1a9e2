// The console: text output with the few screen operations the program uses.
// On a terminal they are ANSI sequences; otherwise plain text (a clear is
// nothing, a move to a row starts a new line, the progress line is rewritten
// with CR and ended with LF).
#ifndef FOLIOSET_PLATFORM_CONSOLE_H_
#define FOLIOSET_PLATFORM_CONSOLE_H_

#include <cstdio>
#include <string>
#include <string_view>

namespace folioset::platform {

enum Colour { kBlack = 0, kWhite = 7, kBrightWhite = 15 };

// True when standard output is a terminal.
bool stdoutIsTerminal();

class Console {
 public:
  // Writes to `out` (usually stdout); `terminal` selects ANSI behaviour.
  Console(std::FILE* out, bool terminal);
  // Collects everything in `sink` instead, behaving as a non-terminal.
  explicit Console(std::string* sink);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  bool isTerminal() const { return terminal_; }

  void write(std::string_view text);
  void endLine();
  void writeLine(std::string_view text) { write(text); endLine(); }
  // Clears the screen; the cursor goes to the top left corner.
  void clearScreen();
  // Moves the cursor to column 1 of `row` (1-based).
  void moveToRow(int row);
  // Moves the cursor to column 1 of its current row.
  void moveToColumnOne();
  void setColour(Colour foreground, Colour background);
  // Blanks the row from the cursor to its end; the cursor stays.
  void clearToLineEnd();
  // Writes `text` as the progress line, replacing the previous one.
  void progress(std::string_view text);
  // Ends a pending progress line so that later text starts on a fresh line.
  void endProgress();
  // The cursor's row (1-based) as far as this console has moved it.
  int cursorRow() const { return row_; }
  void flush();

 private:
  void emit(std::string_view bytes);
  void settleProgress();

  std::FILE* out_ = nullptr;
  std::string* sink_ = nullptr;
  bool terminal_ = false;
  bool progressPending_ = false;
  int row_ = 1;
  int column_ = 0;
  std::string buffer_;
};

}  // namespace folioset::platform

#endif  // FOLIOSET_PLATFORM_CONSOLE_H_
