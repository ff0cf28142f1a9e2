// The layout of a dBASE III table: its 32-byte header and field descriptors,
// read byte for byte and checked so that reading its records stays inside
// the file.
#ifndef FOLIOSET_DATAIMPORT_DBASE_HEADER_H_
#define FOLIOSET_DATAIMPORT_DBASE_HEADER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/binary_file.h"

namespace folioset {

constexpr unsigned char kDbfMemoVersion = 131;
constexpr unsigned char kDbfHeaderEnd = 0x0D;

struct DbfField {
  std::string name;  // up to the first NUL, at most 11 bytes
  char typeLetter = 'C';
  int length = 0;    // 0 to 255; a field of length 0 is neither read nor shown
  int decimals = 0;  // a blank byte counts as 0
};

struct DbfLayout {
  int64_t recordCount = 0;   // as the header says
  int headerLength = 0;      // offset of the first record
  int recordLength = 0;      // deletion flag included
  unsigned char languageDriver = 0;  // byte 29: the code page, 0 unknown
  std::vector<DbfField> fields;
  // The number of the first memo field; `fields` then holds those before it.
  int memoField = 0;
};

// The refusal text for a table with memo fields.
extern const char* const kDbfMemoMessage;

// Reads the header and the descriptors of `file`. False when the table
// cannot be read, with the one-line reason for refusing it in `refusal`
// (kDbfMemoMessage for memo tables). The descriptors end at the header
// terminator or, without one, where the header length says.
bool readDbfLayout(platform::BinaryFile& file, DbfLayout* layout,
                   std::string* refusal);

// The records that are wholly inside a file of `fileSize` bytes, at most the
// count the header gives.
int64_t wholeRecords(const DbfLayout& layout, int64_t fileSize);

}  // namespace folioset

#endif  // FOLIOSET_DATAIMPORT_DBASE_HEADER_H_
