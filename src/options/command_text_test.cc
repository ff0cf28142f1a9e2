#include "options/command_text.h"

#include <gtest/gtest.h>

#include <string>

#include "util/tokenizer.h"

namespace folioset {
namespace {

TEST(CommandTextTest, EmptyTailGivesTheDefaultTitleAlone) {
  std::string text = firstPassCommandText("");
  EXPECT_EQ(text, "/TITLE1=\"Page ^B\" ");
  TokenList list(40);
  tokenize(rewriteQuotedValues(text), " ", list);
  EXPECT_EQ(list[1], "/TITLE1");
  EXPECT_EQ(list[2], "Page ^B");
  for (int i = 3; i <= 40; ++i) EXPECT_EQ(list[i], "") << i;
  EXPECT_EQ(list[0], "");
}

TEST(CommandTextTest, TailKeepsItsCaseAndItsQuotedValues) {
  std::string text =
      firstPassCommandText(" in.txt  out.txt /DELIM=\" | \"  ");
  TokenList list(40);
  tokenize(rewriteQuotedValues(text), " ", list);
  const std::vector<std::string> expected = {
      "/TITLE1", "Page ^B", "in.txt", "out.txt", "/DELIM", " | "};
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(list[static_cast<int>(i) + 1], expected[i]) << i;
  EXPECT_EQ(list[7], "");
}

TEST(CommandTextTest, AccentedLetterSelectsTheUpperTail) {
  // 0x82 is a small e with an accent; general upper-casing changes it, the
  // a-to-z upper-casing of the tail does not.
  std::string text = firstPassCommandText("in.txt caf\x82");
  EXPECT_EQ(text, "/TITLE1=\"Page ^B\" IN.TXT CAF\x82");
}

TEST(CommandTextTest, UpperTailCutsAtCarriageReturnOrNul) {
  EXPECT_EQ(upperTail("  ab\x82 c"), "AB\x82 C");
  EXPECT_EQ(upperTail("ab\rcd"), "AB");
  EXPECT_EQ(upperTail(std::string("ab\0cd", 5)), "AB");
  EXPECT_EQ(upperTail("ab  "), "AB  ");
  // A CR makes the two forms differ, so the cut tail is used.
  EXPECT_EQ(firstPassCommandText("a b\rjunk"), "/TITLE1=\"Page ^B\" A B");
}

TEST(RewriteTest, EqualsBeforeAQuoteBecomesABlank) {
  const std::pair<std::string, std::string> cases[] = {
      {"/DELIM=\" | \"", "/DELIM \" | \""},
      {"/TITLER1=\"Sample title\"", "/TITLER1 \"Sample title\""},
      {"/LINES=66", "/LINES=66"},
      {"a==\"x\" b=\"\"", "a= \"x\" b \"\""},
      {"=\"", " \""},
      // Every '="' is rewritten, even one inside a quoted value.
      {"/TITLEB=\"=\"", "/TITLEB \" \""},
      {"='x'", "='x'"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(rewriteQuotedValues(in), out);
}

}  // namespace
}  // namespace folioset
