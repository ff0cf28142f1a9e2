// Building the output pages from the staged lines.
#ifndef FOLIOSET_COMPOSE_COMPOSER_H_
#define FOLIOSET_COMPOSE_COMPOSER_H_

#include "compose/page_sink.h"
#include "core/run.h"

namespace folioset {

// Hands the pages to `sink` and deletes the staging file; goes on also after
// Esc. Stops the run with a line naming the output when the sink fails.
Outcome composePages(Run& run, PageSink& sink);

}  // namespace folioset

#endif  // FOLIOSET_COMPOSE_COMPOSER_H_
