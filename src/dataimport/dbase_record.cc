#include "dataimport/dbase_record.h"

namespace folioset {

void splitDbfRecord(std::string_view record, const std::vector<FieldDef>& fields,
                    std::vector<std::string>& values) {
  size_t position = 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    const int length = fields[i].inputLength;
    if (length <= 0) continue;
    std::string_view bytes;
    if (position < record.size()) bytes = record.substr(position, length);
    position += static_cast<size_t>(length);
    // Trimmed by hand: a value is a few bytes, and this runs for every field
    // of every record.
    size_t first = 0;
    size_t end = bytes.size();
    while (first < end && bytes[first] == ' ') ++first;
    while (end > first && bytes[end - 1] == ' ') --end;
    // clear and append: the storage is reused and no overlap is possible.
    values[i].clear();
    if (end > first) values[i].append(bytes.data() + first, end - first);
  }
}

}  // namespace folioset
