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

namespace folioset {

namespace {

Outcome openTable(Run& run, platform::BinaryFile& file) {
  std::string error;
  if (!file.open(run.settings.inputPath(), &error))
    return Outcome::stop("Could not open " + run.settings.inputName + ": " +
                         error);
  return Outcome::goOn();
}

// Writes the lines of every field of run.fieldTable, with the positions the
// fields have on the formatted line counted in full (the name line's
// positions stop at the largest column a range list can name).
Outcome writeDefFile(Run& run) {
  const Settings& settings = run.settings;
  const std::string path = defFilePath(settings);
  // Writing the .DEF over a file the run reads would destroy it.
  if (platform::sameFile(path, settings.inputPath()))
    return Outcome::refuse("The field definition file " + settings.defName +
                           " would replace the input file");
  if (!settings.controlFileName.empty() &&
      platform::sameFile(path, settings.controlFileName))
    return Outcome::refuse("The field definition file " + settings.defName +
                           " would replace the control file");

  std::string text = defTitleLine(settings.defName, run.clock.now());
  text += "\r\n";
  text += kDefPositionsLine;
  text += "\r\n";
  const int64_t gap = static_cast<int64_t>(settings.gapString.size());
  int64_t start = 1;
  for (const FieldDef& field : run.fieldTable.fields) {
    const int64_t width = shownWidth(field);
    text += defFieldLine(field, start, start + width - 1);
    text += "\r\n";
    start += width + (field.outputLength > 0 ? gap : 0);
  }

  // Like the pages: an old .DEF stays whole until the new one is complete.
  platform::OutputFile out;
  std::string error;
  // A FIFO nobody reads is refused rather than waited for.
  if (!out.open(path, &error, /*waitForReader=*/false) || !out.write(text, &error) ||
      !out.close(&error) || !out.commit(/*mayReplace=*/true, &error))
    return Outcome::stop("Could not write the field definition file " +
                         path + ": " + error);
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

  if (Outcome built = buildNameLine(run); built.stopped()) return built;
  if (!run.settings.useDef) return writeDefFile(run);
  return Outcome::goOn();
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
