#pragma once
// A device's sampler register: the texture set on it and its states, with
// what a read needs prepared when either changes.
#include <cstdint>
#include <vector>

#include "platform/d3d9/DeviceObject.h"
#include "platform/d3d9/Shader.h"

namespace platform::d3d9 {

class Texture;
class Image;

struct SamplerStates {
  DWORD addressU = D3DTADDRESS_WRAP;
  DWORD addressV = D3DTADDRESS_WRAP;
  DWORD addressW = D3DTADDRESS_WRAP;
  D3DCOLOR border = 0;
  DWORD magFilter = D3DTEXF_POINT;
  DWORD minFilter = D3DTEXF_POINT;
  DWORD mipFilter = D3DTEXF_NONE;
};

// Whether `value` is one the sampler implements for `type` (address modes,
// POINT and LINEAR filters, any border colour).
bool IsSupportedSamplerState(D3DSAMPLERSTATETYPE type, DWORD value);
// Sets one state; false for a state type the sampler does not know.
bool SetSamplerStateValue(SamplerStates& states, D3DSAMPLERSTATETYPE type, DWORD value);
bool GetSamplerStateValue(const SamplerStates& states, D3DSAMPLERSTATETYPE type, DWORD& value);

// How ConvertTexelRow computes: by the widest instructions the machine has, by
// SSE2 a texel at a time, or by the channel table Sample reads through (the
// plain code the others are held to).
enum class TexelConversion { Widest, Sse2, Table };

// `width` texels of 4 bytes (B, G, R, A) as floats R, G, B, A: each byte ×
// (1 / 255) in float, as Sample computes it, and alpha 1 without it. Every
// choice of `how` gives the same floats.
void ConvertTexelRow(const std::uint8_t* bytes, int width, bool hasAlpha, float* out,
                     TexelConversion how = TexelConversion::Widest);

// The read part (SamplerRead) is prepared by Refresh from the texture and
// states, its texels by a fast draw.
struct SamplerUnit : SamplerRead {
  Bound<Texture> texture;
  SamplerStates states;
  const Image* image = nullptr;  // level 0 of the texture, null for none
  std::vector<float> texelStore;  // what `texels` points into, kept from draw to draw

  void Refresh();
  // Makes room for the texels of the texture (none without one); then
  // ConvertTexels(y0, y1) fills rows y0 .. y1 - 1 (on several threads at once
  // for different rows) and `texels` may point at them.
  void ReserveTexels();
  void ConvertTexels(int y0, int y1);
};

}  // namespace platform::d3d9
