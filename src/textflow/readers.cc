#include "textflow/readers.h"

#include <algorithm>
#include <string_view>

#include "staging/stage_line.h"
#include "staging/staging_store.h"

namespace folioset {

namespace {

Outcome stageText(Run& run, std::string_view text) {
  setStageBuffer(run, text);
  return stageLine(run);
}

// Reads the next line into `line`, reusing its storage. Counts the line and
// polls the keyboard. False at the end of the input, and when the run is to
// stop, which `outcome` then says.
bool nextLine(Run& run, platform::TextReader& input, std::string& line,
              Outcome& outcome) {
  const bool got = input.readLine(&line);
  // A failed read must not pass for the end of the input.
  if (!input.error().empty()) {
    outcome = Outcome::stop("Error reading " + run.settings.inputName + ": " +
                            input.error());
    return false;
  }
  if (!got) return false;
  run.inputDecoder.decodeInPlace(line);
  ++run.counters.recordsRead;
  const auto length = static_cast<int64_t>(line.size());
  if (length > run.counters.longestLine) run.counters.longestLine = length;
  if (escapePressed(run)) {
    outcome = Outcome::end(kExitEscape);
    return false;
  }
  return true;
}

// Wrapping needs room for at least one character a piece, or it would
// never end; a width below 1 only comes from a page that has no room.
size_t wrapWidth(const Run& run) {
  return static_cast<size_t>(std::max(run.geometry.columnWidth, 1));
}

}  // namespace

Outcome readInputLine(Run& run, platform::TextReader& input, std::string& line,
                      int64_t& length) {
  Outcome outcome = Outcome::goOn();
  if (!nextLine(run, input, line, outcome)) {
    line.clear();
    length = -1;
    return outcome;
  }
  length = static_cast<int64_t>(line.size());
  return outcome;
}

Outcome wrapLine(Run& run, std::string& rest, int64_t& count) {
  count = 0;
  const size_t width = wrapWidth(run);
  if (rest.size() <= width) return Outcome::goOn();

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
    if (Outcome staged = stageLine(run); staged.stopped()) return staged;
  }

  if (lead > 0) {
    rest.replace(0, pos, indent);
  } else {
    rest.erase(0, pos);
  }
  return Outcome::goOn();
}

Outcome truncationReader(Run& run, platform::TextReader& input) {
  const int width = run.geometry.columnWidth;
  const size_t cut = static_cast<size_t>(std::max(width, 0));
  Outcome outcome = Outcome::goOn();
  std::string line;
  while (nextLine(run, input, line, outcome)) {
    const std::string_view text(line);
    // Decided on the whole line, form feeds included.
    if (static_cast<int64_t>(text.size()) > width) {
      ++run.counters.linesTruncated;
    }
    const size_t ff = text.find('\f');
    if (ff == std::string_view::npos) {
      if (Outcome staged = stageText(run, text.substr(0, cut));
          staged.stopped())
        return staged;
      continue;
    }
    if (ff > 0) {
      if (Outcome staged = stageText(run, text.substr(0, ff)); staged.stopped())
        return staged;
    }
    if (run.geometry.columnCount > 1) {
      // Fill the current column to its end; a column that is exactly full
      // gets a whole empty column. A column of no lines needs no filling.
      const int64_t perColumn = run.geometry.textLinesPerPage;
      if (perColumn > 0) {
        const int64_t fill = perColumn - run.counters.linesStaged % perColumn;
        for (int64_t i = 0; i < fill; ++i) {
          if (Outcome staged = stageText(run, std::string_view());
              staged.stopped())
            return staged;
        }
      }
    } else {
      // The composer ends the page at this record.
      if (Outcome staged = stageText(run, "\f"); staged.stopped())
        return staged;
    }
    if (ff + 1 < text.size()) {
      if (Outcome staged = stageText(run, text.substr(ff + 1));
          staged.stopped())
        return staged;
    }
  }
  return outcome;
}

Outcome wrapReader(Run& run, platform::TextReader& input) {
  Outcome outcome = Outcome::goOn();
  std::string line;
  while (nextLine(run, input, line, outcome)) {
    int64_t count = 0;
    if (Outcome wrapped = wrapLine(run, line, count); wrapped.stopped())
      return wrapped;
    run.counters.linesWrapped += count;
    if (Outcome staged = stageText(run, line); staged.stopped()) return staged;
  }
  return outcome;
}

Outcome reflowReader(Run& run, platform::TextReader& input) {
  Outcome outcome = Outcome::goOn();
  std::string paragraph;
  std::string line;
  while (nextLine(run, input, line, outcome)) {
    if (line.empty() || line[0] == ' ') {
      if (!paragraph.empty()) {
        if (Outcome staged = stageText(run, paragraph); staged.stopped())
          return staged;
        paragraph.clear();
      }
      // An empty line is kept as an empty record.
      if (line.empty()) {
        if (Outcome staged = stageText(run, std::string_view());
            staged.stopped())
          return staged;
      }
    }
    if (paragraph.empty()) {
      paragraph.assign(line);
    } else {
      paragraph.push_back(' ');
      paragraph.append(line);
    }
    int64_t ignored = 0;
    if (Outcome wrapped = wrapLine(run, paragraph, ignored); wrapped.stopped())
      return wrapped;
  }
  if (outcome.stopped()) return outcome;
  if (!paragraph.empty()) return stageText(run, paragraph);
  return Outcome::goOn();
}

}  // namespace folioset
