#include "platform/d3d9/Sampler.h"

#include "platform/d3d9/Texture.h"

namespace platform::d3d9 {
namespace {

using hlsl::float4;

float4 ColourOf(D3DCOLOR c) {
  constexpr float k = 1.0f / 255.0f;
  return {static_cast<float>((c >> 16) & 0xFF) * k, static_cast<float>((c >> 8) & 0xFF) * k,
          static_cast<float>(c & 0xFF) * k, static_cast<float>(c >> 24) * k};
}

// Texel coordinates beyond this are folded before they become integers; any
// address mode gives the same texel for them as for the exact value, except
// that WRAP of a coordinate beyond 2^24 texels is not exact in float anyway.
constexpr double kTexelRange = 1 << 24;

// The integer texel at or below `x`, safe for any value: NaN reads texel 0.
[[gnu::always_inline]] inline long long FloorTexel(double x) {
  if (!(x >= -kTexelRange)) return x != x ? 0 : static_cast<long long>(-kTexelRange);
  if (x > kTexelRange) return static_cast<long long>(kTexelRange);
  long long i = static_cast<long long>(x);  // towards zero, then down
  return static_cast<double>(i) > x ? i - 1 : i;
}

// The texel index for `i` under `mode`, or -1 for the border colour.
[[gnu::always_inline]] inline int Address(long long i, int size, DWORD mode) {
  if (i >= 0 && i < size) return static_cast<int>(i);
  switch (mode) {
    case D3DTADDRESS_WRAP: {
      long long m = i % size;
      return static_cast<int>(m < 0 ? m + size : m);
    }
    case D3DTADDRESS_MIRROR: {
      long long period = 2LL * size;
      long long m = i % period;
      if (m < 0) m += period;
      return static_cast<int>(m < size ? m : period - 1 - m);
    }
    case D3DTADDRESS_CLAMP:
      return i < 0 ? 0 : size - 1;
    default:  // BORDER
      return -1;
  }
}

// Channel values as floats, each as byte × (1 / 255) computes it.
struct ChannelTable {
  float value[256];
  constexpr ChannelTable() : value() {
    for (int i = 0; i < 256; ++i) value[i] = static_cast<float>(i) * (1.0f / 255.0f);
  }
};
constexpr ChannelTable kChannel;

[[gnu::always_inline]] inline float4 Texel(const SamplerUnit& unit, int x, int y) {
  if (x < 0 || y < 0) return unit.borderColour;
  const std::uint8_t* p = unit.bits + static_cast<std::ptrdiff_t>(y) * unit.pitch + static_cast<std::ptrdiff_t>(x) * 4;
  return {kChannel.value[p[2]], kChannel.value[p[1]], kChannel.value[p[0]], unit.hasAlpha ? kChannel.value[p[3]] : 1.0f};
}

[[gnu::always_inline]] inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

[[gnu::always_inline]] inline float4 Lerp(const float4& a, const float4& b, float t) {
  return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t), Lerp(a.w, b.w, t)};
}

}  // namespace

bool IsSupportedSamplerState(D3DSAMPLERSTATETYPE type, DWORD value) {
  switch (type) {
    case D3DSAMP_ADDRESSU:
    case D3DSAMP_ADDRESSV:
    case D3DSAMP_ADDRESSW:
      return value >= D3DTADDRESS_WRAP && value <= D3DTADDRESS_BORDER;
    case D3DSAMP_BORDERCOLOR:
      return true;
    case D3DSAMP_MAGFILTER:
    case D3DSAMP_MINFILTER:
    case D3DSAMP_MIPFILTER:
      return value <= D3DTEXF_LINEAR;
  }
  return false;
}

bool SetSamplerStateValue(SamplerStates& states, D3DSAMPLERSTATETYPE type, DWORD value) {
  DWORD* slot = nullptr;
  switch (type) {
    case D3DSAMP_ADDRESSU: slot = &states.addressU; break;
    case D3DSAMP_ADDRESSV: slot = &states.addressV; break;
    case D3DSAMP_ADDRESSW: slot = &states.addressW; break;
    case D3DSAMP_BORDERCOLOR: slot = &states.border; break;
    case D3DSAMP_MAGFILTER: slot = &states.magFilter; break;
    case D3DSAMP_MINFILTER: slot = &states.minFilter; break;
    case D3DSAMP_MIPFILTER: slot = &states.mipFilter; break;
  }
  if (!slot) return false;
  *slot = value;
  return true;
}

bool GetSamplerStateValue(const SamplerStates& states, D3DSAMPLERSTATETYPE type, DWORD& value) {
  switch (type) {
    case D3DSAMP_ADDRESSU: value = states.addressU; return true;
    case D3DSAMP_ADDRESSV: value = states.addressV; return true;
    case D3DSAMP_ADDRESSW: value = states.addressW; return true;
    case D3DSAMP_BORDERCOLOR: value = states.border; return true;
    case D3DSAMP_MAGFILTER: value = states.magFilter; return true;
    case D3DSAMP_MINFILTER: value = states.minFilter; return true;
    case D3DSAMP_MIPFILTER: value = states.mipFilter; return true;
  }
  return false;
}

void SamplerUnit::Refresh() {
  image = texture ? &texture->Level0() : nullptr;
  bits = image ? image->Row(0) : nullptr;
  width = image ? image->width() : 0;
  height = image ? image->height() : 0;
  pitch = image ? image->pitch() : 0;
  widthD = width;
  heightD = height;
  addressU = states.addressU;
  addressV = states.addressV;
  hasAlpha = !image || image->format() != D3DFMT_X8R8G8B8;
  // Only level 0 exists for the sampler, so it is always magnified or
  // minified from level 0; it filters linearly when either filter asks for it:
  // with a single level the two cannot be told apart without derivatives.
  linear = states.magFilter == D3DTEXF_LINEAR || states.minFilter == D3DTEXF_LINEAR;
  borderColour = ColourOf(states.border);
  borderTexel = states.border;
  inlineReads = false;
}

const SamplerRead* ReadOf(const SamplerUnit* unit) { return unit; }

hlsl::float4 Sample(const SamplerUnit* unit, float u, float v) {
  if (!unit || !unit->bits) return {0, 0, 0, 1};
  const int width = unit->width, height = unit->height;
  const DWORD modeU = unit->states.addressU, modeV = unit->states.addressV;
  double x = static_cast<double>(u) * width;
  double y = static_cast<double>(v) * height;
  if (!unit->linear)
    return Texel(*unit, Address(FloorTexel(x), width, modeU), Address(FloorTexel(y), height, modeV));
  x -= 0.5;
  y -= 0.5;
  long long x0 = FloorTexel(x), y0 = FloorTexel(y);
  float fx = static_cast<float>(x - static_cast<double>(x0));
  float fy = static_cast<float>(y - static_cast<double>(y0));
  if (!(fx >= 0.0f && fx <= 1.0f)) fx = 0.0f;
  if (!(fy >= 0.0f && fy <= 1.0f)) fy = 0.0f;
  int xa = Address(x0, width, modeU), xb = Address(x0 + 1, width, modeU);
  int ya = Address(y0, height, modeV), yb = Address(y0 + 1, height, modeV);
  float4 top = Lerp(Texel(*unit, xa, ya), Texel(*unit, xb, ya), fx);
  float4 bottom = Lerp(Texel(*unit, xa, yb), Texel(*unit, xb, yb), fx);
  return Lerp(top, bottom, fy);
}

}  // namespace platform::d3d9
