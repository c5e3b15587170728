/*
 * Scores pictures and picks a varied, spread-out subset of them in their given order. Select
 * checks the count, then gets each picture's Analysis through Analyse. Analyse caches per path and
 * item; AnalyseFile decodes a 40 x 30 thumbnail and AnalysePixels summarises it. Select then
 * passes the analyses to Choose and maps the chosen positions back to item indices. Choose is a
 * dynamic programme over chains of picks, and ChooseReference computes the same over a full table.
 * GDI+ is started in the constructor and shut down in the destructor only if startup succeeded.
 */
#include "engine/construct/SmartPic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "platform/atl/CComPtr.h"
#include "platform/gdiplus/gdiplus.h"

namespace {

constexpr int kWidth = SmartPic::kThumbnailWidth;
constexpr int kHeight = SmartPic::kThumbnailHeight;
constexpr int kPixels = kWidth * kHeight;
constexpr DWORD kVisualSources = ZR_SOURCE_TYPE_VIDEO | ZR_SOURCE_TYPE_IMAGE;

// Weights of the choice.
constexpr float kQualityWeight = 0.3f;
constexpr float kDistanceWeight = 0.5f;
constexpr float kSpreadWeight = 1.0f;

// Red bits 5-4, green 3-2, blue 1-0.
int ColourCode(Gdiplus::ARGB argb) {
  const Gdiplus::Color c(argb);
  // Keeps the top two bits of each channel: 200 gives 3 per channel and code 63; 100 gives 1 and
  // code 21.
  return (c.GetR() >> 6) << 4 | (c.GetG() >> 6) << 2 | (c.GetB() >> 6);
}

// A pixel is coherent when all eight of its neighbours share its code, so no
// border pixel is.
bool IsCoherent(const std::array<int, kPixels>& codes, int x, int y) {
  int same = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx, ny = y + dy;
      // Neighbours outside the thumbnail are skipped, so a border pixel finds at most five matches
      // and never reaches eight.
      if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight) continue;
      if (codes[ny * kWidth + nx] == codes[y * kWidth + x]) ++same;
    }
  }
  return same > 7;
}

float Brightness(std::span<const Gdiplus::ARGB, kPixels> pixels) {
  int bright = 0;
  for (Gdiplus::ARGB argb : pixels) {
    const Gdiplus::Color c(argb);
    // The weighted luma is formed in single precision and compared with 114.75, so borderline
    // colours are decided by float rounding.
    const int luma = static_cast<int>(0.3f * c.GetR() + (0.59f * c.GetG() + 0.11f * c.GetB()));
    if (luma > 114.75) ++bright;
  }
  // 0.00083333335 is one over the 1200 thumbnail pixels, so share is the bright fraction. At 0.2
  // or more the score is 1; below that it scales linearly, e.g. 120 bright pixels give 0.1 and a
  // score of 0.5.
  const float share = bright * 0.00083333335f;
  return share >= 0.2f ? 1.0f : 5.0f * share;
}

float Contrast(std::span<const Gdiplus::ARGB, kPixels> pixels) {
  // k = 0, 1 and 2 select red, green and blue from 0xAARRGGBB.
  const auto channel = [](Gdiplus::ARGB argb, int k) { return static_cast<int>((argb >> (16 - 8 * k)) & 0xFF); };
  std::array<float, 3> mean{};
  for (int k = 0; k < 3; ++k) {
    int sum = 0;
    for (Gdiplus::ARGB argb : pixels) sum += channel(argb, k);
    mean[k] = sum * 0.00083333335f;
  }
  int deviation = 0;
  for (Gdiplus::ARGB argb : pixels)
    for (int k = 0; k < 3; ++k) deviation += std::abs(static_cast<int>(channel(argb, k) - mean[k]));
  // Dividing by 3600 (three channels of 1200 pixels) gives the mean absolute deviation per
  // channel. At 35 or more the score is 1, below that v / 35. Each deviation is truncated toward
  // zero before it is summed.
  const float v = deviation * 0.00027777778f;
  return v >= 35.0f ? 1.0f : v * 0.028571429f;
}

// Whether the host's analysis of item `item` is a planned path; a host that
// cannot answer prefers nothing.
bool HostPrefers(IZRAppInfo* appInfo, std::int32_t item) {
  if (!appInfo || item < 0) return false;
  // Any failed step yields no preference: no source list, no source for the item, no picture info,
  // or a failing region query.
  ATL::CComQIPtr<IZRSourceList> sources(appInfo);
  ATL::CComPtr<IZRMediaSource> source;
  if (!sources || FAILED(sources->GetSource(kVisualSources, static_cast<DWORD>(item), &source)) || !source)
    return false;
  ATL::CComQIPtr<IZRPictureInfo> picture(source);
  LONG kind = zr_region::kNone;
  return picture && SUCCEEDED(picture->GetRegionKind(&kind)) && kind == zr_region::kPlannedPath;
}

void CheckCount(std::size_t pictures, std::int32_t count) {
  if (count < 1 || static_cast<std::size_t>(count) > pictures)
    throw std::invalid_argument("SmartPic: cannot choose " + std::to_string(count) + " of " + std::to_string(pictures) +
                                " pictures");
}

// The score a picture brings to every pick: its weighted quality plus its bonus.
float OwnScore(const SmartPic::Analysis& a) { return kQualityWeight * a.Quality() + a.bonus; }

}  // namespace

float SmartPic::Analysis::Quality() const { return std::min(brightness, contrast); }

SmartPic::SmartPic() {
  // A failed startup leaves token_ 0, and the destructor then skips the shutdown.
  if (Gdiplus::GdiplusStartup(&token_, &startupInput_, nullptr) != Gdiplus::Ok) token_ = 0;
}

SmartPic::~SmartPic() {
  if (token_ != 0) Gdiplus::GdiplusShutdown(token_);
}

void SmartPic::Select(std::vector<std::int32_t>& chosen, std::int32_t count, std::span<const PictureRecord> pictures,
                      IZRAppInfo* appInfo) {
  // Checked before any file is read, so a bad count throws with nothing decoded and chosen
  // untouched.
  CheckCount(pictures.size(), count);
  std::vector<Analysis> analyses;
  analyses.reserve(pictures.size());
  for (const PictureRecord& picture : pictures) analyses.push_back(Analyse(picture, appInfo));
  chosen.clear();
  // Choose returns ascending positions, so chosen keeps the pictures' order.
  for (std::size_t pick : Choose(analyses, count)) chosen.push_back(pictures[pick].item);
}

const SmartPic::Analysis& SmartPic::Analyse(const PictureRecord& picture, IZRAppInfo* appInfo) {
  // The item is part of the key because the bonus depends on it: one file under two item indices
  // is analysed twice. The host answer given at first use is kept, so later calls with another
  // appInfo get the stored bonus.
  auto key = std::make_pair(picture.path, picture.item);
  if (auto found = analyses_.find(key); found != analyses_.end()) return found->second;
  Analysis analysis = AnalyseFile(picture.path);
  if (HostPrefers(appInfo, picture.item)) analysis.bonus = kPreferredBonus;
  // std::map nodes do not move, so the returned reference stays valid as more pictures are added.
  return analyses_.emplace(std::move(key), analysis).first->second;
}

SmartPic::Analysis SmartPic::AnalyseFile(const std::string& path) const {
  const std::u16string widePath = strings_.ToWide(path);
  Gdiplus::Bitmap picture(widePath.c_str());
  const std::unique_ptr<Gdiplus::Image> image(picture.GetThumbnailImage(kWidth, kHeight));
  // A picture that cannot be decoded or thumbnailed yields the all-zero analysis; Analyse still
  // adds the host's bonus to it.
  if (!image) return {};
  // The layer's thumbnails are bitmaps.
  auto& thumbnail = static_cast<Gdiplus::Bitmap&>(*image);
  std::array<Gdiplus::ARGB, kPixels> pixels{};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      Gdiplus::Color c;
      // A single failed pixel read abandons the whole thumbnail rather than keeping a partial one.
      if (thumbnail.GetPixel(x, y, &c) != Gdiplus::Ok) return {};
      pixels[y * kWidth + x] = c.GetValue();
    }
  }
  return AnalysePixels(pixels);
}

SmartPic::Analysis SmartPic::AnalysePixels(std::span<const Gdiplus::ARGB, kPixels> pixels) {
  std::array<int, kPixels> codes{};
  std::transform(pixels.begin(), pixels.end(), codes.begin(), ColourCode);
  Analysis analysis;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      auto& histogram = IsCoherent(codes, x, y) ? analysis.coherent : analysis.incoherent;
      ++histogram[codes[y * kWidth + x]];
    }
  }
  analysis.brightness = Brightness(pixels);
  analysis.contrast = Contrast(pixels);
  return analysis;
}

std::int32_t SmartPic::Distance(const Analysis& a, const Analysis& b) {
  std::int32_t coherent = 0, incoherent = 0;
  for (int code = 0; code < kColourCodes; ++code) {
    coherent += std::abs(a.coherent[code] - b.coherent[code]);
    incoherent += std::abs(a.incoherent[code] - b.incoherent[code]);
  }
  // Incoherent differences weigh three times as much as coherent ones. Uniform codes 21 and 63
  // differ by 2 x 1064 coherent and 2 x 136 incoherent: 2128 + 3 x 272 = 2944.
  return coherent + 3 * incoherent;
}

// Row i of the table holds the best chains of i + 1 picks that end at column j,
// for j from i to i + m - n (columns beyond cannot leave room for the picks
// still to come). Each value is a sum in single precision, in a fixed order.
// Only the previous row's scores are kept, each row's columns at 0 .. m - n,
// and the distances a row reads (pick j after k, 1 <= j - k <= m - n + 1) are
// worked out once.
std::vector<std::size_t> SmartPic::Choose(std::span<const Analysis> analyses, std::int32_t count) {
  CheckCount(analyses.size(), count);
  const std::size_t m = analyses.size();
  const std::size_t n = static_cast<std::size_t>(count);
  // w is the number of columns in every row: row i may end at pictures i .. i + m - n. For m = 4
  // and n = 2, w = 3.
  const std::size_t w = m - n + 1;

  std::vector<float> own(m);
  std::transform(analyses.begin(), analyses.end(), own.begin(),
                 [](const Analysis& a) { return kQualityWeight * a.Quality(); });
  std::vector<float> root(w + 1);
  for (std::size_t d = 1; d <= w; ++d) root[d] = kSpreadWeight * std::sqrt(static_cast<float>(d));
  // distances[j * w + d - 1]: pick j after pick j - d.
  std::vector<float> distances(m * w);
  for (std::size_t j = 0; j < m; ++j)
    for (std::size_t d = 1; d <= std::min(j, w); ++d)
      distances[j * w + d - 1] = kDistanceWeight * static_cast<float>(Distance(analyses[j], analyses[j - d]));

  std::vector<float> previous(w), current(w);
  // Row 0 is a chain of a single pick at picture c, worth its own score including the bonus.
  for (std::size_t c = 0; c < w; ++c) previous[c] = OwnScore(analyses[c]);
  std::vector<std::int32_t> back(n * w, -1);
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t c = 0; c < w; ++c) {
      const std::size_t j = i + c;
      float best = 0.0f;
      std::int32_t bestK = -1;
      for (std::size_t kc = 0; kc <= c; ++kc) {
        // Column kc of row i - 1 is picture i - 1 + kc, so d runs from c + 1 down to 1 and stays
        // within the w entries that root and distances cover.
        const std::size_t d = c + 1 - kc;  // j - k
        // Terms are added one at a time in ChooseReference's order, so the float results, and
        // therefore the ties, match it exactly.
        float value = previous[kc];
        value += distances[j * w + d - 1];
        value += root[d];
        value += own[j];
        value += analyses[j].bonus;
        // The strict comparison keeps the earliest predecessor on ties.
        if (value > best) {
          best = value;
          bestK = static_cast<std::int32_t>(kc);
        }
      }
      current[c] = bestK >= 0 ? best : OwnScore(analyses[j]);
      back[i * w + c] = bestK;
    }
    std::swap(previous, current);
  }

  std::vector<std::size_t> picks(n);
  // max_element returns the first maximum, so a tie for the last pick also goes to the earliest
  // picture.
  std::size_t c = static_cast<std::size_t>(std::max_element(previous.begin(), previous.end()) - previous.begin());
  for (std::size_t i = n; i-- > 0;) {
    picks[i] = i + c;
    // Every value is at least the spread term, so each pick has one before it.
    if (i > 0) c = static_cast<std::size_t>(back[i * w + c]);
  }
  return picks;
}

std::vector<std::size_t> SmartPic::ChooseReference(std::span<const Analysis> analyses, std::int32_t count) {
  CheckCount(analyses.size(), count);
  const std::size_t m = analyses.size();
  const std::size_t n = static_cast<std::size_t>(count);
  struct Entry {
    std::int32_t previous = -1;
    float score = 0.0f;
  };
  std::vector<std::vector<Entry>> table(n, std::vector<Entry>(m));
  // Every entry starts as a one-pick chain. Rows from 1 on are overwritten only in their valid
  // columns, and only by a chain that beats 0.
  for (auto& row : table)
    for (std::size_t j = 0; j < m; ++j) row[j].score = OwnScore(analyses[j]);

  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = i; j <= i + m - n; ++j) {
      float best = 0.0f;
      // k starts at i - 1 because a chain of i picks cannot end earlier.
      for (std::size_t k = i - 1; k < j; ++k) {
        float value = table[i - 1][k].score;
        value += kDistanceWeight * static_cast<float>(Distance(analyses[j], analyses[k]));
        value += kSpreadWeight * std::sqrt(static_cast<float>(j - k));
        value += kQualityWeight * analyses[j].Quality();
        value += analyses[j].bonus;
        if (value > best) {
          best = value;
          table[i][j] = {static_cast<std::int32_t>(k), value};
        }
      }
    }
  }

  std::size_t last = n - 1;
  // Starting at n - 1 with a strict comparison takes the first maximum, as Choose does.
  for (std::size_t j = n; j < m; ++j)
    if (table[n - 1][j].score > table[n - 1][last].score) last = j;
  std::vector<std::size_t> picks(n);
  picks[n - 1] = last;
  for (std::size_t i = n - 1; i > 0; --i) picks[i - 1] = static_cast<std::size_t>(table[i][picks[i]].previous);
  return picks;
}
