// folioset: lays out one text or data file as print-ready pages.
#include <cstdio>
#include <string>
#include <vector>

#include "core/run.h"
#include "driver/run_driver.h"
#include "options/options.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/signals.h"

namespace {

folioset::platform::Console* theConsole = nullptr;

// The console's last line when a signal ends the run.
void sayInterrupted() {
  if (theConsole == nullptr) return;
  theConsole->endProgress();
  theConsole->moveToColumnOne();
  theConsole->clearToLineEnd();
  theConsole->writeLine("Interrupted.");
  theConsole->flush();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace folioset;
  // Before any file is opened, so that none takes the place of one of them.
  platform::openClosedStandardDescriptors();
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string tail = platform::joinArguments(args);
  // Pages on standard output leave standard error to the console.
  const bool pagesOnStdout = namesStandardOutput(tail);
  std::FILE* consoleStream = pagesOnStdout ? stderr : stdout;
  platform::Console console(consoleStream,
                            platform::descriptorSupport(fileno(consoleStream)));
  theConsole = &console;
  platform::installSignalHandling(sayInterrupted);
  platform::StdinKeyboard keyboard;
  keyboard.beforeWait = [&console] { console.flush(); };
  platform::SystemClock clock;
  Run run(console, keyboard, clock);
  run.commandTail = tail;
  int status = runFolioset(run);
  console.endProgress();
  console.flush();
  theConsole = nullptr;
  return status;
}
