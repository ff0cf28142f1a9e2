// Cutting a line of words (the command text, .DEF lines) into tokens.
#ifndef FOLIOSET_UTIL_TOKENIZER_H_
#define FOLIOSET_UTIL_TOKENIZER_H_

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

void tokenize(std::string_view text, std::string_view separator,
              TokenList& list);

}  // namespace folioset

#endif  // FOLIOSET_UTIL_TOKENIZER_H_
