// TransitionRenderer: uploads of the two frames, the parameter setters of the
// transition techniques and the bump map.
#include "DXTEffectFilters/TransitionRenderer.h"

#include <algorithm>

#include "DXTEffectFilters/GPUFault.h"
#include "platform/win32/window.h"

namespace {

// The effect parameter names of the two inputs; UploadFrames compares its `parameter` against them
// to decide whose size to record.
constexpr char kTextureA[] = "videoTextureA";
constexpr char kTextureB[] = "videoTextureB";
// The flips start and end with the quad filling the view, and back away to
// this much further at half way.
constexpr float kFlipDistance = 1.8f;
// z = 1.8 + 4 × min(progress, 1 − progress): 1.8 at 0 and 1, 2.8 at 0.25 and 0.75, and 3.8 at half
// way.
constexpr float kFlipRetreat = 4.0f;
// The ripple dissolve's fixed distance of the grid from the eye.
constexpr float kRippleDistance = 3.5f;
// The watery pane is seen upside down from just in front of it.
const D3DXVECTOR3 kPaneEye(0, 0, -0.992f);
const D3DXVECTOR3 kPaneTarget(0, 0, 0);
const D3DXVECTOR3 kPaneUp(0, -1, 0);
// The value sent as gEyePosition; it is not the eye the pane's view matrix is built from.
constexpr D3DXVECTOR4 kPaneEyePosition(0, 0, 5, 0);

// gWorldViewProj and gWorldToView go to the effect in this transposed form; the other matrices are
// sent as they are.
D3DXMATRIX Transposed(const D3DXMATRIX& m) {
  D3DXMATRIX t;
  D3DXMatrixTranspose(&t, &m);
  return t;
}

// Stands for the view in world × view × projection, so the flips and the ripple dissolve look from
// the origin.
D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

}  // namespace

HRESULT TransitionRenderer::UploadFrames(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                                         CComPtr<IDirect3DTexture9>* slot, std::string parameter) {
  return GuardedOperation([&] {
    // A texture is kept only if the frame matches both recorded sizes. A new size for A therefore
    // also remakes B at B's next upload. At the start every size is 0, so the first upload of each
    // slot creates its texture.
    const bool sizeOfBoth = width == widthA_ && height == heightA_ && width == widthB_ && height == heightB_;
    // CComPtr::Release also nulls the slot, which sends control into the creation branch below.
    if (*slot && !sizeOfBoth) slot->Release();
    if (!*slot) {
      CreateFrameTexture(slot, width, height);
      // A name other than the two inputs still gets a texture, but no size is recorded for it.
      if (parameter == kTextureA) {
        widthA_ = width;
        heightA_ = height;
      } else if (parameter == kTextureB) {
        widthB_ = width;
        heightB_ = height;
      }
    }
    WriteFrameTexture(*slot, width, height, parameter, [&](auto writeRow) {
      // The source rows are packed at `width` pixels each; the ptrdiff_t cast keeps y × width from
      // overflowing int.
      for (std::int32_t y = 0; y < height; ++y) writeRow(y, pixels + static_cast<std::ptrdiff_t>(y) * width);
    });
    return S_OK;
  });
}

HRESULT TransitionRenderer::SetFlipParams(float progress, float aspect, bool vertical) {
  return GuardedOperation([&] {
    // The flips draw the quad, not the grid mesh.
    useGridMesh_ = false;
    // 0 to 180 degrees. It is used as the yaw for the horizontal flip and as the pitch for the
    // vertical one, so the quad is edge-on at 0.5.
    const float turn = progress * 180.0f;
    const float z = kFlipDistance + kFlipRetreat * std::min(progress, 1 - progress);
    const D3DXMATRIX world = WorldMatrix(aspect, vertical ? 0 : turn, vertical ? turn : 0, 0, 0, z);
    const D3DXMATRIX projection = ProjectionMatrix(aspect);
    if (shadersUsable_) {
      SetUniform("gWorldViewProj", Transposed(world * Identity() * projection));
      SetUniform("gWorldTransform", world);
      SetUniform("gProgress", progress);
      // The shader tells the two flips apart by this: 0 for horizontal and 1 for vertical.
      ThrowIfFailed(effect_->SetInt("txType", vertical ? 1 : 0));
      return S_OK;
    }
    // The fixed pipeline: the front shows A, and once turned past half way
    // the back shows B through the mirrored coordinates.
    device_->SetTransform(D3DTS_WORLD, &world);  // results not looked at
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    // Linear filtering on both samplers.
    for (DWORD sampler : {0u, 1u}) {
      ThrowIfFailed(device_->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR));
      ThrowIfFailed(device_->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR));
    }
    ThrowIfFailed(device_->SetRenderState(D3DRS_LIGHTING, FALSE));
    // At exactly 0.5 the front, and so A, is still shown.
    const bool back = progress > 0.5f;
    // The quad's mirrored coordinate sets: set 1 undoes the left–right reversal of the turned
    // back, and set 2 undoes the top–bottom one.
    const DWORD mirrored = vertical ? 2 : 1;
    ThrowIfFailed(device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, back ? mirrored : 0));
    ThrowIfFailed(device_->SetTexture(0, back ? textureB_ : textureA_));
    return S_OK;
  });
}

HRESULT TransitionRenderer::SetHorizontalFlipParams(float progress, float aspect) {
  return SetFlipParams(progress, aspect, false);
}

HRESULT TransitionRenderer::SetVerticalFlipParams(float progress, float aspect) {
  return SetFlipParams(progress, aspect, true);
}

HRESULT TransitionRenderer::SetRippleDissolveParams(float progress, float aspect, std::int32_t, std::int32_t,
                                                    float centreX, float centreY, float rippleAmount) {
  return GuardedOperation([&] {
    // Unlike the flips, the world here has a scale of 1 rather than the aspect, with the grid at
    // kRippleDistance.
    useGridMesh_ = true;
    const D3DXMATRIX world = WorldMatrix(1, 0, 0, 0, 0, kRippleDistance);
    const D3DXMATRIX projection = ProjectionMatrix(aspect);
    if (!shadersUsable_) {
      // This shows a box on every call without shaders, not only the first, and has no owner
      // window.
      MessageBoxA(nullptr, kNoShaderSupportText, kTransitionErrorCaption, MB_OK);
      return E_FAIL;
    }
    SetUniform("gWorldViewProj", Transposed(world * Identity() * projection));
    SetUniform("gWorldTransform", world);
    SetUniform("gRippleParam", rippleAmount);
    SetUniform("gProgress", progress);
    SetUniform("gLightVector", kFixedLight);
    SetUniform("gCentrePointX", centreX);
    SetUniform("gCentrePointY", centreY);
    // gFAR receives the aspect ratio.
    SetUniform("gFAR", aspect);
    return S_OK;
  });
}

HRESULT TransitionRenderer::SetWateryDissolveParams(float aspect, std::int32_t, std::int32_t, float depth,
                                                    float bumpAmount, float rippleAmount, float progress,
                                                    std::string bumpFileName) {
  return GuardedOperation([&] {
    // Lowered before the load, so that a name put meanwhile is loaded next time.
    if (bumpPending_.exchange(false)) LoadBumpTexture(bumpFileName);  // a failure leaves no bump map
    useGridMesh_ = true;
    const D3DXMATRIX world = WorldMatrix(aspect, 0, 0, 0, 0, 0);
    D3DXMATRIX view;
    // The view is upside down and just in front of the pane.
    D3DXMatrixLookAtLH(&view, &kPaneEye, &kPaneTarget, &kPaneUp);
    const D3DXMATRIX projection = ProjectionMatrix(aspect);
    // The bump map may already have been loaded before this check.
    if (!shadersUsable_) return E_FAIL;
    const D3DXMATRIX worldView = world * view;
    D3DXMATRIX worldViewInverse;
    D3DXMatrixInverse(&worldViewInverse, nullptr, &worldView);
    SetUniform("gWorldViewProj", Transposed(worldView * projection));
    SetUniform("gWorldTransform", world);
    SetUniform("gWorldToView", Transposed(worldView));
    SetUniform("gWorldViewInverse", worldViewInverse);
    SetUniform("gDepth", depth);
    SetUniform("gBumpAmount", bumpAmount);
    SetUniform("gRippleParam", rippleAmount);
    SetUniform("gEyePosition", kPaneEyePosition);
    // With no bump map loaded, the effect's bumpTexture is bound to nothing.
    ThrowIfFailed(effect_->SetTexture("bumpTexture", bumpTexture_));
    SetUniform("gProgress", progress);
    return S_OK;
  });
}

HRESULT TransitionRenderer::SetRippleWipeParams(float aspect, float progress, float centreX, float centreY,
                                                float amplitude, float timeLimit, float sourceDecay,
                                                float sourceFrequency, float waveLength, float energyLoss) {
  return GuardedOperation([&] {
    useGridMesh_ = true;
    // Only the first call stores the semi-diagonal; later calls keep it, whatever their aspect or
    // centre.
    StoreSemiDiagonal(aspect, centreX, centreY);
    // A failure here ends the operation before the shader check.
    ThrowIfFailed(SetStandardCamera(aspect, progress));
    if (!shadersUsable_) return E_FAIL;
    SetUniform("gProgress", progress);
    SetUniform("gAmplitudeFactor", amplitude);
    SetUniform("gFAR", aspect);
    SetUniform("gCentrePointX", centreX);
    SetUniform("gCentrePointY", centreY);
    SetWavesUniforms(progress, timeLimit, sourceDecay, sourceFrequency, waveLength, energyLoss);
    return S_OK;
  });
}

HRESULT TransitionRenderer::LoadBumpTexture(const std::string& fileName) {
  // Releasing first means a failed load leaves no texture, rather than the previous one.
  bumpTexture_.Release();
  return D3DXCreateTextureFromFileA(device_, fileName.c_str(), &bumpTexture_);
}

void TransitionRenderer::ReleaseResources() {
  textureA_.Release();
  textureB_.Release();
  bumpTexture_.Release();
  // The bump-pending flag is left down, so the bump map stays gone until a name is put again.
  GpuRenderer::ReleaseResources();
}
