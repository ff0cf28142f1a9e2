/*
 * Table tests for tokenize with a single blank as separator. Each case runs through cut, which
 * turns the filled list into its tokens and remainder. A second test checks that reusing a list
 * clears slots from an earlier, longer line, and that reads outside the slots give empty text.
 */
#include "util/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folioset {
namespace {

// Slots 1..N up to the last non-empty one, and slot 0.
struct Cut {
  std::vector<std::string> tokens;
  std::string rest;
};

// Trailing empty slots are dropped, but an empty slot between tokens (from "") is kept, since last
// is the highest non-empty slot.
Cut cut(const std::string& text, int n) {
  TokenList list(n);
  tokenize(text, " ", list);
  Cut result;
  int last = 0;
  for (int i = 1; i <= n; ++i)
    if (!list[i].empty()) last = i;
  for (int i = 1; i <= last; ++i) result.tokens.push_back(list[i]);
  result.rest = list[0];
  return result;
}

struct TokenCase {
  const char* name;
  std::string text;
  int slots;
  std::vector<std::string> tokens;
  std::string rest;
};

TEST(TokenizeTest, CutsTokensAsDescribed) {
  // Used to build texts that hold a quote with no closing partner.
  const std::string q = "\"";
  std::string words45;
  std::string last5 = "w41 w42  w43   w44 w45";
  for (int i = 1; i <= 40; ++i) words45 += "w" + std::to_string(i) + " ";
  // Forty single-spaced words come first, then five with uneven blanks. With 40 slots, those five
  // stay in slot 0 with their inner blanks intact.
  words45 += last5;
  std::vector<std::string> first40;
  for (int i = 1; i <= 40; ++i) first40.push_back("w" + std::to_string(i));

  // Each case names its own expectation, and that name is printed when the case fails.
  const TokenCase cases[] = {
      {"empty text", "", 40, {}, ""},
      {"blanks only", "   ", 40, {}, ""},
      {"doubled blanks make no empty tokens", "  a   b  ", 40, {"a", "b"}, ""},
      {"quoted value keeps blanks", "/DELIM \" | \" x", 40,
       {"/DELIM", " | ", "x"}, ""},
      {"empty quoted token leaves an empty slot", "a \"\" b", 40,
       {"a", "", "b"}, ""},
      {"unclosed double quote is ordinary", q + "abc def", 40,
       {q + "abc", "def"}, ""},
      {"apostrophes quote too", "'x y' z", 40, {"x y", "z"}, ""},
      {"other quote inside a quoted token", "'say \"hi\"' z", 40,
       {"say \"hi\"", "z"}, ""},
      {"parentheses split off", "((a b)) c d", 40,
       {"(", "(", "a", "b", ")", ")", "c", "d"}, ""},
      {"lone closing parenthesis stays one token", ") x", 40, {")", "x"}, ""},
      {"no parentheses split off a quoted token", "\"(a)\" b", 40,
       {"(a)", "b"}, ""},
      {"quoted token ends at its closing quote", q + "abc" + q + "def ghi", 40,
       {"abc", "def", "ghi"}, ""},
      {"tab separates nothing", "a\tb c\t", 40, {"a\tb", "c\t"}, ""},
      {"four slots leave the rest in slot 0", "C 10 0 10 NAME first name", 4,
       {"C", "10", "0", "10"}, "NAME first name"},
      {"45 words in 40 slots", words45, 40, first40, last5},
      {"opening parenthesis in the last slot", "a b c ( d", 4,
       {"a", "b", "c", "("}, "d"},
      {"closing parentheses without a slot go to the remainder", "a b c d)) e",
       4, {"a", "b", "c", "d"}, ")) e"},
      {"closing parentheses partly placed", "a b c)) e", 4,
       {"a", "b", "c", ")"}, ") e"},
  };
  for (const TokenCase& c : cases) {
    Cut got = cut(c.text, c.slots);
    EXPECT_EQ(got.tokens, c.tokens) << c.name;
    EXPECT_EQ(got.rest, c.rest) << c.name;
  }
}

TEST(TokenizeTest, RefillsEverySlotOfAReusedList) {
  TokenList list(4);
  // This fills all four slots and leaves "e f" in slot 0, which the shorter second line must
  // clear.
  tokenize("a b c d e f", " ", list);
  tokenize("x", " ", list);
  EXPECT_EQ(list[1], "x");
  for (int i : {0, 2, 3, 4}) EXPECT_EQ(list[i], "") << i;
  // Both an index past N and a negative index read as empty.
  EXPECT_EQ(list.at(5), "");
  EXPECT_EQ(list.at(-1), "");
}

}  // namespace
}  // namespace folioset
