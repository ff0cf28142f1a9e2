/*
 * Prints the usage help as five fixed screens, pausing between them with pausePrompt, and supplies
 * the version line. showHelp hands back whatever status its caller passed, so the same path serves
 * a help request and a refusal. Esc at any pause stops at once with kExitEscape, and the remaining
 * screens are not shown. pausePrompt drops waiting keys, shows an emphasized prompt, waits for one
 * key and then erases the prompt line.
 */
#include "options/help.h"

#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"

namespace folioset {

namespace {

// Built by string-literal concatenation, so FOLIOSET_VERSION must expand to a string literal; the
// first line of kScreen1 is joined the same way.
constexpr std::string_view kVersionLine = "FOLIOSET " FOLIOSET_VERSION;

// Each screen is an array of lines written one per console line, and the split between arrays
// decides where the pauses fall.
const char* const kScreen1[] = {
    "FOLIOSET " FOLIOSET_VERSION
    " -- multi-column print-ready pages from text and data files",
    "  FOLIOSET infile outfile [ /OVERWRITE | /-OVERWRITE | /OVERASK ]",
    "    [ /DELIM=\"string\" ] [ /PAPER=name ] [ /FONT=\"family\" ] [ /LANDSCAPE ]",
    "    [ /LINES=n ] [ /WIDTH=n ] [ /EJECT | /-EJECT ] ",
    "    [ /COLUMNS=n ] [ /WRAP | /-WRAP [ /INDENT=n ] | /REFLOW ]",
    "    [ /Ccontrol_file ] [ /SETUP=\"string\" ] [ /RESET=\"string\" ]",
    "    [ /{ TITLE | HEADER | FOOTER }[ R | C | L ][ 1 to 5]=\"text\" ]",
    "    [ /{ TITLE | HEADER | FOOTER }{ T | B }=\"string\" ] ",
    "    [ /FROM ASCII | /FROM ASCII=char | /FROM DBF ] [ /DEF=deffile ]",
    "    [ /SKIP | /MISSING | /ABORT ] [ /GAP n ] [ /USEDEF ] [ /TALLY ]",
    "    [ /SUM={ col_spec | var_spec } ] [ /BREAK={ col_spec | var_spec } ]",
    "    [ /PRINT={ col_spec | var_spec } ] [ /? ]",
    "    [ /CHARSET=name ] [ /TABS=n ] [ /PDF | /-PDF ] [ /NAMES | /-NAMES ]",
    "where:",
    "  infile     is the name of the text file to process",
    "  outfile    is the name of the output file to create",
    "  /OVERWRITE says to write over the output file if it's already there",
    "  /-OVERWRITE says to abort if the output file exists already",
    "  /OVERASK   says to prompt if the output file exists already; default",
    "  /LINES=n   indicates how many physical lines per page.  Default: 60",
    "  /WIDTH=n   indicates the page width in columns.  Default: 80",
    "  /EJECT     says to add a page eject character after each page.",
    "  /-EJECT    says to not add a page eject after each page.  Default: /-EJECT",
};

const char* const kScreen2[] = {
    "  /COLUMNS=n indicates how many columns to put on each page.  Default: 2",
    "  /WRAP      says to wrap lines that exceed the column width (which is",
    "    calculated by the program).  Option is ignored if you have a /FROM",
    "    option specified.  Default: /-WRAP",
    "  /-WRAP     says to not wrap long lines",
    "  /REFLOW    says to reflow lines completely, stopping reflow with each",
    "    new line that starts with a space or is blank.  Default: /-WRAP",
    "  /INDENT=n  if wrapping is done, how much should the overflow lines be",
    "    indented.  Default: /INDENT=2",
    "  /TABS=n    says to expand tabs in text to blanks with a stop every n",
    "    columns (1 to 32).  Default: tabs are kept as they are",
    "  /CHARSET=name says the input is in code page name (CP437, CP1252, ...) and",
    "    is read into UTF-8; UTF-8 reads it as UTF-8, BYTES byte by byte.  Default:",
    "    UTF-8 where a line is valid UTF-8, else bytes; .DBF by its own code page",
    "  /Ccontrol_file gives location of file that contains additional / statements",
    "  /DELIM=\"string\" says to put the string between each column.  Must be in",
    "    quotes.  Default: \" | \"",
    "  /SETUP=\"string\" indicates the setup string to use for your printer to be",
    "    used before printing.  Use /027 for the escape character. ",
    "    Must be in quotes.  Default: None",
    "  /RESET=\"string\" indicates the reset string to use for your printer to be",
    "    used after printing.  Use /027 for the escape character. ",
    "    Must be in quotes.  Default: None",
};

const char* const kScreen3[] = {
    "  /{text_type}[alignment][number]=\"text\" indicates what the TITLEs (top of each",
    "    page), HEADERs (top of each column), and FOOTERs (bottom of",
    "    each page) should be, their alignment (C=center, R=right just,",
    "    L=left just), and line number (1 to 5) should be.  The text ",
    "    itself must be in quotes.  For example, /TITLER1=\"Sample title\".",
    "    Several pseudo-variables can be imbedded in any label:",
    "       ^B = page number              ^N = input file name",
    "       ^D = today's date             ^A = input file creation date",
    "       ^T = today's time             ^I = input file creation time",
    "    The only label with a default is: /TITLE1C=\"Page ^B\".",
    "  /{text_type}{ T | B }=indicates character(s) to repeat on top of or below",
    "    the TITLE, HEADER, or FOOTER.  For example, /TITLEB=\"*\"",
    "    generates a full line of asterisks below the last title line.",
    "  /FROM ASCII specifies that the input file is ASCII-delimited (with quotes",
    "    around character strings and commas between fields).  Without a .DEF",
    "    file the layout is read from the data and written to one (infile.DEF)",
    "  /FROM ASCII=char specifies that the input file is ASCII-delimited (with quotes",
    "    around character strings and the character \"char\" between fields)",
    "  /FROM DBF specifies that the input file is a dBaseIII file.",
    "  /DEF=deffile is used if the data are ASCII-delimited and provides a file name",
    "    for a definition file telling the routine what each field is",
    "  /NAMES says the first line of ASCII-delimited data holds the column names;",
    "    /-NAMES says it does not.  Default: as the data show",
};

const char* const kScreen4[] = {
    "  /SKIP indicates that invalid records are to be skipped; otherwise the ",
    "    routine just aborts when it runs into invalid data",
    "  /MISSING indicates that some of trailing fields may be missing in an",
    "    ASCII-delimited file and character fields are to be assumed to be blank",
    "  /ABORT tells the routine to abort when it runs into invalid or missing",
    "    data.  This is typically the default for the routine.  /SKIP, ",
    "    /MISSING, and /ABORT are mutually exclusive.",
    "  /USEDEF says to use the existing .DEF file (one you edited) instead of",
    "    dBase's internal info, or of the layout read from ASCII-delimited data;",
    "    without /USEDEF a .DEF file is written for a .DBF input file",
    "  /GAP n says to add n spaces between variables for ASCII-delimited or",
    "    dBase files, defaults to /GAP 2",
    "  /TALLY says to tally the number of items, uses /BREAK if specified",
    "  /SUM={ col_spec | var_spec } says to summarize the variables that appear",
    "    in the given column/variable specification.  See documentation.",
    "  /BREAK={ col_spec | var_spec } says to do /TALLY, /SUM, or blank lines",
    "    when the value in the column/variable specification changes.  See docs.",
    "  /PRINT={ col_spec | var_spec } says to restrict printing to the given",
    "    column/variable specification.  See documentation.",
};

const char* const kScreen5[] = {
    "  /PDF says to write a PDF file, also the default for an outfile ending .pdf",
    "    (/-PDF: text); /PAPER=name (A4, LETTER, ...; default: the system's) and",
    "    /LANDSCAPE set the sheet, /FONT=\"family\" the font.  Default: Monospace",
    "  Examples:  FOLIOSET sales.csv sales.prn /FROM ASCII   (writes sales.def)",
    "             FOLIOSET eire.dbf eire.prn /USEDEF   (reads the edited eire.def)",
    "  /? or HELP or /HELP  gives you this syntactical help",
};

// Taking the array by reference lets N be deduced, so every line of the given screen is printed
// without a separate count.
template <size_t N>
void printScreen(Run& run, const char* const (&lines)[N]) {
  for (const char* line : lines) run.console.writeLine(line);
}

}  // namespace

// The view refers to a constexpr constant, so it stays valid for the whole program.
std::string_view versionLine() { return kVersionLine; }

// The screens come in order with a pause after each of the first four. The last one ends without a
// pause, and the caller's status comes back unchanged, so a refusal status is still a refusal
// after the help.
int showHelp(Run& run, int status) {
  printScreen(run, kScreen1);
  // Returning here skips every later screen; the pause has already printed its abort message.
  if (!pausePrompt(run, "options continue")) return kExitEscape;
  printScreen(run, kScreen2);
  if (!pausePrompt(run, "options continue")) return kExitEscape;
  printScreen(run, kScreen3);
  if (!pausePrompt(run, "options continue")) return kExitEscape;
  printScreen(run, kScreen4);
  if (!pausePrompt(run, "options continue")) return kExitEscape;
  printScreen(run, kScreen5);
  return status;
}

// Keys typed before the prompt are dropped first, so a key pressed earlier cannot pass this pause
// unseen.
bool pausePrompt(Run& run, std::string_view message) {
  platform::Console& console = run.console;
  run.keyboard.discardWaiting();
  // Only the prompt text is emphasized, and emphasis is switched off before the wait so later
  // output is plain.
  console.setEmphasis(true);
  console.write(message);
  console.write(" -- press any key, Esc to abort");
  console.setEmphasis(false);
  // End of input (no key can ever come) continues like a key.
  const std::string key = run.keyboard.wait();
  // The cursor goes back to column one and the line is cleared, leaving a blank line for the next
  // screen or the abort message.
  console.moveToColumnOne();
  console.clearToLineEnd();
  // Only a key that arrives as exactly one character equal to Escape aborts; any other key, or a
  // longer key sequence, continues.
  if (key.size() == 1 && key[0] == platform::kEscape) {
    console.writeLine("Escape pressed.  Aborting...");
    return false;
  }
  // The next screen follows on the prompt's line, which is blank now.
  return true;
}

}  // namespace folioset
