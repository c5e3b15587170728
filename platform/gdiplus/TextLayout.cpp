/*
 * Lays out and draws UTF-16 text with FreeType. DrawText decodes the text to code points, loads
 * every glyph once for its unhinted advance, splits the glyphs at line feeds and lets Wrap break
 * each paragraph into lines. It then loads and renders each visible glyph again, shifting its
 * outline by the pen's fraction of a pixel, and blends the grey coverage into the target inside
 * the clip rectangle. Ascender and line height come from the face's current size metrics.
 */
#include "platform/gdiplus/TextLayout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace platform::gdiplus {
namespace {

// Text placed further out than this cannot reach any bitmap.
constexpr double kFarAway = 1 << 24;

// code tells spaces and line feeds apart while wrapping; advance is in pixels, from FreeType's
// 16.16 linear advance.
struct Glyph {
  char32_t code;
  FT_UInt index;
  double advance;
};

// Code points of UTF-16 text; an unpaired surrogate reads as U+FFFD.
std::vector<char32_t> CodePoints(std::u16string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    // A high surrogate followed by a low one makes one code point: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      out.push_back(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      out.push_back(c >= 0xD800 && c < 0xE000 ? U'\uFFFD' : c);
    }
  }
  return out;
}

// Unhinted outlines without embedded bitmaps: advances stay linear and the outline can be moved
// before rendering.
void Load(FT_Face face, FT_UInt index) {
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) throw std::runtime_error("FreeType cannot load a glyph");
}

// Indices [begin, end) into the glyph list.
struct Line {
  std::size_t begin, end;
};

// Breaks one paragraph [begin, end) into lines no wider than `available`;
// each line holds at least one glyph.
void Wrap(const std::vector<Glyph>& glyphs, std::size_t begin, std::size_t end, double available,
          std::vector<Line>& lines) {
  // An empty paragraph, such as between two line feeds in a row, still takes one empty line, so
  // the lines after it move down.
  if (begin == end) {
    lines.push_back({begin, end});
    return;
  }
  std::size_t start = begin;
  while (start < end) {
    double width = 0;
    std::size_t i = start, lastSpace = end;
    for (; i < end; ++i) {
      if (glyphs[i].code == U' ') lastSpace = i;
      // The first glyph of a line is always taken, even when wider than available, so each pass
      // moves start forward and the loop ends.
      if (i > start && width + glyphs[i].advance > available) break;
      width += glyphs[i].advance;
    }
    std::size_t stop = i;
    // Stopped inside a word with a space seen after the line's start: the line breaks at that
    // space instead. Example: available 30, advances of 10, "ab cd": the loop stops at c with
    // width 30, lastSpace is 2, so the line is "ab" and "cd" starts after the skipped space.
    if (i < end && glyphs[i].code != U' ' && lastSpace != end && lastSpace > start) stop = lastSpace;
    lines.push_back({start, stop});
    start = stop;
    // Spaces where a line wraps are not shown.
    while (start < end && glyphs[start].code == U' ') ++start;
  }
}

}  // namespace

void DrawText(Surface& target, FontObject& font, std::u16string_view text, double left, double top, double width,
              double height, Gdiplus::ARGB colour) {
  // Text starting further out than kFarAway is dropped before any glyph is loaded.
  if (std::abs(left) > kFarAway || std::abs(top) > kFarAway) return;
  FT_Face face = font.face();
  const double em = font.emPixels();
  const double padding = em / 6;
  // FreeType size metrics are in 26.6 fixed point, hence the division by 64.
  const double ascender = face->size->metrics.ascender / 64.0;
  const double lineHeight = face->size->metrics.height / 64.0;

  std::vector<Glyph> glyphs;
  for (char32_t code : CodePoints(text)) {
    // Carriage returns are dropped, so CR LF breaks a line once.
    if (code == U'\r') continue;
    // Line feeds get no glyph and no advance; they only end a paragraph in the loop below.
    const FT_UInt index = code == U'\n' ? 0 : FT_Get_Char_Index(face, code);
    double advance = 0;
    if (code != U'\n') {
      Load(face, index);
      advance = face->glyph->linearHoriAdvance / 65536.0;
    }
    glyphs.push_back({code, index, advance});
  }
  std::vector<Line> lines;
  // i runs one past the end so the last paragraph, after the last line feed or the whole text when
  // there is none, is wrapped too.
  for (std::size_t begin = 0, i = 0; i <= glyphs.size(); ++i) {
    if (i == glyphs.size() || glyphs[i].code == U'\n') {
      // Without a positive width lines break only at line feeds; a width under two paddings leaves
      // 0, so glyphs with an advance go one to a line.
      Wrap(glyphs, begin, i, width > 0 ? std::max(width - 2 * padding, 0.0) : INFINITY, lines);
      begin = i + 1;
    }
  }

  // The pixels whose centres lie in the rectangle (and on the surface).
  auto bound = [](double edge, int size) { return static_cast<int>(std::clamp(std::ceil(edge - 0.5), 0.0, static_cast<double>(size))); };
  // Example: an edge at 10.5 gives ceil(10.0) = 10, so pixel 10, whose centre lies on that edge,
  // is inside as a left or top edge and outside as a right or bottom one.
  const int clipLeft = bound(left, target.width()), clipTop = bound(top, target.height());
  const int clipRight = width > 0 ? bound(left + width, target.width()) : target.width();
  const int clipBottom = height > 0 ? bound(top + height, target.height()) : target.height();

  const Gdiplus::ARGB rgb = colour & 0x00FFFFFF;
  const unsigned alpha = colour >> 24;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const double lineTop = top + n * lineHeight;
    // Each later line starts lower still, so the first line at or below the clip's bottom ends the
    // drawing.
    if (lineTop >= clipBottom) break;
    // The baseline snaps to a whole pixel; horizontal positions keep their fraction.
    const int baseline = static_cast<int>(std::lround(lineTop + ascender));
    double pen = left + padding;
    // A line stops once its pen is more than an em past clipRight; its remaining glyphs are not
    // rendered.
    for (std::size_t i = lines[n].begin; i < lines[n].end && pen - em <= clipRight; ++i) {
      const double penPixel = std::floor(pen);
      // Loaded again: the face's glyph slot holds only the last glyph loaded, and the measuring
      // pass loaded every glyph.
      Load(face, glyphs[i].index);
      // The glyph keeps its place between pixels.
      if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_Translate(&face->glyph->outline, static_cast<FT_Pos>(std::lround((pen - penPixel) * 64)), 0);
      if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) throw std::runtime_error("FreeType cannot render a glyph");
      const FT_Bitmap& bitmap = face->glyph->bitmap;
      // The pen moves before the pixel mode is checked, so a glyph that is not drawn still takes
      // its room.
      pen += glyphs[i].advance;
      if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
      const int originX = static_cast<int>(penPixel) + face->glyph->bitmap_left;
      // bitmap_top counts up from the baseline while y counts down the surface.
      const int originY = baseline - face->glyph->bitmap_top;
      for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = originY + static_cast<int>(row);
        if (y < clipTop || y >= clipBottom) continue;
        // pitch is signed, so the row offset is computed as a signed value.
        const unsigned char* coverage = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
          const int x = originX + static_cast<int>(column);
          if (x < clipLeft || x >= clipRight || coverage[column] == 0) continue;
          // Coverage scales the colour's alpha with rounding: alpha 255 and coverage 128 give
          // (32640 + 127) / 255 = 128.
          const unsigned a = (alpha * coverage[column] + 127) / 255;
          target.Blend(x, y, (Gdiplus::ARGB{a} << 24) | rgb);
        }
      }
    }
  }
}

}  // namespace platform::gdiplus
