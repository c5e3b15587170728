#pragma once
// EffectRenderer: the GpuRenderer of GPUDrivenEffects, rendering the video
// effects of the effect source (resource 201). Per frame the transform
// uploads its input (whole, or one field), calls one parameter setter and
// renders with the effect's technique.
//
// Every setter first makes the grid mesh the geometry; without usable shaders
// it sets nothing and answers E_FAIL (its camera step and the semi-diagonal
// still run). Aspect is width / height; centres are in the coordinates of the
// aspect-scaled grid (x from −2·aspect to 2·aspect, y from −2 to 2).
#include "DXTEffectFilters/GpuRenderer.h"

class EffectRenderer : public GpuRenderer {
 public:
  // The texture slot the transform passes: the renderer's video texture.
  CComPtr<IDirect3DTexture9>& VideoTexture() { return videoTexture_; }

  HRESULT UploadFrame(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                      CComPtr<IDirect3DTexture9>* slot, std::string parameter);
  // Writes each row of the field twice, so the texture holds a full-height
  // frame of the field's lines; the odd field leaves texture row 0 as it was.
  HRESULT UploadField(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                      CComPtr<IDirect3DTexture9>* slot, std::string parameter, bool odd);

  HRESULT SetShapeWarpParams(float aspect, float progress, float warpProgress);
  HRESULT SetFilterParams(float width, float height, float progress, float inpaint);
  HRESULT SetRippleWaveParams(float aspect, float progress, float centreX, float centreY);
  HRESULT SetFlagFlutterParams(float aspect, float progress);
  HRESULT SetManyRippleWavesParams(float aspect, float progress, float centreX, float centreY, float amplitude,
                                   float timeLimit, float sourceDecay, float sourceFrequency, float waveLength,
                                   float energyLoss);
  // The second field of a frame (parity other than the first field's) keeps
  // the first field's camera and shows the waves half a progress step later.
  HRESULT SetManyRippleWavesFieldParams(float aspect, float progress, std::int32_t fieldParity, float progressStep,
                                        std::int32_t firstFieldParity, float centreX, float centreY,
                                        float amplitude, float timeLimit, float sourceDecay, float sourceFrequency,
                                        float waveLength, float energyLoss);

  void ReleaseResources() override;

 private:
  template <class WriteRows>
  HRESULT Upload(std::int32_t width, std::int32_t height, CComPtr<IDirect3DTexture9>* slot,
                 const std::string& parameter, WriteRows writeRows);
  void SetRippleCommon(float aspect, float progress, float centreX, float centreY, float amplitude);
  void SetManyRippleWavesCamera(float aspect, float progress);

  CComPtr<IDirect3DTexture9> videoTexture_;
  std::int32_t videoTextureWidth_ = 0;
  std::int32_t videoTextureHeight_ = 0;
};
