#include "dataimport/dbase.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/def_file_name.h"
#include "dataimport/dbase_def_file.h"
#include "dataimport/dbase_header.h"
#include "dataimport/dbase_record.h"
#include "dataimport/def_file.h"
#include "dataimport/record_format.h"
#include "dataimport/table_code_page.h"
#include "platform/binary_file.h"
#include "platform/files.h"
#include "platform/output_file.h"
#include "platform/text_reader.h"
#include "util/charset_decoder.h"
#include "util/picture_format.h"
#include "util/text_helpers.h"

namespace folioset {

namespace {

Outcome openTable(Run& run, platform::BinaryFile& file) {
  std::string error;
  if (!file.open(run.settings.inputPath(), &error))
    return Outcome::stop("Could not open " + run.settings.inputName + ": " +
                         error);
  return Outcome::goOn();
}

Outcome writeDefFile(Run& run) {
  return writeGeneratedDefFile(run, DefEntries::kTable, /*mayReplace=*/true);
}

// "field 3 (pale)", or with its length "field 3 (pale, length 19)".
std::string tableFieldText(Run& run, size_t index, const DbfField& field, bool length) {
  std::string name;
  run.inputDecoder.decode(field.name, name);
  std::string text = "field" + numberText(static_cast<int64_t>(index + 1)) + " (" + name;
  if (length) text += ", length" + numberText(field.length);
  return text + ")";
}

// /USEDEF: the .DEF file takes the place of the header. Its field lines
// must describe the table's fields in their order and input lengths; its
// types, decimals, output widths and names apply. X and Z lines take their
// field numbers as for delimited data and describe no field of the table.
Outcome readTableDefFile(Run& run, const DbfLayout& layout) {
  if (Outcome read = readDefLines(run, DefFileKind::kTable); read.stopped()) return read;
  const Settings& s = run.settings;
  const std::string head = "Field definition file " + s.defName +
                           " does not match " + s.inputName + ": ";
  const size_t tableFields = layout.fields.size();
  size_t next = 0;  // the table field the next field line describes
  int lastLine = 0;
  for (const FieldDef& field : run.fieldTable.fields) {
    if (field.typeLetter == 'X' || field.typeLetter == 'Z') continue;
    if (next >= tableFields)
      return Outcome::stop(head + "line" + numberText(field.sourceLine) + " describes field" +
                           numberText(static_cast<int64_t>(next + 1)) + ", the table has" +
                           numberText(static_cast<int64_t>(tableFields)) + " fields");
    const DbfField& source = layout.fields[next];
    if (field.inputLength != source.length)
      return Outcome::stop(head + "line" + numberText(field.sourceLine) + " gives " +
                           tableFieldText(run, next, source, false) + " input length" +
                           numberText(field.inputLength) + ", the table" +
                           numberText(source.length));
    lastLine = field.sourceLine;
    ++next;
  }
  if (next < tableFields)
    return Outcome::stop(head + "no line describes " +
                         tableFieldText(run, next, layout.fields[next], true) +
                         (lastLine > 0 ? " after line" + numberText(lastLine) : std::string()));
  return Outcome::goOn();
}

// The first line of a small text file, "" when it cannot be read. A line
// this long names no code page, so no more of it is read.
std::string firstLineOf(const std::string& path) {
  constexpr size_t kLineLimit = 4096;
  platform::TextReader reader;
  std::string line;
  std::string error;
  if (!reader.open(path, &error) || !reader.readLinePart(&line, kLineLimit) ||
      !reader.lineEnded())
    line.clear();
  reader.close();
  return line;
}

// Without /CHARSET= a table is decoded from the code page it names: its
// .cpg file first, else its language driver byte. A .cpg naming a code page
// the system does not know leaves the choice to the byte.
void chooseTableCharset(Run& run, unsigned char languageDriver) {
  Settings& s = run.settings;
  s.tableCharset.clear();
  if (!s.charset.empty()) return;
  run.inputDecoder.close();
  std::string error;
  const std::string cpg = cpgFileBeside(s.inputPath());
  if (!cpg.empty()) {
    const std::string name = codePageOfCpgText(firstLineOf(cpg));
    if (namesUtf8(name) || (!name.empty() && run.inputDecoder.open(name, &error))) {
      s.tableCharset = name;
      return;
    }
  }
  const std::string name = codePageOfDriverByte(languageDriver);
  if (!name.empty() && run.inputDecoder.open(name, &error)) s.tableCharset = name;
}

}  // namespace

Outcome readDbaseHeader(Run& run) {
  DbfLayout layout;
  std::string refusal;
  bool readable = false;
  {
    platform::BinaryFile file;
    if (Outcome opened = openTable(run, file); opened.stopped()) return opened;
    readable = readDbfLayout(file, &layout, &refusal);
  }
  // A memo field is met while the .DEF file is being written: it refuses
  // the table after the lines of the fields before it.
  if (!readable && layout.memoField == 0) return Outcome::refuse(refusal);
  chooseTableCharset(run, layout.languageDriver);

  FieldTable& table = run.fieldTable;
  table = FieldTable();
  for (const DbfField& source : layout.fields) {
    FieldDef field;
    field.typeLetter = source.typeLetter;
    run.inputDecoder.decode(source.name, field.fieldName);
    field.inputLength = source.length;
    field.outputLength = source.length;
    field.decimals = source.decimals;
    if (field.typeLetter == 'N')
      field.picture = fieldPicture(source.length, source.decimals);
    table.fields.push_back(std::move(field));
  }
  table.values.assign(table.fields.size(), std::string());

  if (layout.memoField > 0) {
    if (!run.settings.useDef) {
      if (Outcome written = writeDefFile(run); written.stopped()) return written;
    }
    return Outcome::refuse(refusal);
  }

  if (run.settings.useDef) {
    if (Outcome read = readTableDefFile(run, layout); read.stopped()) return read;
    return buildNameLine(run);
  }
  if (Outcome built = buildNameLine(run); built.stopped()) return built;
  return writeDefFile(run);
}

Outcome readDbaseRecords(Run& run) {
  run.counters.recordsRead = 0;
  platform::BinaryFile file;
  if (Outcome opened = openTable(run, file); opened.stopped()) return opened;
  DbfLayout layout;
  std::string refusal;
  if (!readDbfLayout(file, &layout, &refusal)) return Outcome::stop(refusal);

  FieldTable& table = run.fieldTable;
  const int fieldCount = table.fieldCount();
  int64_t fieldBytes = 0;
  for (const FieldDef& field : table.fields)
    if (field.inputLength > 0) fieldBytes += field.inputLength;
  // The header was checked by readDbaseHeader; this guards against a table changed
  // since then, so that no field reaches beyond its record.
  if (layout.recordLength < 1 + fieldBytes)
    return Outcome::stop("The table " + run.settings.inputName +
                         " changed while it was being read");
  table.values.resize(fieldCount);

  const int64_t records = wholeRecords(layout, file.size());
  std::string record(static_cast<size_t>(layout.recordLength), '\0');
  file.seek(layout.headerLength);
  for (int64_t r = 1; r <= records; ++r) {
    int64_t got = file.read(record.data(), layout.recordLength);
    if (got < 0) return Outcome::stop("Could not read " + run.settings.inputName);
    if (got < layout.recordLength) break;  // the file shrank: keep what is whole
    ++run.counters.recordsRead;
    if (escapePressed(run)) return Outcome::end(kExitEscape);
    if (dbfRecordDeleted(record)) continue;

    splitDbfRecord(record, table.fields, table.values);
    if (run.inputDecoder.isOpen())
      for (std::string& value : table.values) run.inputDecoder.decodeInPlace(value);
    for (int i = 0; i < fieldCount; ++i) {
      const FieldDef& field = table.fields[i];
      if (field.typeLetter != 'N' || field.inputLength <= 0) continue;
      if (table.values[i].empty()) table.values[i] = "0";
      formatNumericField(run, i + 1);
    }
    if (Outcome staged = stageFormattedRecord(run); staged.stopped())
      return staged;
  }
  return Outcome::goOn();
}

}  // namespace folioset
