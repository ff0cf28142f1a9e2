#include "textflow/readers.h"

#include <algorithm>
#include <string_view>

#include "staging/stage_line.h"
#include "staging/staging_store.h"

namespace folioset {

namespace {

void stageText(Run& run, std::string_view text) {
  setStageBuffer(run, text);
  stageLine(run, 'N');
}

// Reads the next line into `line`, reusing its storage; false at the end of
// the input. Counts the line and polls the keyboard.
bool nextLine(Run& run, platform::TextReader& input, std::string& line) {
  const bool got = input.readLine(&line);
  // A failed read must not pass for the end of the input.
  if (!input.error().empty()) {
    stopWithMessage(run, "Error reading " + run.settings.inputName + ": " +
                             input.error());
  }
  if (!got) return false;
  ++run.counters.recordsRead;
  const auto length = static_cast<int64_t>(line.size());
  if (length > run.counters.longestLine) run.counters.longestLine = length;
  if (escapePressed(run)) endRun(kExitEscape);
  return true;
}

// Wrapping needs room for at least one character a piece, or it would
// never end; a width below 1 only comes from a page that has no room.
size_t wrapWidth(const Run& run) {
  return static_cast<size_t>(std::max(run.geometry.columnWidth, 1));
}

}  // namespace

std::string readInputLine(Run& run, platform::TextReader& input,
                          int64_t& length) {
  std::string line;
  if (!nextLine(run, input, line)) {
    length = -1;
    return std::string();
  }
  length = static_cast<int64_t>(line.size());
  return line;
}

std::string wrapLine(Run& run, std::string rest, int64_t& count) {
  count = 0;
  const size_t width = wrapWidth(run);
  if (rest.size() <= width) return rest;

  const std::string& indent = run.geometry.indentString;
  // An indent that fills the column would leave a continuation no room for
  // text; such continuations go without it.
  const size_t indentLength = indent.size() < width ? indent.size() : 0;

  // The rest is `lead` blanks of indent followed by rest[pos..]; the text is
  // never moved while pieces are cut off its front.
  const std::string_view text(rest);
  size_t pos = 0;
  size_t lead = 0;
  while (lead + (text.size() - pos) > width) {
    // Blanks of the indent just put in front are no break points: breaking
    // there would stage the indent alone and rebuild the same rest forever.
    const size_t span = width - lead;
    const size_t blank = text.substr(pos, span).rfind(' ');
    // A piece ends with the blank it breaks at; that one blank is dropped
    // from the rest.
    const size_t take = blank == std::string_view::npos ? span : blank + 1;
    setStageBuffer(run, std::string_view(indent).substr(0, lead),
                   text.substr(pos, take));
    pos += take;
    lead = indentLength;
    ++count;
    stageLine(run, 'N');
  }

  if (lead > 0) {
    rest.replace(0, pos, indent);
  } else {
    rest.erase(0, pos);
  }
  return rest;
}

void truncationReader(Run& run, platform::TextReader& input) {
  const int width = run.geometry.columnWidth;
  const size_t cut = static_cast<size_t>(std::max(width, 0));
  std::string line;
  while (nextLine(run, input, line)) {
    const std::string_view text(line);
    // Decided on the whole line, form feeds included.
    if (static_cast<int64_t>(text.size()) > width) {
      ++run.counters.linesTruncated;
    }
    const size_t ff = text.find('\f');
    if (ff == std::string_view::npos) {
      stageText(run, text.substr(0, cut));
      continue;
    }
    if (ff > 0) stageText(run, text.substr(0, ff));
    if (run.geometry.columnCount > 1) {
      // Fill the current column to its end; a column that is exactly full
      // gets a whole empty column. A column of no lines needs no filling.
      const int64_t perColumn = run.geometry.textLinesPerPage;
      if (perColumn > 0) {
        const int64_t fill = perColumn - run.counters.linesStaged % perColumn;
        for (int64_t i = 0; i < fill; ++i) stageText(run, std::string_view());
      }
    } else {
      // The composer ends the page at this record.
      stageText(run, "\f");
    }
    if (ff + 1 < text.size()) stageText(run, text.substr(ff + 1));
  }
}

void wrapReader(Run& run, platform::TextReader& input) {
  std::string line;
  while (nextLine(run, input, line)) {
    int64_t count = 0;
    std::string remainder = wrapLine(run, std::move(line), count);
    run.counters.linesWrapped += count;
    stageText(run, remainder);
    line = std::move(remainder);  // keeps the storage for the next line
  }
}

void reflowReader(Run& run, platform::TextReader& input) {
  std::string paragraph;
  std::string line;
  while (nextLine(run, input, line)) {
    if (line.empty() || line[0] == ' ') {
      if (!paragraph.empty()) {
        stageText(run, paragraph);
        paragraph.clear();
      }
      // An empty line is kept as an empty record.
      if (line.empty()) stageText(run, std::string_view());
    }
    if (paragraph.empty()) {
      paragraph.assign(line);
    } else {
      paragraph.push_back(' ');
      paragraph.append(line);
    }
    int64_t ignored = 0;
    paragraph = wrapLine(run, std::move(paragraph), ignored);
  }
  if (!paragraph.empty()) stageText(run, paragraph);
}

}  // namespace folioset
