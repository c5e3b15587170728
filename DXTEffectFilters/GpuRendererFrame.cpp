// GpuRenderer's per-frame operations: the frame textures and the render
// target, the single- and multi-pass renders and the read-back.
#include <algorithm>
#include <cstring>

#include "DXTEffectFilters/GPUFault.h"
#include "DXTEffectFilters/GpuRenderer.h"
#include "platform/d3d9/RowBands.h"

namespace {

// The background of multi-pass frames, which the call log shows as 0xFFD6D6DD.
constexpr D3DCOLOR kMultiPassClear = D3DCOLOR_ARGB(255, 214, 214, 221);
// Intermediate passes start from opaque black, so what a pass does not draw reads as black in the
// next.
constexpr D3DCOLOR kPingPongClear = D3DCOLOR_ARGB(255, 0, 0, 0);
constexpr DWORD kClearTargetAndDepth = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;

// Releases the ping-pong targets when a multi-pass render leaves, by any way.
class PingPongRelease {
 public:
  // RenderMultiPass constructs this before its GuardedOperation, so the destructor runs after the
  // guard has turned any throw into an HRESULT, and the targets go on success and on failure
  // alike.
  explicit PingPongRelease(GpuRenderer& renderer) : renderer_(renderer) {}
  ~PingPongRelease() { renderer_.ReleasePingPongTargets(); }
  PingPongRelease(const PingPongRelease&) = delete;
  PingPongRelease& operator=(const PingPongRelease&) = delete;

 private:
  GpuRenderer& renderer_;
};

}  // namespace

HRESULT GpuRenderer::PrepareRenderTarget(std::int32_t width, std::int32_t height) {
  return GuardedOperation([&] {
    // A target of the same size is kept from frame to frame. A size change drops the target and
    // its depth surface together, so the two are remade at the new size.
    if (renderTarget_) {
      D3DSURFACE_DESC desc{};
      ThrowIfFailed(renderTarget_->GetDesc(&desc));
      // Both sides are widened to 64 bits, so a negative width never matches the unsigned surface
      // width.
      if (static_cast<std::int64_t>(desc.Width) != width || static_cast<std::int64_t>(desc.Height) != height) {
        renderTarget_.Release();
        depthSurface_.Release();
      }
    }
    if (!renderTarget_) {
      const auto w = static_cast<UINT>(width), h = static_cast<UINT>(height);
      // The depth surface is dropped again here, so it is always made together with its target and
      // shares its size.
      depthSurface_.Release();
      ThrowIfFailed(device_->CreateRenderTarget(w, h, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &renderTarget_,
                                                nullptr));
      // The depth format is D16, with the same size and no multisampling as the target, as the
      // device requires of a pair bound together.
      ThrowIfFailed(device_->CreateDepthStencilSurface(w, h, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                       &depthSurface_, nullptr));
      ThrowIfFailed(device_->SetRenderTarget(0, renderTarget_));
      ThrowIfFailed(device_->SetDepthStencilSurface(depthSurface_));
      // CreatePingPongTargets sizes its textures from these values, so a multi-pass render needs
      // this step to have run first.
      renderTargetWidth_ = width;
      renderTargetHeight_ = height;
    }
    // The viewport is reset on every call, even when the target is kept, so it always covers
    // exactly width × height.
    const D3DVIEWPORT9 viewport{0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f};
    ThrowIfFailed(device_->SetViewport(&viewport));
    return S_OK;
  });
}

void GpuRenderer::CreateFrameTexture(CComPtr<IDirect3DTexture9>* slot, std::int32_t width, std::int32_t height) {
  // One mip level, no usage flags, in the managed pool; writes go to level 0 by locking it.
  ThrowIfFailed(D3DXCreateTexture(device_, static_cast<UINT>(width), static_cast<UINT>(height), 1, 0, D3DFMT_A8R8G8B8,
                                  D3DPOOL_MANAGED, &*slot));
}

void GpuRenderer::WriteFrameRows(IDirect3DTexture9* texture, std::int32_t width, std::int32_t height,
                                 const std::string& parameter) {
  D3DLOCKED_RECT locked{};
  // Locking the whole of level 0 with a null rectangle lets any texture row be written.
  ThrowIfFailed(texture->LockRect(0, &locked, nullptr, 0));
  auto* bytes = static_cast<std::uint8_t*>(locked.pBits);
  // Each recorded row is copied to its own texture row at the locked pitch, which may be larger
  // than width · 4 bytes. Texture rows that no recorded row names keep their earlier samples,
  // which is what a field upload relies on.
  platform::d3d9::ForEachRow(0, static_cast<int>(frameRows_.size()), [&](int i) {
    const FrameRow& row = frameRows_[static_cast<std::size_t>(i)];
    std::memcpy(bytes + static_cast<std::ptrdiff_t>(row.textureRow) * locked.Pitch, row.samples,
                static_cast<std::size_t>(width) * 4);
  });
  ThrowIfFailed(texture->UnlockRect(0));
  // Without usable shaders the texture is filled but never bound to the effect.
  if (shadersUsable_) ThrowIfFailed(effect_->SetTexture(parameter.c_str(), texture));
  // PrepareRenderTarget answers an HRESULT; wrapping it turns a failure back into a throw for the
  // caller's guard.
  ThrowIfFailed(PrepareRenderTarget(width, height));
}

void GpuRenderer::DrawQuad() {
  // A missing quad is E_FAIL rather than a null dereference.
  if (!quad_) throw GPUFault(E_FAIL);
  ThrowIfFailed(device_->SetStreamSource(0, quad_, 0, sizeof(QuadVertex)));
  ThrowIfFailed(device_->SetFVF(kQuadFvf));
  // Four vertices drawn as a triangle strip make the two triangles of the quad.
  ThrowIfFailed(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
}

void GpuRenderer::DrawGeometry() {
  // The flag chooses the geometry. When the chosen one is missing the frame fails with E_FAIL
  // instead of falling back to the other.
  if (gridMesh_ && useGridMesh_) {
    ThrowIfFailed(device_->SetFVF(kGridFvf));
    ThrowIfFailed(gridMesh_->DrawSubset(0));
  } else if (quad_ && !useGridMesh_) {
    DrawQuad();
  } else {
    throw GPUFault(E_FAIL);
  }
}

void GpuRenderer::Present() {
  const HRESULT hr = device_->Present(nullptr, nullptr, nullptr, nullptr);
  // A lost device is reported as E_FAIL; any other failure keeps its own result, as the Present
  // test checks.
  if (hr == D3DERR_DEVICELOST) throw GPUFault(E_FAIL);
  if (FAILED(hr)) throw GPUFault(hr);
}

HRESULT GpuRenderer::RenderSinglePass(std::string technique, std::uint16_t red, std::uint16_t green,
                                      std::uint16_t blue) {
  return GuardedOperation([&] {
    if (!device_) throw GPUFault(E_FAIL);
    // D3DCOLOR_ARGB keeps the low 8 bits of each channel, so a red of 300 clears with 44.
    ThrowIfFailed(device_->Clear(0, nullptr, kClearTargetAndDepth, D3DCOLOR_ARGB(255, red, green, blue), 1.0f, 0));
    // Once the scene is open, a throw before EndScene leaves it open, and the next render's
    // BeginScene fails as well.
    ThrowIfFailed(device_->BeginScene());
    if (shadersUsable_) {
      ThrowIfFailed(effect_->SetTechnique(technique.c_str()));
      UINT passes = 0;
      ThrowIfFailed(effect_->Begin(&passes, 0));
      for (UINT pass = 0; pass < passes; ++pass) {
        ThrowIfFailed(effect_->Pass(pass));
        DrawGeometry();
      }
      ThrowIfFailed(effect_->End());
    } else {
      // Without shaders the quad is drawn by the fixed pipeline even when the grid is selected.
      DrawQuad();
    }
    ThrowIfFailed(device_->EndScene());
    Present();
    return S_OK;
  });
}

HRESULT GpuRenderer::RenderMultiPass(std::string technique) {
  PingPongRelease release(*this);
  return GuardedOperation([&] {
    if (!device_) throw GPUFault(E_FAIL);
    // This clears the device's current render target before any ping-pong target is bound.
    ThrowIfFailed(device_->Clear(0, nullptr, kClearTargetAndDepth, kMultiPassClear, 1.0f, 0));
    if (shadersUsable_) {
      ThrowIfFailed(effect_->SetTechnique(technique.c_str()));
      UINT passes = 0;
      // D3DXFX_DONOTSAVESTATE keeps the effect from saving and restoring device state around the
      // passes.
      ThrowIfFailed(effect_->Begin(&passes, D3DXFX_DONOTSAVESTATE));
      // With a single pass no target is made, and the loop is skipped.
      if (passes > 1) {
        ThrowIfFailed(CreatePingPongTargets());
        // Every pass but the last draws into a target, alternating between the two. After each
        // pass its texture is bound as intermediateTexture for the next. With 3 passes, pass 0
        // fills target 0, pass 1 reads it and fills target 1, and pass 2 reads target 1 into the
        // render target.
        for (UINT pass = 0; pass + 1 < passes; ++pass) {
          PingPongTarget& target = pingPong_[pass % 2];
          // Between this BeginScene and EndScene drawing goes to the target's surface, so the
          // Clear below clears the surface and not the render target.
          ThrowIfFailed(target.renderToSurface->BeginScene(target.surface, nullptr));
          ThrowIfFailed(device_->Clear(0, nullptr, kClearTargetAndDepth, kPingPongClear, 1.0f, 0));
          ThrowIfFailed(effect_->Pass(pass));
          DrawGeometry();
          ThrowIfFailed(effect_->SetTexture("intermediateTexture", target.texture));
          ThrowIfFailed(target.renderToSurface->EndScene(0));
        }
      }
      // The render target is cleared again after the intermediate passes and before the last pass
      // is drawn into it.
      ThrowIfFailed(device_->Clear(0, nullptr, kClearTargetAndDepth, kMultiPassClear, 1.0f, 0));
      ThrowIfFailed(device_->BeginScene());
      effect_->Pass(passes - 1);  // its result does not stop the frame
      DrawGeometry();
      ThrowIfFailed(effect_->End());
      ThrowIfFailed(device_->EndScene());
    } else {
      // The fixed pipeline draws the quad straight into the render target.
      ThrowIfFailed(device_->BeginScene());
      DrawQuad();
      ThrowIfFailed(device_->EndScene());
    }
    Present();
    return S_OK;
  });
}

HRESULT GpuRenderer::CreatePingPongTargets() {
  return GuardedOperation([&] {
    for (PingPongTarget& target : pingPong_) {
      // A target that already has its render-to-surface is kept. Partial leftovers are released
      // before the target is remade, and any failing step answers E_FAIL.
      if (target.renderToSurface) continue;
      target.texture.Release();
      target.surface.Release();
      ThrowIfFailed(D3DXCreateTexture(device_, static_cast<UINT>(renderTargetWidth_),
                                      static_cast<UINT>(renderTargetHeight_), 1, D3DUSAGE_RENDERTARGET,
                                      D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target.texture),
                    E_FAIL);
      ThrowIfFailed(target.texture->GetSurfaceLevel(0, &target.surface), E_FAIL);
      D3DSURFACE_DESC desc{};
      ThrowIfFailed(target.surface->GetDesc(&desc), E_FAIL);
      // The render-to-surface takes the size and format the surface actually has, with a D16 depth
      // buffer of its own.
      ThrowIfFailed(D3DXCreateRenderToSurface(device_, desc.Width, desc.Height, desc.Format, TRUE, D3DFMT_D16,
                                              &target.renderToSurface),
                    E_FAIL);
    }
    return S_OK;
  });
}

HRESULT GpuRenderer::ReleasePingPongTargets() {
  // All three objects of both targets are released; releasing empty pointers does nothing, so the
  // call always answers S_OK.
  for (PingPongTarget& target : pingPong_) {
    target.texture.Release();
    target.surface.Release();
    target.renderToSurface.Release();
  }
  return S_OK;
}

// Rows firstRow, firstRow + rowStep, ... below `height` of the render target,
// copied into the same rows of `pixels` through the read-back surface. Only
// the part of the frame the target covers is copied.
void GpuRenderer::ReadBack(std::uint32_t* pixels, std::int32_t width, std::int32_t height, std::int32_t firstRow,
                           std::int32_t rowStep) {
  if (!device_) throw GPUFault(E_FAIL);
  CComPtr<IDirect3DSurface9> target;
  ThrowIfFailed(device_->GetRenderTarget(0, &target));
  D3DSURFACE_DESC desc{};
  ThrowIfFailed(target->GetDesc(&desc));
  // The read-back surface is reused when its size matches the current target; its format is not
  // compared.
  if (readBackSurface_) {
    D3DSURFACE_DESC copy{};
    ThrowIfFailed(readBackSurface_->GetDesc(&copy));
    if (copy.Width != desc.Width || copy.Height != desc.Height) readBackSurface_.Release();
  }
  if (!readBackSurface_)
    ThrowIfFailed(device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                       &readBackSurface_, nullptr));
  // Copies the target's samples into the system-memory surface, which can then be locked for
  // reading.
  ThrowIfFailed(device_->GetRenderTargetData(target, readBackSurface_));
  D3DLOCKED_RECT locked{};
  ThrowIfFailed(readBackSurface_->LockRect(&locked, nullptr, D3DLOCK_READONLY));
  // The copy is clamped to both the caller's buffer and the surface; columns and rows beyond the
  // smaller of the two are left untouched.
  const std::int64_t columns = std::min<std::int64_t>(width, desc.Width);
  const std::int64_t rows = std::min<std::int64_t>(height, desc.Height);
  const auto* bytes = static_cast<const std::uint8_t*>(locked.pBits);
  // In bands on the device's thread pool, as the device copied them.
  const int count = rows > firstRow ? static_cast<int>((rows - firstRow + rowStep - 1) / rowStep) : 0;
  platform::d3d9::ForEachRow(0, count, [&](int i) {
    const std::int64_t y = firstRow + std::int64_t{i} * rowStep;
    // The destination advances by the caller's width in samples, the source by the surface's pitch
    // in bytes.
    std::memcpy(pixels + y * width, bytes + y * locked.Pitch, static_cast<std::size_t>(columns) * 4);
  });
  ThrowIfFailed(readBackSurface_->UnlockRect());
}

HRESULT GpuRenderer::ReadBackFrame(std::uint32_t* pixels, std::int32_t width, std::int32_t height) {
  return GuardedOperation([&] {
    ReadBack(pixels, width, height, 0, 1);
    return S_OK;
  });
}

HRESULT GpuRenderer::ReadBackField(std::uint32_t* pixels, std::int32_t width, std::int32_t height, bool odd) {
  return GuardedOperation([&] {
    // Each field has height / 2 rows; an odd height's last row belongs to neither.
    ReadBack(pixels, width, 2 * (height / 2), odd ? 1 : 0, 2);
    return S_OK;
  });
}
