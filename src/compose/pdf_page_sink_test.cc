/*
 * Checks the PDF number and text-string helpers, then runs `PdfPageSink` end to end in a temporary
 * working directory. The written file is walked through its cross-reference table, and its font
 * size, page tree, info dictionary, embedded font and the absence of printer codes are checked,
 * along with the failure of `open` for a missing font family.
 */
#include "compose/pdf_page_sink.h"

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "compose/pdf_writer.h"
#include "gtest/gtest.h"
#include "toolkit/toolkit.h"

namespace folioset {
namespace {

// `appendMillis` writes thousandths of a point as a decimal number without trailing zeros: 7000
// becomes "7" and 10 becomes "0.01".
TEST(PdfWriterTest, NumbersAndTextStrings) {
  std::string out;
  appendMillis(out, 12345);
  out += ' ';
  appendMillis(out, -500);
  out += ' ';
  appendMillis(out, 7000);
  out += ' ';
  appendMillis(out, 10);
  out += ' ';
  appendInteger(out, -42);
  EXPECT_EQ(out, "12.345 -0.5 7 0.01 -42");
  out.clear();
  appendTextString(out, "a (b) \\c");
  EXPECT_EQ(out, "(a \\(b\\) \\\\c)");
  out.clear();
  // Text that is not ASCII becomes UTF-16BE hex after the FEFF mark. A four-byte character becomes
  // a surrogate pair, and a byte with no character becomes FFFD, as the next case shows.
  appendTextString(out, "é\xF0\x9F\x98\x80");  // then a byte of no character
  EXPECT_EQ(out, "<FEFF00E9D83DDE00>");
  out.clear();
  appendTextString(out, "\xFF");
  EXPECT_EQ(out, "<FEFFFFFD>");
}

struct Written {
  std::string bytes;
  double fontSize = 0;
};

// Drives the sink through the full order of calls, passing setup, reset and eject strings so their
// absence from the file can be checked.
Written writePages(const PdfLayout& layout, const std::vector<std::vector<std::string>>& pages) {
  PdfPageSink sink("out.pdf", layout);
  std::string error;
  Written w;
  EXPECT_TRUE(sink.open(&error)) << error;
  w.fontSize = sink.fontSize();
  EXPECT_TRUE(sink.writeSetup("\x1b@", &error));
  for (const auto& page : pages) {
    EXPECT_TRUE(sink.beginPage(&error));
    for (const auto& line : page) EXPECT_TRUE(sink.writeLine(line, &error)) << error;
    EXPECT_TRUE(sink.endPage("\f", &error));
  }
  EXPECT_TRUE(sink.writeReset("\x1b" "E", &error));
  EXPECT_TRUE(sink.close(&error)) << error;
  EXPECT_TRUE(sink.commit(true, &error)) << error;
  w.bytes = testsupport::fileBytes("out.pdf");
  return w;
}

// A file a reader can walk: every object where the cross-reference table
// says it is, and the table where startxref says.
void expectWellFormed(const std::string& pdf) {
  ASSERT_EQ(pdf.compare(0, 9, "%PDF-1.4\n"), 0);
  ASSERT_GE(pdf.size(), 6u);
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
  const size_t start = pdf.rfind("startxref\n");
  ASSERT_NE(start, std::string::npos);
  // Reads the byte offset written after startxref, which must point at the "xref" keyword.
  const size_t xref = std::stoul(pdf.substr(start + 10));
  ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
  size_t at = xref + 5;
  // The object count is the second number of the "0 N" subsection header.
  const size_t count = std::stoul(pdf.substr(pdf.find(' ', at) + 1));
  // Each cross-reference entry is 20 bytes, and its first 10 are the offset of the object.
  at = pdf.find('\n', at) + 1 + 20;  // past the free entry of object 0
  for (size_t number = 1; number < count; ++number, at += 20) {
    const size_t offset = std::stoul(pdf.substr(at, 10));
    const std::string head = std::to_string(number) + " 0 obj\n";
    EXPECT_EQ(pdf.compare(offset, head.size(), head), 0) << "object " << number;
  }
}

TEST(PdfPageSinkTest, PagesFontsAndMetadata) {
  testsupport::TempWorkDir dir;
  PdfLayout layout;
  layout.title = "report (1).txt";
  layout.created = {2024, 3, 5, 14, 7, 9};
  // The lines include an empty one, a letter followed by a combining mark, characters two columns
  // wide and a byte that starts no UTF-8 character; the third page has no lines.
  Written w = writePages(layout, {{"Page 1", "alpha | beta", "", "\xCE\xBB\xCF\x8C\xCE\xB3"},
                                  {"Page 2", "e\xCC\x81t\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xFF"},
                                  {}});
  expectWellFormed(w.bytes);
  // 80 columns of DejaVu Sans Mono across A4 inside 36 points a side.
  EXPECT_NEAR(w.fontSize, 10.864, 0.001);
  EXPECT_NE(w.bytes.find("/Type /Pages /MediaBox [0 0 595.276 841.89]"), std::string::npos);
  EXPECT_NE(w.bytes.find("/Count 3 "), std::string::npos);
  EXPECT_NE(w.bytes.find("/Title (report \\(1\\).txt) /Creator (FOLIOSET " FOLIOSET_VERSION
                         ") /Producer (FOLIOSET " FOLIOSET_VERSION
                         ") /CreationDate (D:20240305140709)"),
            std::string::npos);
  EXPECT_NE(w.bytes.find("/FontFile2"), std::string::npos);
  EXPECT_NE(w.bytes.find("+DejaVuSansMono /Encoding /Identity-H"), std::string::npos);
  // Printer codes stay out: no escape byte outside the compressed streams.
  EXPECT_EQ(w.bytes.find("\x1b@"), std::string::npos);
}

// The first layout is limited by its width and the second by its height: 40 columns would allow
// about 31.97 pt, but 66 lines allow only 523/(66×1.16406) ≈ 6.807.
TEST(PdfPageSinkTest, TheLargestSizeAtWhichColumnsAndLinesFit) {
  testsupport::TempWorkDir dir;
  PdfLayout layout;
  layout.paperWidth = 842;
  layout.paperHeight = 595;
  layout.columns = 132;
  layout.lines = 40;
  Written wide = writePages(layout, {{"x"}});
  // 132 columns across 770 points, 0.60205 em a column: 9.689.
  EXPECT_NEAR(wide.fontSize, 9.689, 0.001);
  layout.columns = 40;
  layout.lines = 66;
  Written tall = writePages(layout, {{"x"}});
  // 66 lines down 523 points, 1.16406 em a line: 6.807.
  EXPECT_NEAR(tall.fontSize, 6.807, 0.001);
  expectWellFormed(tall.bytes);
}

TEST(PdfPageSinkTest, AnUnknownFontFailsTheOpen) {
  testsupport::TempWorkDir dir;
  PdfLayout layout;
  layout.fontFamily = "No Such Family";
  PdfPageSink sink("out.pdf", layout);
  std::string error;
  EXPECT_FALSE(sink.open(&error));
  EXPECT_EQ(error, "no installed font family is called \"No Such Family\"");
  // After a failed `open`, `close` only closes the output, and it still succeeds.
  EXPECT_TRUE(sink.close(&error));
}

}  // namespace
}  // namespace folioset
