#pragma once
// TransitionRenderer: the GpuRenderer of GPUDrivenTransitions, rendering the
// transitions of the transition source (resource 202) from two frames, A (the
// outgoing clip) and B (the incoming one). Per frame the transform uploads A
// and B, calls one parameter setter and renders with its technique: "flipTx"
// (both flips, on the quad), "ripple", "waterydissolve" or "ripplewipe" (on
// the grid mesh).
//
// Without usable shaders the flips draw through the fixed pipeline, the ripple
// dissolve shows a message box and fails, and the other two fail. A failing
// call ends an operation with its HRESULT; nothing is rolled back.
//
// Renderer-wide state that outlives instances and frames: the bump-pending
// flag (raised by any instance's BumpFileName put, lowered by any new
// instance and by the watery dissolve), the bump texture (lost at a release
// until a name is put again) and the semi-diagonal of the first ripple wipe.
#include <atomic>

#include "DXTEffectFilters/GpuRenderer.h"

inline constexpr char kNoShaderSupportText[] = "No Shader Support found, quitting application!";
inline constexpr char kTransitionErrorCaption[] = "Transition Error Message";

class TransitionRenderer : public GpuRenderer {
 public:
  // The texture slots the transform passes.
  CComPtr<IDirect3DTexture9>& TextureA() { return textureA_; }
  CComPtr<IDirect3DTexture9>& TextureB() { return textureB_; }

  // Writes the frame into the slot's texture, made anew when the frame's size
  // differs from either input's recorded size; the size is recorded for the
  // input `parameter` names ("videoTextureA" or "videoTextureB").
  HRESULT UploadFrames(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                       CComPtr<IDirect3DTexture9>* slot, std::string parameter);

  // The quad turns about the vertical (horizontal) axis and moves back; past
  // half way B shows on its back.
  HRESULT SetHorizontalFlipParams(float progress, float aspect);
  HRESULT SetVerticalFlipParams(float progress, float aspect);
  // Width and height are not used.
  HRESULT SetRippleDissolveParams(float progress, float aspect, std::int32_t width, std::int32_t height,
                                  float centreX, float centreY, float rippleAmount);
  // Loads the bump map first when the bump-pending flag is up (a file that
  // cannot be loaded leaves none); width and height are not used.
  HRESULT SetWateryDissolveParams(float aspect, std::int32_t width, std::int32_t height, float depth,
                                  float bumpAmount, float rippleAmount, float progress, std::string bumpFileName);
  HRESULT SetRippleWipeParams(float aspect, float progress, float centreX, float centreY, float amplitude,
                              float timeLimit, float sourceDecay, float sourceFrequency, float waveLength,
                              float energyLoss);

  // Replaces the bump texture by the file's; a failure leaves none.
  HRESULT LoadBumpTexture(const std::string& fileName);

  void ReleaseResources() override;

  // Set from any thread, outside the render lock.
  void RaiseBumpPending() { bumpPending_ = true; }
  void LowerBumpPending() { bumpPending_ = false; }
  bool BumpPending() const { return bumpPending_; }
  IDirect3DTexture9* BumpTexture() const { return bumpTexture_; }

 private:
  HRESULT SetFlipParams(float progress, float aspect, bool vertical);

  CComPtr<IDirect3DTexture9> textureA_;
  CComPtr<IDirect3DTexture9> textureB_;
  CComPtr<IDirect3DTexture9> bumpTexture_;
  std::int32_t widthA_ = 0, heightA_ = 0;
  std::int32_t widthB_ = 0, heightB_ = 0;
  std::atomic<bool> bumpPending_{false};
};
