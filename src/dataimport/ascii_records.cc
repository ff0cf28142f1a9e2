#include "dataimport/ascii_records.h"

#include <cstring>
#include <string>
#include <string_view>

#include "dataimport/record_format.h"
#include "util/text_helpers.h"

namespace folioset {

namespace {

constexpr size_t npos = std::string::npos;
// The rest of a record past the limit is only counted, this much at a time.
constexpr size_t kSkipPartBytes = 256 * 1024;

// assign() goes through the general replace, which checks for overlap and
// costs several times what a value of a few bytes does; the storage is kept
// and never overlaps the record.
void setText(std::string& text, std::string_view value) {
  text.clear();
  text.append(value.data(), value.size());
}

// The working text of one record, in the storage of the splitter, and the
// searches on it. The fields consume it from the front, so the front only
// moves forward; both searches cache their last answer so that a field that
// fails without consuming anything, and the next one after it, do not scan
// the rest of a long record again.
class WorkingText {
 public:
  // `separator` must outlive the working text.
  WorkingText(std::string& storage, std::string_view record,
              std::string_view separator)
      : text_(storage), separator_(separator) {
    setText(text_, record);
    text_.append(separator);
    text_.push_back(' ');
  }

  size_t front() const { return front_; }
  bool atEnd() const { return front_ >= text_.size(); }
  // True when the separator begins at `position`.
  bool separatorAt(size_t position) const { return startsWithSeparator(position); }
  bool startsWithQuote() const {
    return front_ < text_.size() && text_[front_] == '"';
  }
  std::string_view slice(size_t from, size_t to) const {
    return std::string_view(text_).substr(from, to - from);
  }
  // Moves the front to `position` (never beyond the end).
  void advanceTo(size_t position) {
    front_ = position < text_.size() ? position : text_.size();
  }
  void skipBlanks() { advanceTo(text_.find_first_not_of(' ', front_)); }

  // The first separator at or after the front; npos when none.
  size_t findSeparator() {
    if (separatorFrom_ == npos || separatorFrom_ > front_ ||
        (separatorAt_ != npos && separatorAt_ < front_)) {
      separatorFrom_ = front_;
      // A one-byte separator, nearly always, is found by the byte search.
      separatorAt_ = separator_.size() == 1 ? text_.find(separator_[0], front_)
                                            : text_.find(separator_, front_);
    }
    return separatorAt_;
  }

  // The quote that closes a value opened by the quote at the front: the
  // first later quote that is followed by the separator, directly or after
  // blanks, or by nothing but blanks. npos when there is none.
  size_t findClosingQuote() {
    const size_t from = front_ + 1;
    if (quoteFrom_ == npos || quoteFrom_ > from ||
        (quoteAt_ != npos && quoteAt_ < from)) {
      quoteFrom_ = from;
      size_t q = text_.find('"', from);
      while (q != npos && !closesValue(q)) q = text_.find('"', q + 1);
      quoteAt_ = q;
    }
    return quoteAt_;
  }

  // A lone quote as the value: no other quote follows it, and after blanks
  // comes the separator. Returns that separator's position, else npos.
  size_t loneQuoteSeparator() {
    // Found only when asked: most records never need it.
    if (!lastQuoteKnown_) {
      lastQuote_ = text_.rfind('"');
      lastQuoteKnown_ = true;
    }
    if (lastQuote_ != npos && lastQuote_ > front_) return npos;
    const size_t next = text_.find_first_not_of(' ', front_ + 1);
    if (next != npos && startsWithSeparator(next)) return next;
    return npos;
  }

  size_t separatorLength() const { return separator_.size(); }

 private:
  bool startsWithSeparator(size_t position) const {
    return std::string_view(text_).substr(position).substr(
               0, separator_.size()) == separator_;
  }
  bool closesValue(size_t quote) const {
    // A blank separator directly after the quote counts as well; otherwise
    // blanks in front of the separator are passed over.
    if (startsWithSeparator(quote + 1)) return true;
    const size_t next = text_.find_first_not_of(' ', quote + 1);
    return next == npos || startsWithSeparator(next);
  }

  std::string& text_;
  std::string_view separator_;
  size_t front_ = 0;
  size_t separatorFrom_ = npos;
  size_t separatorAt_ = npos;
  size_t quoteFrom_ = npos;
  size_t quoteAt_ = npos;
  size_t lastQuote_ = npos;
  bool lastQuoteKnown_ = false;
};

std::string errorHead(std::string_view what, int64_t record, int field) {
  std::string line(what);
  line += numberText(record);
  line += ", field";
  line += numberText(field);
  return line;
}

// Under /ABORT the report of a bad record closes with this advice before
// the run ends.
void adviseOtherOptions(Run& run) {
  run.console.writeLine(
      "Consider using /SKIP or /MISSING options unless maybe it's FIXED?");
}

// A field that needs a separator found none left in the record. True when
// the run is to end.
bool missingDelimiter(Run& run, std::string_view record, int field) {
  run.console.moveToRow(15);
  run.console.writeLine(errorHead("Error: Missing delimiter.  Record: ",
                                  run.counters.recordsRead, field));
  std::string line("  Record: ");
  line += record;
  run.console.writeLine(line);
  if (run.settings.badRecords == BadRecords::kSkip) return false;
  adviseOtherOptions(run);
  return true;
}

// A quoted character value without its closing quote. True when the run is
// to end.
bool noQuotes(Run& run, std::string_view record, int field) {
  run.console.moveToRow(15);
  run.console.writeLine(errorHead("Error: No quotes.  Record: ",
                                  run.counters.recordsRead, field));
  if (run.settings.badRecords == BadRecords::kSkip) return false;
  std::string line("  Record: ");
  line += record;
  run.console.writeLine(line);
  if (run.settings.badRecords == BadRecords::kFillMissing) return false;
  adviseOtherOptions(run);
  return true;
}

// A record longer than kRecordByteLimit: its fields cannot be known, so
// under /MISSING it is dropped as under /SKIP. True when the run is to end.
bool recordTooLong(Run& run, int64_t length) {
  run.console.moveToRow(15);
  std::string line("Error: Record too long.  Record: ");
  line += numberText(run.counters.recordsRead);
  line += ",";
  line += numberText(length);
  line += " bytes, limit";
  line += numberText(static_cast<int64_t>(kRecordByteLimit));
  run.console.writeLine(line);
  if (run.settings.badRecords != BadRecords::kAbort) return false;
  adviseOtherOptions(run);
  return true;
}

// Reads the next record into `record`, but no more than kRecordByteLimit
// bytes of it; `length` gets its whole length in bytes. False at the end of
// the input.
bool readRecord(platform::TextReader& input, std::string& record,
                std::string& rest, int64_t& length) {
  record.clear();
  if (!input.readLinePart(&record, kRecordByteLimit)) return false;
  length = static_cast<int64_t>(record.size());
  while (!input.lineEnded()) {
    rest.clear();
    if (!input.readLinePart(&rest, kSkipPartBytes)) break;
    length += static_cast<int64_t>(rest.size());
  }
  return true;
}

}  // namespace

// A field that fails consumes nothing and splitting goes on, so under /SKIP
// every failing field of the record is reported before the record is
// dropped, and under /MISSING the fields after an unclosed quote are read
// from that quote on.
RecordSplit DelimitedSplitter::split(Run& run, std::string_view record) {
  FieldTable& table = run.fieldTable;
  const bool missing = run.settings.badRecords == BadRecords::kFillMissing;
  bool failed = false;
  const int count = table.fieldCount();
  table.values.resize(table.fields.size());
  for (std::string& value : table.values) value.clear();
  WorkingText work(work_, record, run.settings.fieldSeparator);
  const size_t separatorLength = work.separatorLength();

  for (int i = 0; i < count; ++i) {
    const FieldDef& field = table.fields[i];
    std::string& value = table.values[i];
    if (field.inputLength <= 0) continue;

    switch (field.typeLetter) {
      case 'D':
      case 'L':
      case 'N': {
        const size_t at = work.findSeparator();
        if (at != npos) {
          setText(value, work.slice(work.front(), at));
          work.advanceTo(at + separatorLength);
        } else if (missing) {
          value.assign("0");
        } else {
          if (missingDelimiter(run, record, i + 1))
            return RecordSplit::kStopRun;
          failed = true;
          break;
        }
        if (field.typeLetter == 'N' && field.outputLength > 0)
          formatNumericField(run, i + 1);
        break;
      }
      case 'C': {
        if (work.startsWithQuote()) {
          const size_t close = work.findClosingQuote();
          if (close != npos) {
            setText(value, work.slice(work.front() + 1, close));
            // The character after the closing quote is taken to be the
            // separator, whatever it is.
            work.advanceTo(close + 1 + separatorLength);
          } else if (const size_t at = work.loneQuoteSeparator(); at != npos) {
            work.advanceTo(at + separatorLength);
          } else {
            if (noQuotes(run, record, i + 1)) return RecordSplit::kStopRun;
            if (!missing) failed = true;
          }
        } else {
          const size_t at = work.findSeparator();
          if (at != npos) {
            setText(value, work.slice(work.front(), at));
            work.advanceTo(at + separatorLength);
          } else if (!missing) {
            if (missingDelimiter(run, record, i + 1))
              return RecordSplit::kStopRun;
            failed = true;
          }
        }
        break;
      }
      default:
        break;
    }
    // Only the blanks in front go: trimming the end as well would take away
    // a blank separator appended to the record.
    work.skipBlanks();
  }
  return failed ? RecordSplit::kDropped : RecordSplit::kKept;
}

bool ignoredByValue(std::string_view line, std::string_view value) {
  const size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return value.empty();
  if (value.empty()) return false;
  line.remove_prefix(start);
  // Most lines differ at once.
  return line.size() >= value.size() && line[0] == value[0] &&
         std::memcmp(line.data(), value.data(), value.size()) == 0;
}

// The record is read where it lies, as if the separator and a blank followed
// it (position n and n + 1), as the working text of WorkingText has them:
// every value the same, without copying the record.
const std::vector<LayoutValue>& LayoutSplitter::split(std::string_view record,
                                                      std::string_view separator,
                                                      size_t limit) {
  if (separator.size() != 1 || separator[0] == ' ' || separator[0] == '"')
    return splitSlowly(record, separator, limit);
  values_.clear();
  const char sep = separator[0];
  const char* const r = record.data();
  const size_t n = record.size();
  // No quote at or after this position closes a value.
  size_t noCloseFrom = npos;
  size_t lastQuote = npos;
  bool lastQuoteKnown = false;
  auto firstNonBlank = [&](size_t from) {
    while (from < n && r[from] == ' ') ++from;
    return from;  // n: the separator after the record
  };
  auto findSeparator = [&](size_t from) -> size_t {
    if (from >= n) return n;
    const void* p = std::memchr(r + from, sep, n - from);
    return p == nullptr ? n : static_cast<size_t>(static_cast<const char*>(p) - r);
  };
  size_t front = 0;
  while (values_.size() < limit && front <= n) {
    LayoutValue value;
    size_t next = npos;
    if (front < n && r[front] == '"') {
      value.quoted = true;
      size_t close = npos;
      if (front + 1 < noCloseFrom) {
        for (size_t q = front + 1;; ++q) {
          const void* p = q < n ? std::memchr(r + q, '"', n - q) : nullptr;
          if (p == nullptr) {
            noCloseFrom = front + 1;
            break;
          }
          q = static_cast<size_t>(static_cast<const char*>(p) - r);
          const size_t after = firstNonBlank(q + 1);
          if (after == n || r[after] == sep) {
            close = q;
            break;
          }
        }
      }
      if (close != npos) {
        value.text = record.substr(front + 1, close - front - 1);
        value.plainEnd = close + 1 == n || r[close + 1] == sep;
        next = close + 2;
      } else {
        if (!lastQuoteKnown) {
          lastQuote = record.rfind('"');
          lastQuoteKnown = true;
        }
        if (lastQuote == npos || lastQuote <= front) {
          const size_t after = firstNonBlank(front + 1);
          if (after == n || r[after] == sep) next = after + 1;
        }
        if (next == npos) value.plainEnd = false;
      }
    }
    if (next == npos) {
      const size_t at = findSeparator(front);
      value.text = record.substr(front, at - front);
      next = at + 1;
    }
    values_.push_back(value);
    front = next < n ? firstNonBlank(next) : next;
    if (front == n + 1) front = n + 2;  // the blank after the separator
  }
  return values_;
}

const std::vector<LayoutValue>& LayoutSplitter::splitSlowly(std::string_view record,
                                                            std::string_view separator,
                                                            size_t limit) {
  values_.clear();
  WorkingText work(work_, record, separator);
  const size_t separatorLength = work.separatorLength();
  while (values_.size() < limit && !work.atEnd()) {
    LayoutValue value;
    size_t next = npos;
    if (work.startsWithQuote()) {
      value.quoted = true;
      const size_t close = work.findClosingQuote();
      if (close != npos) {
        value.text = work.slice(work.front() + 1, close);
        value.plainEnd = work.separatorAt(close + 1);
        next = close + 1 + separatorLength;
      } else if (const size_t at = work.loneQuoteSeparator(); at != npos) {
        next = at + separatorLength;
      } else {
        value.plainEnd = false;
      }
    }
    if (next == npos) {
      // Unquoted, or a quote never closed: to the next separator, which the
      // separator appended to the record makes sure of.
      const size_t at = work.findSeparator();
      if (at == npos) break;
      value.text = work.slice(work.front(), at);
      next = at + separatorLength;
    }
    values_.push_back(value);
    work.advanceTo(next);
    work.skipBlanks();
  }
  return values_;
}

Outcome asciiReader(Run& run, platform::TextReader& input) {
  DelimitedSplitter splitter;
  std::string line;
  std::string rest;
  int64_t length = 0;
  const FieldTable& table = run.fieldTable;
  const bool ignores = table.ignoresLines;
  bool skipFirst = run.settings.nameRow == NameRow::kForce;
  while (readRecord(input, line, rest, length)) {
    // A record cut short by a read error is no record; the caller reports
    // the error.
    if (!input.error().empty()) break;
    // The name row, and lines like it: no record, not even counted.
    const bool first = skipFirst;
    skipFirst = false;
    if (first) continue;
    const bool tooLong = length > static_cast<int64_t>(kRecordByteLimit);
    if (!tooLong) {
      run.inputDecoder.decodeInPlace(line);
      if (ignores && ignoredByValue(line, table.ignoreValue)) continue;
    }
    ++run.counters.recordsRead;
    if (tooLong) {
      if (recordTooLong(run, length)) return Outcome::end(kExitRefused);
      continue;
    }
    switch (splitter.split(run, line)) {
      case RecordSplit::kKept:
        if (Outcome staged = stageFormattedRecord(run); staged.stopped())
          return staged;
        break;
      case RecordSplit::kDropped:
        break;
      case RecordSplit::kStopRun:
        return Outcome::end(kExitRefused);
    }
  }
  return Outcome::goOn();
}

}  // namespace folioset
