#include "core/def_file_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "toolkit/toolkit.h"
#include "util/text_helpers.h"

namespace folioset {
namespace {

namespace fs = std::filesystem;
using testsupport::TempWorkDir;

TEST(DefFileNameTest, DefaultNameTakesTheCaseOfTheTypedInput) {
  EXPECT_EQ(defaultDefName("C:\\DATA\\SALES.DBF"), "C:\\DATA\\SALES.DEF");
  EXPECT_EQ(defaultDefName("ORDERS"), "ORDERS.DEF");
  EXPECT_EQ(defaultDefName("A:REP.V2.TXT"), "A:REP.DEF");
  EXPECT_EQ(defaultDefName("DATA.D/SUB/X.DBF"), "DATA.D/SUB/X.DEF");

  TempWorkDir dir;
  fs::create_directory("Sub");
  struct Case {
    const char* typed;
    const char* defName;  // "" for the default
    const char* path;
  } cases[] = {
      {"sales.dbf", "", "sales.def"},
      {"sales.dbf", "sales.DEF", "sales.def"},  // the default made from the typed name
      {"Sales.DBF", "", "Sales.DEF"},
      {"SALES.dbf", "", "SALES.def"},
      {"orders", "", "orders.def"},
      {"sub/t.dbf", "", "Sub/t.def"},      // an existing directory in another case
      {"x.dbf", "My.Def", "My.Def"},       // /DEF= as typed
      // Typed, but the same as the default: cannot be told from it, so the
      // input's case wins.
      {"x.dbf", "X.DEF", "x.def"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Settings s;
    s.inputTyped = c.typed;
    s.inputName = upperCase(c.typed);
    s.defName = *c.defName ? c.defName : defaultDefName(s.inputName);
    EXPECT_EQ(defFilePath(s), c.path);
  }
}

}  // namespace
}  // namespace folioset
