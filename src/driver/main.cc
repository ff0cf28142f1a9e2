// folioset: lays out one text or data file as print-ready pages.
#include <cstdio>
#include <string>
#include <vector>

#include "core/run.h"
#include "driver/run_driver.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/keyboard.h"

int main(int argc, char** argv) {
  using namespace folioset;
  std::vector<std::string> args(argv + 1, argv + argc);
  platform::Console console(stdout, platform::stdoutSupport());
  platform::StdinKeyboard keyboard;
  keyboard.beforeWait = [&console] { console.flush(); };
  platform::SystemClock clock;
  Run run(console, keyboard, clock);
  run.commandTail = platform::joinArguments(args);
  int status = runFolioset(run);
  console.endProgress();
  console.flush();
  return status;
}
