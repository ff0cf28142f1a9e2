// Page labels: parsing the options, preparing the lines, formatting them.
#ifndef FOLIOSET_COMPOSE_LABELS_H_
#define FOLIOSET_COMPOSE_LABELS_H_

#include <string>
#include <string_view>

#include "driver/run.h"
#include "options/tokenizer.h"

namespace folioset {

// Stores one /TITLE, /HEADER or /FOOTER option. `optionToken` is upper-cased;
// `tokenIndex` is the option's slot and is advanced past the label text.
// Prints "Invalid parameter ..." and returns false on a bad modifier.
bool parseLabelOption(Run& run, const std::string& optionToken, int& tokenIndex,
                      TokenList& tokens, int kind, char alignment,
                      int firstPosition);
// Fills gaps, builds rules, substitutes the run-constant pseudo-variables
// and compacts each kind's lines; sets lineCount.
void prepareLabels(Run& run);
// Substitutes ^B and ^C, aligns and cuts to `width`, trailing blanks removed.
std::string formatLabelLine(Run& run, std::string_view storedLine, int kind,
                            int width);
void reportLabelOverflows(Run& run);

}  // namespace folioset

#endif  // FOLIOSET_COMPOSE_LABELS_H_
