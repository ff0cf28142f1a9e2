/*
 * Checks the exact bytes TextPageSink writes for several page layouts. It also checks that the
 * file already there keeps its contents until commit(), and that failures in open, write and close
 * report the system's message text.
 */
#include "compose/text_page_sink.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "toolkit/toolkit.h"

namespace folioset {
namespace {

struct Page {
  std::vector<std::string> lines;
  std::string eject;
};

TEST(TextPageSinkTest, WritesPagesAsPrinterText) {
  struct Case {
    const char* name;
    std::string setup;
    std::vector<Page> pages;
    std::string reset;
    std::string bytes;
  };
  // Expected bytes are the setup, every line of a page with CR LF followed by that page's eject,
  // and finally the reset.
  const Case cases[] = {
      {"printer strings around the pages", "\x1b@",
       {{{"1", "A  | B"}, "\f"}, {{"2", ""}, "\f"}}, "\x1b" "E",
       "\x1b@1\r\nA  | B\r\n\f2\r\n\r\n\f\x1b" "E"},
      {"no printer strings", "", {{{"x"}, ""}, {{"y"}, ""}}, "", "x\r\ny\r\n"},
      {"a page with no lines", "", {{{}, "\f"}}, "", "\f"},
      {"nothing at all", "", {}, "", ""},
  };
  testsupport::TempWorkDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewritten for each case so that each one proves close() alone leaves the old contents in
    // place.
    testsupport::writeFile("out.prn", "old contents, kept until commit");
    TextPageSink sink("out.prn");
    std::string error;
    ASSERT_TRUE(sink.open(&error)) << error;
    EXPECT_TRUE(sink.writeSetup(c.setup, &error));
    for (const Page& page : c.pages) {
      EXPECT_TRUE(sink.beginPage(&error));
      for (const std::string& line : page.lines) EXPECT_TRUE(sink.writeLine(line, &error));
      EXPECT_TRUE(sink.endPage(page.eject, &error));
    }
    EXPECT_TRUE(sink.writeReset(c.reset, &error));
    EXPECT_TRUE(sink.close(&error)) << error;
    EXPECT_EQ(testsupport::fileBytes("out.prn"), "old contents, kept until commit");
    EXPECT_TRUE(sink.commit(true, &error)) << error;
    EXPECT_EQ(testsupport::fileBytes("out.prn"), c.bytes);
  }
}

TEST(TextPageSinkTest, ReportsWhyTheFileCannotBeMadeOrWritten) {
  testsupport::TempWorkDir dir;
  std::string error;
  {
    TextPageSink sink("nodir/out.prn");
    EXPECT_FALSE(sink.open(&error));
    EXPECT_EQ(error, "No such file or directory");
    // Closing a sink whose open failed still succeeds.
    EXPECT_TRUE(sink.close(&error));  // nothing to finish
  }
  {
    // Small writes wait in the buffer; closing finds the device full.
    TextPageSink sink("/dev/full");
    ASSERT_TRUE(sink.open(&error)) << error;
    EXPECT_TRUE(sink.writeSetup("S", &error));
    error.clear();
    EXPECT_FALSE(sink.close(&error));
    EXPECT_EQ(error, "No space left on device");
  }
  {
    // Once the buffer is full a line itself is refused.
    TextPageSink sink("/dev/full");
    ASSERT_TRUE(sink.open(&error)) << error;
    const std::string line(100, 'x');
    bool written = true;
    // At most 100000 lines of 102 bytes, so the loop ends even if no write is refused.
    for (int i = 0; i < 100000 && written; ++i) written = sink.writeLine(line, &error);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "No space left on device");
  }
}

}  // namespace
}  // namespace folioset
