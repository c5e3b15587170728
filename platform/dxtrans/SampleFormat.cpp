#include "platform/dxtrans/SampleFormat.h"

namespace platform::dxtrans {
namespace {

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

DXBASESAMPLE Premultiply(DXBASESAMPLE s) {
  return {Scale(s.Blue, s.Alpha, 255), Scale(s.Green, s.Alpha, 255), Scale(s.Red, s.Alpha, 255), s.Alpha};
}

DXBASESAMPLE Unpremultiply(DXBASESAMPLE s) {
  if (s.Alpha == 0) return {0, 0, 0, 0};
  return {Scale(s.Blue, 255, s.Alpha), Scale(s.Green, 255, s.Alpha), Scale(s.Red, 255, s.Alpha), s.Alpha};
}

void UnpackRow(DXSAMPLEFORMATENUM format, const BYTE* row, std::span<DXBASESAMPLE> samples, bool premultiplied) {
  for (DXBASESAMPLE& sample : samples) {
    switch (format) {
      case DXPF_PMARGB32: {
        const DXBASESAMPLE stored{row[0], row[1], row[2], row[3]};
        sample = premultiplied ? stored : Unpremultiply(stored);
        break;
      }
      case DXPF_ARGB32: {
        const DXBASESAMPLE stored{row[0], row[1], row[2], row[3]};
        sample = premultiplied ? Premultiply(stored) : stored;
        break;
      }
      case DXPF_RGB32:
      case DXPF_RGB24:
        sample = Opaque(row[0], row[1], row[2]);
        break;
      default:
        return;
    }
    row += BytesPerSample(format);
  }
}

void PackRow(DXSAMPLEFORMATENUM format, std::span<const DXBASESAMPLE> samples, BYTE* row, bool premultiplied) {
  for (const DXBASESAMPLE& sample : samples) {
    DXBASESAMPLE stored = sample;
    switch (format) {
      case DXPF_PMARGB32:
        if (!premultiplied) stored = Premultiply(sample);
        break;
      case DXPF_ARGB32:
        if (premultiplied) stored = Unpremultiply(sample);
        break;
      case DXPF_RGB32:
      case DXPF_RGB24:
        stored.Alpha = 0xFF;
        break;
      default:
        return;
    }
    const int bytes = BytesPerSample(format);
    const BYTE channels[4] = {stored.Blue, stored.Green, stored.Red, stored.Alpha};
    for (int i = 0; i < bytes; ++i) row[i] = channels[i];
    row += bytes;
  }
}

}  // namespace platform::dxtrans
