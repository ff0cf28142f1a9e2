/*
 * Turns the letters after /TITLE, /HEADER or /FOOTER into a line slot and an alignment, with the
 * last letter of each sort winning. It then stores the alignment joined to the next token in the
 * run's LabelTable.
 */
#include "options/label_options.h"

#include <algorithm>

namespace folioset {

Outcome parseLabelOption(Run& run, const std::string& optionToken,
                         int& tokenIndex, TokenList& tokens, int kind,
                         char alignment, int firstPosition) {
  int lineNumber = 1;
  // firstPosition is one-based: 7 skips "/TITLE" and 8 skips "/HEADER" or "/FOOTER".
  for (size_t i = static_cast<size_t>(std::max(firstPosition, 1)) - 1;
       i < optionToken.size(); ++i) {
    char ch = optionToken[i];
    if (ch == 'C' || ch == 'L' || ch == 'R') {
      alignment = ch;
    } else if (ch >= '1' && ch <= '5') {
      lineNumber = ch - '0';
    } else if (ch == 'T') {
      lineNumber = 0;
    } else if (ch == 'B') {
      lineNumber = 6;
    } else {
      return Outcome::refuse("Invalid parameter \"" + tokens.at(tokenIndex) +
                             "\"");
    }
  }
  // Slots 0 (T) and 6 (B) always take alignment S and never raise highestLine.
  if (lineNumber == 0 || lineNumber == 6) alignment = 'S';

  LabelTable& labels = run.labels;
  labels.lines[kind][lineNumber] =
      std::string(1, alignment) + tokens.at(tokenIndex + 1);
  ++tokenIndex;
  if (lineNumber > labels.highestLine[kind] && lineNumber <= 5)
    labels.highestLine[kind] = lineNumber;
  return Outcome::goOn();
}

}  // namespace folioset
