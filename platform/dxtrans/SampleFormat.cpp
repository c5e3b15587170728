/*
 * Converts rows of surface bytes, stored blue, green, red and then alpha, to and from
 * DXBASESAMPLE. It premultiplies or unpremultiplies only when the stored form and the caller's
 * wanted form differ. BytesPerSample sets the stride of both row loops; a format giving 0 leaves
 * the row untouched.
 */
#include "platform/dxtrans/SampleFormat.h"

namespace platform::dxtrans {
namespace {

// Rounds value × numerator / denominator to nearest by adding half the denominator first. The cap
// matters in Unpremultiply, where a colour above its alpha overshoots: 200 at alpha 100 gives
// (51000 + 50) / 100 = 510, stored as 255.
BYTE Scale(unsigned value, unsigned numerator, unsigned denominator) {
  const unsigned scaled = (value * numerator + denominator / 2) / denominator;
  return static_cast<BYTE>(scaled > 255 ? 255 : scaled);
}

DXBASESAMPLE Opaque(BYTE blue, BYTE green, BYTE red) { return {blue, green, red, 0xFF}; }

}  // namespace

int BytesPerSample(DXSAMPLEFORMATENUM format) {
  switch (format) {
    case DXPF_PMARGB32:
    case DXPF_ARGB32:
    case DXPF_RGB32:
      return 4;
    case DXPF_RGB24:
      return 3;
    default:
      return 0;
  }
}

const GUID& FormatId(DXSAMPLEFORMATENUM format) {
  switch (format) {
    case DXPF_PMARGB32:
      return DDPF_PMARGB32;
    case DXPF_ARGB32:
      return DDPF_ARGB32;
    case DXPF_RGB32:
      return DDPF_RGB32;
    case DXPF_RGB24:
      return DDPF_RGB24;
    default:
      return GUID_NULL;
  }
}

// Example: red 255 at alpha 128 gives (32640 + 127) / 255 = 128.
DXBASESAMPLE Premultiply(DXBASESAMPLE s) {
  return {Scale(s.Blue, s.Alpha, 255), Scale(s.Green, s.Alpha, 255), Scale(s.Red, s.Alpha, 255), s.Alpha};
}

DXBASESAMPLE Unpremultiply(DXBASESAMPLE s) {
  // Alpha 0 would make Scale divide by zero, so the result is transparent black.
  if (s.Alpha == 0) return {0, 0, 0, 0};
  return {Scale(s.Blue, 255, s.Alpha), Scale(s.Green, 255, s.Alpha), Scale(s.Red, 255, s.Alpha), s.Alpha};
}

void UnpackRow(DXSAMPLEFORMATENUM format, const BYTE* row, std::span<DXBASESAMPLE> samples, bool premultiplied) {
  const int step = BytesPerSample(format);
  if (step == 0) return;
  for (DXBASESAMPLE& sample : samples) {
    // RGB24 has no alpha byte, so its samples are read as opaque. For RGB32 the fourth byte is
    // read, but Opaque discards it below.
    const DXBASESAMPLE stored{row[0], row[1], row[2], step == 4 ? row[3] : BYTE{0xFF}};
    row += step;
    // PMARGB32 holds premultiplied samples and ARGB32 plain ones, so conversion happens only when
    // the caller asks for the other form. Opaque samples are the same in both forms.
    if (format == DXPF_PMARGB32)
      sample = premultiplied ? stored : Unpremultiply(stored);
    else if (format == DXPF_ARGB32)
      sample = premultiplied ? Premultiply(stored) : stored;
    else
      sample = Opaque(stored.Blue, stored.Green, stored.Red);
  }
}

void PackRow(DXSAMPLEFORMATENUM format, std::span<const DXBASESAMPLE> samples, BYTE* row, bool premultiplied) {
  const int step = BytesPerSample(format);
  if (step == 0) return;
  for (const DXBASESAMPLE& sample : samples) {
    DXBASESAMPLE stored = sample;
    if (format == DXPF_PMARGB32 && !premultiplied)
      stored = Premultiply(sample);
    else if (format == DXPF_ARGB32 && premultiplied)
      stored = Unpremultiply(sample);
    else if (format == DXPF_RGB32 || format == DXPF_RGB24)
      stored.Alpha = 0xFF;
    row[0] = stored.Blue;
    row[1] = stored.Green;
    row[2] = stored.Red;
    if (step == 4) row[3] = stored.Alpha;
    row += step;
  }
}

}  // namespace platform::dxtrans
