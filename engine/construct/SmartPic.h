#pragma once
// Chooses which of the user's pictures a movie shows when it can show fewer
// than there are, keeping the user's order. Each picture is analysed on a
// 40 x 30 thumbnail (colour coherence histograms, brightness, contrast) and may
// be preferred by the host; a dynamic programme then picks pictures of good
// quality that differ in colour from the pick before and spread over the list.
//
// GDI+ is started for the object's lifetime. One object may serve several
// Selects over the same pictures (the passes of one construction): a picture is
// analysed by the first Select that meets it and its analysis kept, so no
// picture is decoded twice.
//
// Pictures are outside input. One that cannot be analysed (a file that is
// missing, unreadable or not a picture, corrupt data, any failing GDI+ call)
// stays a candidate with all-zero histograms and brightness and contrast 0; the
// host's preference still applies. A host that cannot answer for a picture
// gives it no preference.
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdiplus/gdiplustypes.h"
#include "platform/host/hostcom.h"
#include "timeline/StringUtil.h"

class SmartPic {
 public:
  // A picture item as the media selector hands it in: its path (narrow text
  // in the process code page) and its IVideoData item index.
  struct PictureRecord {
    std::string path;
    std::int32_t item = -1;
  };

  // Colour codes of a pixel: the top two bits of red, green and blue.
  static constexpr int kColourCodes = 64;
  static constexpr int kThumbnailWidth = 40;
  static constexpr int kThumbnailHeight = 30;

  struct Analysis {
    std::array<std::int32_t, kColourCodes> coherent{};
    std::array<std::int32_t, kColourCodes> incoherent{};
    float brightness = 0.0f;  // [0, 1]
    float contrast = 0.0f;    // [0, 1]
    float bonus = 0.0f;       // 0, or kPreferredBonus for a picture the host prefers

    float Quality() const;
    bool operator==(const Analysis&) const = default;
  };

  // The bonus of a picture whose host analysis is a planned path.
  static constexpr float kPreferredBonus = 10000.0f;

  SmartPic();
  virtual ~SmartPic();
  SmartPic(const SmartPic&) = delete;
  SmartPic& operator=(const SmartPic&) = delete;

  // Replaces `chosen` by the item indices of `count` of the pictures, in the
  // pictures' order. Needs 1 <= count <= number of pictures (else
  // std::invalid_argument). `appInfo` (may be null: no preferences) answers
  // IZRSourceList for the host's preferences.
  void Select(std::vector<std::int32_t>& chosen, std::int32_t count, std::span<const PictureRecord> pictures,
              IZRAppInfo* appInfo);

  // The analysis of one picture, made on first use (with the host's answer
  // then) and kept.
  const Analysis& Analyse(const PictureRecord& picture, IZRAppInfo* appInfo);

  // Colour difference of two analyses.
  static std::int32_t Distance(const Analysis& a, const Analysis& b);

  // The positions of `count` of the analysed pictures, ascending. Needs
  // 1 <= count <= analyses.size().
  static std::vector<std::size_t> Choose(std::span<const Analysis> analyses, std::int32_t count);
  // The same choice worked out the straightforward way, every distance where
  // it is needed, over a full table of n x m entries: the oracle that Choose
  // is held to.
  static std::vector<std::size_t> ChooseReference(std::span<const Analysis> analyses, std::int32_t count);

 private:
  Analysis AnalyseFile(const std::string& path) const;
  // The analysis of a thumbnail from its pixels (0xAARRGGBB, rows top to
  // bottom); the bonus stays 0.
  static Analysis AnalysePixels(std::span<const Gdiplus::ARGB, kThumbnailWidth * kThumbnailHeight> pixels);

  Gdiplus::GdiplusStartupInput startupInput_;
  ULONG_PTR token_ = 0;
  StringUtil strings_;
  std::map<std::pair<std::string, std::int32_t>, Analysis> analyses_;
};
