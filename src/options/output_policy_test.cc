/*
 * Tests decideOutputReplacement and checkOutputReplaceable together, as a run uses them. runPolicy
 * prepares a fresh directory with IN.TXT and, if asked, OUT.TXT, lets each test change the
 * Settings, then runs the first check and, only when it goes on, the second with the file it gave.
 * Each test compares the console text, the end status, the path agreed for replacement and whether
 * the files kept their bytes. A status of -1 from endStatus is a run that goes on.
 */
#include "options/output_policy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "toolkit/toolkit.h"

namespace folioset {
namespace {

using testsupport::letter;
using testsupport::letters;

namespace fs = std::filesystem;
using testsupport::endStatus;
using testsupport::fileBytes;
using testsupport::TempWorkDir;
using testsupport::TestRun;
using testsupport::writeFile;

// decideOutputReplacement writes this question before every key it reads. The key and a line end
// follow it, so the console shows one question for each key read.
const std::string kQuestion =
    "Output file OUT.TXT already exists.\n"
    "Overwrite or Quit (O,Q)? ";

// The policy in a fresh directory holding IN.TXT and, when `existing`,
// OUT.TXT with the text "old".
struct Policy {
  TempWorkDir dir;
  TestRun t;
  int status = 0;
  std::string replaced;  // the file the policy agreed may be replaced
  explicit Policy(std::string keys) : t(std::move(keys)) {}
  bool outputKept() const {
    return fs::exists(dir.path() / "OUT.TXT") &&
           fileBytes(dir.path() / "OUT.TXT") == "old";
  }
};

// The change runs after the default names are set and the files are written. It can therefore
// rename the input or output, make more files or set the policy before the checks run.
std::unique_ptr<Policy> runPolicy(
    const std::string& keys, bool existing,
    const std::function<void(Settings&)>& change = [](Settings&) {}) {
  auto p = std::make_unique<Policy>(keys);
  writeFile("IN.TXT", "text");
  if (existing) writeFile("OUT.TXT", "old");
  Settings& s = p->t.run.settings;
  s.inputName = "IN.TXT";
  s.outputName = "OUT.TXT";
  change(s);
  Run& run = p->t.run;
  // replaced stays empty unless the first check agreed, so for a new output checkOutputReplaceable
  // goes on at once.
  p->status = endStatus(run, decideOutputReplacement(run, &p->replaced));
  if (p->status == -1)
    p->status = endStatus(run, checkOutputReplaceable(run, p->replaced));
  return p;
}

// With no file of the output name, the path found is empty and the check goes on before the policy
// is read. Even kRefuse passes, and the one typed key stays unread.
TEST(OutputPolicyTest, NoOutputFileMeansNoQuestionWhateverTheMode) {
  for (OverwritePolicy mode : {OverwritePolicy::kAsk, OverwritePolicy::kReplace,
                               OverwritePolicy::kRefuse}) {
    auto p = runPolicy("q", false,
                       [mode = mode](Settings& s) { s.overwrite = mode; });
    EXPECT_EQ(p->status, -1) << letter(mode);
    EXPECT_EQ(p->t.out, "") << letter(mode);
    EXPECT_EQ(p->t.keyboard.remaining(), 1u) << letter(mode);
  }
}

// kRefuse stops before any key is read, so the typed "o" has no effect.
TEST(OutputPolicyTest, NeverOverwriteRefusesWithoutAsking) {
  auto p = runPolicy("o", true, [](Settings& s) { s.overwrite = OverwritePolicy::kRefuse; });
  EXPECT_EQ(p->status, kExitRefused);
  EXPECT_EQ(p->t.out,
            "Output file already exists.  Specify /OVERWRITE next time\n");
  EXPECT_TRUE(p->outputKept());
}

// Agreeing only lets the finished pages take the file's place later: until
// then it stays as it was.
TEST(OutputPolicyTest, OverwriteAgreesWithoutAskingAndKeepsTheFile) {
  // kReplace skips the question, keeps the answer 'O' and hands back the name found on disk.
  auto p = runPolicy("q", true, [](Settings& s) { s.overwrite = OverwritePolicy::kReplace; });
  EXPECT_EQ(p->status, -1);
  EXPECT_EQ(p->t.out, "");
  EXPECT_EQ(p->replaced, "OUT.TXT");
  EXPECT_TRUE(p->outputKept());
}

// "x" and Esc are neither O, Q nor N, so the question repeats for each, and the third key "o" ends
// the loop. The second run shows that the key is upper-cased before it is compared.
TEST(OutputPolicyTest, AsksUntilAnAcceptableKey) {
  // Esc is refused like any other key; the typed-ahead keys are the answers.
  auto p = runPolicy("x\x1bo", true);
  EXPECT_EQ(p->status, -1);
  EXPECT_EQ(p->t.out, kQuestion + "x\n" + kQuestion + "\x1b\n" + kQuestion +
                          "o\n");
  EXPECT_EQ(p->replaced, "OUT.TXT");
  EXPECT_TRUE(p->outputKept());

  p = runPolicy("O", true);
  EXPECT_EQ(p->status, -1);
  EXPECT_EQ(p->replaced, "OUT.TXT");
  EXPECT_TRUE(p->outputKept());
}

// "N" counts as a refusal, like "q". With no keys left, wait gives the empty text, which is echoed
// as a bare line end and taken as Q. "zz" shows two refused keys before the keys run out.
TEST(OutputPolicyTest, QuitNoAndEndOfInputLeaveTheFile) {
  const std::pair<const char*, std::string> cases[] = {
      {"q", kQuestion + "q\n"},
      {"N", kQuestion + "N\n"},
      {"", kQuestion + "\n"},
      {"zz", kQuestion + "z\n" + kQuestion + "z\n" + kQuestion + "\n"},
  };
  for (const auto& [keys, out] : cases) {
    auto p = runPolicy(keys, true);
    EXPECT_EQ(p->status, kExitRefused) << keys;
    EXPECT_EQ(p->t.out, out) << keys;
    EXPECT_TRUE(p->outputKept()) << keys;
  }
}

// Only the lower-case file exists, yet the lookup finds it under the other spelling, while the
// question still names outputName.
TEST(OutputPolicyTest, ExistingFileIsFoundWhateverItsCase) {
  auto p = runPolicy("o", false, [](Settings& s) {
    writeFile("out.txt", "old");
    s.outputTyped = "Out.Txt";
  });
  EXPECT_EQ(p->status, -1);
  EXPECT_EQ(p->t.out, kQuestion + "o\n");
  // The file on disk keeps its own name.
  EXPECT_EQ(p->replaced, "out.txt");
  EXPECT_EQ(fileBytes("out.txt"), "old");
}

// Under kReplace a directory that holds a file is agreed for replacement, and then mayReplaceFile
// refuses it. The message must carry the system's reason after the fixed head, and nothing inside
// the directory is removed.
TEST(OutputPolicyTest, OutputThatCannotBeReplacedStopsWithTheReason) {
  auto p = runPolicy("", false, [](Settings& s) {
    fs::create_directory("OUT.TXT");
    writeFile("OUT.TXT/inside", "x");
    s.overwrite = OverwritePolicy::kReplace;
  });
  EXPECT_EQ(p->status, kExitRefused);
  const std::string head = "Could not replace output file OUT.TXT: ";
  ASSERT_EQ(p->t.out.rfind(head, 0), 0u) << p->t.out;
  EXPECT_GT(p->t.out.size(), head.size() + 1);  // the system's reason
  EXPECT_TRUE(fs::exists("OUT.TXT/inside"));
}

// Each collision stops before the question, so the console holds only the refusal. Even with "o"
// typed ahead, neither the named file nor OUT.TXT is touched.
TEST(OutputPolicyTest, OutputThatIsAFileTheRunUsesIsRefusedUntouched) {
  struct Case {
    const char* name;
    std::function<void(Settings&)> change;
    std::string message;
    const char* kept;  // the file that must still hold its bytes
  };
  const Case cases[] = {
      {"the input, by another spelling",
       [](Settings& s) {
         s.outputName = "IN.TXT";
         s.outputTyped = "./in.txt";
         s.overwrite = OverwritePolicy::kReplace;
       },
       "Output file IN.TXT is the same file as the input file IN.TXT.  "
       "Choose another output file name.\n",
       "IN.TXT"},
      {"the control file",
       [](Settings& s) {
         writeFile("OPTS.CTL", "/WRAP");
         s.controlFileName = "opts.ctl";
         s.outputName = "OPTS.CTL";
         s.overwrite = OverwritePolicy::kReplace;
       },
       "Output file OPTS.CTL is the same file as the control file opts.ctl.  "
       "Choose another output file name.\n",
       "OPTS.CTL"},
      {"the .DEF file of ASCII input",
       [](Settings& s) {
         writeFile("IN.DEF", "C 10 10 NAME");
         s.inputKind = InputKind::kDelimited;
         s.outputName = "IN.DEF";
         s.overwrite = OverwritePolicy::kReplace;
       },
       "Output file IN.DEF is the same file as the field definition file "
       "IN.DEF.  Choose another output file name.\n",
       "IN.DEF"},
      {"the .DEF file a table will write",
       [](Settings& s) {
         writeFile("T.DBF", "x");
         s.inputName = "T.DBF";
         s.inputKind = InputKind::kDbase;
         s.outputName = "T.DEF";
         s.outputTyped = "t.def";
       },
       "Output file T.DEF is the same file as the field definition file "
       "T.DEF.  Choose another output file name.\n",
       "T.DBF"},
      {"the .DEF file a table will write, by another spelling",
       [](Settings& s) {
         writeFile("T.DBF", "x");
         fs::create_directory("sub");
         s.inputName = "T.DBF";
         s.inputKind = InputKind::kDbase;
         // T.DEF does not exist yet, so both names are split. sub/.. and . are the same directory
         // on disk, and the base names match whatever their case.
         s.outputName = "SUB/../T.DEF";
         s.outputTyped = "sub/../t.def";
       },
       "Output file SUB/../T.DEF is the same file as the field definition "
       "file T.DEF.  Choose another output file name.\n",
       "T.DBF"},
      {"the work file",
       [](Settings& s) {
         // The work file does not exist, so it matches by name alone, with case ignored.
         s.outputName = "{TEMP}.TXT";
         s.outputTyped = "{temp}.txt";
       },
       "Output file {TEMP}.TXT is the same file as the work file {TEMP}.TXT."
       "  Choose another output file name.\n",
       "IN.TXT"},
  };
  for (const Case& c : cases) {
    auto p = runPolicy("o", true, c.change);
    EXPECT_EQ(p->status, kExitRefused) << c.name;
    EXPECT_EQ(p->t.out, c.message) << c.name;
    EXPECT_TRUE(fs::exists(p->dir.path() / c.kept)) << c.name;
    EXPECT_TRUE(p->outputKept()) << c.name;
  }
}

// Without useDef, a table's .DEF name is checked against the input. t.dbf is T.DBF on disk, so the
// run stops before the table could be written over.
TEST(OutputPolicyTest, ATableIsNeverOverwrittenByItsOwnDefFile) {
  auto p = runPolicy("", false, [](Settings& s) {
    writeFile("T.DBF", "table");
    s.inputName = "T.DBF";
    s.inputKind = InputKind::kDbase;
    s.defName = "t.dbf";
  });
  EXPECT_EQ(p->status, kExitRefused);
  EXPECT_EQ(p->t.out,
            "Field definition file t.dbf is the same file as the input file "
            "T.DBF.  Choose another /DEF= name.\n");
  EXPECT_EQ(fileBytes("T.DBF"), "table");

  // With /USEDEF no .DEF file is written, so the name does no harm.
  p = runPolicy("", false, [](Settings& s) {
    writeFile("T.DBF", "table");
    s.inputName = "T.DBF";
    s.inputKind = InputKind::kDbase;
    s.defName = "t.dbf";
    s.useDef = true;
  });
  EXPECT_EQ(p->status, -1) << p->t.out;
}

// The output names no existing file, so the only check that stops the run is the input against the
// work file, which comes after every output check.
TEST(OutputPolicyTest, TheWorkFileIsNoInputFile) {
  auto p = runPolicy("", false, [](Settings& s) {
    writeFile("{TEMP}.TXT", "user data");
    s.inputName = "{TEMP}.TXT";
  });
  EXPECT_EQ(p->status, kExitRefused);
  EXPECT_EQ(p->t.out,
            "Input file {TEMP}.TXT is the program's work file {TEMP}.TXT.  "
            "Rename it first.\n");
  EXPECT_EQ(fileBytes("{TEMP}.TXT"), "user data");
}

}  // namespace
}  // namespace folioset
