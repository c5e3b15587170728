#pragma once
// What the frame roads of Shadework's two transforms share: the overlay texts
// of a failed frame and their drawing, the copy of the input under them, the
// re-creation of a failed renderer, and the readings of property values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "DXTEffectFilters/FrameImage.h"
#include "DXTEffectFilters/GpuRenderer.h"
#include "platform/com/oleauto.h"

inline constexpr char16_t kDeviceLostText[] = u"Device Lost! Attempting to recover...";
inline constexpr char16_t kUnrecoverableText[] = u"Device lost and attempt to recover failed, rendering can't continue!";

// A BSTR's text; an absent one reads as empty.
std::u16string TextOf(BSTR text);
// A type name lower-cased as the ANSI code page lower-cases it.
std::u16string LoweredName(BSTR name);
// Whether the ASCII `name` reads as `text`.
bool SameName(const std::u16string& text, const char* name);

// The index of the entry of `kinds` whose `name` is the type name `text`
// lower-cased, the first that matches; -1 for none.
template <class Kind, std::size_t N>
std::int32_t KindIndex(BSTR text, const Kind (&kinds)[N], const char* Kind::*name) {
  const std::u16string lowered = LoweredName(text);
  for (std::size_t i = 0; i < N; ++i)
    if (SameName(lowered, kinds[i].*name)) return static_cast<std::int32_t>(i);
  return -1;
}

// The input's pixels over the output's (both of the output's size).
void CopyFrame(const FrameImage& input, FrameImage& output);
// `text` in bold green "Arial" of 6 points per 320 × 240 pixels of the frame,
// in the frame less its top and left tenth. GDI+ failures (no font, no size)
// only leave the text out.
void DrawOverlayText(FrameImage& output, const char16_t* text, std::int32_t width, std::int32_t height);

// The renderer's resources, device and effect released and made anew from
// `source`; whether that succeeded. Nothing is thrown.
bool RecreateRenderer(GpuRenderer& renderer, std::uint16_t source);

// A random centre of the grid's middle third, from two draws of the C
// generator: x first.
std::pair<float, float> RandomCentre(float extentX, float extentY);
