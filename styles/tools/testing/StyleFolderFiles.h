#pragma once
// What a style names in its folder as the build writes it: the folder as the
// style names it, its overlay animations' lengths and its other files.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "engine/moo/MooDuration.h"
#include "platform/gdiplus/testing/StartedGdiplus.h"
#include "platform/win32/codepage.h"
#include "platform/win32/files.h"
#include "styles/tools/testing/StyleManifests.h"
#include "timeline/StringUtil.h"

namespace style_folder::testing {

// An overlay animation and the unit its style's sound table gives it, in s.ff;
// 0 where the table gives none and the length is the folder's choice.
struct OverlayUnit {
  const char* name;
  double unit;
};

// Each animation lasts its unit, or from `shortest` to `longest` seconds.
inline void ExpectOverlayLengths(const std::u16string& folder, std::span<const OverlayUnit> overlays, float shortest,
                                 float longest) {
  for (const OverlayUnit& overlay : overlays) {
    const float seconds = MooDuration(folder, platform::Utf8ToWide(overlay.name) + u".moo");
    if (overlay.unit > 0) {
      EXPECT_FLOAT_EQ(seconds, static_cast<float>(SmpteToSeconds(overlay.unit))) << overlay.name;
    } else {
      EXPECT_GE(seconds, shortest) << overlay.name;
      EXPECT_LE(seconds, longest) << overlay.name;
    }
  }
}

// Each name below `folder` is a file.
inline void ExpectFiles(const std::u16string& folder, std::span<const char16_t* const> names) {
  for (const char16_t* name : names) {
    const std::string path = platform::WideToUtf8(folder + name);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u) << path;
  }
}

}  // namespace style_folder::testing
