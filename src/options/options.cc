/*
 * Parses the command tail, and a control file it may name, into run.settings and the run's
 * LabelTable. parseCommand tokenizes the text into 40 slots twice, once as the working command
 * text and once in the typed case. It resets the per-pass defaults and hands both lists to
 * runPass, which matches each slot against the options in a fixed order. When runPass meets the
 * first /C, it reads the file and ends the pass. parseCommand then starts a new pass over the
 * file's text followed by the upper-cased command line. namesStandardOutput runs the same parse on
 * a scratch Run.
 */
#include "options/options.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/def_file_name.h"
#include "options/command_text.h"
#include "options/help.h"
#include "options/label_options.h"
#include "platform/files.h"
#include "platform/text_reader.h"
#include "util/display_text.h"
#include "util/text_helpers.h"
#include "util/tokenizer.h"

namespace folioset {

namespace {

// Slots 1 to 40 are read; words beyond the 40th are never looked at.
constexpr int kCommandSlots = 40;

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A plain word as typed, with the "-" to "/" change the slot itself got.
std::string typedWord(std::string word) {
  // Mirrors runPass's "-" to "/" change; a lone "-" is kept, so it can still name a stream.
  if (word.size() > 1 && word[0] == '-') word[0] = '/';
  return word;
}

// Reads the control file into the text of the second pass; with
// `regularOnly` any other kind of file counts as empty.
Outcome readControlFile(const std::string& name, std::string* text,
                        bool regularOnly) {
  // With regularOnly, a non-regular file leaves *text untouched and the pass goes on, so the next
  // pass reads the command line alone. namesStandardOutput relies on this to leave a stream unread
  // for the run.
  if (regularOnly && !platform::isRegularFile(name)) return Outcome::goOn();
  platform::TextReader reader;
  std::string error;
  // A directory, an unreadable path or a failed open all give the same "Could not find" refusal.
  if (!platform::isReadableFile(name) || !reader.open(name, &error))
    return Outcome::refuse("Could not find control file " + name);
  std::string collected;
  std::string line;
  while (reader.readLine(&line)) {
    std::string trimmed = trimBlanks(line);
    // Blank lines and lines starting with : or ; are skipped. The rest are trimmed and joined into
    // one line, each after a single blank.
    if (trimmed.empty() || trimmed[0] == ':' || trimmed[0] == ';') continue;
    collected += ' ';
    collected += trimmed;
  }
  std::string readError = reader.error();
  reader.close();
  // A read error ends with stop rather than refuse, and *text is assigned only once the whole file
  // was read.
  if (!readError.empty())
    return Outcome::stop("Could not read control file " + name + ": " +
                         readError);
  *text = std::move(collected);
  return Outcome::goOn();
}

// One pass over the slots. `typed` holds the same tokens in the case in
// which they were typed. A control file ends the pass early: its text,
// left in *controlText, makes the next pass.
Outcome runPass(Run& run, TokenList& tokens, const TokenList& typed,
                std::optional<std::string>* controlText, bool regularOnly) {
  Settings& s = run.settings;
  for (int i = 1; i <= kCommandSlots; ++i) {
    std::string& slot = tokens[i];
    // The change is made in tokens itself, so parseLabelOption and the refusal messages, which
    // read tokens, see the slash form.
    if (slot.size() > 1 && slot[0] == '-') slot[0] = '/';
    const std::string t = slot;
    // u decides which option a word is, while t keeps the case of the current text for values such
    // as /INDENT=.
    const std::string u = upperCase(t);
    if (t.empty()) continue;

    // next() consumes the following slot as a value. For an option in slot 40 it reads slot 41,
    // which comes back empty, as OptionsInTheLastSlotsReadEmptyValues shows.
    auto next = [&]() {
      ++i;
      return tokens.at(i);
    };
    // parseLabelOption gets i by reference and moves it onto the label text, so the loop's ++i
    // then steps past that text.
    auto label = [&](int kind, char alignment, int firstPosition) {
      return parseLabelOption(run, u, i, tokens, kind, alignment,
                              firstPosition);
    };

    // "--help" and "-h" arrive as "/-HELP" and "/H".
    if (u == "HELP" || u == "/HELP" || u == "/?" || u == "/-HELP" || u == "/H") {
      // Help ends the pass at once with kExitOk, so later words are never checked, but an error in
      // an earlier slot wins.
      return Outcome::help(kExitOk);
    } else if (u == "/VERSION" || u == "/-VERSION") {
      run.console.writeLine(versionLine());
      return Outcome::end(kExitOk);
    } else if (u == "/WRAP") {
      s.longLines = LongLines::kWrap;
    } else if (u == "/-WRAP") {
      s.longLines = LongLines::kTruncate;
    } else if (u == "/REFLOW") {
      s.longLines = LongLines::kReflow;
    } else if (startsWith(u, "/INDENT=")) {
      s.indentText = t.substr(8);
    } else if (startsWith(u, "/COLS=")) {
      s.columnsText = t.substr(6);
    } else if (startsWith(u, "/COLUMNS=")) {
      s.columnsText = t.substr(9);
    } else if (startsWith(u, "/CHARSET=")) {
      // Before /C, which would take it for a control file.
      s.charset = t.substr(9);
    } else if (startsWith(u, "/C")) {
      // Only the first /C of the run names a control file.
      if (!s.controlFileName.empty()) continue;
      // Taken from t, so the name keeps the current text's case: "/cdrom/in.txt" names the file
      // "drom/in.txt".
      s.controlFileName = t.substr(2);
      run.console.writeLine("Processing control file: " + s.controlFileName);
      // The next pass reads the whole command line again, and applyPassDefaults does not clear
      // names. Without this, a name read before /C would come back as an extra word and be
      // refused.
      s.inputName.clear();
      s.outputName.clear();
      s.inputTyped.clear();
      s.outputTyped.clear();
      std::string text;
      if (Outcome read = readControlFile(s.controlFileName, &text, regularOnly);
          read.stopped())
        return read;
      *controlText = std::move(text);
      // The remaining slots are left unread here; the next pass meets them again after the file's
      // text.
      return Outcome::goOn();
    } else if (startsWith(u, "/LINES=")) {
      s.linesText = t.substr(7);
    } else if (startsWith(u, "/PAGE=")) {
      s.linesText = t.substr(6);
    } else if (u == "/OVERWRITE") {
      s.overwrite = OverwritePolicy::kReplace;
    } else if (u == "/-OVERWRITE") {
      s.overwrite = OverwritePolicy::kRefuse;
    } else if (u == "/OVERASK") {
      s.overwrite = OverwritePolicy::kAsk;
    } else if (startsWith(u, "/WID=")) {
      // Width, /SUM=, /BREAK= and /PRINT= take their values from the upper-cased word, so
      // /WIDTH=1e2 gives "1E2".
      s.widthText = u.substr(5);
    } else if (startsWith(u, "/WIDTH=")) {
      s.widthText = u.substr(7);
    } else if (u == "/EJECT") {
      s.eject = true;
    } else if (u == "/-EJECT") {
      s.eject = false;
    } else if (u == "/DELIM") {
      // A quoted /DELIM="..." reaches here as /DELIM and its value, while an unquoted /DELIM=x
      // matches nothing and is refused as unexpected.
      s.columnDelimiter = next();
    } else if (startsWith(u, "/TITLE")) {
      // A refused modifier ends the pass with that refusal.
      if (Outcome stored = label(kTitle, 'C', 7); stored.stopped()) return stored;
    } else if (startsWith(u, "/HEADER")) {
      if (Outcome stored = label(kHeader, 'L', 8); stored.stopped()) return stored;
    } else if (startsWith(u, "/FOOTER")) {
      if (Outcome stored = label(kFooter, 'C', 8); stored.stopped()) return stored;
    } else if (u == "/SETUP") {
      s.setupString = next();
    } else if (u == "/RESET") {
      s.resetString = next();
    } else if (u == "/FROM") {
      // The kind word is only looked at here. The ++i after the branches consumes it, after an
      // optional separator has been consumed.
      const std::string kind = upperCase(tokens.at(i + 1));
      if (kind == "DELIM" || kind == "ASCII") {
        s.inputKind = InputKind::kDelimited;
        // Any one-character word after DELIM or ASCII becomes the separator, so "/FROM ASCII ;"
        // sets ";". "/FROM ASCII longname.txt" leaves the longer word to be read as the input
        // name.
        if (tokens.at(i + 2).size() == 1) {
          s.fieldSeparator = tokens.at(i + 2);
          s.separatorGiven = true;
          ++i;
        }
      } else if (kind == "DBF" || kind == "DBASE") {
        s.inputKind = InputKind::kDbase;
      } else {
        // The message shows the word as it stands in tokens, not upper-cased, and it is empty
        // after a trailing /FROM.
        return Outcome::refuse("Illegal /FROM specification: " +
                               tokens.at(i + 1));
      }
      ++i;
    } else if (startsWith(u, "/DEF=")) {
      s.defName = t.substr(5);
    } else if (u == "/SKIP") {
      s.badRecords = BadRecords::kSkip;
    } else if (u == "/MISSING") {
      s.badRecords = BadRecords::kFillMissing;
    } else if (u == "/ABORT") {
      s.badRecords = BadRecords::kAbort;
    } else if (u == "/GAP") {
      s.gapText = next();
    } else if (u == "/USEDEF") {
      s.useDef = true;
    } else if (u == "/-USEDEF") {
      s.useDef = false;
    } else if (u == "/NAMES") {
      s.nameRow = NameRow::kForce;
    } else if (u == "/-NAMES") {
      s.nameRow = NameRow::kForbid;
    } else if (u == "/TALLY") {
      s.tally = true;
    } else if (u == "/-TALLY") {
      s.tally = false;
    } else if (startsWith(u, "/SUM=")) {
      s.sumText = u.substr(5);
    } else if (startsWith(u, "/BREAK=")) {
      s.breakText = u.substr(7);
    } else if (startsWith(u, "/PRINT=")) {
      s.printText = u.substr(7);
    } else if (startsWith(u, "/TABS=")) {
      s.tabsText = t.substr(6);
    } else if (u == "/PDF") {
      s.pdfChoice = 1;
    } else if (u == "/-PDF") {
      s.pdfChoice = 0;
    } else if (u == "/LANDSCAPE") {
      s.landscape = true;
    } else if (u == "/-LANDSCAPE") {
      s.landscape = false;
    } else if (startsWith(u, "/PAPER=")) {
      // The value comes from the typed list, so the paper name keeps its case even when the
      // command text was upper-cased; /FONT= does the same.
      s.paperName = typed.at(i).substr(7);
    } else if (u == "/PAPER") {
      // /PAPER="A4" arrives as /PAPER and the value.
      s.paperName = typed.at(++i);
    } else if (startsWith(u, "/FONT=")) {
      s.fontFamily = typed.at(i).substr(6);
    } else if (u == "/FONT") {
      // /FONT="DejaVu Sans Mono" arrives as /FONT and the value.
      s.fontFamily = typed.at(++i);
    } else if (u[0] == '/' && u.find('/', 1) == std::string::npos) {
      // A word with a second "/" is a path such as /tmp/in.txt.
      return Outcome::refuse("Unexpected parameter \"" + u + "\"");
    } else if (s.inputName.empty()) {
      // A word reaching here has a second "/" or no leading "/", so it is a path. The stream name
      // maps to the standard-input label, other names are upper-cased for display, and inputTyped
      // keeps the typed case for creating files.
      s.inputName = t == kStreamName ? kStandardInputName : upperCaseText(t, upperChar);
      s.inputTyped = typedWord(typed.at(i));
    } else if (s.outputName.empty()) {
      s.outputName = t == kStreamName ? kStandardOutputName : upperCaseText(t, upperChar);
      s.outputTyped = typedWord(typed.at(i));
    } else {
      // A third plain word is reported as t, in the case of the current text.
      return Outcome::refuse("Invalid parameter \"" + t + "\"");
    }
  }
  return Outcome::goOn();
}

}  // namespace

// Called at the start of every pass, so a control-file pass starts from these values rather than
// from what the first pass set before /C. Fields not reset here are cleared once in parseCommand
// and carry over between passes.
void applyPassDefaults(Settings& s) {
  s.breakText.clear();
  s.sumText.clear();
  s.fieldSeparator = ",";
  s.separatorGiven = false;
  s.nameRow = NameRow::kDetect;
  s.columnDelimiter = " | ";
  s.columnsText = "2";
  s.inputKind = InputKind::kText;
  s.gapText = "2";
  s.indentText = "2";
  s.linesText = "60";
  s.widthText = "80";
  s.badRecords = BadRecords::kAbort;
  s.tally = false;
  s.useDef = false;
  s.longLines = LongLines::kTruncate;
  s.overwrite = OverwritePolicy::kAsk;
}

namespace {

Outcome parseCommand(Run& run, bool regularControlFileOnly) {
  Settings& s = run.settings;
  s.inputName.clear();
  s.outputName.clear();
  s.inputTyped.clear();
  s.outputTyped.clear();
  s.defName.clear();
  s.eject = false;
  s.setupString.clear();
  s.resetString.clear();
  s.printText.clear();
  s.controlFileName.clear();
  s.charset.clear();
  s.tabsText.clear();
  s.pdfChoice = -1;
  s.paperName.clear();
  s.landscape = false;
  s.fontFamily.clear();

  // commandText and typedText both begin with firstPassCommandText's leading text, so the typed
  // slots stand where the command slots do.
  const std::string& tail = run.commandTail;
  std::string commandText = firstPassCommandText(tail);
  std::string typedText = firstPassCommandText("") + typedTail(tail);
  for (;;) {
    // The slot lists are fresh each pass. The LabelTable is never reset, so labels stored in the
    // first pass, the default title among them, stay.
    TokenList tokens(kCommandSlots);
    TokenList typed(kCommandSlots);
    tokenize(rewriteQuotedValues(commandText), " ", tokens);
    tokenize(rewriteQuotedValues(typedText), " ", typed);
    applyPassDefaults(s);
    std::optional<std::string> controlText;
    if (Outcome pass = runPass(run, tokens, typed, &controlText,
                               regularControlFileOnly);
        pass.stopped())
      return pass;
    if (!controlText) return Outcome::goOn();
    // The control text comes first, so later command-line options override the file's. The command
    // line is upper-cased here, while the file's text keeps its case.
    commandText = *controlText + " " + upperTail(tail);
    typedText = *controlText + " " + typedTail(tail);
  }
}

}  // namespace

Outcome parseOptions(Run& run) { return parseCommand(run, false); }

bool asksOnlyForVersion(const std::string& commandTail) {
  // The whole trimmed tail must be one word, so "in.txt /VERSION" and "--versions" do not count.
  const std::string word = upperCase(trimBlanks(commandTail));
  return word == "--VERSION" || word == "/VERSION" || word == "-VERSION";
}

bool namesStandardOutput(const std::string& commandTail) {
  std::string ignored;
  // A console writing into a discarded string and a keyboard with no keys keep the scratch parse
  // away from the real console.
  platform::Console quiet(&ignored);
  platform::ScriptedKeyboard noKeys;
  platform::FixedClock clock({});
  Run scratch(quiet, noKeys, clock);
  scratch.commandTail = commandTail;
  // A refusal still leaves the names read before it.
  [[maybe_unused]] const Outcome parsed = parseCommand(scratch, true);
  return scratch.settings.outputIsStandardOutput();
}

void recogniseDbase(Settings& s) {
  const std::string& name = s.inputName;
  // The check runs on the upper-cased inputName. ".DBF" alone counts, and a match overrides any
  // kind set by /FROM.
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".DBF") == 0)
    s.inputKind = InputKind::kDbase;
}

void applyDefaultDefName(Settings& s) {
  // Shown upper-cased like every name; a generated .DEF file is created in
  // the case of the input file's name as typed (see the table reader).
  if (s.defName.empty()) s.defName = defaultDefName(s.inputName);
}

}  // namespace folioset
