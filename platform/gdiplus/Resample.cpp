#include "platform/gdiplus/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdiplus/ChannelByte.h"

namespace platform::gdiplus {
namespace {

// Alpha and alpha-weighted colour of a sum of weighted pixels.
struct Accumulator {
  double alpha = 0, blue = 0, green = 0, red = 0;

  // Inlined: the drawing loops add four pixels for each one drawn.
  [[gnu::always_inline]] void Add(Gdiplus::ARGB argb, double weight) {
    const double a = weight * (argb >> 24);
    alpha += a;
    blue += a * (argb & 0xFF);
    green += a * ((argb >> 8) & 0xFF);
    red += a * ((argb >> 16) & 0xFF);
  }
  void Add(const Accumulator& other, double weight) {
    alpha += weight * other.alpha;
    blue += weight * other.blue;
    green += weight * other.green;
    red += weight * other.red;
  }
  [[gnu::always_inline]] Gdiplus::ARGB Result() const {
    if (alpha <= 0) return 0;
    return (ChannelByte(alpha) << 24) | (ChannelByte(red / alpha) << 16) | (ChannelByte(green / alpha) << 8) |
           ChannelByte(blue / alpha);
  }
};

// Which source pixels one target pixel covers along one axis, and how much of each.
struct Span {
  int first = 0;
  std::vector<double> weights;
};

std::vector<Span> Spans(int sourceSize, int targetSize) {
  std::vector<Span> spans(static_cast<std::size_t>(targetSize));
  const double scale = static_cast<double>(sourceSize) / targetSize;
  for (int i = 0; i < targetSize; ++i) {
    const double from = i * scale, to = (i + 1) * scale;
    Span& span = spans[static_cast<std::size_t>(i)];
    span.first = static_cast<int>(std::floor(from));
    const int last = std::min(sourceSize - 1, static_cast<int>(std::ceil(to)) - 1);
    for (int s = span.first; s <= last; ++s)
      span.weights.push_back((std::min<double>(s + 1, to) - std::max<double>(s, from)) / scale);
  }
  return spans;
}

}  // namespace

Gdiplus::ARGB SampleBilinear(const Surface& source, double x, double y) {
  const int w = source.width(), h = source.height();
  // A pixel or more outside, every sample reads the edge: clamping first keeps
  // the conversions below in range.
  x = std::clamp(x, -1.0, static_cast<double>(w));
  y = std::clamp(y, -1.0, static_cast<double>(h));
  const double left = std::floor(x), top = std::floor(y);
  const double fx = x - left, fy = y - top;
  auto column = [w](double c) { return std::clamp(static_cast<int>(c), 0, w - 1); };
  auto row = [h](double r) { return std::clamp(static_cast<int>(r), 0, h - 1); };
  const int x0 = column(left), x1 = column(left + 1), y0 = row(top), y1 = row(top + 1);
  if (fx == 0 && fy == 0) return source.Get(x0, y0);
  Accumulator sum;
  sum.Add(source.Get(x0, y0), (1 - fx) * (1 - fy));
  sum.Add(source.Get(x1, y0), fx * (1 - fy));
  sum.Add(source.Get(x0, y1), (1 - fx) * fy);
  sum.Add(source.Get(x1, y1), fx * fy);
  return sum.Result();
}

BilinearAxis BilinearAxisAt(double coordinate, int size) {
  const double c = std::clamp(coordinate, -1.0, static_cast<double>(size));
  const double low = std::floor(c);
  auto pixel = [size](double p) { return std::clamp(static_cast<int>(p), 0, size - 1); };
  return {pixel(low), pixel(low + 1), c - low};
}

void SampleBilinearRow(const Surface& source, std::span<const BilinearAxis> columns, const BilinearAxis& row,
                       std::span<Gdiplus::ARGB> out) {
  const std::uint8_t* top = source.Row(row.first);
  const std::uint8_t* bottom = source.Row(row.second);
  const double fy = row.fraction;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const BilinearAxis& column = columns[i];
    const double fx = column.fraction;
    // BilinearAxisAt's pixels are never negative: offsets without a sign give
    // the sanitized builds one bound to check for each rather than two.
    const std::size_t left = static_cast<std::size_t>(column.first) * 4;
    const std::size_t right = static_cast<std::size_t>(column.second) * 4;
    const Gdiplus::ARGB topLeft = Surface::Load(top + left);
    if (fx == 0 && fy == 0) {
      out[i] = topLeft;
      continue;
    }
    const Gdiplus::ARGB topRight = Surface::Load(top + right);
    const Gdiplus::ARGB bottomLeft = Surface::Load(bottom + left);
    const Gdiplus::ARGB bottomRight = Surface::Load(bottom + right);
    // Four equal pixels (a picture drawn larger, a plain area) average to
    // themselves: the weights are positive and sum to 1 within a few units in
    // the last place, far from moving a rounded byte; a transparent one gives
    // transparent black, as the sums would. Told by one comparison, not three.
    if (((topLeft ^ topRight) | (topLeft ^ bottomLeft) | (topLeft ^ bottomRight)) == 0) {
      out[i] = topLeft >> 24 == 0 ? 0 : topLeft;
      continue;
    }
    // The same sums in the same order as SampleBilinear: the bytes stay equal.
    Accumulator sum;
    sum.Add(topLeft, (1 - fx) * (1 - fy));
    sum.Add(topRight, fx * (1 - fy));
    sum.Add(bottomLeft, (1 - fx) * fy);
    sum.Add(bottomRight, fx * fy);
    out[i] = sum.Result();
  }
}

std::vector<std::uint8_t> ResampleArea(const Surface& source, int width, int height) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> out(rowBytes * height);
  if (width == source.width() && height == source.height()) {
    for (int y = 0; y < height; ++y) std::memcpy(out.data() + rowBytes * y, source.Row(y), rowBytes);
    return out;
  }
  const std::vector<Span> columns = Spans(source.width(), width), rows = Spans(source.height(), height);
  // Columns first, into one row of sums per source row; then rows.
  std::vector<Accumulator> narrowed(static_cast<std::size_t>(width) * source.height());
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < width; ++x) {
      const Span& span = columns[static_cast<std::size_t>(x)];
      Accumulator& sum = narrowed[static_cast<std::size_t>(y) * width + x];
      for (std::size_t k = 0; k < span.weights.size(); ++k) sum.Add(source.Get(span.first + static_cast<int>(k), y), span.weights[k]);
    }
  }
  for (int y = 0; y < height; ++y) {
    const Span& span = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) {
      Accumulator sum;
      for (std::size_t k = 0; k < span.weights.size(); ++k)
        sum.Add(narrowed[static_cast<std::size_t>(span.first + static_cast<int>(k)) * width + x], span.weights[k]);
      const Gdiplus::ARGB argb = sum.Result();
      std::uint8_t* p = out.data() + rowBytes * y + static_cast<std::size_t>(x) * 4;
      p[0] = static_cast<std::uint8_t>(argb);
      p[1] = static_cast<std::uint8_t>(argb >> 8);
      p[2] = static_cast<std::uint8_t>(argb >> 16);
      p[3] = static_cast<std::uint8_t>(argb >> 24);
    }
  }
  return out;
}

}  // namespace platform::gdiplus

