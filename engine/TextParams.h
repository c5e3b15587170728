#pragma once
// One complete description of a title or credits: what the text object
// renders. Defaults are the built-in title's.
#include <string>

#include "platform/host/records.h"

// Animation bits of the text.
namespace text_anim {
inline constexpr DWORD kFadeIn = 0x1;
inline constexpr DWORD kFadeOut = 0x2;
inline constexpr DWORD kZoomIn = 0x4;
inline constexpr DWORD kZoomOut = 0x8;
inline constexpr DWORD kTypewriter = 0x10;
inline constexpr DWORD kColourReverse = 0x20;
}  // namespace text_anim

// What lies behind the text.
namespace text_background {
inline constexpr LONG kColour = 100;
inline constexpr LONG kPicture = 200;
inline constexpr LONG kVideo = 300;
inline constexpr LONG kAnimation = 400;
inline constexpr LONG kEffect = 500;
}  // namespace text_background

inline constexpr char16_t kTitleFont[] = u"-29,0,0,0,400,0,0,0,0,3,2,1,34,Arial";
inline constexpr char16_t kCreditsFont[] = u"-16,0,0,0,400,0,0,0,0,3,2,1,34,Arial";
inline constexpr float kCreditsLength = 7.0f;

struct TextParams {
  std::u16string text;
  std::u16string font = kTitleFont;  // a LOGFONT as 14 comma-separated fields
  DWORD textColor = 0xFFFFFF;        // 0xRRGGBB
  DWORD animation = 0;               // text_anim bits
  // The text box as fractions of the frame.
  float x0 = 0.1f;
  float x1 = 0.9f;
  float y0 = 0.1f;
  float y1 = 0.9f;
  LONG horizontalAlignment = 1;  // 0 left, 1 centre, 2 right
  LONG verticalAlignment = 1;    // 0 top, 1 centre, 2 bottom
  LONG shadowType = 0;           // 0 none, 1 hard, 2 soft, 3 inner
  // Fractions of the frame's width, height and width.
  float shadowDx = 0;
  float shadowDy = 0;
  float shadowSize = 0;
  LONG backgroundType = text_background::kColour;
  DWORD backgroundColor = 0xFF000000;  // 0xAARRGGBB
  // File names.
  std::u16string backgroundPicture;
  std::u16string backgroundVideo;
  std::u16string backgroundAnimation;
  std::u16string foregroundAnimation;
  // Seconds. Rendering reads the total length (ctIntroDuration), the text's
  // fade-in and fade-out lengths (ctLogoFadeIn, ctLogoFadeOut) and the
  // dissolve; the rest is carried along.
  ZR_TEXT_DURATION durations{0.0f, 4.5f, 2.0f, 1.5f, 1.0f, 7.0f, 1.5f, 4.0f, 1.0f};
  // Text opacity at the ends of the two fades.
  float fadeInInitial = 0;
  float fadeInFinal = 1;
  float fadeOutInitial = 1;
  float fadeOutFinal = 0;
  std::u16string soundFile;  // a file of the style folder
  float soundGain = 1.0f;    // linear
  float soundFadeIn = 0;     // seconds
  float soundFadeOut = 0;
};
