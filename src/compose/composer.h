// Building the output file's pages from the staged lines.
#ifndef FOLIOSET_COMPOSE_COMPOSER_H_
#define FOLIOSET_COMPOSE_COMPOSER_H_

#include "core/run.h"

namespace folioset {

// Writes the output file and deletes the StagingFile; returns normally also
// after Esc. Stops the run with a message when the output cannot be written.
void composePages(Run& run);

}  // namespace folioset

#endif  // FOLIOSET_COMPOSE_COMPOSER_H_
