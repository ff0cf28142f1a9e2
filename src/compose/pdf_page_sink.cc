/*
 * Turns each composed line into PDF text operators: every character goes to a cached Glyph (font
 * face, escaped two-byte code, column count, kind), `draw` places it at its display column and
 * joins neighbours into shared `Tj` strings where the widths allow, and `close` writes the used
 * font subsets, the page tree, the info dictionary and the catalog. Calls must come in order:
 * `open` (sizes the font, builds the ASCII glyphs, reserves the Pages and Resources objects), then
 * `beginPage`, `writeLine`… `endPage` for each page, then `close` and `commit`. Face-loading
 * failures collect in `fontError_` and surface from `open` or the next `writeLine`.
 */
#include "compose/pdf_page_sink.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "util/display_text.h"
#include "util/utf8_decode.h"

namespace folioset {

namespace {

// U+FFFD stands in both for bytes that start no UTF-8 character and for characters that no
// installed face has.
constexpr char32_t kReplacement = 0xFFFD;

// C0 controls, DEL and the C1 range 0x80–0x9F.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The two bytes of a glyph number in a literal string, with the bytes a
// string would otherwise end, escape or turn into another line end marked.
void setCode(PdfPageSink::Glyph& glyph, unsigned number) {
  // Glyph numbers are 16-bit, high byte first, to match Identity-H. For example, glyph 0x0128
  // gives the bytes 0x01 and '(', written as 0x01 `\(` with codeSize 3; four bytes is the most two
  // escaped bytes can take.
  const unsigned char bytes[2] = {static_cast<unsigned char>(number >> 8),
                                  static_cast<unsigned char>(number & 0xFF)};
  glyph.codeSize = 0;
  for (unsigned char b : bytes) {
    if (b == '(' || b == ')' || b == '\\') {
      glyph.code[glyph.codeSize++] = '\\';
      glyph.code[glyph.codeSize++] = static_cast<char>(b);
    } else if (b == '\r') {
      glyph.code[glyph.codeSize++] = '\\';
      glyph.code[glyph.codeSize++] = 'r';
    } else if (b == '\n') {
      glyph.code[glyph.codeSize++] = '\\';
      glyph.code[glyph.codeSize++] = 'n';
    } else {
      glyph.code[glyph.codeSize++] = static_cast<char>(b);
    }
  }
}

// Rounds points to the nearest thousandth, the unit all page geometry is kept in: 12.3456 gives
// 12346.
int64_t millis(double points) { return std::llround(points * 1000); }

// Encodes one code point as UTF-8, so the combined characters of a mark group can go into its
// /ActualText.
void appendCodePoint(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// `resolved_` records which constructor ran, so `open` knows whether to open `target_` or `path_`.
PdfPageSink::PdfPageSink(platform::OutputTarget target, PdfLayout layout)
    : target_(std::move(target)), resolved_(true), layout_(std::move(layout)) {}

PdfPageSink::PdfPageSink(std::string path, PdfLayout layout)
    : path_(std::move(path)), layout_(std::move(layout)) {}

PdfPageSink::~PdfPageSink() = default;

// Loads fallback faces lazily by their fallback index and grows the vector to fit. If loading
// fails, the slot stays empty and the error goes to `error`, so a later call for the same index
// tries again.
PdfFont* PdfPageSink::faceAt(int index, std::string* error) {
  if (faces_.size() <= static_cast<size_t>(index)) faces_.resize(static_cast<size_t>(index) + 1);
  std::unique_ptr<PdfFont>& face = faces_[static_cast<size_t>(index)];
  if (!face) {
    const platform::FontFace& where = fonts_.face(static_cast<size_t>(index));
    auto loaded = std::make_unique<PdfFont>();
    if (!loaded->load(where.file, where.index, error)) return nullptr;
    face = std::move(loaded);
  }
  return face.get();
}

// Output, font family and primary face come first because the page geometry is measured from the
// primary face.
bool PdfPageSink::open(std::string* error) {
  if (!(resolved_ ? output_.open(target_, error) : output_.open(path_, error))) return false;
  if (!fonts_.open(layout_.fontFamily, error)) return false;
  PdfFont* primary = faceAt(0, error);
  if (primary == nullptr) return false;

  // The face's advance is the width of a column; the largest size at which
  // /WIDTH columns and /LINES lines fit inside the margins.
  unsigned zero = primary->glyphOf('0');
  // Falls back to the space's advance when the face has no '0'; with neither, 0.6 em is used.
  if (zero == 0) zero = primary->glyphOf(' ');
  cellEms_ = zero != 0 ? primary->advance(zero) : 0;
  // The negated test also catches NaN, not only zero or negative values.
  if (!(cellEms_ > 0)) cellEms_ = 0.6;
  double lineEms = primary->ascender() - primary->descender() + primary->lineGap();
  if (!(lineEms > 0)) lineEms = 1.2;
  const double across = std::max(layout_.paperWidth - 2 * layout_.margin, 1.0);
  const double down = std::max(layout_.paperHeight - 2 * layout_.margin, 1.0);
  // The font size is the smaller of the two fits. For example, on 842×595 paper with a 36 pt
  // margin, 132 columns at 0.60205 em give 770/(132×0.60205) ≈ 9.689, while 40 lines at 1.16406 em
  // give 523/46.56 ≈ 11.23, so 9.689 is chosen.
  const double size =
      std::min(across / (std::max(layout_.columns, 1) * cellEms_),
               down / (static_cast<double>(std::max<int64_t>(layout_.lines, 1)) * lineEms));
  // Written in thousandths of a point, so rounded down to them.
  fontSize_ = std::max<double>(std::floor(size * 1000), 1) / 1000;
  // Kept as a double, in thousandths of a point, so that `draw` rounds each column position from
  // the start of the line and rounding errors do not add up along it.
  cellWidth_ = fontSize_ * cellEms_ * 1000;
  pitch_ = std::max<int64_t>(millis(fontSize_ * lineEms), 1);
  left_ = millis(layout_.margin);
  // The first baseline sits one ascender below the top margin, so the tallest ink of line one
  // touches the margin.
  firstBaseline_ =
      millis(layout_.paperHeight - layout_.margin - primary->ascender() * fontSize_);

  // Every ASCII character, a control character too, is one column.
  for (int c = 0; c < 128; ++c) ascii_[c] = makeGlyph(static_cast<char32_t>(c), 1);
  // The ASCII table and the invalid-byte glyph are built here, so `characterAt` never has to
  // create glyphs for them.
  invalidByte_ = makeGlyph(kReplacement, 1);
  // `makeGlyph` reports failures to load a fallback face through `fontError_`, not through its
  // return value.
  if (!fontError_.empty()) {
    *error = fontError_;
    return false;
  }

  pdf_ = std::make_unique<PdfWriter>(output_);
  // The Pages and Resources objects are reserved here so that every page object can name its
  // parent before `close` writes them.
  pagesObject_ = pdf_->reserve();
  resourcesObject_ = pdf_->reserve();
  opened_ = true;
  return pdf_->begin(error);
}

// For `columns` 0 (a combining mark), a character no face shows gives kNothing and draws nothing.
// A wider character falls back to U+FFFD, and if no face has that either, to glyph 0 of the
// primary face.
PdfPageSink::Glyph PdfPageSink::makeGlyph(char32_t codePoint, int columns) {
  Glyph glyph;
  glyph.columns = static_cast<uint8_t>(columns);
  // A control character takes its column and shows nothing but a blank.
  if (isControl(codePoint)) codePoint = U' ';
  // `faceFor` gives a negative index when no face covers the character; it then counts the same as
  // a missing glyph.
  int face = fonts_.faceFor(codePoint);
  PdfFont* font = face >= 0 ? faceAt(face, &fontError_) : nullptr;
  unsigned number = font != nullptr ? font->glyphOf(codePoint) : 0;
  if (number == 0) {
    // No installed font has it: the replacement character, which copies as
    // itself (the empty box of glyph 0 many readers do not draw at all).
    if (columns == 0) return glyph;
    codePoint = kReplacement;
    face = fonts_.faceFor(codePoint);
    font = face >= 0 ? faceAt(face, &fontError_) : nullptr;
    number = font != nullptr ? font->glyphOf(codePoint) : 0;
    if (number == 0) {
      face = 0;
      font = faces_[0].get();
    }
  }
  glyph.font = static_cast<int16_t>(face);
  setCode(glyph, number);
  if (columns == 0) {
    // A combining mark: its ink centred over the character before it.
    double left = 0;
    double width = 0;
    // The mark is placed by where its ink lies, not by its advance, since a mark's advance often
    // says nothing about where it draws.
    font->inkExtent(number, &left, &width);
    if (width == 0) return glyph;
    font->use(number, codePoint, font->advance(number));
    glyph.kind = Glyph::kMark;
    // Moves the pen so that the middle of the ink falls on the point `draw` gives. For example,
    // ink from 0.1 em that is 0.3 em wide, at 10 pt, gives llround(−2.5 × 1000) = −2500.
    glyph.shift = millis(-(left + width / 2) * fontSize_);
    return glyph;
  }
  // Set at the start of its columns, the text moving on by exactly them: a
  // glyph of another width or of another font keeps the columns after it
  // where they are.
  glyph.kind = font->use(number, codePoint, columns * cellEms_) ? Glyph::kInline
                                                                : Glyph::kPlaced;
  return glyph;
}

namespace {

// The UTF-8 byte count of `c`, used as its column count under /CHARSET=BYTES.
int utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

}  // namespace

// Glyphs outside ASCII are made once and cached. The reference stays valid while later inserts
// happen, because elements of an unordered_map do not move on rehash, and `writeLine` depends on
// this while it holds `Character::glyph`.
const PdfPageSink::Glyph& PdfPageSink::glyphOf(char32_t codePoint) {
  auto found = others_.find(codePoint);
  if (found != others_.end()) return found->second;
  // With /CHARSET=BYTES every byte is a column.
  const int columns = layout_.bytesOnly ? utf8Length(codePoint) : codePointWidth(codePoint);
  return others_.emplace(codePoint, makeGlyph(codePoint, columns)).first->second;
}

// Printer setup and reset strings are accepted and dropped.
bool PdfPageSink::writeSetup(std::string_view, std::string*) { return true; }
bool PdfPageSink::writeReset(std::string_view, std::string*) { return true; }

// TL is set to the line pitch so that `moveTo` can write the short `T*` for a step straight down
// one line.
bool PdfPageSink::beginPage(std::string*) {
  content_.clear();
  content_ += "BT\n";
  appendMillis(content_, pitch_);
  content_ += " TL\n";
  lineX_ = 0;
  lineY_ = 0;
  line_ = 0;
  // The font is reset to −1 because each page's content stream must set its own `Tf`.
  currentFont_ = -1;
  runOpen_ = false;
  return true;
}

// `Td` moves relative to the last line start, so `lineX_` and `lineY_` follow each move.
void PdfPageSink::moveTo(int64_t x, int64_t y) {
  if (x == lineX_ && y == lineY_ - pitch_) {
    content_ += "T*\n";
  } else {
    appendMillis(content_, x - lineX_);
    content_ += ' ';
    appendMillis(content_, y - lineY_);
    content_ += " Td\n";
  }
  lineX_ = x;
  lineY_ = y;
}

void PdfPageSink::closeRun() {
  if (!runOpen_) return;
  content_ += ")Tj\n";
  runOpen_ = false;
}

// The resource name /F<index> is the fallback index, which is the same name `close` enters in the
// font resources.
void PdfPageSink::useFont(int font) {
  if (font == currentFont_) return;
  content_ += "/F";
  appendInteger(content_, font);
  content_ += ' ';
  appendMillis(content_, millis(fontSize_));
  content_ += " Tf\n";
  currentFont_ = font;
}

// The baseline comes from the count of lines written on this page, so an empty line still takes up
// its pitch.
void PdfPageSink::draw(const Glyph& glyph, int64_t column, int previousColumns) {
  const int64_t y = firstBaseline_ - line_ * pitch_;
  switch (glyph.kind) {
    case Glyph::kNothing:
      return;
    case Glyph::kInline:
    case Glyph::kPlaced:
      // An open run that ends at this column is simply extended. Its inline glyphs have moved the
      // pen by exactly their columns, so no `Td` is needed.
      if (!(runOpen_ && runEnd_ == column)) {
        closeRun();
        moveTo(left_ + std::llround(static_cast<double>(column) * cellWidth_), y);
      }
      if (glyph.font != currentFont_) {
        // The text goes on where the glyph before it ended.
        closeRun();
        useFont(glyph.font);
      }
      if (!runOpen_) {
        content_ += '(';
        runOpen_ = true;
      }
      content_.append(glyph.code, glyph.codeSize);
      runEnd_ = column + glyph.columns;
      // A placed glyph moves the pen by its own advance, so its string is closed and the next
      // glyph is positioned again.
      if (glyph.kind == Glyph::kPlaced) closeRun();
      return;
    case Glyph::kMark: {
      closeRun();
      useFont(glyph.font);
      // `column` is already past the base character, so subtracting its width finds where the base
      // starts. A base of width 1 at column 3 puts the mark's centre at 3.5 cells, plus `shift`.
      const int64_t start = column - previousColumns;
      moveTo(left_ + std::llround((static_cast<double>(start) + previousColumns / 2.0) * cellWidth_) +
                 glyph.shift,
             y);
      content_ += '(';
      content_.append(glyph.code, glyph.codeSize);
      content_ += ")Tj\n";
      return;
    }
  }
}

// ASCII skips the decoder. A byte that starts no valid sequence counts as one byte and one column.
PdfPageSink::Character PdfPageSink::characterAt(const unsigned char* p, size_t n) {
  if (p[0] < 0x80) return {&ascii_[p[0]], 1, p[0]};
  const Utf8Step step = decodeUtf8(p, n);
  // A byte of some other code page: one column, shown as such.
  if (step.length == 0) return {&invalidByte_, 1, kReplacement};
  return {&glyphOf(step.codePoint), step.length, step.codePoint};
}

bool PdfPageSink::writeLine(std::string_view text, std::string* error) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  int64_t column = 0;
  int previousColumns = 0;
  for (size_t i = 0; i < n;) {
    Character c = characterAt(p + i, n - i);
    // A character with combining marks after it is drawn as a group that
    // copies as those characters: the marks stand over it, where text
    // extraction would otherwise read them as characters of their own.
    size_t end = i + c.length;
    // Only a byte of 0x80 or above can start a mark, because every ASCII glyph is built with one
    // column.
    if (end < n && p[end] >= 0x80 && characterAt(p + end, n - end).glyph->kind == Glyph::kMark) {
      closeRun();
      std::string actual(1, ' ');
      appendCodePoint(actual, c.codePoint);
      while (end < n && p[end] >= 0x80) {
        const Character mark = characterAt(p + end, n - end);
        if (mark.glyph->kind != Glyph::kMark) break;
        appendCodePoint(actual, mark.codePoint);
        end += mark.length;
      }
      // The marked-content span makes text extraction read the base and its marks as one run of
      // characters.
      content_ += "/Span <</ActualText ";
      appendTextString(content_, std::string_view(actual).substr(1));
      content_ += ">> BDC\n";
      for (size_t at = i; at < end;) {
        // Decoding is limited to `end` so the group reads no byte past its last mark.
        const Character part = characterAt(p + at, end - at);
        draw(*part.glyph, column, previousColumns);
        // Each part of the group goes in its own string, so the next part is always positioned
        // afresh.
        closeRun();
        const int64_t advance = part.glyph->columns;
        // Marks take no columns, so `previousColumns` keeps the width of the last base character,
        // and a second mark centres over the same base.
        if (advance > 0) previousColumns = static_cast<int>(advance);
        column += advance;
        at += part.length;
      }
      content_ += "EMC\n";
      i = end;
      continue;
    }
    draw(*c.glyph, column, previousColumns);
    const int64_t advance = c.glyph->columns;
    if (advance > 0) previousColumns = static_cast<int>(advance);
    column += advance;
    i += c.length;
  }
  closeRun();
  // Counts the line even when it is empty, so the next baseline moves down.
  ++line_;
  if (!fontError_.empty()) {
    *error = fontError_;
    return false;
  }
  return true;
}

// The eject string is not written: the page ends with ET, and its content stream and page object
// are written at once, under newly reserved numbers.
bool PdfPageSink::endPage(std::string_view, std::string* error) {
  closeRun();
  content_ += "ET\n";
  const int contents = pdf_->reserve();
  const int page = pdf_->reserve();
  // The page carries no Resources or MediaBox of its own; it inherits both from the Pages object
  // written in `close`.
  std::string object = "<< /Type /Page /Parent ";
  appendInteger(object, pagesObject_);
  object += " 0 R /Contents ";
  appendInteger(object, contents);
  object += " 0 R >>";
  if (!pdf_->writeStream(contents, content_, {}, error) ||
      !pdf_->writeObject(page, object, error))
    return false;
  pageObjects_.push_back(page);
  return true;
}

bool PdfPageSink::close(std::string* error) {
  // After a failed or skipped `open`, only the output is closed, and no PDF objects are written.
  if (!opened_) return output_.close(error);
  opened_ = false;
  std::string resources = "<< /Font <<";
  bool ok = true;
  // Only faces that some page used are subset and listed. Each gets an object number reserved
  // here, after all the pages.
  for (size_t i = 0; i < faces_.size() && ok; ++i) {
    if (!faces_[i] || !faces_[i]->used()) continue;
    const int number = pdf_->reserve();
    resources += " /F";
    appendInteger(resources, static_cast<int64_t>(i));
    resources += ' ';
    appendInteger(resources, number);
    resources += " 0 R";
    ok = faces_[i]->write(*pdf_, number, error);
  }
  resources += " >> >>";
  ok = ok && pdf_->writeObject(resourcesObject_, resources, error);

  if (ok) {
    std::string pages = "<< /Type /Pages /MediaBox [0 0 ";
    appendMillis(pages, millis(layout_.paperWidth));
    pages += ' ';
    appendMillis(pages, millis(layout_.paperHeight));
    pages += "] /Resources ";
    appendInteger(pages, resourcesObject_);
    pages += " 0 R /Count ";
    appendInteger(pages, static_cast<int64_t>(pageObjects_.size()));
    pages += " /Kids [";
    // The Kids array is written in pieces of about 64 KiB, so a long document does not have to
    // build the whole array in one string.
    ok = pdf_->beginObject(pagesObject_, error);
    for (size_t i = 0; ok && i < pageObjects_.size(); ++i) {
      appendInteger(pages, pageObjects_[i]);
      pages += " 0 R ";
      if (pages.size() > 64 * 1024) {
        ok = pdf_->put(pages, error);
        pages.clear();
      }
    }
    pages += "] >>";
    ok = ok && pdf_->put(pages, error) && pdf_->endObject(error);
  }

  const platform::LocalTime& t = layout_.created;
  std::string info = "<< /Title ";
  appendTextString(info, layout_.title);
  info += " /Creator (FOLIOSET " FOLIOSET_VERSION ") /Producer (FOLIOSET " FOLIOSET_VERSION ")";
  // A creation date with year 0 or less is left out.
  if (t.year > 0) {
    char date[64];
    std::snprintf(date, sizeof date, " /CreationDate (D:%04d%02d%02d%02d%02d%02d)", t.year,
                  t.month, t.day, t.hour, t.minute, t.second);
    info += date;
  }
  info += " >>";
  const int infoObject = pdf_->reserve();
  const int catalog = pdf_->reserve();
  std::string root = "<< /Type /Catalog /Pages ";
  appendInteger(root, pagesObject_);
  root += " 0 R >>";
  ok = ok && pdf_->writeObject(infoObject, info, error) &&
       pdf_->writeObject(catalog, root, error) && pdf_->finish(catalog, infoObject, error);
  std::string closing;
  // A close failure is written to `error` only when nothing failed before, so the first error is
  // the one reported.
  const bool closed = output_.close(ok ? error : &closing);
  return ok && closed;
}

// Finishing the output is left to `commit`, with `mayReplace` passed through to it.
bool PdfPageSink::commit(bool mayReplace, std::string* error) {
  return output_.commit(mayReplace, error);
}

}  // namespace folioset
