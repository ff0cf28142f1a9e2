// Installed fonts as fontconfig chooses them: the faces that answer to a
// family name, best first, and for each character the first face that has
// it (the fallback for what the chosen font lacks).
#ifndef FOLIOSET_PLATFORM_FONTS_H_
#define FOLIOSET_PLATFORM_FONTS_H_

#include <string>
#include <vector>

namespace folioset::platform {

struct FontFace {
  std::string file;    // the font file
  int index = 0;       // the face within a collection (.ttc)
  std::string family;  // its first family name
};

class FontFallback {
 public:
  FontFallback() = default;
  ~FontFallback();
  FontFallback(const FontFallback&) = delete;
  FontFallback& operator=(const FontFallback&) = delete;

  // The faces for `family`, best first. Only faces with TrueType outlines
  // are offered (they can be embedded in a PDF as they are). False with the
  // reason in `error` when no installed font has that family name, or the
  // best of them is not a TrueType font; a generic name ("monospace",
  // "sans-serif", "serif") takes what the system's configuration makes of
  // it.
  bool open(const std::string& family, std::string* error);
  size_t faceCount() const { return faces_.size(); }
  const FontFace& face(size_t i) const { return faces_[i]; }
  // The first face that has a glyph for `codePoint`, or -1.
  int faceFor(char32_t codePoint) const;

 private:
  void release();

  std::vector<FontFace> faces_;
  std::vector<const void*> charsets_;  // FcCharSet of each face
  void* set_ = nullptr;                // the FcFontSet they live in
};

}  // namespace folioset::platform

#endif  // FOLIOSET_PLATFORM_FONTS_H_
