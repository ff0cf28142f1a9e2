#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

#include <strings.h>

namespace folioset::platform {

namespace {

// Names fontconfig's configuration maps to installed families rather than a
// family of their own.
constexpr const char* kGenericFamilies[] = {
    "monospace", "mono", "sans-serif", "sans", "serif", "system-ui",
};

bool isGenericFamily(const std::string& name) {
  for (const char* generic : kGenericFamilies)
    if (strcasecmp(name.c_str(), generic) == 0) return true;
  return false;
}

std::string stringOf(FcPattern* pattern, const char* object, int n = 0) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, n, &value) != FcResultMatch || value == nullptr)
    return {};
  return reinterpret_cast<const char*>(value);
}

bool hasFamily(FcPattern* pattern, const std::string& name) {
  FcChar8* value = nullptr;
  for (int n = 0; FcPatternGetString(pattern, FC_FAMILY, n, &value) == FcResultMatch; ++n)
    if (value != nullptr && strcasecmp(reinterpret_cast<const char*>(value), name.c_str()) == 0)
      return true;
  return false;
}

// A face whose outlines are TrueType (a 'glyf' table), one that can be
// embedded as a TrueType font program; fontconfig calls the format so.
bool isTrueType(FcPattern* pattern) {
  FcBool scalable = FcFalse;
  if (FcPatternGetBool(pattern, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable)
    return false;
  // An instance of a variable font would be embedded as its default one.
  FcBool variable = FcFalse;
  if (FcPatternGetBool(pattern, FC_VARIABLE, 0, &variable) == FcResultMatch && variable)
    return false;
  return stringOf(pattern, FC_FONTFORMAT) == "TrueType";
}

}  // namespace

FontFallback::~FontFallback() { release(); }

void FontFallback::release() {
  if (set_ != nullptr) FcFontSetDestroy(static_cast<FcFontSet*>(set_));
  set_ = nullptr;
  faces_.clear();
  charsets_.clear();
}

bool FontFallback::open(const std::string& family, std::string* error) {
  release();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Untrimmed: a face that adds nothing to the coverage of one before it
  // still counts when that one cannot be embedded.
  FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  FcPatternDestroy(pattern);
  if (set == nullptr || set->nfont == 0) {
    if (set != nullptr) FcFontSetDestroy(set);
    *error = "no fonts are installed";
    return false;
  }
  set_ = set;
  FcPattern* best = set->fonts[0];
  if (!isGenericFamily(family) && !hasFamily(best, family)) {
    release();
    *error = "no installed font family is called \"" + family + "\"";
    return false;
  }
  if (!isTrueType(best)) {
    const std::string file = stringOf(best, FC_FILE);
    release();
    *error = "the font " + file + " has no TrueType outlines and cannot be embedded";
    return false;
  }
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    FcCharSet* charset = nullptr;
    if (!isTrueType(font) || FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch)
      continue;
    FontFace face;
    face.file = stringOf(font, FC_FILE);
    if (face.file.empty()) continue;
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
    face.family = stringOf(font, FC_FAMILY);
    faces_.push_back(std::move(face));
    charsets_.push_back(charset);
  }
  return true;
}

int FontFallback::faceFor(char32_t codePoint) const {
  for (size_t i = 0; i < charsets_.size(); ++i)
    if (FcCharSetHasChar(static_cast<const FcCharSet*>(charsets_[i]), codePoint))
      return static_cast<int>(i);
  return -1;
}

}  // namespace folioset::platform

#if defined(__SANITIZE_ADDRESS__)
// fontconfig 2.14 loses one block while its XML parser reads the system's
// font configuration (tests/faults/valgrind.supp names that allocation with
// its whole stack). LeakSanitizer's fast unwinder stops inside fontconfig,
// which is built without frame pointers, so it can only be told by the
// library: blocks that fontconfig allocated itself. Everything FOLIOSET
// allocates, and a font set or pattern it failed to free (valgrind's job
// sees those), is still checked.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Without the list of suppressions used on standard error, which the tests
// require to be empty.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
