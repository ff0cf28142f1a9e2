/*
 * Wraps a HarfBuzz font so that its glyphs can be placed and then embedded as a PDF Type0 font.
 * load opens the file and reads the vertical metrics; glyphOf, advance and inkExtent serve the
 * page layout; use records each glyph a page draws, with its code point and width. write runs
 * last: it subsets the face to the recorded glyphs and emits the Type0 dictionary, the CID font,
 * the descriptor, the font program and a ToUnicode map. The blob, face and font created by load
 * belong to the object and are released in the destructor.
 */
#include "compose/pdf_font.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace folioset {

namespace {

// The members hold the HarfBuzz objects as void*; these casts give back their types.
hb_blob_t* blobOf(void* p) { return static_cast<hb_blob_t*>(p); }
hb_face_t* faceOf(void* p) { return static_cast<hb_face_t*>(p); }
hb_font_t* fontOf(void* p) { return static_cast<hb_font_t*>(p); }

// A font program in a PDF needs only the outlines and their measures: the
// layout tables (the pages place every glyph themselves), colour, bitmaps
// and variations stay out.
constexpr hb_tag_t kDroppedTables[] = {
    HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
    HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H'),
    HB_TAG('k', 'e', 'r', 'n'), HB_TAG('C', 'O', 'L', 'R'), HB_TAG('C', 'P', 'A', 'L'),
    HB_TAG('S', 'V', 'G', ' '), HB_TAG('s', 'b', 'i', 'x'), HB_TAG('C', 'B', 'D', 'T'),
    HB_TAG('C', 'B', 'L', 'C'), HB_TAG('E', 'B', 'D', 'T'), HB_TAG('E', 'B', 'L', 'C'),
    HB_TAG('f', 'v', 'a', 'r'), HB_TAG('g', 'v', 'a', 'r'), HB_TAG('H', 'V', 'A', 'R'),
    HB_TAG('M', 'V', 'A', 'R'), HB_TAG('S', 'T', 'A', 'T'), HB_TAG('a', 'v', 'a', 'r'),
    HB_TAG('c', 'v', 'a', 'r'), HB_TAG('D', 'S', 'I', 'G'), HB_TAG('h', 'd', 'm', 'x'),
    HB_TAG('V', 'D', 'M', 'X'), HB_TAG('L', 'T', 'S', 'H'), HB_TAG('g', 'a', 's', 'p'),
};

// Font tables store numbers big-endian. For example, the bytes FF 38 read as -200.
int16_t signed16(const char* p) {
  return static_cast<int16_t>((static_cast<unsigned char>(p[0]) << 8) |
                              static_cast<unsigned char>(p[1]));
}

// A number of font units as thousandths of an em, in thousandths: the
// widths and boxes of the font dictionaries.
int64_t perMille(double ems) { return std::llround(ems * 1000000.0); }

}  // namespace

// After a failed load some of these can still be null. The face refers to the blob, so they are
// released in reverse order of creation.
PdfFont::~PdfFont() {
  if (font_ != nullptr) hb_font_destroy(fontOf(font_));
  if (face_ != nullptr) hb_face_destroy(faceOf(face_));
  if (blob_ != nullptr) hb_blob_destroy(blobOf(blob_));
}

// Each object is stored as soon as it exists, so the destructor frees it even when a later step
// fails.
bool PdfFont::load(const std::string& path, int index, std::string* error) {
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
  if (blob == nullptr) {
    *error = "cannot read the font file " + path;
    return false;
  }
  blob_ = blob;
  hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(index));
  face_ = face;
  // hb_face_create does not return null. An unreadable file or a bad face index shows up as a face
  // with no glyphs.
  if (hb_face_get_glyph_count(face) == 0) {
    *error = "the font file " + path + " holds no glyphs";
    return false;
  }
  hb_font_t* font = hb_font_create(face);
  font_ = font;
  unitsPerEm_ = hb_face_get_upem(face);
  hb_position_t value = 0;
  // A metric the font does not provide leaves its member at the value it already had.
  if (hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &value))
    ascender_ = em(value);
  if (hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &value))
    descender_ = em(value);
  if (hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP, &value))
    lineGap_ = em(value);
  // The cap height falls back to the ascender when the font gives none, or gives one that is not
  // positive.
  capHeight_ = ascender_;
  if (hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_CAP_HEIGHT, &value) && value > 0)
    capHeight_ = em(value);
  return true;
}

unsigned PdfFont::glyphOf(char32_t codePoint) const {
  hb_codepoint_t glyph = 0;
  // Glyph 0, the font's missing-glyph shape, stands for any code point the font cannot map.
  if (!hb_font_get_nominal_glyph(fontOf(font_), codePoint, &glyph)) return 0;
  return glyph;
}

double PdfFont::advance(unsigned glyph) const {
  return em(hb_font_get_glyph_h_advance(fontOf(font_), glyph));
}

void PdfFont::inkExtent(unsigned glyph, double* left, double* width) const {
  hb_glyph_extents_t extents{};
  // A glyph without extents gets a zero left edge and a zero width.
  if (!hb_font_get_glyph_extents(fontOf(font_), glyph, &extents)) extents = {};
  *left = em(extents.x_bearing);
  *width = em(extents.width);
}

// The first code point and width recorded for a glyph are kept. A later use with the same width
// succeeds but does not change the code point in the ToUnicode map. A use with a different width
// fails, because /W can hold only one width per glyph.
bool PdfFont::use(unsigned glyph, char32_t codePoint, double width) {
  const auto placed = used_.emplace(glyph, Use{codePoint, width});
  return placed.second || placed.first->second.width == width;
}

std::string PdfFont::baseName() const {
  char buffer[128];
  unsigned size = sizeof buffer;
  hb_ot_name_get_utf8(faceOf(face_), HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID,
                      &size, buffer);
  std::string name;
  // Stops at the length reported or at the first NUL, whichever comes first.
  for (unsigned i = 0; i < size && buffer[i] != '\0'; ++i) {
    const char c = buffer[i];
    // A PDF name without the characters that end or escape one.
    if (c > ' ' && c < 0x7F && std::string_view("()<>[]{}/%#").find(c) == std::string_view::npos)
      name += c;
  }
  // A font without a usable PostScript name is still given a name.
  if (name.empty()) name = "Font";
  // The subset's tag: six capitals from the glyphs it holds, so that two
  // different subsets of one face never share a name.
  uint32_t hash = 2166136261u;
  // An FNV-1a style hash over the glyph numbers, in the order used_ lists them.
  for (const auto& entry : used_) {
    hash = (hash ^ entry.first) * 16777619u;
  }
  std::string tag;
  // The hash is written as six base-26 digits, lowest first.
  for (int i = 0; i < 6; ++i) {
    tag += static_cast<char>('A' + hash % 26);
    hash /= 26;
  }
  return tag + "+" + name;
}

bool PdfFont::write(PdfWriter& pdf, int number, std::string* error) const {
  // The subset keeps every glyph at its number, so that the codes the
  // pages were written with stay valid.
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (input == nullptr) {
    *error = "cannot subset a font";
    return false;
  }
  hb_set_t* glyphs = hb_subset_input_glyph_set(input);
  // Glyph 0 is always kept, since /DW and any unmapped code refer to it.
  hb_set_add(glyphs, 0);
  for (const auto& entry : used_) hb_set_add(glyphs, entry.first);
  hb_set_t* dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (hb_tag_t tag : kDroppedTables) hb_set_add(dropped, tag);
  // Hinting instructions are dropped as well. The pages are drawn with outlines only.
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
  hb_face_t* subset = hb_subset_or_fail(faceOf(face_), input);
  // The input is freed whether subsetting succeeded or not; only the subset face remains to
  // release.
  hb_subset_input_destroy(input);
  if (subset == nullptr) {
    *error = "cannot subset a font";
    return false;
  }
  hb_blob_t* program = hb_face_reference_blob(subset);
  unsigned programSize = 0;
  const char* programData = hb_blob_get_data(program, &programSize);

  const std::string name = baseName();
  // Default box: 0 to 1 em across, from the descender up to the ascender. The 'head' table holds
  // xMin, yMin, xMax and yMax as four signed 16-bit values starting at byte 36, so it must be at
  // least 44 bytes long.
  double box[4] = {0, descender_, 1, ascender_};
  hb_blob_t* head = hb_face_reference_table(faceOf(face_), HB_TAG('h', 'e', 'a', 'd'));
  unsigned headSize = 0;
  const char* headData = hb_blob_get_data(head, &headSize);
  if (headSize >= 44)
    for (int i = 0; i < 4; ++i) box[i] = em(signed16(headData + 36 + 2 * i));
  hb_blob_destroy(head);
  bool fixedPitch = false;
  double italicAngle = 0;
  hb_blob_t* post = hb_face_reference_table(faceOf(face_), HB_TAG('p', 'o', 's', 't'));
  unsigned postSize = 0;
  const char* postData = hb_blob_get_data(post, &postSize);
  if (postSize >= 16) {
    // italicAngle is a 16.16 fixed-point number at byte 4. For example, FFF4 8000 gives -12 + 0.5
    // = -11.5. isFixedPitch is the 32-bit value at byte 12, and any nonzero value counts.
    italicAngle = signed16(postData + 4) +
                  ((static_cast<unsigned char>(postData[6]) << 8) |
                   static_cast<unsigned char>(postData[7])) / 65536.0;
    fixedPitch = (postData[12] | postData[13] | postData[14] | postData[15]) != 0;
  }
  hb_blob_destroy(post);

  // The numbers are reserved first so that each dictionary can refer to the objects written after
  // it. The caller's `number` is the Type0 object the pages use.
  const int cidFont = pdf.reserve();
  const int descriptor = pdf.reserve();
  const int file = pdf.reserve();
  const int toUnicode = pdf.reserve();

  // Identity-H makes each 2-byte code a CID, and /CIDToGIDMap /Identity makes each CID a glyph
  // number. This works only because the subset keeps glyph numbers.
  std::string type0 = "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                      " /Encoding /Identity-H /DescendantFonts [";
  appendInteger(type0, cidFont);
  type0 += " 0 R] /ToUnicode ";
  appendInteger(type0, toUnicode);
  type0 += " 0 R >>";

  // Widths of the used glyphs, runs of neighbouring numbers together.
  std::string widths = "[";
  unsigned previous = 0;
  bool open = false;
  // For example, glyphs 3, 4, 5 and 9 give "[3 [w3 w4 w5] 9 [w9]]".
  for (const auto& entry : used_) {
    if (!open || entry.first != previous + 1) {
      if (open) widths += "] ";
      appendInteger(widths, entry.first);
      widths += " [";
      open = true;
    } else {
      widths += ' ';
    }
    appendMillis(widths, perMille(entry.second.width));
    previous = entry.first;
  }
  if (open) widths += ']';
  widths += ']';
  std::string cid = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                    " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                    " /FontDescriptor ";
  appendInteger(cid, descriptor);
  cid += " 0 R /CIDToGIDMap /Identity /DW ";
  // Glyphs missing from /W take the advance of glyph 0.
  appendMillis(cid, perMille(advance(0)));
  cid += " /W " + widths + " >>";

  std::string desc = "<< /Type /FontDescriptor /FontName /" + name + " /Flags ";
  appendInteger(desc, fixedPitch ? 5 : 4);  // symbolic, and fixed pitch
  desc += " /FontBBox [";
  for (int i = 0; i < 4; ++i) {
    if (i > 0) desc += ' ';
    appendInteger(desc, std::llround(box[i] * 1000));
  }
  desc += "] /ItalicAngle ";
  appendMillis(desc, std::llround(italicAngle * 1000));
  desc += " /Ascent ";
  appendInteger(desc, std::llround(ascender_ * 1000));
  desc += " /Descent ";
  appendInteger(desc, std::llround(descender_ * 1000));
  desc += " /CapHeight ";
  appendInteger(desc, std::llround(capHeight_ * 1000));
  // StemV is a fixed value, not measured from the font.
  desc += " /StemV 80 /FontFile2 ";
  appendInteger(desc, file);
  desc += " 0 R >>";

  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // At most 100 entries a block.
  auto it = used_.begin();
  // For example, 250 used glyphs give blocks of 100, 100 and 50.
  while (it != used_.end()) {
    std::string block;
    int count = 0;
    for (; it != used_.end() && count < 100; ++it, ++count) {
      block += '<';
      appendHex4(block, it->first);
      block += "> <";
      appendUtf16Hex(block, it->second.codePoint);
      block += ">\n";
    }
    appendInteger(cmap, count);
    cmap += " beginbfchar\n" + block + "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

  // /Length1 is the byte length of the font program, as a FontFile2 stream requires.
  std::string length1 = "/Length1 ";
  appendInteger(length1, programSize);
  // The objects are written in order, and the first failure stops the rest, leaving its reason in
  // `error`.
  const bool ok = pdf.writeObject(number, type0, error) &&
                  pdf.writeObject(cidFont, cid, error) &&
                  pdf.writeObject(descriptor, desc, error) &&
                  pdf.writeStream(file, std::string_view(programData, programSize), length1,
                                  error) &&
                  pdf.writeStream(toUnicode, cmap, {}, error);
  // The program blob and the subset face are released whatever the outcome of the writes.
  hb_blob_destroy(program);
  hb_face_destroy(subset);
  return ok;
}

}  // namespace folioset
