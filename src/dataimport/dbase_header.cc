/*
 * Parses a dBASE III table's 32-byte fixed header and its 32-byte field descriptors byte by byte,
 * little-endian. readDbfLayout fills a DbfLayout and returns false with a one-line refusal at the
 * first check that fails. The checks cover header length, record length and record count against
 * the file size and the sum of field lengths. wholeRecords then limits the header's record count
 * to what the file really holds, so record reads stay inside the file.
 */
#include "dataimport/dbase_header.h"

#include <algorithm>

#include "util/picture_format.h"
#include "util/text_helpers.h"

namespace folioset {

const char* const kDbfMemoMessage = "Cannot handle DBF files with memo fields";

namespace {

constexpr int kFixedHeader = 32;
constexpr int kDescriptorSize = 32;

// Assembled unsigned and then cast, so a count stored as 0xFFFFFFFD reads as -3 and the sign check
// can refuse it.
int32_t int32At(const unsigned char* p) {
  uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
  return static_cast<int32_t>(v);
}

int16_t int16At(const unsigned char* p) {
  // Signed, so 0x8001 reads as -32767 and 0xFFFF as -1, and the range checks below refuse both.
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

std::string invalid(const std::string& reason) {
  return "Invalid DBF file: " + reason;
}

// Returns false so that each check can end with a single return refuse(...).
bool refuse(std::string* refusal, std::string reason) {
  *refusal = std::move(reason);
  return false;
}

std::string fieldLabel(int number, const std::string& name) {
  return "field " + std::to_string(number) + " (" + name + ")";
}

}  // namespace

bool readDbfLayout(platform::BinaryFile& file, DbfLayout* layout,
                   std::string* refusal) {
  *layout = DbfLayout();
  const int64_t fileSize = file.size();
  if (fileSize < kFixedHeader)
    return refuse(refusal, invalid("shorter than its 32-byte header"));

  unsigned char fixed[kFixedHeader];
  if (file.readAt(0, reinterpret_cast<char*>(fixed), kFixedHeader) !=
      kFixedHeader)
    return refuse(refusal, invalid("its header cannot be read"));
  // The memo version byte is refused before any length is read.
  if (fixed[0] == kDbfMemoVersion) return refuse(refusal, kDbfMemoMessage);

  // Offsets in the fixed header: record count at 4, header length at 8, record length at 10,
  // language driver at 29.
  layout->recordCount = int32At(fixed + 4);
  layout->headerLength = int16At(fixed + 8);
  layout->recordLength = int16At(fixed + 10);
  layout->languageDriver = fixed[29];

  const int headerLength = layout->headerLength;
  // At least the 32 fixed bytes plus one terminator byte.
  if (headerLength < kFixedHeader + 1)
    return refuse(refusal,
                  invalid("header length " + std::to_string(headerLength) +
                          " is below 33"));
  if (headerLength > fileSize)
    return refuse(refusal,
                  invalid("header length " + std::to_string(headerLength) +
                          " is beyond the end of the file"));

  std::string header(static_cast<size_t>(headerLength), '\0');
  if (file.readAt(0, header.data(), headerLength) != headerLength)
    return refuse(refusal, invalid("its header cannot be read"));

  // Whole 32-byte blocks after the fixed one, so every descriptor read lies inside `header`.
  // Length 129 gives 4 - 1 = 3 slots, and length 33 gives none.
  const int slots = headerLength / kDescriptorSize - 1;
  int64_t fieldBytes = 0;
  for (int i = 1; i <= slots; ++i) {
    const auto* d = reinterpret_cast<const unsigned char*>(header.data()) +
                    kDescriptorSize * i;
    // Some writers pad the header behind the terminator; what follows it is
    // no descriptor.
    if (d[0] == kDbfHeaderEnd) break;

    DbfField field;
    const char* name = reinterpret_cast<const char*>(d);
    // Stops at the first NUL; 11 bytes with no NUL are taken whole.
    field.name.assign(name, std::find(name, name + 11, '\0'));
    field.typeLetter = static_cast<char>(d[11]);
    field.length = d[16];
    field.decimals = d[17] == ' ' ? 0 : d[17];
    // The field's 1-based number among those read so far, used in messages and in memoField.
    const int number = static_cast<int>(layout->fields.size()) + 1;

    // The fields before the memo field stay in layout->fields so the caller can still write their
    // .DEF lines.
    if (field.typeLetter == 'M') {
      layout->memoField = number;
      return refuse(refusal, kDbfMemoMessage);
    }
    if (field.typeLetter == 'N' &&
        !fieldPictureValid(field.length, field.decimals))
      return refuse(refusal,
                    "Cannot handle numeric " + fieldLabel(number, field.name) +
                        ": " + std::to_string(field.decimals) +
                        " decimals in length " + std::to_string(field.length) +
                        " leave no place for the point");
    fieldBytes += field.length;
    layout->fields.push_back(std::move(field));
  }

  // Checked after the descriptors, so a memo or numeric refusal comes first.
  if (layout->recordLength < 1)
    return refuse(
        refusal, invalid("record length " +
                         std::to_string(layout->recordLength) + " is below 1"));
  // One byte for the deletion flag. Fields of 20, 8 and 8 need 37, so a record length of 36 is
  // refused.
  if (layout->recordLength < 1 + fieldBytes)
    return refuse(refusal, invalid("record length " +
                                   std::to_string(layout->recordLength) +
                                   " is too short for its fields (" +
                                   std::to_string(1 + fieldBytes) + ")"));
  if (layout->recordCount < 0)
    return refuse(
        refusal, invalid("record count " + std::to_string(layout->recordCount) +
                         " is negative"));
  return true;
}

int64_t wholeRecords(const DbfLayout& layout, int64_t fileSize) {
  if (layout.recordLength < 1 || layout.recordCount < 1) return 0;
  // Clamped at zero for a file shorter than its header length.
  const int64_t room = std::max<int64_t>(0, fileSize - layout.headerLength);
  // With a record length of 37, a header of 129 and a file of 129 + 2 * 37 + 5 bytes, room / 37 is
  // 2, and the smaller of 2 and the header count is read.
  return std::min(layout.recordCount, room / layout.recordLength);
}

}  // namespace folioset
