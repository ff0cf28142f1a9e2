/*
 * Tests parseLabelOption directly and through the test helpers. The cases cover how modifier
 * letters choose the slot and alignment, and how a bad letter is refused with the token as typed.
 * They also check that the label text is simply the next slot, and that repeated options replace
 * text while highestLine only grows.
 */
#include "options/label_options.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/toolkit.h"
#include "util/text_helpers.h"

namespace folioset {
namespace {

using testsupport::endStatus;
using testsupport::helpBanner;
using testsupport::parseOne;
using testsupport::storeLabel;
using testsupport::TestRun;

TEST(ParseLabelOption, ModifiersChooseSlotAndAlignment) {
  struct Case {
    const char* option;
    int kind;
    int slot;
    const char* stored;
    int highest;
  };
  // In /TITLECR2, R replaces C. In /TITLE51 the last digit wins. /TITLE1T and /FOOTERBR force slot
  // 0 or 6 with alignment S and leave highest at 0. /HEADER defaults to L and the other kinds to
  // C.
  const Case cases[] = {
      {"/TITLE", kTitle, 1, "Cx", 1},     {"/titlec2", kTitle, 2, "Cx", 2},
      {"/TITLECR2", kTitle, 2, "Rx", 2},  {"/TITLE2L", kTitle, 2, "Lx", 2},
      {"/TITLE1T", kTitle, 0, "Sx", 0},   {"/TITLERT", kTitle, 0, "Sx", 0},
      {"/TITLEB", kTitle, 6, "Sx", 0},    {"/TITLE51", kTitle, 1, "Cx", 1},
      {"/HEADER", kHeader, 1, "Lx", 1},   {"/HEADERR", kHeader, 1, "Rx", 1},
      {"/HEADER3C", kHeader, 3, "Cx", 3}, {"/FOOTER", kFooter, 1, "Cx", 1},
      {"/FOOTERL5", kFooter, 5, "Lx", 5}, {"/FOOTERBR", kFooter, 6, "Sx", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    TestRun t;
    int index = 0;
    ASSERT_TRUE(parseOne(t.run, c.option, "x", &index));
    // parseOne leaves index at 2, the label text having been consumed.
    EXPECT_EQ(index, 2);
    for (int slot = 0; slot <= 6; ++slot)
      EXPECT_EQ(t.run.labels.lines[c.kind][slot], slot == c.slot ? c.stored : "")
          << "slot " << slot;
    EXPECT_EQ(t.run.labels.highestLine[c.kind], c.highest);
    EXPECT_EQ(t.out, "");
  }
}

TEST(ParseLabelOption, BadModifierIsRefusedWithTheTypedToken) {
  // X, =, 6, 0 and a blank are not modifiers; the lower case of /TitleX must survive into the
  // message.
  const char* options[] = {"/TitleX", "/TITLE1=", "/HEADER6", "/FOOTER0",
                           "/TITLE 2"};
  for (const char* option : options) {
    SCOPED_TRACE(option);
    TestRun t;
    int index = 0;
    const Outcome stored = storeLabel(t.run, option, "x", &index);
    EXPECT_TRUE(stored.stopped());
    // A refusal leaves the index on the option's slot.
    EXPECT_EQ(index, 1);
    for (int kind = kTitle; kind <= kFooter; ++kind)
      EXPECT_FALSE(t.run.labels.anySet(kind));
    // Said by the driver when it ends the run, the help after it.
    EXPECT_EQ(t.out, "");
    EXPECT_EQ(endStatus(t.run, stored), kExitRefused);
    EXPECT_EQ(t.out.substr(0, t.out.find(helpBanner())),
              std::string("Invalid parameter \"") + option + "\"\n");
    EXPECT_NE(t.out.find(helpBanner()), std::string::npos);
  }
}

TEST(ParseLabelOption, TextIsTheNextSlotWhateverItIs) {
  TestRun t;
  TokenList tokens(3);
  tokens[1] = "/TITLE2";
  // An option word after a label option is still taken as its text.
  tokens[2] = "/WRAP";
  tokens[3] = "/TITLE4";
  int index = 1;
  // firstPosition 7 skips "/TITLE", leaving "2" as the only modifier.
  ASSERT_FALSE(
      parseLabelOption(t.run, "/TITLE2", index, tokens, kTitle, 'C', 7).stopped());
  EXPECT_EQ(index, 2);
  EXPECT_EQ(t.run.labels.lines[kTitle][2], "C/WRAP");

  // The last slot of the list: the missing text reads as empty.
  index = 3;
  ASSERT_FALSE(
      parseLabelOption(t.run, "/TITLE4", index, tokens, kTitle, 'C', 7).stopped());
  EXPECT_EQ(index, 4);
  EXPECT_EQ(t.run.labels.lines[kTitle][4], "C");
  EXPECT_EQ(t.run.labels.highestLine[kTitle], 4);
}

TEST(ParseLabelOption, LaterOptionReplacesAndHighestNeverShrinks) {
  TestRun t;
  ASSERT_TRUE(parseOne(t.run, "/TITLE3", "three"));
  ASSERT_TRUE(parseOne(t.run, "/TITLE1", "one"));
  ASSERT_TRUE(parseOne(t.run, "/TITLER1", "again"));
  // /TITLER1 replaces slot 1's text and alignment, while highest stays 3 from /TITLE3.
  EXPECT_EQ(t.run.labels.lines[kTitle][1], "Ragain");
  EXPECT_EQ(t.run.labels.highestLine[kTitle], 3);
}

}  // namespace
}  // namespace folioset
