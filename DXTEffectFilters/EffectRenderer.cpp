// EffectRenderer: uploads of the input frame and the parameter setters of
// the effect techniques.
#include "DXTEffectFilters/EffectRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "DXTEffectFilters/GPUFault.h"
#include "platform/crt/crt.h"
#include "platform/win32/timer.h"

namespace {

// Multiplied with rand() in SetFilterParams, it maps a draw onto [0, 1] when rand() tops out at
// 32767.
constexpr float kRandScale = 0.000030518509f;  // 1 / 32767

}  // namespace

// Both uploads share this. writeRows gets a writeRow callable that takes a texture row and a
// pointer to one source row of width pixels, and writeRows decides which source row fills which
// texture row.
template <class WriteRows>
HRESULT EffectRenderer::Upload(std::int32_t width, std::int32_t height, CComPtr<IDirect3DTexture9>* slot,
                               const std::string& parameter, WriteRows writeRows) {
  return GuardedOperation([&] {
    // The texture stays while the size matches, so uploads of equal size write into the same
    // texture. Another width or height releases it so that a new one is made below.
    if (*slot && (videoTextureWidth_ != width || videoTextureHeight_ != height)) slot->Release();
    if (!*slot) {
      CreateFrameTexture(slot, width, height);
      videoTextureWidth_ = width;
      videoTextureHeight_ = height;
    }
    WriteFrameTexture(*slot, width, height, parameter, writeRows);
    return S_OK;
  });
}

HRESULT EffectRenderer::UploadFrame(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                                    CComPtr<IDirect3DTexture9>* slot, std::string parameter) {
  return Upload(width, height, slot, parameter, [&](auto writeRow) {
    // The cast to ptrdiff_t keeps y·width from overflowing 32 bits in the pointer offset.
    for (std::int32_t y = 0; y < height; ++y) writeRow(y, pixels + static_cast<std::ptrdiff_t>(y) * width);
  });
}

HRESULT EffectRenderer::UploadField(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                                    CComPtr<IDirect3DTexture9>* slot, std::string parameter, bool odd) {
  return Upload(width, height, slot, parameter, [&](auto writeRow) {
    auto input = [&](std::int32_t row) { return pixels + static_cast<std::ptrdiff_t>(row) * width; };
    const std::int32_t half = height / 2;
    // In the even field, source row 2i fills texture rows 2i and 2i+1. For 480 rows, half is 240
    // and rows 478 and 479 both get source row 478. An odd height leaves the last texture row
    // unwritten.
    if (!odd) {
      for (std::int32_t i = 0; i < half; ++i) {
        writeRow(2 * i, input(2 * i));
        writeRow(2 * i + 1, input(2 * i));
      }
      return;
    }
    // In the odd field, source row 2i+1 fills texture rows 2i+1 and 2i+2, and the loop stops one
    // pair short of half. For 480 rows this covers rows 1 to 478, and texture row 0 is never
    // written.
    for (std::int32_t i = 0; i + 1 < half; ++i) {
      writeRow(2 * i + 1, input(2 * i + 1));
      writeRow(2 * i + 2, input(2 * i + 1));
    }
    // The last odd row gets a single copy, since for an even height the row below it would lie
    // past the frame. When half is 0 nothing is written.
    if (half > 0) writeRow(2 * half - 1, input(2 * half - 1));
  });
}

void EffectRenderer::SetRippleCommon(float aspect, float progress, float centreX, float centreY, float amplitude) {
  // This is stored before the shader test, so it is kept even when no uniform is set.
  // gSemiDiagonalRange then grows from 0 to the full semi-diagonal as progress goes from 0 to 1.
  StoreSemiDiagonal(aspect, centreX, centreY);
  if (!shadersUsable_) return;
  SetUniform("gProgress", progress);
  SetUniform("gAmplitudeFactor", amplitude);
  SetUniform("gSemiDiagonalRange", progress * semiDiagonal_);
  SetUniform("gFAR", aspect);
  SetUniform("gCentrePointX", centreX);
  SetUniform("gCentrePointY", centreY);
}

HRESULT EffectRenderer::SetShapeWarpParams(float aspect, float progress, float warpProgress) {
  return GuardedOperation([&] {
    useGridMesh_ = true;
    SetCameraUniforms(aspect, 0, 0, 0, 0, kStandardDistance, &kFixedLight);
    if (!shadersUsable_) return E_FAIL;
    SetUniform("gWarpParam", warpProgress);
    SetUniform("gProgress", progress);
    SetUniform("gFAR", aspect);
    return S_OK;
  });
}

HRESULT EffectRenderer::SetFilterParams(float width, float height, float progress, float inpaint) {
  return GuardedOperation([&] {
    useGridMesh_ = true;
    SetCameraUniforms(width / height, 0, 0, 0, 0, kStandardDistance, nullptr);
    // The generator is reseeded from the millisecond timer on every call, so calls within the same
    // millisecond draw the same value.
    srand(timeGetTime());
    const float random = static_cast<float>(rand()) * kRandScale;
    if (!shadersUsable_) return E_FAIL;
    SetUniform("gRandom", random);
    SetUniform("gProgress", progress);
    SetUniform("gInpaintParam", inpaint);
    SetUniform("gFAR", width / height);
    SetUniform("gOffsetV", 1.0f / height);
    SetUniform("gOffsetH", 1.0f / width);
    return S_OK;
  });
}

HRESULT EffectRenderer::SetRippleWaveParams(float aspect, float progress, float centreX, float centreY) {
  return GuardedOperation([&] {
    useGridMesh_ = true;
    ThrowIfFailed(SetStandardCamera(aspect, progress));
    // As progress goes from 0 to 1, the amplitude falls from 0.6 to 0.25 and the range from 0.65
    // to 0.35, while the wave-length factor rises from 10 to 15.
    SetRippleCommon(aspect, progress, centreX, centreY, 0.6f - 0.35f * progress);
    if (!shadersUsable_) return E_FAIL;
    SetUniform("gRange", 0.65f - 0.3f * progress);
    SetUniform("gWaveLengthFactor", 10.0f + 5.0f * progress);
    return S_OK;
  });
}

HRESULT EffectRenderer::SetFlagFlutterParams(float aspect, float progress) {
  return GuardedOperation([&] {
    useGridMesh_ = true;
    // The camera backs away and turns in the first quarter and returns in the last.
    const float s = progress < 0.25f ? 4 * progress : (progress <= 0.75f ? 1.0f : 4 * (1 - progress));
    // s climbs to 1 over the first quarter, holds, and falls back over the last quarter. At
    // progress 0.125, s is 0.5, so the distance grows by 0.75 and both angle arguments are halved.
    SetCameraUniforms(aspect, -30 * s, 15 * s, 0, 0, kStandardDistance + 1.5f * s, &kFixedLight);
    if (!shadersUsable_) return E_FAIL;
    SetUniform("gProgress", progress);
    SetUniform("gFAR", aspect);
    // The value is 1 in the middle and 0 at both ends; progress 0.125 gives 0.25.
    SetUniform("gFlutterParam", 2 * std::min(progress, 1 - progress));
    return S_OK;
  });
}

// The camera comes one unit closer by a quarter of the effect and returns by its end.
void EffectRenderer::SetManyRippleWavesCamera(float aspect, float progress) {
  // At 0.25 both branches give about 1, so the distance does not jump. At 0.5 the camera is about
  // 0.667 units closer, and at 1 it is back in place.
  const float m = progress <= 0.25f ? 4 * progress : 1.3333f * (1 - progress);
  ThrowIfFailed(SetCamera(aspect, progress, 0, 0, kStandardDistance - m));
}

HRESULT EffectRenderer::SetManyRippleWavesParams(float aspect, float progress, float centreX, float centreY,
                                                 float amplitude, float timeLimit, float sourceDecay,
                                                 float sourceFrequency, float waveLength, float energyLoss) {
  return GuardedOperation([&] {
    useGridMesh_ = true;
    SetManyRippleWavesCamera(aspect, progress);
    SetRippleCommon(aspect, progress, centreX, centreY, amplitude);
    if (!shadersUsable_) return E_FAIL;
    SetWavesUniforms(progress, timeLimit, sourceDecay, sourceFrequency, waveLength, energyLoss);
    return S_OK;
  });
}

HRESULT EffectRenderer::SetManyRippleWavesFieldParams(float aspect, float progress, std::int32_t fieldParity,
                                                      float progressStep, std::int32_t firstFieldParity,
                                                      float centreX, float centreY, float amplitude,
                                                      float timeLimit, float sourceDecay, float sourceFrequency,
                                                      float waveLength, float energyLoss) {
  return GuardedOperation([&] {
    useGridMesh_ = true;
    // Only the first field moves the camera. The other field keeps it and shifts progress by half
    // a step (0.5 + 0.1 / 2 = 0.55) before the ripple and wave uniforms read it.
    if (fieldParity == firstFieldParity)
      SetManyRippleWavesCamera(aspect, progress);
    else
      progress = progress + progressStep / 2;
    SetRippleCommon(aspect, progress, centreX, centreY, amplitude);
    if (!shadersUsable_) return E_FAIL;
    SetWavesUniforms(progress, timeLimit, sourceDecay, sourceFrequency, waveLength, energyLoss);
    return S_OK;
  });
}

void EffectRenderer::ReleaseResources() {
  videoTexture_.Release();
  GpuRenderer::ReleaseResources();
}
