// Sheets of paper by name, as the system's paper library (libpaper) knows
// them, and the system's own choice of paper.
#ifndef FOLIOSET_PLATFORM_PAPER_H_
#define FOLIOSET_PLATFORM_PAPER_H_

#include <string>

namespace folioset::platform {

struct PaperSize {
  std::string name;     // as the library spells it ("a4", "letter")
  double width = 0;     // points (1/72 inch), portrait
  double height = 0;
};

// The sheet called `name` (any case: A4, LETTER, legal, ...). An empty name
// is the system's paper: $PAPERSIZE, else the paper configuration file
// ($PAPERCONF or /etc/papersize), else A4. False with the reason in `error`
// when the library knows no paper of that name.
bool findPaper(const std::string& name, PaperSize* paper, std::string* error);

}  // namespace folioset::platform

#endif  // FOLIOSET_PLATFORM_PAPER_H_
