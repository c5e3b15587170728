#include "engine/TextEffect.h"

#include <algorithm>
#include <string>
#include <vector>

#include "timeline/OutsideTransforms.h"
#include "timeline/ParseDouble.h"
#include "timeline/StringUtil.h"

namespace {

// Fades closer than this to an end of the text snap to it.
constexpr float kSnap = 0.001f;
constexpr float kFadeInShare = 0.4f;
constexpr float kFadeOutShare = 0.6f;
// The zoom's height at its small end.
constexpr float kZoomedOut = -1.0f;
// The text transform draws the text over a colour background in reverse.
constexpr LONG kReverseBackground = 2;

std::u16string Escaped(std::u16string text) {
  EscapeText(text);
  return text;
}

// A block of `type` properties in seconds.
ParamKeyframes SecondsBlock(char type, const std::vector<std::string>& names) {
  ParamKeyframes block(type, names);
  block.SetTimesInSeconds(true);
  return block;
}

struct FadePoints {
  float a;  // the fade-in ends
  float b;  // the fade-out begins
};

// "TextFade" from the fade-in's start opacity to the fade-out's end opacity;
// moves A and B to the ends they are within a millisecond of.
ParamKeyframes FadeBlock(const TextParams& p, float length, FadePoints& points) {
  float start = p.animation & text_anim::kFadeIn ? p.fadeInInitial : p.fadeInFinal;
  float end = p.animation & text_anim::kFadeOut ? p.fadeOutFinal : p.fadeOutInitial;
  if (points.a < kSnap) {
    points.a = 0;
    start = p.fadeInFinal;
  }
  if (points.b + kSnap > length) {
    points.b = length;
    end = p.fadeOutInitial;
  }
  ParamKeyframes block = SecondsBlock(ParamKeyframes::kFloat, {"TextFade"});
  block.AddInterpolatedKeyframe(0, {start});
  if (points.a > 0) block.AddInterpolatedKeyframe(points.a, {p.fadeInFinal});
  if (points.b < length) block.AddInterpolatedKeyframe(points.b, {p.fadeOutInitial});
  block.AddInterpolatedKeyframe(length, {end});
  return block;
}

// "CharHeight" grows from nothing and shrinks to nothing around the font's height.
ParamKeyframes ZoomBlock(const TextParams& p, float length, FadePoints points) {
  const float height = static_cast<float>(ParseDouble(CommaField(p.font, 0)));
  ParamKeyframes block = SecondsBlock(ParamKeyframes::kFloat, {"CharHeight"});
  block.AddInterpolatedKeyframe(0, {p.animation & text_anim::kZoomIn ? kZoomedOut : height});
  block.AddInterpolatedKeyframe(points.a, {height});
  block.AddInterpolatedKeyframe(points.b, {height});
  block.AddInterpolatedKeyframe(length, {p.animation & text_anim::kZoomOut ? kZoomedOut : height});
  return block;
}

// The text typed one character at a time until the fade-out and the dissolve.
ParamKeyframes TypewriterBlock(const TextParams& p, float length) {
  const float typing = length - p.durations.ctLogoFadeOut - p.durations.ctIntroDissolveDuration;
  const std::size_t n = p.text.size();
  ParamKeyframes block = SecondsBlock(ParamKeyframes::kWideString, {"TextString"});
  block.AddInterpolatedKeyframe(0, {Escaped(u"")});
  for (std::size_t k = 1; k <= n; ++k) {
    const float time = static_cast<float>(k) * typing / static_cast<float>(n + 1);
    block.AddInterpolatedKeyframe(time, {Escaped(p.text.substr(0, k))});
  }
  return block;
}

std::vector<ParamKeyframes::Value> Channels(DWORD text, DWORD background) {
  auto channel = [](DWORD colour, int shift) { return ParamKeyframes::Value(static_cast<LONG>(colour >> shift & 0xFF)); };
  return {channel(text, 16),       channel(text, 8),       channel(text, 0),
          channel(background, 16), channel(background, 8), channel(background, 0)};
}

// Text and background colours trade places at B.
ParamKeyframes ColourReverseBlock(const TextParams& p, FadePoints points) {
  ParamKeyframes block = SecondsBlock(
      ParamKeyframes::kInt, {"TextColorR", "TextColorG", "TextColorB", "BkgndColorR", "BkgndColorG", "BkgndColorB"});
  block.AddInterpolatedKeyframe(0, Channels(p.textColor, p.backgroundColor));
  block.AddInterpolatedKeyframe(points.a, Channels(p.textColor, p.backgroundColor));
  block.AddInterpolatedKeyframe(points.b, Channels(p.backgroundColor, p.textColor));
  return block;
}

}  // namespace

MPEffectParam MakeTextEffect(const TextParams& p, bool offersAutoResize) {
  using destl::outside::TextRenderer;
  MPEffectParam effect(TextRenderer::kClsid, MPEffectParam::kEffect);
  if (offersAutoResize) effect.SetInt("AutoResize", 0);
  effect.SetInt("Normalised", 1);
  effect.SetWideString("FontSetting", p.font);
  effect.SetInt("TextColor", static_cast<LONG>(p.textColor));
  effect.SetWideString("TextString", Escaped(p.text));
  effect.SetFloat("LayoutX0", p.x0);
  effect.SetFloat("LayoutX1", p.x1);
  effect.SetFloat("LayoutY0", p.y0);
  effect.SetFloat("LayoutY1", p.y1);
  effect.SetInt("HorizAlign", p.horizontalAlignment);
  effect.SetInt("VertAlign", p.verticalAlignment);
  effect.SetInt("ShadowType", p.shadowType);
  effect.SetFloat("HorizShadow", p.shadowDx);
  effect.SetFloat("VertShadow", p.shadowDy);
  effect.SetFloat("ShadowSize", p.shadowSize);

  const float length = p.durations.ctIntroDuration;
  FadePoints points{std::min(p.durations.ctLogoFadeIn, kFadeInShare * length),
                    std::max(length - p.durations.ctLogoFadeOut, kFadeOutShare * length)};
  if (p.animation & (text_anim::kFadeIn | text_anim::kFadeOut)) effect.AddKeyframes(FadeBlock(p, length, points));
  if (p.animation & (text_anim::kZoomIn | text_anim::kZoomOut)) effect.AddKeyframes(ZoomBlock(p, length, points));
  if (p.animation & text_anim::kTypewriter) effect.AddKeyframes(TypewriterBlock(p, length));
  if (p.animation & text_anim::kColourReverse) {
    if (p.backgroundType == text_background::kColour) effect.SetInt("BkgndMode", kReverseBackground);
    effect.AddKeyframes(ColourReverseBlock(p, points));
  }
  return effect;
}
