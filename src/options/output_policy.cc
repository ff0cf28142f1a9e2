#include "options/output_policy.h"

#include <string>
#include <utility>

#include "core/def_file_name.h"
#include "options/options.h"
#include "platform/files.h"
#include "platform/output_file.h"
#include "util/text_helpers.h"

namespace folioset {

namespace {

// A name with the file it finds on disk ("" for none). Looked up once:
// finding a name that does not exist reads its whole directory.
struct Named {
  explicit Named(const std::string& n) : name(n), path(platform::findPath(n)) {}
  const std::string& name;
  const std::string path;
};

// True when the two names denote one file: the same file on disk, or, when
// `other` does not exist yet (a .DEF or staging file still to be written),
// the same name whatever its case.
bool denoteSameFile(const Named& first, const Named& second) {
  const std::string& name = first.name;
  const std::string& other = second.name;
  const std::string& path = first.path;
  const std::string& otherPath = second.path;
  if (name.empty() || other.empty()) return false;
  if (!path.empty() && !otherPath.empty())
    return platform::sameFile(path, otherPath);
  if (otherPath.empty()) {
    if (upperCase(name) == upperCase(other)) return true;
    // Spelled differently ("./x.def", "sub/../X.DEF") it is still the file
    // that will be created in the same directory.
    auto split = [](const std::string& n) {
      const size_t slash = n.find_last_of('/');
      if (slash == std::string::npos) return std::make_pair(std::string("."), n);
      return std::make_pair(slash == 0 ? std::string("/") : n.substr(0, slash),
                            n.substr(slash + 1));
    };
    const auto [dir, base] = split(name);
    const auto [otherDir, otherBase] = split(other);
    return !base.empty() && upperCase(base) == upperCase(otherBase) &&
           platform::sameFile(dir, otherDir);
  }
  return false;
}

// Stops the run before anything is removed when the output would replace a
// file the run still reads or writes, or when the staging file, which is
// removed and rewritten, would take the place of the input. Gives the
// file the output name finds on disk ("" for none).
Outcome checkCollisions(Run& run, std::string* outputPath) {
  const Settings& s = run.settings;
  // Standard input has no name on disk to collide with.
  const std::string noName;
  const Named input(s.inputIsStandardInput() ? noName : s.inputPath());
  const Named output(s.outputPath());
  const std::string stagingName = kStagingFileName;
  const Named staging(stagingName);

  auto taken = [&](const std::string& what, const std::string& name) {
    return Outcome::stop("Output file " + s.outputName +
                         " is the same file as the " + what + " " + name +
                         ".  Choose another output file name.");
  };
  if (denoteSameFile(output, input)) return taken("input file", s.inputName);
  if (denoteSameFile(output, Named(s.controlFileName)))
    return taken("control file", s.controlFileName);
  if (s.isDataInput()) {
    const std::string defName =
        s.defName.empty() ? defaultDefName(s.inputName) : s.defName;
    const Named def(defName);
    if (denoteSameFile(output, def))
      return taken("field definition file", defName);
    if (s.inputKind == InputKind::kDbase && !s.useDef &&
        denoteSameFile(def, input))
      return Outcome::stop("Field definition file " + defName +
                           " is the same file as the input file " +
                           s.inputName + ".  Choose another /DEF= name.");
  }
  if (denoteSameFile(output, staging)) return taken("work file", stagingName);
  if (denoteSameFile(input, staging))
    return Outcome::stop("Input file " + s.inputName +
                         " is the program's work file " + stagingName +
                         ".  Rename it first.");
  *outputPath = output.path;
  return Outcome::goOn();
}

}  // namespace

Outcome decideOutputReplacement(Run& run, std::string* replaced) {
  const Settings& s = run.settings;
  platform::Console& console = run.console;
  replaced->clear();
  // Standard output is written, never replaced.
  if (s.outputIsStandardOutput()) return Outcome::goOn();
  // Anything of that name counts, not only a readable file: an existing
  // file the composer could not open would otherwise be clobbered unasked.
  std::string path;
  if (Outcome clear = checkCollisions(run, &path); clear.stopped())
    return clear;
  // A printer, a terminal or a FIFO takes the pages as they come: nothing
  // of it is replaced, so there is nothing to ask.
  if (path.empty() || platform::isWrittenInPlace(path)) return Outcome::goOn();

  if (s.overwrite == OverwritePolicy::kRefuse)
    return Outcome::stop(
        "Output file already exists.  Specify /OVERWRITE next time");
  char answer = 'O';
  if (s.overwrite != OverwritePolicy::kReplace) {
    for (;;) {
      console.writeLine("Output file " + s.outputName + " already exists.");
      console.write("Overwrite or Quit (O,Q)? ");
      const std::string key = run.keyboard.wait();
      console.write(key);
      console.endLine();
      if (key.empty()) {  // no key can come any more
        answer = 'Q';
        break;
      }
      answer = upperChar(key[0]);
      if (answer == 'O' || answer == 'Q' || answer == 'N') break;
    }
  }
  // The question and its answer are on the screen already.
  if (answer != 'O') return Outcome::end(kExitRefused);
  *replaced = path;
  return Outcome::goOn();
}

Outcome checkOutputReplaceable(Run& run, const std::string& path) {
  if (path.empty()) return Outcome::goOn();
  std::string error;
  if (!platform::mayReplaceFile(path, &error))
    return Outcome::stop("Could not replace output file " +
                         run.settings.outputName + ": " + error);
  return Outcome::goOn();
}

}  // namespace folioset
