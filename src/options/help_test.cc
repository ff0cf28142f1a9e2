/*
 * Checks the paged help and the pause prompt against scripted keys. HelpRun ties a Console that
 * writes into a string, a KeyList keyboard and a fixed clock into one Run. showHelp writes its
 * screens with a pause prompt between each and reads one key per pause, then returns either the
 * caller's status or kExitEscape. The tests split the captured text into lines to check where
 * screens, prompts and the abort message fall, and they count how often waiting keys were
 * discarded.
 */
#include "options/help.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "options/options.h"
#include "toolkit/toolkit.h"

namespace folioset {
namespace {

using testsupport::endStatus;
using testsupport::helpBanner;

// Hands out whole keys (a special key is two characters) and counts how
// often the waiting keys were discarded.
class KeyList : public platform::Keyboard {
 public:
  explicit KeyList(std::vector<std::string> keys) : keys_(std::move(keys)) {}
  std::string poll() override {
    // Hands out each key once, in order. After the last one every call returns an empty string,
    // which the help takes as end of input and goes on, as
    // EndOfInputContinuesAndTheStatusIsTheCallers shows.
    return next_ < keys_.size() ? keys_[next_++] : "";
  }
  // Answers like poll(), so a pause never blocks: it gets the next scripted key or the empty
  // string.
  std::string wait() override { return poll(); }
  // Only counts and leaves keys_ alone, so a discard never swallows a scripted key.
  void discardWaiting() override { ++discards; }
  int discards = 0;

 private:
  std::vector<std::string> keys_;
  size_t next_ = 0;
};

// Members are built in declaration order: out exists before console takes its address, and
// console, keyboard and clock exist before run takes them. Moving run above them would hand it
// unbuilt objects.
struct HelpRun {
  explicit HelpRun(std::vector<std::string> keys) : keyboard(std::move(keys)) {}
  std::string out;
  platform::Console console{&out};
  KeyList keyboard;
  platform::FixedClock clock{platform::LocalTime{2024, 3, 5, 14, 7, 9}};
  Run run{console, keyboard, clock};
};

const std::string kPrompt =
    "options continue -- press any key, Esc to abort\n";

// Splits at each newline and drops any text after the last one, so "a\nb" gives {"a"}.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

TEST(HelpTest, FiveScreensWithAPromptBetweenEach) {
  // Four keys for four pauses. Plain letters and a two-character special key all continue, since
  // none of them is Esc.
  HelpRun h({"a", std::string("\0H", 2), "b", "c"});
  // After the last screen showHelp returns the status it was given, here 1.
  EXPECT_EQ(showHelp(h.run, 1), 1);
  EXPECT_EQ(h.keyboard.discards, 4);

  std::vector<std::string> lines = linesOf(h.out);
  // Screens of 23, 23, 23, 19 and 6 lines with a prompt after each of the first four. That makes
  // 98 lines, with the prompts at 23, 47, 71 and 91 and the last screen at 92 to 97.
  ASSERT_EQ(lines.size(), 23u + 1 + 23 + 1 + 23 + 1 + 19 + 1 + 6);
  EXPECT_EQ(lines[0] + "\n", helpBanner());
  EXPECT_EQ(lines[1],
            "  FOLIOSET infile outfile [ /OVERWRITE | /-OVERWRITE | /OVERASK ]");
  EXPECT_EQ(lines[3], "    [ /LINES=n ] [ /WIDTH=n ] [ /EJECT | /-EJECT ] ");
  EXPECT_EQ(lines[6],
            "    [ /{ TITLE | HEADER | FOOTER }[ R | C | L ][ 1 to 5]=\"text\" ]");
  EXPECT_EQ(lines[2],
            "    [ /DELIM=\"string\" ] [ /PAPER=name ] [ /FONT=\"family\" ] [ /LANDSCAPE ]");
  EXPECT_EQ(lines[12],
            "    [ /CHARSET=name ] [ /TABS=n ] [ /PDF | /-PDF ] [ /NAMES | /-NAMES ]");
  EXPECT_EQ(lines[22],
            "  /-EJECT    says to not add a page eject after each page.  "
            "Default: /-EJECT");
  EXPECT_EQ(lines[23] + "\n", kPrompt);
  EXPECT_EQ(lines[24],
            "  /COLUMNS=n indicates how many columns to put on each page.  "
            "Default: 2");
  EXPECT_EQ(lines[33],
            "  /TABS=n    says to expand tabs in text to blanks with a stop every n");
  EXPECT_EQ(lines[40], "    quotes.  Default: \" | \"");
  EXPECT_EQ(lines[47] + "\n", kPrompt);
  EXPECT_EQ(lines[48],
            "  /{text_type}[alignment][number]=\"text\" indicates what the "
            "TITLEs (top of each");
  EXPECT_EQ(lines[57],
            "    The only label with a default is: /TITLE1C=\"Page ^B\".");
  EXPECT_EQ(lines[61],
            "  /FROM ASCII specifies that the input file is ASCII-delimited (with quotes");
  EXPECT_EQ(lines[63],
            "    file the layout is read from the data and written to one (infile.DEF)");
  EXPECT_EQ(lines[69],
            "  /NAMES says the first line of ASCII-delimited data holds the column names;");
  EXPECT_EQ(lines[71] + "\n", kPrompt);
  EXPECT_EQ(lines[79],
            "  /USEDEF says to use the existing .DEF file (one you edited) instead of");
  EXPECT_EQ(lines[91] + "\n", kPrompt);
  EXPECT_EQ(lines[92],
            "  /PDF says to write a PDF file, also the default for an outfile ending .pdf");
  EXPECT_EQ(lines[lines.size() - 3],
            "  Examples:  FOLIOSET sales.csv sales.prn /FROM ASCII   (writes sales.def)");
  EXPECT_EQ(lines[72],
            "  /SKIP indicates that invalid records are to be skipped; "
            "otherwise the ");
  EXPECT_EQ(lines.back(),
            "  /? or HELP or /HELP  gives you this syntactical help");
}

// The lines that name a default or show how an option is written say what
// the parser does.
TEST(HelpTest, DefaultsAndFormsAreThoseOfTheProgram) {
  HelpRun h({});
  // With no keys, each pause reads end of input and continues, so all five screens are written.
  showHelp(h.run, 0);
  Settings defaults;
  // The help's stated defaults are compared with what applyPassDefaults sets, so changing one
  // without the other fails here.
  applyPassDefaults(defaults);
  const std::vector<std::string> lines = linesOf(h.out);
  EXPECT_EQ(lines[9],
            "    [ /SKIP | /MISSING | /ABORT ] [ /GAP n ] [ /USEDEF ] [ /TALLY ]");
  EXPECT_EQ(lines[32], "    indented.  Default: /INDENT=" + defaults.indentText);
  const auto gap = std::find(lines.begin(), lines.end(),
                             "  /GAP n says to add n spaces between variables for "
                             "ASCII-delimited or");
  ASSERT_NE(gap, lines.end());
  ASSERT_NE(gap + 1, lines.end());
  EXPECT_EQ(gap[1], "    dBase files, defaults to /GAP " + defaults.gapText);

  HelpRun parsed({});
  // The /GAP n form takes its value from the next word; an unquoted /GAP=5 would be refused by
  // runPass.
  parsed.run.commandTail = "in.txt out.prn /GAP 5";
  ASSERT_FALSE(parseOptions(parsed.run).stopped()) << parsed.out;
  EXPECT_EQ(parsed.run.settings.gapText, "5");
}

TEST(HelpTest, EndOfInputContinuesAndTheStatusIsTheCallers) {
  HelpRun h({});
  EXPECT_EQ(showHelp(h.run, 0), 0);
  EXPECT_NE(h.out.find("  /? or HELP or /HELP  gives you this syntactical "
                       "help\n"),
            std::string::npos);
}

TEST(HelpTest, EscAtTheFirstPauseLeavesScreenOneOnly) {
  HelpRun h({"\x1b", "x"});
  EXPECT_EQ(showHelp(h.run, 0), kExitEscape);
  std::vector<std::string> lines = linesOf(h.out);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[23] + "\n", kPrompt);
  EXPECT_EQ(lines[24], "Escape pressed.  Aborting...");
  EXPECT_EQ(h.out.find("/COLUMNS=n indicates"), std::string::npos);
}

TEST(HelpTest, EscAtALaterPauseStopsThere) {
  HelpRun h({"k", "\x1b"});
  EXPECT_EQ(showHelp(h.run, 1), kExitEscape);
  std::vector<std::string> lines = linesOf(h.out);
  // Two screens with their prompts, then the abort message: 49 lines.
  ASSERT_EQ(lines.size(), 23u + 1 + 23 + 1 + 1);
  EXPECT_EQ(lines.back(), "Escape pressed.  Aborting...");
}

TEST(PausePromptTest, ReturnsOnAnyKeyButEsc) {
  HelpRun h({std::string("\x1b[", 2), "x"});
  // A special key that begins with the escape character is no Esc.
  EXPECT_TRUE(pausePrompt(h.run, "more"));
  // The prompt is the given text, a fixed tail and a newline.
  EXPECT_EQ(h.out, "more -- press any key, Esc to abort\n");
  EXPECT_EQ(h.keyboard.discards, 1);
}

}  // namespace
}  // namespace folioset
