// dBASE III tables written byte by byte for the tests of the table reader,
// and a run of table input.
#ifndef FOLIOSET_TOOLKIT_DBASE_BUILDER_H_
#define FOLIOSET_TOOLKIT_DBASE_BUILDER_H_

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/toolkit.h"

namespace folioset::testsupport {

struct BuiltField {
  std::string name;  // up to 11 bytes; NUL-padded in the descriptor
  char type = 'C';
  int length = 1;
  int decimalByte = 0;  // written as is (32 is a blank)
};

// A dBASE III table made field by field and record by record. Header values
// that are left unset are the consistent ones.
struct DbfBuilder {
  unsigned char version = 3;
  std::vector<BuiltField> fields;
  std::vector<std::string> records;  // whole records, deletion flag first
  std::optional<int> headerLength;
  std::optional<int> recordLength;
  std::optional<int64_t> recordCount;
  bool terminator = true;
  std::string afterTerminator;  // bytes between the terminator and the data
  bool endMarker = true;        // the 0x1A byte behind the last record
  unsigned char languageDriver = 0;  // byte 29, the table's code page

  DbfBuilder& field(std::string name, char type, int length, int decimals = 0) {
    fields.push_back({std::move(name), type, length, decimals});
    return *this;
  }
  // Values are placed in their fields: numbers right-justified, everything
  // else left-justified, each filled with blanks to the field length.
  DbfBuilder& record(const std::vector<std::string>& values, bool deleted = false) {
    std::string r(1, deleted ? '*' : ' ');
    for (size_t i = 0; i < fields.size(); ++i) {
      std::string v = i < values.size() ? values[i] : "";
      std::string pad(fields[i].length > static_cast<int>(v.size())
                          ? fields[i].length - v.size()
                          : 0,
                      ' ');
      r += fields[i].type == 'N' ? pad + v : v + pad;
    }
    records.push_back(r);
    return *this;
  }
  int naturalRecordLength() const {
    int n = 1;
    for (const BuiltField& f : fields) n += f.length;
    return n;
  }
  int naturalHeaderLength() const {
    return 32 * (static_cast<int>(fields.size()) + 1) + (terminator ? 1 : 0) +
           static_cast<int>(afterTerminator.size());
  }
  std::string bytes() const {
    std::string out(32, '\0');
    out[0] = static_cast<char>(version);
    out[1] = 93;
    out[2] = 4;
    out[3] = 1;
    out[29] = static_cast<char>(languageDriver);
    auto put = [&out](size_t at, int64_t v, int width) {
      for (int i = 0; i < width; ++i)
        out[at + i] = static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
    };
    put(4, recordCount.value_or(static_cast<int64_t>(records.size())), 4);
    put(8, headerLength.value_or(naturalHeaderLength()), 2);
    put(10, recordLength.value_or(naturalRecordLength()), 2);
    for (const BuiltField& f : fields) {
      std::string d(32, '\0');
      d.replace(0, std::min<size_t>(11, f.name.size()), f.name.substr(0, 11));
      d[11] = f.type;
      d[16] = static_cast<char>(f.length & 0xFF);
      d[17] = static_cast<char>(f.decimalByte & 0xFF);
      out += d;
    }
    if (terminator) out += '\x0D';
    out += afterTerminator;
    for (const std::string& r : records) out += r;
    if (endMarker) out += '\x1A';
    return out;
  }
};

// A run of table input, as the option checks leave it.
struct DbaseRun : TestRun {
  explicit DbaseRun(std::string keys = "")
      : TestRun(std::move(keys), {1993, 4, 1, 9, 30, 0}) {
    run.settings.inputKind = InputKind::kDbase;
    run.settings.gapText = "2";
    run.settings.gapWidth = 2;
    run.settings.gapString = "  ";
    run.geometry.columnWidth = 200;
  }
};

inline std::vector<std::string> directoryNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace folioset::testsupport

#endif  // FOLIOSET_TOOLKIT_DBASE_BUILDER_H_
