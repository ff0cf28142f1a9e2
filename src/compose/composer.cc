#include "compose/composer.h"

#include <algorithm>
#include <cmath>

#include "compose/labels.h"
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
        linesPerPage_(std::max<int64_t>(run.geometry.textLinesPerPage, 1)) {}

  void compose() {
    openStagingForReading(run_, columns_);
    if (!sink_.open(&error_))
      fail("Cannot create " + run_.settings.outputName + ": " + error_);

    check(sink_.writeSetup(run_.settings.setupString, &error_));
    run_.counters.pageNumber = 0;
    const int64_t staged = run_.counters.linesStaged;
    run_.counters.pageTotal =
        roughCeiling(roughCeiling(staged, columns_), linesPerPage_);

    int64_t lineInPage = 0;
    writePageHeader();
    bool escaped = false;
    const std::string& delimiter = run_.settings.columnDelimiter;
    for (int64_t rec = 1; rec <= staged; ++rec) {
      row_.clear();
      ++lineInPage;
      if (pollEscape()) {
        escaped = true;
        break;
      }
      for (int c = 0; c < columns_; ++c) {
        const std::string_view record =
            stageRecordView(run_, rec + c * linesPerPage_, c);
        if (record[0] == '\0')
          row_.append(columnWidth_, ' ');
        else
          row_.append(record.substr(0, columnWidth_));
        if (c + 1 < columns_) row_ += delimiter;
      }
      removeTrailingBlanks(row_);
      const bool formFeedRow = row_.size() == 1 && row_[0] == kFormFeed;
      if (!formFeedRow) check(sink_.writeLine(row_, &error_));
      if (lineInPage == linesPerPage_ || formFeedRow) {
        lineInPage = 0;
        writePageFooter();
        rec += (columns_ - 1) * linesPerPage_;
        // Pages only move forward, so what lies before this one is done
        // with; a large staging file then never sits whole in memory.
        releaseStageRecordsBefore(run_, rec + 1);
        if (rec < staged) writePageHeader();
      }
    }
    if (!escaped && lineInPage > 0) writePageFooter();
    // Esc cuts the page short; with nothing staged the lone page has only
    // its titles and headers. Neither gets a footer or an eject.
    if (pageOpen_) check(sink_.endPage({}, &error_));
    if (!escaped) check(sink_.writeReset(run_.settings.resetString, &error_));
    finish();
  }

 private:
  bool pollEscape() { return escapePressed(run_); }

  void writePageHeader() {
    RunCounters& counters = run_.counters;
    ++counters.pageNumber;
    run_.console.progress("Preparing page" + numberItem(counters.pageNumber) +
                          "of" + numberItem(counters.pageTotal));
    check(sink_.beginPage(&error_));
    pageOpen_ = true;

    const LabelTable& labels = run_.labels;
    for (int i = 0; i < labels.lineCount[TITLE]; ++i)
      putLine(formatLabelLine(run_, labels.lines[TITLE][i], TITLE,
                              run_.geometry.pageWidth));

    const bool printList = !run_.columnSpecs.empty(PRINT);
    const std::string& delimiter = run_.settings.columnDelimiter;
    for (int i = 0; i < labels.lineCount[HEADER]; ++i) {
      const std::string& stored = labels.lines[HEADER][i];
      std::string header =
          printList ? selectPrintColumns(run_, stored, 1)
                    : formatLabelLine(run_, stored, HEADER, columnWidth_);
      // Padded with at most 200 blanks, as every column header is.
      header.append(200, ' ');
      header.resize(std::min(header.size(), static_cast<size_t>(columnWidth_)));
      std::string line;
      for (int c = 0; c < columns_; ++c) {
        if (c > 0) line += delimiter;
        line += header;
      }
      removeTrailingBlanks(line);
      putLine(line);
    }
  }

  void writePageFooter() {
    const LabelTable& labels = run_.labels;
    for (int i = 0; i < labels.lineCount[FOOTER]; ++i)
      putLine(formatLabelLine(run_, labels.lines[FOOTER][i], FOOTER,
                              run_.geometry.pageWidth));
    check(sink_.endPage(run_.settings.eject ? kEject : std::string_view(), &error_));
    pageOpen_ = false;
  }

  void putLine(const std::string& line) { check(sink_.writeLine(line, &error_)); }

  void check(bool written) {
    if (!written) fail("Cannot write " + run_.settings.outputName + ": " + error_);
  }

  void finish() {
    run_.console.endProgress();
    check(sink_.close(&error_));
    deleteStagingFile(run_);
  }

  // A full disk or a refused file: nothing useful can follow, but the
  // staging file is not left behind.
  [[noreturn]] void fail(const std::string& message) {
    run_.console.endProgress();
    std::string ignored;
    sink_.close(&ignored);
    deleteStagingFile(run_);
    stopWithMessage(run_, message);
  }

  Run& run_;
  PageSink& sink_;
  const int columns_;
  const int columnWidth_;
  const int64_t linesPerPage_;
  std::string error_;  // why the sink refused a call
  bool pageOpen_ = false;
  std::string row_;  // reused for every row
};

}  // namespace

void composePages(Run& run, PageSink& sink) { Composer(run, sink).compose(); }

}  // namespace folioset
