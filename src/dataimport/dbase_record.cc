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
    size_t first = bytes.find_first_not_of(' ');
    if (first == std::string_view::npos) {
      values[i].clear();
      continue;
    }
    size_t last = bytes.find_last_not_of(' ');
    values[i].assign(bytes.substr(first, last - first + 1));
  }
}

}  // namespace folioset
