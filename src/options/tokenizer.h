// Cutting the command text (and .DEF lines) into tokens.
#ifndef FOLIOSET_OPTIONS_TOKENIZER_H_
#define FOLIOSET_OPTIONS_TOKENIZER_H_

#include <string>
#include <string_view>
#include <vector>

namespace folioset {

// Slots 1..N hold the tokens; slot 0 the unconsumed rest. Reading a slot
// beyond N gives the empty text.
class TokenList {
 public:
  explicit TokenList(int n) : slots_(n + 1) {}
  int size() const { return static_cast<int>(slots_.size()) - 1; }
  std::string& operator[](int i) { return slots_[i]; }
  const std::string& at(int i) const;  // "" outside 0..N

 private:
  std::vector<std::string> slots_;
};

// /TITLE1="Page ^B" in front of the tail (case kept or upperTail).
std::string firstPassCommandText(std::string_view caseKeptTail);
// Leading blanks removed, cut at the first CR or NUL, a-z upper-cased.
std::string upperTail(std::string_view caseKeptTail);
// The same cut without the upper-casing: the tail as typed. Since only a-z
// differ, a command text built from it cuts into the same slots.
std::string typedTail(std::string_view caseKeptTail);
// Every '="' becomes ' "'.
std::string rewriteQuotedValues(std::string text);
void tokenize(std::string_view text, std::string_view separator,
              TokenList& list);

}  // namespace folioset

#endif  // FOLIOSET_OPTIONS_TOKENIZER_H_
