/*
 * Drives one run from the command tail to the written pages. runFolioset prints the banner and
 * then runs parseOptions, settleSettings and runPhases in turn; the first stopped Outcome goes to
 * concludeRun for its line, help and exit status. settleSettings checks the names and the output
 * replacement, resolves the output target and reads the range lists and field layout. runPhases
 * derives geometry and labels, refuses a page without room, stages the whole input, and composes
 * pages into a text or PDF sink that it then commits. Every step shares the one Run: its settings,
 * geometry, counters and escapeSeen flag.
 */
#include "driver/run_driver.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "compose/composer.h"
#include "compose/labels.h"
#include "compose/pdf_page_sink.h"
#include "compose/text_page_sink.h"
#include "core/text_reading.h"
#include "dataimport/ascii_records.h"
#include "dataimport/dbase.h"
#include "dataimport/def_file.h"
#include "dataimport/delimited_layout.h"
#include "options/help.h"
#include "options/options.h"
#include "options/output_policy.h"
#include "options/validate.h"
#include "platform/files.h"
#include "platform/text_reader.h"
#include "staging/column_ranges.h"
#include "staging/stage_line.h"
#include "staging/staging_store.h"
#include "textflow/readers.h"
#include "util/text_helpers.h"

namespace folioset {

namespace {

constexpr const char* kBanner =
    "FOLIOSET        Last revised 10/28/93      Press Esc to abort early";

void printGeometryReport(Run& run) {
  platform::Console& con = run.console;
  con.write("  Title lines");
  con.write(numberItem(run.labels.lineCount[kTitle]));
  con.write("  Column header lines");
  con.write(numberItem(run.labels.lineCount[kHeader]));
  con.write("   Footer lines");
  con.write(numberItem(run.labels.lineCount[kFooter]));
  con.endLine();
  con.write("  Column width");
  con.write(numberItem(run.geometry.columnWidth));
  con.write("   text lines per page");
  con.write(numberItem(run.geometry.textLinesPerPage));
  con.endLine();
}

// A page that leaves no room for a column or for a text line cannot be
// composed; stop before any file is written.
Outcome checkGeometry(const Geometry& g) {
  // This also catches the 0 that deriveGeometry gives for zero columns or for a page narrower than
  // its delimiters. numberText carries its own leading blank, so the message reads "column width
  // is 0.".
  if (g.columnWidth < 1) {
    return Outcome::stop("Invalid page geometry: the column width is" +
                         numberText(g.columnWidth) +
                         ".  /WIDTH= is too small for /COLUMNS= and /DELIM=.");
  }
  // The value is pageLines minus the title, header and footer lines, as runPhases computed it.
  // /LINES=1 with a one-line title gives 0.
  if (g.textLinesPerPage < 1) {
    return Outcome::stop("Invalid page geometry: the text lines per page are" +
                         numberText(g.textLinesPerPage) +
                         ".  /LINES= is too small for the title, header and footer lines.");
  }
  return Outcome::goOn();
}

void printStatistics(Run& run) {
  platform::Console& con = run.console;
  const RunCounters& c = run.counters;
  con.endLine();
  con.write("Source file has");
  con.write(numberItem(c.recordsRead));
  con.write("records, maximum line length");
  con.write(numberItem(c.longestLine));
  con.write("(vs");
  con.write(numberItem(run.geometry.columnWidth));
  con.write(")");
  con.endLine();
  // The truncated or wrapped count appears only when no print range list is set. Under reflow
  // neither count is written, so "Lines written" follows the length line directly.
  if (run.rangeLists.empty(kPrint)) {
    if (run.settings.longLines == LongLines::kTruncate) {
      con.write("  Number of lines truncated");
      con.write(numberItem(c.linesTruncated));
    } else if (run.settings.longLines == LongLines::kWrap) {
      con.write("  Number of lines wrapped");
      con.write(numberItem(c.linesWrapped));
    }
  }
  con.write("  Lines written");
  con.write(numberItem(c.linesStaged));
  con.endLine();
}

// Lines wider than a staged line keeps lost their end; said once, last.
void reportCutLines(Run& run) {
  if (run.counters.linesCut == 0) return;
  platform::Console& con = run.console;
  con.write("  Lines longer than");
  con.write(numberItem(kRecordLength));
  con.write("characters cut:");
  con.write(numberItem(run.counters.linesCut));
  con.endLine();
}

// Reads the whole input and stages it, the way the settings ask.
Outcome readingPhase(Run& run, platform::TextReader& input) {
  const Settings& s = run.settings;
  platform::Console& con = run.console;
  Outcome read = Outcome::goOn();
  // In truncate mode the reader depends on the input kind. For delimited and dBASE input, the
  // longest line reported is the field table's total output width, not a measured length.
  if (s.longLines == LongLines::kTruncate) {
    con.writeLine("  /-WRAP in effect; long lines are truncated");
    con.writeLine("Reading input file...");
    if (s.inputKind == InputKind::kDelimited) {
      read = asciiReader(run, input);
      run.counters.longestLine = run.fieldTable.totalOutputWidth;
    } else if (s.inputKind == InputKind::kDbase) {
      // No TextReader is passed here; runPhases does not open one for dBASE input.
      read = readDbaseRecords(run);
      run.counters.longestLine = run.fieldTable.totalOutputWidth;
    } else {
      read = truncationReader(run, input);
    }
  } else if (s.longLines == LongLines::kWrap) {
    con.write("  /WRAP in effect; long lines are wrapped with /INDENT=");
    con.write(numberItem(static_cast<int64_t>(run.geometry.indentString.size())));
    con.endLine();
    con.writeLine("Reading input file...");
    read = wrapReader(run, input);
  } else {
    con.writeLine("  /REFLOW in effect; paragraphs are rearranged completely");
    con.writeLine("Reading input file...");
    read = reflowReader(run, input);
  }
  // A stop from the reader takes precedence. A reader that finished but left an error on the
  // TextReader still ends the run, with that error's text.
  if (read.stopped()) return read;
  if (!input.error().empty())
    return Outcome::stop("Error reading " + s.inputName + ": " + input.error());
  return Outcome::goOn();
}

// The pages as text for a printer, or as a PDF.
std::unique_ptr<FilePageSink> makeOutputSink(const Run& run) {
  const Settings& s = run.settings;
  // When settleSettings resolved no target, for example when runPhases runs without it, the sink
  // is made on the plain output path instead.
  const bool resolved = !run.outputTarget.path.empty();
  if (!s.pdf) {
    return resolved ? std::make_unique<TextPageSink>(run.outputTarget)
                    : std::make_unique<TextPageSink>(s.outputPath());
  }
  PdfLayout layout;
  layout.paperWidth = s.paperWidth;
  layout.paperHeight = s.paperHeight;
  layout.fontFamily = s.fontFamily.empty() ? kDefaultFontFamily : s.fontFamily;
  // The PDF page is sized in characters from the whole page width and lines, not from the column
  // width.
  layout.columns = run.geometry.pageWidth;
  layout.lines = run.geometry.pageLines;
  layout.bytesOnly = keepsBytes(s);
  layout.title = s.inputIsStandardInput() ? std::string(kStandardInputName) : s.inputPath();
  layout.created = run.clock.now();
  return resolved ? std::make_unique<PdfPageSink>(run.outputTarget, std::move(layout))
                  : std::make_unique<PdfPageSink>(s.outputPath(), std::move(layout));
}

}  // namespace

int concludeRun(Run& run, const Outcome& outcome) {
  // Progress ends before the outcome's line is written. When help is asked for, showHelp produces
  // the returned status from outcome.status().
  run.console.endProgress();
  if (outcome.hasLine()) run.console.writeLine(outcome.line());
  if (outcome.showsHelp()) return showHelp(run, outcome.status());
  return outcome.status();
}

Outcome settleSettings(Run& run) {
  Settings& s = run.settings;
  // The steps run in order: names are checked, replacement is decided and checked, and only then
  // is the target resolved. Any refusal returns before the later steps run.
  if (Outcome named = checkFileNames(run); named.stopped()) return named;
  // Keys read from the data would be lost lines, and lines taken for keys.
  if (platform::isStandardInput(s.inputPath())) run.keyboard.leaveStandardInput();
  // This receives the name of the existing file the output will replace, and stays empty when
  // there is none. Empty also leaves outputMayReplace false.
  std::string replaced;
  if (Outcome decided = decideOutputReplacement(run, &replaced);
      decided.stopped())
    return decided;
  if (Outcome replaceable = checkOutputReplaceable(run, replaced);
      replaceable.stopped())
    return replaceable;
  // Links are followed now: one planted later is replaced, never followed.
  std::string error;
  if (!platform::resolveOutputTarget(replaced.empty() ? s.outputPath() : replaced,
                                     &run.outputTarget, &error))
    return Outcome::stop("Cannot create " + s.outputName + ": " + error);
  run.outputMayReplace = !replaced.empty();
  if (Outcome checked = checkSettings(run); checked.stopped()) return checked;
  if (Outcome ranges = parseRangeLists(run); ranges.stopped()) return ranges;
  if (s.inputKind == InputKind::kDelimited) {
    // The field layout comes from the data itself or from the def file, and must be read before
    // the conversion report can show it.
    Outcome fields = s.layoutFromData ? readLayoutFromData(run) : readDefFile(run);
    if (fields.stopped()) return fields;
    printConversionReport(run);
  } else if (s.inputKind == InputKind::kDbase) {
    if (Outcome header = readDbaseHeader(run); header.stopped()) return header;
  }
  printSettingsReport(run);
  // The printer codes are decoded after the settings report is printed.
  s.setupString = decodePrinterCodes(s.setupString);
  s.resetString = decodePrinterCodes(s.resetString);
  return Outcome::goOn();
}

void deriveGeometry(Run& run) {
  const Settings& s = run.settings;
  Geometry& g = run.geometry;
  g.pageWidth = s.width;
  g.pageLines = s.lines;
  g.columnCount = s.columns;
  // The delimiter takes its display columns.
  int64_t delimiters = (static_cast<int64_t>(g.columnCount) - 1) *
                       displayWidth(s.columnDelimiter, textReading(s, s.columnDelimiter));
  int64_t columnWidth =
      g.columnCount == 0 ? 0 : (static_cast<int64_t>(g.pageWidth) - delimiters) / g.columnCount;
  // The clamp keeps a huge /WIDTH= from wrapping when narrowed to int.
  g.columnWidth = static_cast<int>(std::clamp<int64_t>(columnWidth, INT32_MIN, INT32_MAX));
  g.indentString.assign(static_cast<size_t>(s.indent), ' ');
}

Outcome runPhases(Run& run) {
  Settings& s = run.settings;
  deriveGeometry(run);
  prepareLabels(run);
  // prepareLabels must run first, because it sets these line counts. Sixty lines and one title
  // line leave 59.
  run.geometry.textLinesPerPage = run.geometry.pageLines - run.labels.lineCount[kTitle] -
                                  run.labels.lineCount[kHeader] - run.labels.lineCount[kFooter];
  printGeometryReport(run);
  // This check comes before the input is opened and the staging file is created, so a page without
  // room leaves no file behind.
  if (Outcome fits = checkGeometry(run.geometry); fits.stopped()) return fits;
  fitRangeLists(run);

  platform::TextReader input;
  if (s.inputKind != InputKind::kDbase) {
    std::string error;
    if (!input.open(s.inputPath(), &error))
      return Outcome::stop("Could not open " + s.inputName + ": " + error);
  }
  if (Outcome created = createStagingFile(run); created.stopped())
    return created;
  // The counters restart at zero so that the statistics describe this input alone.
  run.counters.recordsRead = 0;
  run.counters.linesStaged = 0;
  run.counters.longestLine = 0;

  if (Outcome read = readingPhase(run, input); read.stopped()) return read;

  if (Outcome ended = stageEndOfInput(run); ended.stopped()) return ended;
  // The grand count closes the staged text only when tallying without a sum range list. It is
  // staged like any line, so it is composed onto the pages.
  if (s.tally && run.rangeLists.empty(kSum)) {
    setStageBuffer(run, "    Grand:" + numberText(run.summary.grandCount));
    if (Outcome put = stageFinishedLine(run); put.stopped()) return put;
  }
  input.close();
  if (Outcome closed = closeStagingFile(run); closed.stopped()) return closed;

  printStatistics(run);
  std::unique_ptr<FilePageSink> output = makeOutputSink(run);
  if (Outcome composed = composePages(run, *output); composed.stopped())
    return composed;
  // After Esc the pages done so far stand only where they replace nothing.
  if (!(run.escapeSeen && run.outputMayReplace)) {
    std::string error;
    // Inside this branch the argument equals outputMayReplace, so commit may replace a file only
    // when settleSettings found one to replace.
    if (!output->commit(run.outputMayReplace && !run.escapeSeen, &error))
      return Outcome::stop("Cannot create " + s.outputName + ": " + error);
  }
  // These reports come after the commit, so they are the console's last lines.
  reportLabelOverflows(run);
  reportCutLines(run);
  return Outcome::goOn();
}

int runFolioset(Run& run) {
  // A version query alone gets its one line, fit for a script to read.
  if (!asksOnlyForVersion(run.commandTail)) {
    run.console.startOnFreshLine();
    run.console.writeLine(kBanner);
  }
  if (Outcome parsed = parseOptions(run); parsed.stopped())
    return concludeRun(run, parsed);
  if (Outcome settled = settleSettings(run); settled.stopped())
    return concludeRun(run, settled);
  if (Outcome phases = runPhases(run); phases.stopped())
    return concludeRun(run, phases);
  // A run that saw Esc but was not stopped by any phase ends with kExitEscape.
  return run.escapeSeen ? kExitEscape : kExitOk;
}

}  // namespace folioset
