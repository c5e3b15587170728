#pragma once
// A device's sampler register: the texture set on it and its states, with
// what a read needs prepared when either changes.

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

// The read part (SamplerRead) is prepared by Refresh from the texture and
// states; a fast draw marks it to be read inline.
struct SamplerUnit : SamplerRead {
  Bound<Texture> texture;
  SamplerStates states;
  const Image* image = nullptr;  // level 0 of the texture, null for none

  void Refresh();
};

}  // namespace platform::d3d9
