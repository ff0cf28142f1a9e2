// Turning the command line and a control file into Settings.
#ifndef FOLIOSET_OPTIONS_OPTIONS_H_
#define FOLIOSET_OPTIONS_OPTIONS_H_

#include "core/run.h"

namespace folioset {

// Fills run.settings and the LabelTable from run.commandTail (and a control
// file). Stops the run on a refusal or when help is asked for.
Outcome parseOptions(Run& run);
// True when the command line names "-" as the output file, so that the
// console must keep off standard output from its first line. Reads a
// control file only when it is a regular file: a stream is read once, by
// the run.
bool namesStandardOutput(const std::string& commandTail);
// True when the whole command line is one version word (--version,
// /VERSION, -version, any case): its answer is then the only line written.
bool asksOnlyForVersion(const std::string& commandTail);
// The per-pass defaults.
void applyPassDefaults(Settings& settings);
// A ".DBF" input name makes the input a dBASE III table.
void recogniseDbase(Settings& settings);
// defName from inputName when /DEF= was not given.
void applyDefaultDefName(Settings& settings);

}  // namespace folioset

#endif  // FOLIOSET_OPTIONS_OPTIONS_H_
