// A module that carries an effect source (resource 201) and the twins of its
// functions: they paint red. The test beside it has twins of the same names
// that paint green.
#include "platform/d3dx9/hlsl.h"
#include "platform/win32/module.h"

struct ModuleTwins : platform::hlsl::Program {
  VertexOutput PassVS(const VertexInput& in) const {
    VertexOutput o;
    o.Position = float4(in.Position, 1);
    return o;
  }
  float4 ColourPS(const PixelInput&) const { return float4(1, 0, 0, 1); }
};
ZORAL_SHADER_TWINS(ModuleTwins, ZORAL_TWIN(ModuleTwins, PassVS), ZORAL_TWIN(ModuleTwins, ColourPS))

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HMODULE, DWORD, void*) { return TRUE; }
