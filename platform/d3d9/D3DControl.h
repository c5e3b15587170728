#pragma once
// Test control of the Direct3D stand-in: what the adapter reports, which
// render path draws, a log of the named calls, and the count of live objects.
// Settings are per process and apply to Direct3D objects created afterwards
// (the adapter is read when IDirect3D9 answers).
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"

namespace platform::d3d9 {

struct AdapterSettings {
  DWORD devCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  DWORD vertexShaderVersion = D3DVS_VERSION(2, 0);
  DWORD pixelShaderVersion = D3DPS_VERSION(2, 0);
  // Outside every list of devices the system treats specially.
  DWORD vendorId = 0x5A4F;
  DWORD deviceId = 0x0001;
  std::string description = "zoral software device";
  D3DFORMAT displayFormat = D3DFMT_X8R8G8B8;
  UINT displayWidth = 1280;
  UINT displayHeight = 1024;
};

ZORAL_API AdapterSettings Adapter();
ZORAL_API void SetAdapter(const AdapterSettings& settings);
// Back to the defaults above.
ZORAL_API void ResetAdapter();

// How devices rasterise. Both give the same bytes: Reference is the
// straightforward scalar loop on the calling thread and stays as the oracle;
// Fast shades vertices and sets up triangles on the layer's thread pool, draws
// bands of rows in parallel, shades pixels in blocks and lets pixel programs
// read textures inline. The default is Fast, or Reference when
// ZORAL_D3D_RENDER_PATH=reference.
enum class RenderPath { Reference, Fast };
ZORAL_API RenderPath CurrentRenderPath();
ZORAL_API void SetRenderPath(RenderPath path);

// The call log: while on, every named Direct3D and D3DX call appends
// "Interface::Method(arguments)" (free functions by their name alone).
// Integers are decimal, flags and colours hexadecimal (0x...), floats in the
// shortest form that reads back, texts quoted, pointers NULL or "ptr".
ZORAL_API void StartCallLog();
ZORAL_API void StopCallLog();
// The calls logged since the last take, oldest first; clears them.
ZORAL_API std::vector<std::string> TakeCallLog();

// Direct3D and D3DX objects alive now: Direct3D objects, devices, their
// surfaces (implicit ones included), textures and vertex buffers, effects,
// meshes, render-to-surface objects and buffers.
ZORAL_API long LiveObjectCount();

// Restores every setting above (adapter, render path, log off and empty) when
// it goes out of scope (for tests).
class ControlScope {
 public:
  ControlScope() = default;
  ~ControlScope();
  ControlScope(const ControlScope&) = delete;
  ControlScope& operator=(const ControlScope&) = delete;
};

}  // namespace platform::d3d9
