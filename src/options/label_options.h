// The /TITLE, /HEADER and /FOOTER options.
#ifndef FOLIOSET_OPTIONS_LABEL_OPTIONS_H_
#define FOLIOSET_OPTIONS_LABEL_OPTIONS_H_

#include <string>

#include "core/run.h"
#include "util/tokenizer.h"

namespace folioset {

// Stores one /TITLE, /HEADER or /FOOTER option. `optionToken` is upper-cased;
// `tokenIndex` is the option's slot and is advanced past the label text.
// A bad modifier refuses the run with "Invalid parameter ..." and stores
// nothing.
Outcome parseLabelOption(Run& run, const std::string& optionToken,
                         int& tokenIndex, TokenList& tokens, int kind,
                         char alignment, int firstPosition);
}  // namespace folioset

#endif  // FOLIOSET_OPTIONS_LABEL_OPTIONS_H_
