// Pages as a PDF file: each page the composer makes is one sheet, every
// character drawn at its display column in a monospaced font (fallback
// fonts for the characters it lacks), as real text that can be searched
// and copied. The printer control strings are not written: they are meant
// for a printer that reads plain text.
#ifndef FOLIOSET_COMPOSE_PDF_PAGE_SINK_H_
#define FOLIOSET_COMPOSE_PDF_PAGE_SINK_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compose/page_sink.h"
#include "compose/pdf_font.h"
#include "compose/pdf_writer.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/output_file.h"

namespace folioset {

struct PdfLayout {
  double paperWidth = 595.276;   // points, as the sheet lies
  double paperHeight = 841.89;
  double margin = 36;            // on every side
  std::string fontFamily = "Monospace";
  int columns = 80;              // /WIDTH: columns that fit across
  int64_t lines = 60;            // /LINES: lines that fit down
  bool bytesOnly = false;        // /CHARSET=BYTES: a byte is a column
  std::string title;             // the document's title (the input's name)
  platform::LocalTime created;   // its creation date
};

class PdfPageSink : public FilePageSink {
 public:
  PdfPageSink(platform::OutputTarget target, PdfLayout layout);
  PdfPageSink(std::string path, PdfLayout layout);
  ~PdfPageSink() override;

  bool open(std::string* error) override;
  bool writeSetup(std::string_view setup, std::string* error) override;
  bool writeReset(std::string_view reset, std::string* error) override;
  bool beginPage(std::string* error) override;
  bool writeLine(std::string_view text, std::string* error) override;
  bool endPage(std::string_view eject, std::string* error) override;
  bool close(std::string* error) override;
  bool commit(bool mayReplace, std::string* error) override;

  // The font size the pages are set in, once open.
  double fontSize() const { return fontSize_; }

  // How one character is drawn; decided once for each character.
  struct Glyph {
    // kInline: its width is the columns it takes, and it follows the glyph
    // before it in a string. kPlaced: the same, drawn on its own (its glyph
    // has another width elsewhere). kMark: a combining mark, its ink centred
    // over the character before it. kNothing: a zero-width character no
    // font shows.
    enum Kind : uint8_t { kInline, kPlaced, kMark, kNothing };
    Kind kind = kNothing;
    uint8_t columns = 1;   // display columns it takes (bytes with /CHARSET=BYTES)
    int16_t font = 0;      // which face
    uint8_t codeSize = 0;  // the code in a literal string, escaped
    char code[4] = {};
    int64_t shift = 0;     // kMark: thousandths of a point from the middle
                           // of the character before it
  };

 private:
  // The character at the start of `p` (`n` bytes, at least 1).
  struct Character {
    const Glyph* glyph;
    size_t length;  // its bytes
    char32_t codePoint;
  };
  Character characterAt(const unsigned char* p, size_t n);
  const Glyph& glyphOf(char32_t codePoint);
  Glyph makeGlyph(char32_t codePoint, int columns);
  PdfFont* faceAt(int index, std::string* error);
  void moveTo(int64_t x, int64_t y);
  void useFont(int font);
  void closeRun();
  void draw(const Glyph& glyph, int64_t column, int previousColumns);

  const std::string path_;
  const platform::OutputTarget target_;
  const bool resolved_ = false;
  const PdfLayout layout_;
  platform::OutputFile output_;
  std::unique_ptr<PdfWriter> pdf_;
  platform::FontFallback fonts_;
  std::vector<std::unique_ptr<PdfFont>> faces_;  // by the fallback's order
  bool opened_ = false;
  std::string fontError_;  // a face that could not be read, for close()

  // Geometry, in thousandths of a point.
  double fontSize_ = 10;
  double cellWidth_ = 6000;  // one display column
  int64_t pitch_ = 12000;    // from one baseline to the next
  int64_t left_ = 36000;
  int64_t firstBaseline_ = 800000;
  double cellEms_ = 0.6;     // the primary face's advance

  Glyph ascii_[128];
  Glyph invalidByte_;  // a byte that starts no UTF-8 character
  std::unordered_map<char32_t, Glyph> others_;

  // The page in hand: its content, where the text line matrix stands, the
  // font set and the run of glyphs open in a string.
  std::string content_;
  int64_t lineX_ = 0;
  int64_t lineY_ = 0;
  int64_t line_ = 0;
  int currentFont_ = -1;
  bool runOpen_ = false;
  int64_t runEnd_ = 0;  // the column after the open run's last glyph
  bool inText_ = false;

  int pagesObject_ = 0;
  int resourcesObject_ = 0;
  std::vector<int> pageObjects_;
};

}  // namespace folioset

#endif  // FOLIOSET_COMPOSE_PDF_PAGE_SINK_H_
