#include "compose/composer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "compose/labels.h"
#include "core/text_reading.h"
#include "staging/column_ranges.h"
#include "staging/staging_store.h"
#include "util/text_helpers.h"

namespace folioset {

namespace {

constexpr char kFormFeed = '\f';
constexpr std::string_view kEject = "\f";

void removeTrailingBlanks(std::string& text) {
  text.resize(withoutTrailingBlanks(text).size());
}

// floor(a / b + 0.999) in real arithmetic: the page total the progress line
// shows, a ceiling for all divisors up to 1000.
int64_t roughCeiling(int64_t a, int64_t b) {
  return static_cast<int64_t>(
      std::floor(static_cast<double>(a) / static_cast<double>(b) + 0.999));
}

class Composer {
 public:
  Composer(Run& run, PageSink& sink)
      : run_(run),
        sink_(sink),
        columns_(std::max(run.geometry.columnCount, 1)),
        columnWidth_(std::max(run.geometry.columnWidth, 0)),
        // A page needs at least one row, or the loop below could not advance.
        linesPerPage_(std::max<int64_t>(run.geometry.textLinesPerPage, 1)),
        recordColumns_(std::min(columnWidth_, kRecordLength)),
        keepsBytes_(keepsBytes(run.settings)) {}

  Outcome compose() {
    if (Outcome opened = openStagingForReading(run_, columns_); opened.stopped())
      return opened;
    if (!sink_.open(&error_))
      return fail("Cannot create " + run_.settings.outputName + ": " + error_);

    if (!sink_.writeSetup(run_.settings.setupString, &error_))
      return writeFailure();
    run_.counters.pageNumber = 0;
    const int64_t staged = run_.counters.linesStaged;
    run_.counters.pageTotal =
        roughCeiling(roughCeiling(staged, columns_), linesPerPage_);

    int64_t lineInPage = 0;
    if (!writePageHeader()) return writeFailure();
    bool escaped = false;
    for (int64_t rec = 1; rec <= staged; ++rec) {
      ++lineInPage;
      if (pollEscape()) {
        escaped = true;
        break;
      }
      if (Outcome built = buildRow(rec); built.stopped()) return built;
      const std::string_view row(row_.data(), rowLength_);
      const bool formFeedRow = row.size() == 1 && row[0] == kFormFeed;
      if (!formFeedRow && !sink_.writeLine(row, &error_)) return writeFailure();
      if (lineInPage == linesPerPage_ || formFeedRow) {
        lineInPage = 0;
        if (!writePageFooter()) return writeFailure();
        rec += (columns_ - 1) * linesPerPage_;
        // Pages only move forward, so what lies before this one is done
        // with; a large staging file then never sits whole in memory.
        releaseStageRecordsBefore(run_, rec + 1);
        if (rec < staged && !writePageHeader()) return writeFailure();
      }
    }
    if (!escaped && lineInPage > 0 && !writePageFooter()) return writeFailure();
    // Esc cuts the page short; with nothing staged the lone page has only
    // its titles and headers. Neither gets a footer or an eject.
    if (pageOpen_ && !sink_.endPage({}, &error_)) return writeFailure();
    if (!escaped && !sink_.writeReset(run_.settings.resetString, &error_))
      return writeFailure();
    return finish();
  }

 private:
  bool pollEscape() { return escapePressed(run_); }

  // The row of record `rec` and those beside it in the other columns. Each
  // cell is exactly the column's width in display columns, so the
  // delimiters stand at their columns; a record holds no more than 200, so
  // a wider column gets 200 from it, as it always did. The row's trailing
  // blanks go, so the last cell is not padded.
  //
  // Written through a cursor into row_, which only grows: a cell of plain
  // bytes is one copy and one fill.
  Outcome buildRow(int64_t rec) {
    const std::string& delimiter = run_.settings.columnDelimiter;
    size_t at = 0;
    for (int c = 0; c < columns_; ++c) {
      const bool last = c + 1 == columns_;
      std::string_view record;
      if (Outcome read = stageRecordView(run_, rec + c * linesPerPage_, c, &record);
          read.stopped())
        return read;
      // A NUL in front (also what a record beyond the end reads as) marks
      // a cell with nothing in it, blank across the whole width.
      if (!record.empty() && record[0] == '\0') {
        if (!last) at = putBlanks(at, static_cast<size_t>(columnWidth_));
      } else {
        // Nearly every cell of a text run is plain bytes up to its cut, and
        // then bytes are columns. A byte above 127 right after the cut could
        // be a mark that belongs to the cell.
        const size_t kept = std::min(record.size(), static_cast<size_t>(recordColumns_));
        int64_t columns = -1;  // of the cell's bytes, when it is record.substr(0, bytes)
        size_t bytes = kept;
        if (keepsBytes_ || isAsciiText(record.substr(0, kept + 1))) {
          columns = static_cast<int64_t>(kept);
        } else if (record.size() <= 4 * static_cast<size_t>(recordColumns_)) {
          // Text read by lines is staged cut to its column, so a record
          // mostly fits whole, and then only its width is wanted. No
          // character is wider than its bytes: a record no longer than the
          // cell in bytes always fits.
          const int64_t width = validWidth(record);
          if (width >= 0 && width <= recordColumns_) {
            columns = width;
            bytes = record.size();
          } else if (kept == record.size()) {
            columns = static_cast<int64_t>(kept);
          }
        }
        if (columns >= 0) {
          at = putBytes(at, record.substr(0, bytes));
          if (!last) at = putBlanks(at, static_cast<size_t>(recordColumns_ - columns));
        } else {
          row_.resize(at);
          appendColumns(row_, record, recordColumns_);
          at = row_.size();
        }
      }
      if (!last) at = putBytes(at, delimiter);
    }
    rowLength_ = withoutTrailingBlanks(std::string_view(row_.data(), at)).size();
    return Outcome::goOn();
  }

  // Room for `n` more bytes of the row at `at`.
  char* rowRoom(size_t at, size_t n) {
    if (row_.size() < at + n) row_.resize(std::max(row_.size() * 2, at + n));
    return &row_[at];
  }
  size_t putBytes(size_t at, std::string_view bytes) {
    // An empty piece may have no storage, which memcpy must not get.
    if (bytes.empty()) return at;
    std::memcpy(rowRoom(at, bytes.size()), bytes.data(), bytes.size());
    return at + bytes.size();
  }
  size_t putBlanks(size_t at, size_t n) {
    if (n == 0) return at;
    std::memset(rowRoom(at, n), ' ', n);
    return at + n;
  }

  // The page writers give false when the sink refused a line (error_ says
  // why).
  bool writePageHeader() {
    RunCounters& counters = run_.counters;
    ++counters.pageNumber;
    run_.console.progress("Preparing page" + numberItem(counters.pageNumber) +
                              "of" + numberItem(counters.pageTotal),
                          run_.clock.steadyMilliseconds());
    if (!sink_.beginPage(&error_)) return false;
    pageOpen_ = true;

    const LabelTable& labels = run_.labels;
    for (int i = 0; i < labels.lineCount[kTitle]; ++i) {
      if (!sink_.writeLine(formatLabelLine(run_, labels.lines[kTitle][i], kTitle,
                                           run_.geometry.pageWidth),
                           &error_))
        return false;
    }

    for (int i = 0; i < labels.lineCount[kHeader]; ++i) {
      const std::string& stored = labels.lines[kHeader][i];
      if (i < static_cast<int>(headers_.size()) && headers_[i].built) {
        // As if formatted again: an overflow counts on every page.
        run_.labels.overflowCount[kHeader] += headers_[i].overflows;
        if (!sink_.writeLine(headers_[i].line, &error_)) return false;
        continue;
      }
      const int64_t overflowsBefore = run_.labels.overflowCount[kHeader];
      const std::string line = headerLine(stored);
      if (stored.find("^B") == std::string::npos) {
        // Without a page number the line is the same on every page.
        if (headers_.size() <= static_cast<size_t>(i)) headers_.resize(i + 1);
        headers_[i] = {true, line, run_.labels.overflowCount[kHeader] - overflowsBefore};
      }
      if (!sink_.writeLine(line, &error_)) return false;
    }
    return true;
  }

  // The header line of the page from its stored text, over every column.
  std::string headerLine(const std::string& stored) {
    const bool printList = !run_.rangeLists.empty(kPrint);
    std::string header = printList ? selectPrintColumns(run_, stored, 1)
                                   : formatLabelLine(run_, stored, kHeader, columnWidth_);
    // Padded with at most 200 blanks, as every column header is.
    const TextReading reading = textReading(run_.settings, header);
    std::string cell;
    appendColumns(cell, header,
                  std::min<int64_t>(displayWidth(header, reading) + 200, columnWidth_),
                  reading);
    std::string line;
    for (int c = 0; c < columns_; ++c) {
      if (c > 0) line += run_.settings.columnDelimiter;
      line += cell;
    }
    removeTrailingBlanks(line);
    return line;
  }

  bool writePageFooter() {
    const LabelTable& labels = run_.labels;
    for (int i = 0; i < labels.lineCount[kFooter]; ++i) {
      if (!sink_.writeLine(formatLabelLine(run_, labels.lines[kFooter][i], kFooter,
                                           run_.geometry.pageWidth),
                           &error_))
        return false;
    }
    if (!sink_.endPage(run_.settings.eject ? kEject : std::string_view(), &error_))
      return false;
    pageOpen_ = false;
    return true;
  }

  Outcome finish() {
    run_.console.endProgress();
    if (!sink_.close(&error_)) return writeFailure();
    return deleteStagingFile(run_);
  }

  Outcome writeFailure() {
    return fail("Cannot write " + run_.settings.outputName + ": " + error_);
  }

  // A full disk or a refused file: nothing useful can follow, but the
  // staging file is not left behind.
  Outcome fail(std::string message) {
    run_.console.endProgress();
    std::string ignored;
    sink_.close(&ignored);
    if (Outcome deleted = deleteStagingFile(run_); deleted.stopped())
      return deleted;
    return Outcome::stop(std::move(message));
  }

  Run& run_;
  PageSink& sink_;
  const int columns_;
  const int columnWidth_;
  const int64_t linesPerPage_;
  const int recordColumns_;  // what a cell takes from a record
  const bool keepsBytes_;  // /CHARSET=BYTES: every byte one column
  std::string error_;  // why the sink refused a call
  bool pageOpen_ = false;
  // Header lines formatted once for the run, by their index.
  struct Header {
    bool built = false;
    std::string line;
    int64_t overflows = 0;  // what formatting it adds to the overflow count
  };
  std::vector<Header> headers_;
  std::string row_;  // storage of every row, grown as needed
  size_t rowLength_ = 0;  // of the row in row_
};

}  // namespace

Outcome composePages(Run& run, PageSink& sink) {
  return Composer(run, sink).compose();
}

}  // namespace folioset
