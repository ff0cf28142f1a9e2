#include "dataimport/record_format.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "staging/stage_line.h"
#include "staging/staging_store.h"
#include "util/picture_format.h"
#include "util/text_helpers.h"

namespace folioset {

namespace {

// Only the first kRecordLength characters of a line are ever staged, so the
// line is built no further, straight into the 200 characters of
// stageBuffer; its full length is counted all the same.
class LineBuilder {
 public:
  explicit LineBuilder(char* text) : text_(text) {}
  void append(std::string_view piece) {
    length_ += static_cast<int64_t>(piece.size());
    const size_t n = std::min(piece.size(), kLimit - used_);
    // An empty piece may have no storage at all, which memcpy must not get.
    if (n > 0) std::memcpy(text_ + used_, piece.data(), n);
    used_ += n;
  }
  void appendBlanks(int64_t count) {
    if (count <= 0) return;
    length_ += count;
    const size_t n = static_cast<size_t>(
        std::min<int64_t>(count, static_cast<int64_t>(kLimit - used_)));
    std::memset(text_ + used_, ' ', n);
    used_ += n;
  }
  // Blanks up to the record length, as a staged line is padded.
  void pad() { std::memset(text_ + used_, ' ', kLimit - used_); }
  int64_t length() const { return length_; }

 private:
  static constexpr size_t kLimit = kRecordLength;
  char* text_;
  size_t used_ = 0;
  int64_t length_ = 0;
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
  if (run.stageBuffer.size() != static_cast<size_t>(kRecordLength))
    run.stageBuffer.assign(kRecordLength, ' ');
  LineBuilder line(&run.stageBuffer[0]);
  const FieldTable& table = run.fieldTable;
  const int count = table.fieldCount();
  const int valueCount = static_cast<int>(table.values.size());
  for (int i = 0; i < count; ++i) {
    const FieldDef& field = table.fields[i];
    const int width = field.outputLength;
    if (width <= 0) continue;
    std::string_view value;
    if (i < valueCount) value = table.values[i];

    switch (field.typeLetter) {
      case 'C':
      case 'D':
      case 'L': {
        const std::string_view shown = value.substr(0, width);
        line.append(shown);
        line.appendBlanks(width - static_cast<int64_t>(shown.size()));
        break;
      }
      case 'N': {
        value = withoutTrailingBlanks(value);
        if (value.size() >= static_cast<size_t>(width)) {
          line.append(value.substr(value.size() - width));
        } else {
          line.appendBlanks(width - static_cast<int64_t>(value.size()));
          line.append(value);
        }
        break;
      }
      default:
        break;
    }
    if (i != count - 1) line.append(run.settings.gapString);
  }

  if (line.length() > run.geometry.columnWidth) ++run.counters.linesTruncated;
  line.pad();
  return stageLine(run);
}

}  // namespace folioset
