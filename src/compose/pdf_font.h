// One font face of a PDF: its glyphs and measures (read with HarfBuzz), the
// glyphs the pages used, and at the end the face embedded as a subset with
// the map from its glyphs back to the characters they show.
#ifndef FOLIOSET_COMPOSE_PDF_FONT_H_
#define FOLIOSET_COMPOSE_PDF_FONT_H_

#include <cstdint>
#include <map>
#include <string>

#include "compose/pdf_writer.h"

namespace folioset {

class PdfFont {
 public:
  PdfFont() = default;
  ~PdfFont();
  PdfFont(const PdfFont&) = delete;
  PdfFont& operator=(const PdfFont&) = delete;

  // Opens face `index` of the font file `path`.
  bool load(const std::string& path, int index, std::string* error);

  // The glyph that shows `codePoint`, or 0 when the face has none.
  unsigned glyphOf(char32_t codePoint) const;
  // Measures in ems (font units over the units per em).
  double advance(unsigned glyph) const;
  // Where the ink of the glyph begins and how wide it is.
  void inkExtent(unsigned glyph, double* left, double* width) const;
  double ascender() const { return ascender_; }
  double descender() const { return descender_; }  // below the baseline: negative
  double lineGap() const { return lineGap_; }

  // A glyph the pages draw, standing for `codePoint` in copied text, with
  // the width (in ems) the text moves on after it: the columns it takes
  // rather than its own advance, so that every glyph of a line keeps to the
  // columns. False when the glyph is in use already with another width.
  bool use(unsigned glyph, char32_t codePoint, double width);
  bool used() const { return !used_.empty(); }

  // Writes the font (Type 0 over a CIDFontType2, Identity-H: a glyph's
  // code is its number in the face) as object `number` and the objects it
  // needs: the subset of the face that holds the used glyphs, its widths,
  // its descriptor and its ToUnicode map.
  bool write(PdfWriter& pdf, int number, std::string* error) const;

 private:
  double em(int64_t units) const { return static_cast<double>(units) / unitsPerEm_; }
  std::string baseName() const;

  void* blob_ = nullptr;  // hb_blob_t: the file, mapped
  void* face_ = nullptr;  // hb_face_t
  void* font_ = nullptr;  // hb_font_t, scaled to font units
  double unitsPerEm_ = 1000;
  double ascender_ = 0.8;
  double descender_ = -0.2;
  double lineGap_ = 0;
  double capHeight_ = 0.7;
  struct Use {
    char32_t codePoint;  // the character it shows
    double width;        // ems
  };
  std::map<unsigned, Use> used_;
};

}  // namespace folioset

#endif  // FOLIOSET_COMPOSE_PDF_FONT_H_
