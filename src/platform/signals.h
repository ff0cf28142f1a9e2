// What the program does when it is told to stop from outside, and the
// standard descriptors it relies on.
#ifndef FOLIOSET_PLATFORM_SIGNALS_H_
#define FOLIOSET_PLATFORM_SIGNALS_H_

namespace folioset::platform {

// Opens /dev/null on each of descriptors 0 to 2 that is closed, so that no
// file the run opens can take their place. Call before anything is opened.
void openClosedStandardDescriptors();

// SIGINT, SIGTERM and SIGHUP remove every file registered below, restore
// the terminal, call `lastWords` (the console's "Interrupted.") and end the
// program by the same signal. SIGPIPE and SIGXFSZ are ignored: the write
// that met them fails with EPIPE or EFBIG instead.
void installSignalHandling(void (*lastWords)());

// Registers a file that a signal removes (a work file, an unfinished
// output); false when all places are taken or the name is too long. The
// name is copied: relative names are taken from the current directory.
bool removeOnSignal(const char* path);
// The file is the run's to keep (or gone already): a signal leaves it.
void keepOnSignal(const char* path);

}  // namespace folioset::platform

#endif  // FOLIOSET_PLATFORM_SIGNALS_H_
