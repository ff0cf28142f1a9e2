/*
 * Cuts a line into the numbered slots of a TokenList, one token per slot, with the unread
 * remainder in slot 0. The text is trimmed of blanks. Then each pass takes either an opening
 * parenthesis, a quoted token, or the text up to the separator, and splits trailing closing
 * parentheses into slots of their own. When slots run out, the loop stops, and slot 0 gets any
 * closing parentheses that found no slot, followed by what is left of the text.
 */
#include "util/tokenizer.h"

#include <utility>

namespace folioset {

namespace {

// Only spaces are dropped, not tabs; a text of nothing but spaces becomes empty.
std::string_view dropLeadingBlanks(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view()
                                         : text.substr(start);
}

}  // namespace

// Indexes outside 0..N return one shared static empty string, so callers may read past N without
// checking.
const std::string& TokenList::at(int i) const {
  static const std::string kEmpty;
  if (i < 0 || i >= static_cast<int>(slots_.size())) return kEmpty;
  return slots_[i];
}

void tokenize(std::string_view text, std::string_view separator,
              TokenList& list) {
  const int n = list.size();
  // Slot 0 is cleared as well, so a reused list keeps nothing from the previous line.
  for (int i = 0; i <= n; ++i) list[i].clear();

  std::string_view rest = dropLeadingBlanks(text);
  size_t last = rest.find_last_not_of(' ');
  rest = last == std::string_view::npos ? std::string_view()
                                        : rest.substr(0, last + 1);
  // Closing parentheses split off a token in one of the last slots that
  // find no slot of their own go back in front of the remainder, so that
  // no text is lost and nothing is written beyond slot N.
  std::string carried;

  int i = 1;
  while (i <= n) {
    // This is tested before quotes and separators, so "((a" gives "(", "(", "a" with no separator
    // between them.
    if (!rest.empty() && rest.front() == '(') {
      list[i] = "(";
      rest = dropLeadingBlanks(rest.substr(1));
      ++i;
      continue;
    }
    bool quoted = false;
    std::string token;
    if (!rest.empty() && (rest.front() == '"' || rest.front() == '\'')) {
      // A quote counts only if a matching one follows. Otherwise the token is read as ordinary
      // text with the quote kept. A closed quote ends the token even without a separator:
      // "\"abc\"def" gives "abc", then "def".
      size_t close = rest.find(rest.front(), 1);
      if (close != std::string_view::npos) {
        token = std::string(rest.substr(1, close - 1));
        rest = dropLeadingBlanks(rest.substr(close + 1));
        quoted = true;
      }
    }
    if (!quoted) {
      // An empty separator is treated as absent, so the whole rest becomes one token.
      size_t p = separator.empty() ? std::string_view::npos
                                   : rest.find(separator);
      if (p != std::string_view::npos) {
        token = std::string(rest.substr(0, p));
        // Dropping blanks here means that runs of blanks, with separator " ", make no empty
        // tokens.
        rest = dropLeadingBlanks(rest.substr(p + separator.size()));
      } else {
        token = std::string(rest);
        rest = {};
      }
    }
    int closing = 0;
    if (!quoted)
      while (token.size() > 1 && token.back() == ')') {
        token.pop_back();
        ++closing;
      }
    list[i] = std::move(token);
    int placed = 0;
    while (placed < closing && i + placed + 1 <= n) {
      list[i + placed + 1] = ")";
      ++placed;
    }
    // This runs only when slots are exhausted, which also ends the loop. Example with N=4 and "a b
    // c)) e": c fills slot 3, one ")" fills slot 4, one is carried, and slot 0 becomes ") e".
    if (placed < closing) carried.assign(closing - placed, ')');
    i += placed + 1;
  }
  if (!carried.empty()) {
    list[0] = carried;
    if (!rest.empty()) {
      list[0] += ' ';
      list[0] += rest;
    }
  } else {
    list[0] = std::string(rest);
  }
}

}  // namespace folioset
