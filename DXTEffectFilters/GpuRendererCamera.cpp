// GpuRenderer's camera and light, the semi-diagonal the ripples run to and
// the uniforms of the trailing waves.
#include <algorithm>
#include <cmath>

#include "DXTEffectFilters/GPUFault.h"
#include "DXTEffectFilters/GpuRenderer.h"

namespace {

// Multiplying degrees by this factor gives the radians the D3DX rotations take, so 90 degrees
// becomes about 1.5708.
constexpr float kDegree = 0.017453292f;
// The projection's field of view: the number 45 taken as radians, at which a
// grid 4 units high fills the view from 3.585 units away.
constexpr float kFieldOfView = 45.0f;
// ln 2 turns the decay and loss rates into halvings: exp(-kLn2 · n) equals 2^-n, so a product of 3
// gives an eighth.
constexpr float kLn2 = 0.693147f;
// Turns the source frequency from cycles into radians: a frequency of 0.5 is uploaded as about
// 3.1416.
constexpr float kTwoPi = 6.2831855f;

}  // namespace

float PlaneDistance(float x1, float y1, float x2, float y2) {
  return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

// The grid spans ±2 units vertically and ±2 · aspect horizontally, and the result is the distance
// from the centre to the farthest of its four corners. With aspect 1 and centre (0, 0) every
// corner is sqrt(8) ≈ 2.83 away; with aspect 2 and centre (1, 1) the farthest is (-4, -2),
// sqrt(34) ≈ 5.83 away.
float GpuRenderer::SemiDiagonal(float aspect, float centreX, float centreY) const {
  const float corners[4][2] = {{-2 * aspect, -2}, {2 * aspect, -2}, {-2 * aspect, 2}, {2 * aspect, 2}};
  // Distances are never negative, so starting at 0 cannot hide a corner.
  float largest = 0.0f;
  for (const auto& corner : corners)
    largest = std::max(largest, PlaneDistance(centreX, centreY, corner[0], corner[1]));
  return largest;
}

void GpuRenderer::StoreSemiDiagonal(float aspect, float centreX, float centreY) {
  // Only the first call counts: later frames with another aspect or centre keep the first value,
  // so every wave length stays scaled by it.
  if (semiDiagonalComputed_) return;
  semiDiagonal_ = SemiDiagonal(aspect, centreX, centreY);
  semiDiagonalComputed_ = true;
}

void GpuRenderer::SetUniform(const char* name, float value) { ThrowIfFailed(effect_->SetFloat(name, value)); }

void GpuRenderer::SetUniform(const char* name, const D3DXVECTOR4& value) {
  ThrowIfFailed(effect_->SetVector(name, &value));
}

void GpuRenderer::SetUniform(const char* name, const D3DXMATRIX& value) {
  ThrowIfFailed(effect_->SetMatrix(name, &value));
}

void GpuRenderer::SetWavesUniforms(float time, float timeLimit, float sourceDecay, float sourceFrequency,
                                   float waveLength, float energyLoss) {
  SetUniform("gTime", time);
  SetUniform("gTimeLimit", timeLimit);
  // The wave length is a fraction of the semi-diagonal, and the shader gets its inverse. A length
  // of 0.1 with a semi-diagonal of 2.83 gives about 3.54. StoreSemiDiagonal must have run first,
  // because semiDiagonal_ starts at 0.
  SetUniform("gWaveLengthInv", 1.0f / (waveLength * semiDiagonal_));
  SetUniform("gSourceFreq", kTwoPi * sourceFrequency);
  SetUniform("gSourceDecay", kLn2 * sourceDecay * sourceFrequency);
  // The source's amplitude left at the time limit, 2^-(timeLimit · decay · frequency). A limit of
  // 2, a decay of 1 and a frequency of 1 give 0.25.
  SetUniform("gSourceDecayLimit", std::exp(-kLn2 * timeLimit * sourceDecay * sourceFrequency));
  SetUniform("gEnergyLoss", kLn2 * energyLoss);
}

D3DXMATRIX GpuRenderer::WorldMatrix(float scaleX, float yawDegrees, float pitchDegrees, float x, float y, float z) {
  D3DXMATRIX scaling, rotation, translation;
  D3DXMatrixScaling(&scaling, scaleX, 1, 1);
  D3DXMatrixRotationYawPitchRoll(&rotation, yawDegrees * kDegree, pitchDegrees * kDegree, 0);
  D3DXMatrixTranslation(&translation, x, y, z);
  // D3DX multiplies row vectors from the left, so a vertex is scaled, then rotated, then moved;
  // the translation's z carries the grid away from the camera.
  return scaling * rotation * translation;
}

D3DXMATRIX GpuRenderer::ProjectionMatrix(float aspect) {
  D3DXMATRIX projection;
  // The near and far planes at 0.1 and 100 keep the grid, which sits kStandardDistance away,
  // inside the depth range.
  D3DXMatrixPerspectiveFovLH(&projection, kFieldOfView, aspect, 0.1f, 100.0f);
  return projection;
}

void GpuRenderer::SetCameraUniforms(float aspect, float yawDegrees, float pitchDegrees, float x, float y, float z,
                                    const D3DXVECTOR4* light) {
  const D3DXMATRIX world = WorldMatrix(1, yawDegrees, pitchDegrees, x, y, z);
  D3DXMATRIX view;
  D3DXMatrixIdentity(&view);
  const D3DXMATRIX projection = ProjectionMatrix(aspect);
  // The matrices are computed in either case, but without usable shaders nothing is uploaded and
  // the call still succeeds; SetCamera then answers S_OK.
  if (!shadersUsable_) return;

  const D3DXMATRIX worldView = world * view;
  const D3DXMATRIX worldViewProjection = worldView * projection;
  D3DXMATRIX worldViewProj, worldToView, worldViewInverse;
  // gWorldViewProj and gWorldToView reach the effect transposed, while gWorldTransform and
  // gWorldViewInverse go as they are. Shader code reading them must follow that split.
  D3DXMatrixTranspose(&worldViewProj, &worldViewProjection);
  D3DXMatrixTranspose(&worldToView, &worldView);
  D3DXMatrixInverse(&worldViewInverse, nullptr, &worldView);
  // Here any failing set becomes E_FAIL, unlike SetUniform, which throws the call's own result.
  ThrowIfFailed(effect_->SetMatrix("gWorldViewProj", &worldViewProj), E_FAIL);
  ThrowIfFailed(effect_->SetMatrix("gWorldTransform", &world), E_FAIL);
  ThrowIfFailed(effect_->SetMatrix("gWorldToView", &worldToView), E_FAIL);
  ThrowIfFailed(effect_->SetMatrix("gWorldViewInverse", &worldViewInverse), E_FAIL);
  if (light) ThrowIfFailed(effect_->SetVector("gLightVector", light), E_FAIL);
}

HRESULT GpuRenderer::SetCamera(float aspect, float lightTurn, float x, float y, float z) {
  return GuardedOperation([&] {
    // lightTurn counts whole turns: 0.25 is 90 degrees, which gives the light (0, 15, 10, 1).
    const float theta = lightTurn * 360.0f * kDegree;
    const D3DXVECTOR4 light(15 * std::cos(theta), 15 * std::sin(theta), 10, 1);
    // With yaw and pitch at 0 the grid faces the camera, and only the translation moves it.
    SetCameraUniforms(aspect, 0, 0, x, y, z, &light);
    return S_OK;
  });
}

HRESULT GpuRenderer::SetStandardCamera(float aspect, float lightTurn) {
  return SetCamera(aspect, lightTurn, 0, 0, kStandardDistance);
}
