/*
 * Turns run.fieldTable into the text of a .DEF file and writes it. defFieldLine prints the type,
 * lengths and decimals through a picture, pads the name by hand to 29 columns, then prints the
 * start and end positions. writeGeneratedDefFile refuses a target that is the input or control
 * file, builds the two title lines and one line per entry with a running start position, and only
 * then opens, writes, closes and commits the file.
 */
#include "dataimport/dbase_def_file.h"

#include <cstdio>

#include "core/def_file_name.h"
#include "platform/files.h"
#include "platform/output_file.h"
#include "util/display_text.h"
#include "util/picture_format.h"

namespace folioset {

namespace {

// The picture of a field line, cut around its name field, which is written
// by hand so that a longer name is never cut.
constexpr const char* kLengthsPicture = "! ### # ### ";
constexpr const char* kPositionsPicture = " ####-####";
// The width of the backslash-bounded name field in kDbfDefLinePicture; a name this wide or wider
// gets no padding.
constexpr int64_t kNameColumns = 29;

}  // namespace

// The two picture pieces above joined around a 29-column name field; defFieldLine prints the
// pieces, not this string, so the two must stay in step.
const char* const kDbfDefLinePicture =
    "! ### # ### \\                           \\ ####-####";
const char* const kDefPositionsLine =
    "; Positions in far left are positions on output";

std::string defTitleLine(std::string_view defName,
                         const platform::LocalTime& today) {
  char date[32];
  // Month, day, then year, each zero-padded.
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", today.month, today.day,
                today.year);
  std::string line = "; ";
  line += defName;
  line += " created ";
  line += date;
  return line;
}

std::string defFieldLine(const FieldDef& field, int64_t start, int64_t end,
                         bool bytesOnly) {
  // A value too wide for its places is printed with a leading "%", which shifts what follows:
  // decimals 10 give "N  19 %10  19 ".
  std::string line = printWithPicture(
      kLengthsPicture,
      {std::string(1, field.typeLetter), int64_t{field.inputLength},
       int64_t{field.decimals}, int64_t{field.outputLength}});
  const std::string& name = field.fieldName;
  line += name;
  // Padding counts display columns unless bytesOnly, so a name with multibyte characters still
  // ends at column 29.
  const int64_t width =
      displayWidth(name, bytesOnly ? TextReading::kBytes : readingOf(name));
  if (width < kNameColumns) line.append(static_cast<size_t>(kNameColumns - width), ' ');
  line += printWithPicture(kPositionsPicture, {start, end});
  return line;
}

Outcome writeGeneratedDefFile(Run& run, DefEntries entries, bool mayReplace) {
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
  const FieldTable& table = run.fieldTable;
  const int64_t gap = static_cast<int64_t>(settings.gapString.size());
  int64_t start = 1;
  for (const FieldDef& field : table.fields) {
    if (entries == DefEntries::kDelimited && field.typeLetter == 'X') {
      text += "X=" + table.ignoreValue + "\r\n";
      continue;
    }
    if (entries == DefEntries::kDelimited && field.typeLetter == 'Z') {
      text += "Z=" + settings.fieldSeparator + "\r\n";
      continue;
    }
    const int64_t width = shownWidth(field);
    text += defFieldLine(field, start, start + width - 1, settings.bytesOnly);
    text += "\r\n";
    // A field with no output takes no gap. Length 0 after a field ending at 4 with gap 2 gets
    // start 7 and end 6, and the next field also starts at 7.
    start += width + (field.outputLength > 0 ? gap : 0);
  }

  // Like the pages: an old .DEF stays whole until the new one is complete.
  platform::OutputFile out;
  std::string error;
  // A FIFO nobody reads is refused rather than waited for.
  if (!out.open(path, &error, /*waitForReader=*/false) || !out.write(text, &error) ||
      !out.close(&error) || !out.commit(mayReplace, &error))
    return Outcome::stop("Could not write the field definition file " +
                         path + ": " + error);
  return Outcome::goOn();
}

}  // namespace folioset
