#include "textflow/readers.h"

#include <algorithm>
#include <string_view>

#include "core/text_reading.h"
#include "staging/stage_line.h"
#include "staging/staging_store.h"

namespace folioset {

namespace {

// A line is read in parts of at most this many bytes. A line that fits in
// one part is judged whole by the line rule; a longer one is laid out as it
// comes, so that no line, however long, has to fit in memory.
constexpr size_t kPartBytes = 256 * 1024;
// What truncation keeps of a longer line before and after its first form
// feed: far more than the 200 columns a staged line holds.
constexpr size_t kKeptBytes = 64 * 1024;

Outcome stageText(Run& run, std::string_view text, TextReading reading) {
  return stageText(run, std::string_view(), text, reading);
}

Outcome stageText(Run& run, std::string_view text) {
  return stageText(run, text, textReading(run.settings, text));
}

// Stages the start of `text` (read by code points) that `shown` measured,
// without measuring it again.
Outcome stageMeasured(Run& run, std::string_view text, ColumnPrefix shown) {
  return stageText(run, std::string_view(), text.substr(0, shown.bytes), shown.columns);
}

// The start of `text` that fits in `columns` columns.
std::string_view columnsOf(std::string_view text, int64_t columns, TextReading reading) {
  return text.substr(0, prefixWithin(text, columns, reading).bytes);
}

// The input line being read, part by part. No part ends inside a character;
// under /TABS its tabs are expanded; and it is measured as it comes, so the
// line's width is exact however long the line is.
//
// A line that comes in one part is read by code points when it is valid
// UTF-8 and by bytes otherwise. A longer line cannot wait for its end: it is
// read by code points for as long as what has come of it is valid UTF-8, and
// by bytes from the first part that is not. Its width (the longest line, the
// truncation count) and truncation itself, which does wait for the end,
// still follow the rule for the whole line.
class InputLine {
 public:
  InputLine(Run& run, platform::TextReader& input)
      : run_(run), input_(input), tabStops_(run.settings.tabStops) {}

  // Reads the start of the next line into part(), counts the line and polls
  // the keyboard. False at the end of the input and when the run is to stop,
  // which `outcome` then says.
  bool start(Outcome& outcome) {
    bytes_ = codePointColumns_ = 0;
    ascii_ = true;
    valid_ = !keepsBytes(run_.settings);
    carry_.clear();
    if (!readPart(outcome)) return false;
    ++run_.counters.recordsRead;
    if (escapePressed(run_)) {
      outcome = Outcome::end(kExitEscape);
      return false;
    }
    return true;
  }

  // Reads the next part of the line into part(). False once the line has
  // ended, and when the run is to stop, which `outcome` then says.
  bool more(Outcome& outcome) { return !ended_ && readPart(outcome); }

  // The part as it lies, valid until the next read.
  std::string_view text() const { return text_; }
  // The same part in a string of the line's own.
  std::string& part() {
    if (text_.data() != part_.data() || text_.size() != part_.size()) {
      part_.assign(text_);
      text_ = part_;
    }
    return part_;
  }
  // True when part() ends the line.
  bool ended() const { return ended_; }
  TextReading reading() const {
    return valid_ && !ascii_ ? TextReading::kCodePoints : TextReading::kBytes;
  }
  // True when no byte of the line so far is above 127.
  bool plain() const { return ascii_; }
  // The columns of the line up to the end of part().
  int64_t width() const { return valid_ && !ascii_ ? codePointColumns_ : bytes_; }

  // Asks for the start of each line that fits in `columns` (above 0).
  void cutAt(int64_t columns) { cut_ = columns; }
  // That start of part(), when it is the line's first part and read by code
  // points; null otherwise.
  const ColumnPrefix* cut() const { return cutKnown_ && reading() == TextReading::kCodePoints ? &cutPrefix_ : nullptr; }

 private:
  bool readPart(Outcome& outcome) {
    const bool carried = !carry_.empty();
    std::string_view fresh;
    const bool got = input_.nextLinePart(&fresh, kPartBytes);
    // A failed read must not pass for the end of the input.
    if (!input_.error().empty()) {
      outcome = Outcome::stop("Error reading " + run_.settings.inputName + ": " +
                              input_.error());
      return false;
    }
    if (!got) return false;
    const bool decoded = run_.inputDecoder.isOpen();
    ended_ = input_.lineEnded();
    if (!carried && !decoded && ended_) {
      // A whole line as the reader holds it: nothing to join or convert.
      text_ = fresh;
    } else {
      part_.assign(carry_);
      carry_.clear();
      if (decoded) {
        // A code page is turned into UTF-8 before anything measures the
        // text; the carried start of a character is UTF-8 already.
        run_.inputDecoder.decode(fresh, decoded_);
        part_.append(decoded_);
      } else {
        part_.append(fresh);
      }
      if (!ended_) {
        const size_t tail = incompleteTail(part_);
        carry_.assign(part_, part_.size() - tail, tail);
        part_.resize(part_.size() - tail);
      }
      text_ = part_;
    }
    // A carried start of a character is above 127 by itself.
    measurePart(!carried && !decoded && input_.lastPartIsPlain());
    if (ended_ && width() > run_.counters.longestLine)
      run_.counters.longestLine = width();
    return true;
  }

  void measurePart(bool ascii) {
    int64_t columns = static_cast<int64_t>(text_.size());
    cutKnown_ = false;
    if (!ascii) {
      ascii_ = false;
      if (valid_) {
        // A line's first part is cut in the same pass that measures it.
        cutKnown_ = cut_ > 0 && bytes_ == 0;
        columns = cutKnown_ ? validWidth(text_, cut_, &cutPrefix_) : validWidth(text_);
        valid_ = columns >= 0;
      }
    }
    if (tabStops_ > 0 && text_.find('\t') != std::string_view::npos) {
      expanded_.clear();
      expandTabs(text_, tabStops_, width(), reading(), expanded_);
      part_.swap(expanded_);
      text_ = part_;
      columns = displayWidth(text_, reading());
      cutKnown_ = false;
    }
    bytes_ += static_cast<int64_t>(text_.size());
    if (valid_) codePointColumns_ += columns;
  }

  Run& run_;
  platform::TextReader& input_;
  const int tabStops_;
  std::string_view text_;  // the part: in the reader's buffer or in part_
  std::string part_;
  std::string carry_;     // the start of a character the next part completes
  std::string expanded_;  // reused for the tabs of every part
  std::string decoded_;   // reused for the code page of every part
  bool ended_ = true;
  bool ascii_ = true;     // no byte above 127 so far
  bool valid_ = true;     // valid UTF-8 so far (never under /CHARSET=BYTES)
  int64_t bytes_ = 0;
  int64_t codePointColumns_ = 0;  // kept while valid_
  int64_t cut_ = 0;               // what cutAt asked for; 0: no cut
  bool cutKnown_ = false;
  ColumnPrefix cutPrefix_;
};

// Wrapping needs room for at least one character a piece, or it would
// never end; a width below 1 only comes from a page that has no room.
int64_t wrapWidth(const Run& run) { return std::max(run.geometry.columnWidth, 1); }

// Keeps at most kKeptBytes of what comes before a long line's first form
// feed in `head` and of what follows it in `tail`.
void keepPart(std::string_view part, std::string& head, std::string& tail, bool& formFeed) {
  auto keep = [](std::string& kept, std::string_view text) {
    kept.append(text.substr(0, kKeptBytes - std::min(kept.size(), kKeptBytes)));
  };
  if (!formFeed) {
    const size_t ff = part.find('\f');
    keep(head, part.substr(0, ff));
    if (ff == std::string_view::npos) return;
    formFeed = true;
    part.remove_prefix(ff + 1);
  }
  keep(tail, part);
}

}  // namespace

Outcome readInputLine(Run& run, platform::TextReader& input, std::string& line,
                      int64_t& length) {
  Outcome outcome = Outcome::goOn();
  InputLine in(run, input);
  line.clear();
  length = -1;
  if (!in.start(outcome)) return outcome;
  do {
    line.append(in.text());
  } while (in.more(outcome));
  if (outcome.stopped()) return outcome;
  length = in.width();
  return outcome;
}

namespace {
Outcome wrapPieces(Run& run, std::string& rest, int64_t& count, TextReading reading,
                   int64_t* restColumns);
}  // namespace

Outcome wrapLine(Run& run, std::string& rest, int64_t& count) {
  return wrapLine(run, rest, count, textReading(run.settings, rest));
}

Outcome wrapLine(Run& run, std::string& rest, int64_t& count, TextReading reading) {
  return wrapPieces(run, rest, count, reading, nullptr);
}

namespace {

// wrapLine, also giving the columns of what is left, as the last cut found
// them.
Outcome wrapPieces(Run& run, std::string& rest, int64_t& count, TextReading reading,
                   int64_t* restColumns) {
  count = 0;
  const int64_t width = wrapWidth(run);
  const std::string& indent = run.geometry.indentString;
  // An indent that fills the column would leave a continuation no room for
  // text; such continuations go without it.
  const size_t indentLength =
      static_cast<int64_t>(indent.size()) < width ? indent.size() : 0;

  // The rest is `lead` blanks of indent followed by rest[pos..]; the text is
  // never moved while pieces are cut off its front.
  const std::string_view text(rest);
  size_t pos = 0;
  size_t lead = 0;
  for (;;) {
    const std::string_view remaining = text.substr(pos);
    const ColumnPrefix fits =
        prefixWithin(remaining, width - static_cast<int64_t>(lead), reading);
    if (fits.bytes == remaining.size()) {
      if (restColumns != nullptr) *restColumns = static_cast<int64_t>(lead) + fits.columns;
      break;
    }
    ColumnPrefix piece;
    if (fits.bytes == 0) {
      // A wide character next, with one column left behind the indent: this
      // continuation goes without it. In a column of one it goes alone.
      if (lead > 0) {
        lead = 0;
        continue;
      }
      piece = prefixWithin(remaining, 2, reading);
    } else {
      // Blanks of the indent just put in front are no break points: breaking
      // there would stage the indent alone and rebuild the same rest forever.
      const size_t blank = remaining.substr(0, fits.bytes).rfind(' ');
      // A piece ends with the blank it breaks at; that one blank is dropped
      // from the rest.
      piece = fits;
      if (blank != std::string_view::npos) {
        // Only the start of a word after the blank is measured again.
        piece.bytes = blank + 1;
        if (reading == TextReading::kCodePoints)
          piece.columns -= displayWidth(remaining.substr(blank + 1, fits.bytes - blank - 1),
                                        TextReading::kCodePoints);
      }
    }
    const std::string_view indentLead = std::string_view(indent).substr(0, lead);
    const std::string_view staged = remaining.substr(0, piece.bytes);
    Outcome put = reading == TextReading::kCodePoints
                      ? stageText(run, indentLead, staged, piece.columns)
                      : stageText(run, indentLead, staged, reading);
    pos += piece.bytes;
    lead = indentLength;
    ++count;
    if (put.stopped()) return put;
  }

  if (lead > 0) {
    rest.replace(0, pos, indent);
  } else {
    rest.erase(0, pos);
  }
  return Outcome::goOn();
}

}  // namespace

Outcome truncationReader(Run& run, platform::TextReader& input) {
  const int width = run.geometry.columnWidth;
  const int64_t cut = std::max(width, 0);
  Outcome outcome = Outcome::goOn();
  InputLine line(run, input);
  if (cut > 0) line.cutAt(cut);
  std::string head;
  std::string tail;
  while (line.start(outcome)) {
    std::string_view before;
    std::string_view after;
    bool formFeed = false;
    if (line.ended()) {
      const std::string_view text(line.text());
      const size_t ff = text.find('\f');
      formFeed = ff != std::string_view::npos;
      before = text.substr(0, ff);
      if (formFeed) after = text.substr(ff + 1);
    } else {
      // A long line: only what can be staged of it is kept.
      head.clear();
      tail.clear();
      do {
        keepPart(line.text(), head, tail, formFeed);
      } while (line.more(outcome));
      if (outcome.stopped()) return outcome;
      before = head;
      after = tail;
      // Keeping stops at a byte count, which may fall inside a character.
      if (line.reading() == TextReading::kCodePoints) {
        before.remove_suffix(incompleteTail(before));
        after.remove_suffix(incompleteTail(after));
      }
    }
    const TextReading reading = line.reading();
    // Decided on the whole line, form feeds included.
    if (line.width() > width) ++run.counters.linesTruncated;
    if (!formFeed) {
      if (reading == TextReading::kBytes) {
        if (Outcome staged = stageText(run, columnsOf(before, cut, reading), reading);
            staged.stopped())
          return staged;
        continue;
      }
      // A whole line was cut as it was measured.
      const ColumnPrefix* measured = line.ended() ? line.cut() : nullptr;
      const ColumnPrefix shown = measured != nullptr ? *measured : prefixWithinCodePoints(before, cut);
      if (Outcome staged = stageMeasured(run, before, shown); staged.stopped()) return staged;
      continue;
    }
    // The parts around a form feed are not cut to the column, only to the
    // columns a staged line keeps.
    if (!before.empty()) {
      if (Outcome staged = stageText(run, before, reading);
          staged.stopped())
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
    if (!after.empty()) {
      if (Outcome staged = stageText(run, after, reading);
          staged.stopped())
        return staged;
    }
  }
  return outcome;
}

Outcome wrapReader(Run& run, platform::TextReader& input) {
  Outcome outcome = Outcome::goOn();
  InputLine line(run, input);
  std::string rest;
  while (line.start(outcome)) {
    int64_t count = 0;
    std::string* text = &line.part();
    if (!line.ended()) {
      // A long line: pieces are staged as its parts come.
      rest.swap(line.part());
      text = &rest;
      do {
        if (Outcome wrapped = wrapLine(run, rest, count, line.reading()); wrapped.stopped())
          return wrapped;
        run.counters.linesWrapped += count;
        if (!line.more(outcome)) break;
        rest.append(line.text());
      } while (true);
      if (outcome.stopped()) return outcome;
    }
    int64_t restColumns = 0;
    if (Outcome wrapped = wrapPieces(run, *text, count, line.reading(), &restColumns);
        wrapped.stopped())
      return wrapped;
    run.counters.linesWrapped += count;
    if (line.reading() == TextReading::kCodePoints) {
      // What is left was measured by its last cut.
      if (Outcome staged = stageText(run, std::string_view(), *text, restColumns);
          staged.stopped())
        return staged;
      continue;
    }
    if (Outcome staged = stageText(run, *text, line.reading()); staged.stopped())
      return staged;
  }
  return outcome;
}

Outcome reflowReader(Run& run, platform::TextReader& input) {
  Outcome outcome = Outcome::goOn();
  InputLine line(run, input);
  std::string paragraph;
  bool plain = true;  // no byte above 127 has entered the paragraph
  // Valid UTF-8 as far as is known without looking: what is left of text
  // filled by code points is, and so is a valid part added to it.
  bool valid = true;
  int64_t restColumns = -1;  // of what is left, when filled by code points
  // The paragraph mixes lines, so the text being filled is judged as one.
  auto fill = [&]() {
    int64_t ignored = 0;
    restColumns = -1;
    if (plain) return wrapPieces(run, paragraph, ignored, TextReading::kBytes, nullptr);
    const TextReading reading = valid && !keepsBytes(run.settings)
                                    ? TextReading::kCodePoints
                                    : textReading(run.settings, paragraph);
    valid = reading == TextReading::kCodePoints;
    return wrapPieces(run, paragraph, ignored, reading, valid ? &restColumns : nullptr);
  };
  // What the last fill left, staged with the width it measured.
  auto stageRest = [&]() {
    if (restColumns < 0) return stageText(run, paragraph);
    return stageText(run, std::string_view(), paragraph, restColumns);
  };
  while (line.start(outcome)) {
    const std::string_view first = line.text();
    if (first.empty() || first[0] == ' ') {
      if (!paragraph.empty()) {
        if (Outcome staged = stageRest(); staged.stopped()) return staged;
        paragraph.clear();
        plain = valid = true;
      }
      // An empty line is kept as an empty record.
      if (first.empty()) {
        if (Outcome staged = stageText(run, std::string_view());
            staged.stopped())
          return staged;
      }
    }
    if (!paragraph.empty()) paragraph.push_back(' ');
    for (;;) {
      paragraph.append(line.text());
      if (!line.plain()) {
        plain = false;
        valid = valid && line.reading() == TextReading::kCodePoints;
      }
      if (Outcome wrapped = fill(); wrapped.stopped()) return wrapped;
      if (!line.more(outcome)) break;
    }
    if (outcome.stopped()) return outcome;
  }
  if (outcome.stopped()) return outcome;
  if (!paragraph.empty()) return stageRest();
  return Outcome::goOn();
}

}  // namespace folioset
