#include "dataimport/record_format.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "staging/stage_line.h"
#include "staging/staging_store.h"
#include "util/display_text.h"
#include "util/picture_format.h"
#include "util/text_helpers.h"

namespace folioset {

namespace {

// Only the first kRecordLength columns of a line are ever staged, so the
// line is built no further, straight into stageBuffer; its full width is
// counted all the same. Widths are display columns: a value in another
// script keeps its field exactly as wide as the header says.
class LineBuilder {
 public:
  // The line is written through a cursor into storage sized ahead and
  // blank beyond the cursor, so the plain path copies a value's bytes and
  // its padding is already there; pad() sets the final size.
  LineBuilder(std::string& text, bool bytesOnly)
      : text_(text), bytesOnly_(bytesOnly) {
    text_.assign(kPlainBytes, ' ');
  }
  // `value` in exactly `width` columns: its start and blanks after it, or,
  // right-aligned, blanks and then its end.
  void appendField(std::string_view value, int64_t width, bool rightAligned) {
    if (width <= 0) return;
    // Nearly every value is plain bytes: a byte is a column.
    if (isAsciiText(value)) {
      appendPlainField(value, width, rightAligned);
      return;
    }
    if (rightAligned) {
      const int64_t valueWidth = displayWidth(value, readingOf(value));
      if (valueWidth < width) {
        appendBlanks(width - valueWidth);
        append(value, valueWidth);
      } else {
        std::string_view end =
            columnSlice(value, valueWidth - width, width, scratch_, readingOf(value));
        append(end, width);
      }
      return;
    }
    length_ += width;
    if (used_ >= kLimit) return;
    const int64_t room = std::min(width, kLimit - used_);
    // A cut inside a wide character leaves a blank, so the field keeps
    // its width.
    appendColumnsHere(value, room, readingOf(value));
    used_ += room;
  }
  void appendPlainField(std::string_view value, int64_t width, bool rightAligned) {
    const auto size = static_cast<int64_t>(value.size());
    if (rightAligned) {
      if (size < width) {
        appendBlanks(width - size);
        append(value, size);
      } else {
        append(value.substr(static_cast<size_t>(size - width)), width);
      }
      return;
    }
    length_ += width;
    if (used_ >= kLimit) return;
    const int64_t room = std::min(width, kLimit - used_);
    const int64_t kept = std::min(size, room);
    char* out = room_for(static_cast<size_t>(room));
    if (kept > 0) std::memcpy(out, value.data(), static_cast<size_t>(kept));
    at_ += static_cast<size_t>(room);
    used_ += room;
  }
  void appendBlanks(int64_t count) {
    if (count <= 0) return;
    length_ += count;
    const int64_t n = std::min(count, kLimit - used_);
    if (n > 0) {
      room_for(static_cast<size_t>(n));
      at_ += static_cast<size_t>(n);
    }
    used_ += std::max<int64_t>(n, 0);
  }
  // `piece`, which is `width` columns wide.
  void append(std::string_view piece, int64_t width) {
    length_ += width;
    if (used_ >= kLimit) return;
    if (used_ + width <= kLimit) {
      if (!piece.empty()) std::memcpy(room_for(piece.size()), piece.data(), piece.size());
      at_ += piece.size();
      used_ += width;
      return;
    }
    appendColumnsHere(piece, kLimit - used_, readingOf(piece));
    used_ = kLimit;
  }
  // Blanks up to the record length, as a staged line is padded; the line
  // then has its final size.
  void pad() {
    if (used_ < kLimit) appendBlanks(kLimit - used_);
    used_ = kLimit;
    text_.resize(at_);
  }
  int64_t length() const { return length_; }
  // The columns up to the end of the last field, without a gap after it.
  int64_t fieldsLength() const { return fieldsLength_; }
  void endField() { fieldsLength_ = length_; }
  // What is built so far, and its columns.
  std::string_view built() const { return std::string_view(text_.data(), at_); }
  int64_t columns() const { return used_; }

 private:
  // /CHARSET=BYTES reads every value by bytes; otherwise each by the line
  // rule.
  TextReading readingOf(std::string_view text) const {
    return bytesOnly_ ? TextReading::kBytes : folioset::readingOf(text);
  }
  // Storage for `n` more bytes at the cursor, blank until written.
  char* room_for(size_t n) {
    if (text_.size() < at_ + n) text_.resize(std::max(text_.size() * 2, at_ + n), ' ');
    return &text_[at_];
  }
  // The string functions append; the cursor's end is the string's end
  // while they do.
  // Nothing lies beyond the cursor afterwards, which room_for fills with
  // blanks as it grows.
  void appendColumnsHere(std::string_view piece, int64_t columns, TextReading reading) {
    text_.resize(at_);
    appendColumns(text_, piece, columns, reading);
    at_ = text_.size();
  }
  static constexpr int64_t kLimit = kRecordLength;
  static constexpr size_t kPlainBytes = kRecordLength;
  std::string& text_;
  const bool bytesOnly_;
  std::string scratch_;
  size_t at_ = 0;     // bytes written to text_
  int64_t used_ = 0;  // columns in text_
  int64_t length_ = 0;
  int64_t fieldsLength_ = 0;
};

}  // namespace

void formatNumericField(Run& run, int i) {
  FieldTable& table = run.fieldTable;
  if (i < 1 || i > table.fieldCount()) return;
  if (table.values.size() < table.fields.size())
    table.values.resize(table.fields.size());
  if (table.parsedPictures.size() < table.fields.size())
    table.parsedPictures.resize(table.fields.size());
  const FieldDef& field = table.fields[i - 1];
  // A numeric field of no width has nothing to format into.
  if (field.picture.empty()) return;
  NumericPicture& picture = table.parsedPictures[i - 1];
  // The picture may have been set anew since it was parsed.
  if (picture.text() != field.picture) picture = NumericPicture(field.picture);
  std::string& value = table.values[i - 1];
  formatTextWithPicture(picture, value, value);
}

Outcome stageFormattedRecord(Run& run) {
  LineBuilder line(run.stageBuffer, run.settings.bytesOnly);
  const FieldTable& table = run.fieldTable;
  const int count = table.fieldCount();
  const int valueCount = static_cast<int>(table.values.size());
  const std::string& gap = run.settings.gapString;
  for (int i = 0; i < count; ++i) {
    const FieldDef& field = table.fields[i];
    const int width = field.outputLength;
    if (width <= 0) continue;
    std::string_view value;
    if (i < valueCount) value = table.values[i];

    switch (field.typeLetter) {
      case 'C':
      case 'D':
      case 'L':
        line.appendField(value, width, false);
        break;
      case 'N':
        line.appendField(withoutTrailingBlanks(value), width, true);
        break;
      default:
        break;
    }
    line.endField();
    if (i != count - 1) line.append(gap, static_cast<int64_t>(gap.size()));
  }

  if (line.length() > run.geometry.columnWidth) ++run.counters.linesTruncated;
  // Fields past the columns a staged line keeps are lost to the page, to
  // /PRINT and to the sums; the run reports how many lines lost them.
  if (line.fieldsLength() > kRecordLength) ++run.counters.linesCut;
  if (stagesAsIs(run)) {
    // Staged from the line as built; padded after, as stageBuffer always is.
    Outcome staged = stageText(run, std::string_view(), line.built(), line.columns());
    line.pad();
    return staged;
  }
  line.pad();
  return stageLine(run);
}

}  // namespace folioset
