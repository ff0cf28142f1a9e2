// The one context of a run: Settings, RunCounters, the geometry, the tables
// and the platform services every subsystem works with.
#ifndef FOLIOSET_CORE_RUN_H_
#define FOLIOSET_CORE_RUN_H_

#include <string>
#include <string_view>

#include "core/column_range_table.h"
#include "core/field_table.h"
#include "core/label_table.h"
#include "core/outcome.h"
#include "core/settings.h"
#include "core/staging_file.h"
#include "core/summary_state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/output_file.h"
#include "util/charset_decoder.h"

namespace folioset {

struct Run {
  Run(platform::Console& console, platform::Keyboard& keyboard,
      const platform::Clock& clock)
      : stageBuffer(kRecordLength, '\0'),
        console(console),
        keyboard(keyboard),
        clock(clock) {}

  Settings settings;
  RunCounters counters;
  Geometry geometry;
  LabelTable labels;
  FieldTable fieldTable;
  RangeListTable rangeLists;
  SummaryState summary;
  StagingFile staging;
  std::string stageBuffer;  // always 200 characters
  std::string commandTail;  // the command line after the program's name
  // Open when the input is read from a code page (/CHARSET= or a table's
  // own): every line, record and field value passes through it first.
  CharsetDecoder inputDecoder;
  bool escapeSeen = false;  // Esc stopped a phase; the run ends with status 2
  // Where the pages go, decided before the work starts: the output name,
  // or the existing file it found whatever its case, with its links
  // followed then. An empty path: not decided, the output name as typed.
  platform::OutputTarget outputTarget;
  // The user agreed that an existing file there be replaced.
  bool outputMayReplace = false;

  platform::Console& console;
  platform::Keyboard& keyboard;
  const platform::Clock& clock;
};

// Polls the keyboard once. On Esc prints "Escape pressed.  Aborting..." and
// returns true; any other key is discarded.
bool escapePressed(Run& run);

}  // namespace folioset

#endif  // FOLIOSET_CORE_RUN_H_
