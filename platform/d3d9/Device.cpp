/*
 * Implements the IDirect3DDevice9 methods over in-memory surfaces. Each interface method hands a
 * log formatter and a body to Call, which logs, applies fault rules and turns a thrown D3DError
 * into the returned HRESULT; the body checks its arguments with Require, then takes the recursive
 * mutex before reading or changing device state. The constructor builds the back buffer, and
 * optionally a D16 depth surface, which the current render target and depth surface start as.
 * SavedSampler, BindSampler and RestoreSampler let code inside the layer swap a sampler and put it
 * back.
 */
#include "platform/d3d9/Device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d9/D3DControl.h"
#include "platform/d3d9/FixedFunction.h"
#include "platform/d3d9/RowBands.h"
#include "platform/win32/window.h"

namespace platform::d3d9 {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Only these two 32-bit formats are accepted for colour surfaces; row copies of width x 4 bytes
// and clears of one 32-bit value per pixel rely on that.
bool IsColourFormat(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

// Stores the object and reports success without adding a reference: methods that hand out an
// object the device already holds call AddRef first, and newly created objects are handed as they
// are.
template <class Out>
HRESULT Hand(Out* object, Out** slot) {
  *slot = object;
  return D3D_OK;
}

D3DSURFACE_DESC SurfaceDesc(D3DFORMAT format, DWORD usage, D3DPOOL pool, UINT width, UINT height) {
  return D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, usage, pool, D3DMULTISAMPLE_NONE, 0, width, height};
}

}  // namespace

Device::Device(IDirect3D9* d3d, HWND window, DWORD behaviour, const D3DPRESENT_PARAMETERS& params)
    : d3d_(platform::com::ComRef<IDirect3D9>::Share(d3d)), window_(window), behaviour_(behaviour) {
  Require(params.Windowed != FALSE, D3DERR_NOTAVAILABLE);
  Require(params.MultiSampleType == D3DMULTISAMPLE_NONE && params.BackBufferCount <= 1);
  UINT width = params.BackBufferWidth, height = params.BackBufferHeight;
  // A zero size is taken from the window's client area one dimension at a time: width 0 and height
  // 600 on an 800 by 500 client gives 800 by 600.
  if (width == 0 || height == 0) {
    RECT client{};
    Require(GetClientRect(window_, &client) != FALSE);
    if (width == 0) width = static_cast<UINT>(client.right);
    if (height == 0) height = static_cast<UINT>(client.bottom);
  }
  // An unknown format means the adapter's display format as set at this moment (X8R8G8B8 by
  // default), which must still be a colour format.
  D3DFORMAT format = params.BackBufferFormat == D3DFMT_UNKNOWN ? Adapter().displayFormat : params.BackBufferFormat;
  Require(IsColourFormat(format), D3DERR_NOTAVAILABLE);
  backBuffer_ = Bound<Surface>(
      new Surface(*this, SurfaceDesc(format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, width, height), false, false));
  // Drawing starts on the back buffer; SetRenderTarget later moves renderTarget_ while backBuffer_
  // keeps the implicit surface.
  renderTarget_ = backBuffer_;
  if (params.EnableAutoDepthStencil) {
    // Only 16-bit depth is supported; any other automatic format fails with D3DERR_NOTAVAILABLE.
    Require(params.AutoDepthStencilFormat == D3DFMT_D16, D3DERR_NOTAVAILABLE);
    autoDepth_ = Bound<Surface>(
        new Surface(*this, SurfaceDesc(D3DFMT_D16, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, width, height), false, false));
    depth_ = autoDepth_;
  }
  viewport_ = D3DVIEWPORT9{0, 0, width, height, 0.0f, 1.0f};
  // Depth testing starts on exactly when an automatic depth surface was made.
  renderStates_.zEnable = params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  world_ = view_ = projection_ = IdentityMatrix();
  // Refresh follows every change to a unit's texture or states in this file, the initial ones
  // included.
  for (auto& unit : samplers_) unit.Refresh();
  // By default stage i reads texture coordinate set i.
  for (int i = 0; i < kMaxTexCoordSets; ++i) texCoordIndex_[i] = static_cast<DWORD>(i);
}

Device::~Device() = default;

// Only IUnknown and IDirect3DDevice9 are answered; *ppv is cleared first so a refused query leaves
// null.
STDMETHODIMP Device::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid != IID_IUnknown && riid != IID_IDirect3DDevice9) return E_NOINTERFACE;
  *ppv = static_cast<IDirect3DDevice9*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) Device::AddRef() { return ++refs_; }

// left is a local copy, so returning it after delete this reads no member of the freed device.
STDMETHODIMP_(ULONG) Device::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// The reference returned to the caller is added before the pointer is handed over.
STDMETHODIMP Device::GetDirect3D(IDirect3D9** ppD3D9) {
  return Call("IDirect3DDevice9::GetDirect3D", {}, [&] { return Args(Ptr{ppD3D9}); }, [&] {
    Require(ppD3D9 != nullptr);
    d3d_->AddRef();
    return Hand(d3d_.get(), ppD3D9);
  });
}

STDMETHODIMP Device::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                             const RGNDATA* pDirtyRegion) {
  // Nothing is copied anywhere; taking the lock only serialises the call with the other device
  // calls.
  return Call("IDirect3DDevice9::Present", {},
              [&] { return Args(Ptr{pSourceRect}, Ptr{pDestRect}, Ptr{hDestWindowOverride}, Ptr{pDirtyRegion}); },
              [&] {
                // Nothing is shown: there is no screen.
                Lock lock(mutex_);
                return D3D_OK;
              });
}

STDMETHODIMP Device::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                   IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) {
  return Call("IDirect3DDevice9::CreateTexture", {},
              [&] { return Args(Width, Height, Levels, Hex{Usage}, Format, Pool, Ptr{ppTexture}, Ptr{pSharedHandle}); },
              [&] {
                // The out pointer is checked before it is cleared, and shared handles are refused.
                Require(ppTexture != nullptr && pSharedHandle == nullptr);
                *ppTexture = nullptr;
                Lock lock(mutex_);
                return Hand<IDirect3DTexture9>(new Texture(*this, Width, Height, Levels, Usage, Format, Pool),
                                               ppTexture);
              });
}

STDMETHODIMP Device::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                        IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) {
  return Call("IDirect3DDevice9::CreateVertexBuffer", {},
              [&] { return Args(Length, Hex{Usage}, Hex{FVF}, Pool, Ptr{ppVertexBuffer}, Ptr{pSharedHandle}); },
              [&] {
                Require(ppVertexBuffer != nullptr && pSharedHandle == nullptr);
                *ppVertexBuffer = nullptr;
                // FVF 0 means the buffer has no vertex layout and any length is accepted;
                // otherwise the layout must decode and Length must hold at least one vertex.
                if (FVF != 0) {
                  auto layout = DecodeFvf(FVF);
                  Require(layout && Length >= layout->size);
                }
                Lock lock(mutex_);
                return Hand<IDirect3DVertexBuffer9>(new VertexBuffer(*this, Length, Usage, FVF, Pool), ppVertexBuffer);
              });
}

STDMETHODIMP Device::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                        DWORD MultisampleQuality, BOOL Lockable, IDirect3DSurface9** ppSurface,
                                        HANDLE* pSharedHandle) {
  return Call("IDirect3DDevice9::CreateRenderTarget", {},
              [&] {
                return Args(Width, Height, Format, MultiSample, MultisampleQuality, Lockable, Ptr{ppSurface},
                            Ptr{pSharedHandle});
              },
              [&] {
                // Multisampling and any quality other than 0 are refused, only colour formats are
                // made, and Lockable is passed on to the surface.
                Require(ppSurface != nullptr && pSharedHandle == nullptr);
                *ppSurface = nullptr;
                Require(MultiSample == D3DMULTISAMPLE_NONE && MultisampleQuality == 0);
                Require(IsColourFormat(Format), D3DERR_NOTAVAILABLE);
                Lock lock(mutex_);
                auto desc = SurfaceDesc(Format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, Width, Height);
                return Hand<IDirect3DSurface9>(new Surface(*this, desc, Lockable != FALSE, true), ppSurface);
              });
}

STDMETHODIMP Device::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                               D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                               BOOL Discard, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) {
  return Call("IDirect3DDevice9::CreateDepthStencilSurface", {},
              [&] {
                return Args(Width, Height, Format, MultiSample, MultisampleQuality, Discard, Ptr{ppSurface},
                            Ptr{pSharedHandle});
              },
              [&] {
                Require(ppSurface != nullptr && pSharedHandle == nullptr);
                *ppSurface = nullptr;
                Require(MultiSample == D3DMULTISAMPLE_NONE && MultisampleQuality == 0);
                // Only D16 depth surfaces can be made here.
                Require(Format == D3DFMT_D16, D3DERR_NOTAVAILABLE);
                Lock lock(mutex_);
                auto desc = SurfaceDesc(Format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, Width, Height);
                return Hand<IDirect3DSurface9>(new Surface(*this, desc, false, true), ppSurface);
              });
}

STDMETHODIMP Device::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) {
  return Call("IDirect3DDevice9::GetRenderTargetData", {}, [&] { return Args(Ptr{pRenderTarget}, Ptr{pDestSurface}); },
              [&] {
                Lock lock(mutex_);
                Surface& from = SurfaceOf(pRenderTarget, *this);
                Surface& to = SurfaceOf(pDestSurface, *this);
                // The copy goes only from a render target into a system-memory surface of
                // identical width, height and format, so rows match byte for byte.
                Require(from.IsRenderTarget() && to.desc().Pool == D3DPOOL_SYSTEMMEM);
                Require(from.desc().Width == to.desc().Width && from.desc().Height == to.desc().Height &&
                        from.desc().Format == to.desc().Format);
                const Image& src = from.image();
                Image& dst = to.image();
                // Each row copies width x 4 bytes, the size of a pixel in both accepted colour
                // formats.
                ForEachRow(0, src.height(), [&](LONG y) {
                  std::copy_n(src.Row(y), static_cast<std::size_t>(src.width()) * 4, dst.Row(y));
                });
                return D3D_OK;
              });
}

STDMETHODIMP Device::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                                 IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) {
  return Call("IDirect3DDevice9::CreateOffscreenPlainSurface", {},
              [&] { return Args(Width, Height, Format, Pool, Ptr{ppSurface}, Ptr{pSharedHandle}); }, [&] {
                Require(ppSurface != nullptr && pSharedHandle == nullptr);
                *ppSurface = nullptr;
                // Plain surfaces may live in the default, system-memory or scratch pool and must
                // use a colour format.
                Require(Pool == D3DPOOL_DEFAULT || Pool == D3DPOOL_SYSTEMMEM || Pool == D3DPOOL_SCRATCH);
                Require(IsColourFormat(Format), D3DERR_NOTAVAILABLE);
                Lock lock(mutex_);
                auto desc = SurfaceDesc(Format, 0, Pool, Width, Height);
                return Hand<IDirect3DSurface9>(new Surface(*this, desc, true, true), ppSurface);
              });
}

STDMETHODIMP Device::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) {
  return Call("IDirect3DDevice9::SetRenderTarget", {}, [&] { return Args(RenderTargetIndex, Ptr{pRenderTarget}); },
              [&] {
                Lock lock(mutex_);
                // Only one render target slot exists.
                Require(RenderTargetIndex == 0);
                Surface& target = SurfaceOf(pRenderTarget, *this);
                Require(target.IsRenderTarget());
                renderTarget_ = Bound<Surface>(&target);
                // Setting a target resets the viewport to cover it whole, so a viewport set
                // earlier does not carry over.
                viewport_ = D3DVIEWPORT9{0, 0, target.desc().Width, target.desc().Height, 0.0f, 1.0f};
                return D3D_OK;
              });
}

STDMETHODIMP Device::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) {
  return Call("IDirect3DDevice9::GetRenderTarget", {}, [&] { return Args(RenderTargetIndex, Ptr{ppRenderTarget}); },
              [&] {
                Require(ppRenderTarget != nullptr);
                *ppRenderTarget = nullptr;
                Lock lock(mutex_);
                Require(RenderTargetIndex == 0);
                renderTarget_->AddRef();
                return Hand<IDirect3DSurface9>(renderTarget_.get(), ppRenderTarget);
              });
}

STDMETHODIMP Device::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) {
  return Call("IDirect3DDevice9::SetDepthStencilSurface", {}, [&] { return Args(Ptr{pNewZStencil}); }, [&] {
    Lock lock(mutex_);
    // A null surface unbinds depth: later depth clears fail and GetDepthStencilSurface answers
    // D3DERR_NOTFOUND until one is set again.
    if (!pNewZStencil) {
      depth_.reset();
      return D3D_OK;
    }
    Surface& depth = SurfaceOf(pNewZStencil, *this);
    // Only a depth-stencil surface may be bound here.
    Require(depth.IsDepth());
    depth_ = Bound<Surface>(&depth);
    return D3D_OK;
  });
}

STDMETHODIMP Device::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) {
  return Call("IDirect3DDevice9::GetDepthStencilSurface", {}, [&] { return Args(Ptr{ppZStencilSurface}); }, [&] {
    Require(ppZStencilSurface != nullptr);
    *ppZStencilSurface = nullptr;
    Lock lock(mutex_);
    // With no depth surface bound the call fails with D3DERR_NOTFOUND and the out pointer stays
    // null.
    Require(static_cast<bool>(depth_), D3DERR_NOTFOUND);
    depth_->AddRef();
    return Hand<IDirect3DSurface9>(depth_.get(), ppZStencilSurface);
  });
}

STDMETHODIMP Device::BeginScene() {
  return Call("IDirect3DDevice9::BeginScene", {}, [] { return std::string(); }, [&] {
    Lock lock(mutex_);
    // Scenes do not nest: a second BeginScene fails with D3DERR_INVALIDCALL, as does EndScene
    // outside a scene.
    Require(!inScene_);
    inScene_ = true;
    return D3D_OK;
  });
}

STDMETHODIMP Device::EndScene() {
  return Call("IDirect3DDevice9::EndScene", {}, [] { return std::string(); }, [&] {
    Lock lock(mutex_);
    Require(inScene_);
    inScene_ = false;
    return D3D_OK;
  });
}

STDMETHODIMP Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) {
  return Call("IDirect3DDevice9::Clear", {},
              [&] { return Args(Count, Ptr{pRects}, Hex{Flags}, Hex{Color}, Z, Stencil); }, [&] {
                Lock lock(mutex_);
                // Flags must name target, depth or both and nothing else; a depth clear needs a
                // bound depth surface and Z from 0 to 1.
                Require(Flags != 0 && (Flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER)) == 0);
                Require(!(Flags & D3DCLEAR_ZBUFFER) || (depth_ && Z >= 0.0f && Z <= 1.0f));
                // Count 0 means the whole viewport, in which case pRects is not read.
                Require(Count == 0 || pRects != nullptr);
                // Clears the viewport, or the given rectangles within it.
                D3DRECT whole{static_cast<LONG>(viewport_.X), static_cast<LONG>(viewport_.Y),
                              static_cast<LONG>(viewport_.X + viewport_.Width),
                              static_cast<LONG>(viewport_.Y + viewport_.Height)};
                std::span<const D3DRECT> rects = Count ? std::span(pRects, Count) : std::span(&whole, 1);
                // The colour is split into memory order blue, green, red, alpha, the byte layout
                // of the accepted colour formats: 0xFF102030 gives bytes 30 20 10 FF.
                const std::uint8_t colour[4] = {static_cast<std::uint8_t>(Color), static_cast<std::uint8_t>(Color >> 8),
                                                static_cast<std::uint8_t>(Color >> 16),
                                                static_cast<std::uint8_t>(Color >> 24)};
                std::uint16_t depth = DepthValue(Z);
                // The colour's four bytes as one value, filled along the rows.
                std::uint32_t value;
                std::memcpy(&value, colour, 4);
                // left starts with every requested flag; each part handed to a pending fill is
                // removed, and what remains is filled directly below.
                DWORD left = Flags;  // what is not left pending
                // On the fast path a clear of whole surfaces is left pending,
                // for the next draw to fill each band of rows just before it
                // draws there (or for whatever looks at the pixels first).
                const Image& target = renderTarget_->storedImage();
                // A pending fill needs no rectangles, the fast path and a viewport covering the
                // whole target: on a 640 by 480 target the default viewport qualifies, while after
                // SetViewport to 320 by 240 the rows are filled here instead.
                if (Count == 0 && CurrentRenderPath() == RenderPath::Fast && whole.x1 == 0 && whole.y1 == 0 &&
                    whole.x2 == target.width() && whole.y2 == target.height()) {
                  if (left & D3DCLEAR_TARGET) {
                    renderTarget_->SetPendingFill(value);
                    left &= ~DWORD{D3DCLEAR_TARGET};
                  }
                  // depth_ is non-null here because the Require above demands it for a depth
                  // clear; a depth surface whose size differs from the target's is filled directly
                  // instead.
                  if ((left & D3DCLEAR_ZBUFFER) && depth_->storedImage().width() == target.width() &&
                      depth_->storedImage().height() == target.height()) {
                    depth_->SetPendingFill(depth);
                    left &= ~DWORD{D3DCLEAR_ZBUFFER};
                  }
                }
                // Images are taken only for parts still to fill, so a part left pending is not
                // touched here.
                Image* colourImage = left & D3DCLEAR_TARGET ? &renderTarget_->image() : nullptr;
                Image* depthImage = left & D3DCLEAR_ZBUFFER ? &depth_->image() : nullptr;
                for (const D3DRECT& r : rects) {
                  // Each rectangle is clipped to the viewport; one wholly to the left or right of
                  // it is skipped.
                  LONG x0 = std::max(r.x1, whole.x1), x1 = std::min(r.x2, whole.x2);
                  LONG y0 = std::max(r.y1, whole.y1), y1 = std::min(r.y2, whole.y2);
                  if (x0 >= x1) continue;  // beside the viewport
                  ForEachRow(y0, y1, [&](LONG y) {
                    if (colourImage) {
                      auto* row = reinterpret_cast<std::uint32_t*>(colourImage->Row(y));
                      std::fill(row + x0, row + x1, value);
                    }
                    // The depth surface may be smaller than the target, so rows and columns past
                    // its size are skipped: with a 320 by 240 depth surface under a 640 by 480
                    // clear, rows from 240 on and columns from 320 on keep their depth.
                    if (depthImage && y < depthImage->height()) {
                      auto* row = reinterpret_cast<std::uint16_t*>(depthImage->Row(y));
                      std::fill(row + std::min<LONG>(x0, depthImage->width()),
                                row + std::min<LONG>(x1, depthImage->width()), depth);
                    }
                  });
                }
                return D3D_OK;
              });
}

// Only the world, view and projection matrices are kept; any other state throws
// D3DERR_INVALIDCALL, and Fail never returns, so no value follows the switch.
D3DMATRIX* Device::TransformSlot(D3DTRANSFORMSTATETYPE state) {
  switch (state) {
    case D3DTS_WORLD: return &world_;
    case D3DTS_VIEW: return &view_;
    case D3DTS_PROJECTION: return &projection_;
  }
  Fail(D3DERR_INVALIDCALL);
}

STDMETHODIMP Device::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  return Call("IDirect3DDevice9::SetTransform", {}, [&] { return Args(State, pMatrix); }, [&] {
    Require(pMatrix != nullptr);
    Lock lock(mutex_);
    *TransformSlot(State) = *pMatrix;
    return D3D_OK;
  });
}

STDMETHODIMP Device::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
  return Call("IDirect3DDevice9::GetTransform", {}, [&] { return Args(State, Ptr{pMatrix}); }, [&] {
    Require(pMatrix != nullptr);
    Lock lock(mutex_);
    *pMatrix = *TransformSlot(State);
    return D3D_OK;
  });
}

STDMETHODIMP Device::SetViewport(const D3DVIEWPORT9* pViewport) {
  return Call("IDirect3DDevice9::SetViewport", {}, [&] { return Args(pViewport); }, [&] {
    Require(pViewport != nullptr);
    Lock lock(mutex_);
    const D3DVIEWPORT9& v = *pViewport;
    const auto& desc = renderTarget_->desc();
    // Comparing Width with desc.Width - X instead of X + Width means no sum can wrap, and X below
    // the width keeps the subtraction from wrapping: on a 640-wide target X 600 with Width 50
    // fails because 50 exceeds 40.
    Require(v.Width > 0 && v.Height > 0 && v.X < desc.Width && v.Y < desc.Height && v.Width <= desc.Width - v.X &&
            v.Height <= desc.Height - v.Y);
    Require(v.MinZ >= 0.0f && v.MinZ <= 1.0f && v.MaxZ >= 0.0f && v.MaxZ <= 1.0f);
    viewport_ = v;
    return D3D_OK;
  });
}

STDMETHODIMP Device::GetViewport(D3DVIEWPORT9* pViewport) {
  return Call("IDirect3DDevice9::GetViewport", {}, [&] { return Args(Ptr{pViewport}); }, [&] {
    Require(pViewport != nullptr);
    Lock lock(mutex_);
    *pViewport = viewport_;
    return D3D_OK;
  });
}

// Only these five render states are stored; any other fails with D3DERR_INVALIDCALL, for reads and
// writes alike.
DWORD* Device::RenderStateSlot(D3DRENDERSTATETYPE state) {
  switch (state) {
    case D3DRS_ZENABLE: return &renderStates_.zEnable;
    case D3DRS_ZWRITEENABLE: return &renderStates_.zWrite;
    case D3DRS_CULLMODE: return &renderStates_.cull;
    case D3DRS_ZFUNC: return &renderStates_.zFunc;
    case D3DRS_LIGHTING: return &renderStates_.lighting;
  }
  Fail(D3DERR_INVALIDCALL);
}

STDMETHODIMP Device::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
  return Call("IDirect3DDevice9::SetRenderState", {}, [&] { return Args(State, Value); }, [&] {
    Lock lock(mutex_);
    // The slot is looked up first so an unsupported state fails before its value is checked;
    // z-write and lighting accept any value.
    DWORD* slot = RenderStateSlot(State);
    if (State == D3DRS_CULLMODE) Require(Value >= D3DCULL_NONE && Value <= D3DCULL_CCW);
    if (State == D3DRS_ZFUNC) Require(Value >= D3DCMP_NEVER && Value <= D3DCMP_ALWAYS);
    if (State == D3DRS_ZENABLE) Require(Value <= D3DZB_TRUE);
    *slot = Value;
    return D3D_OK;
  });
}

STDMETHODIMP Device::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
  return Call("IDirect3DDevice9::GetRenderState", {}, [&] { return Args(State, Ptr{pValue}); }, [&] {
    Require(pValue != nullptr);
    Lock lock(mutex_);
    *pValue = *RenderStateSlot(State);
    return D3D_OK;
  });
}

STDMETHODIMP Device::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) {
  return Call("IDirect3DDevice9::GetTexture", {}, [&] { return Args(Stage, Ptr{ppTexture}); }, [&] {
    Require(ppTexture != nullptr && Stage < kSamplerRegisters);
    Lock lock(mutex_);
    // An empty stage hands out null with D3D_OK.
    Texture* t = samplers_[Stage].texture.get();
    if (t) t->AddRef();
    return Hand<IDirect3DBaseTexture9>(t, ppTexture);
  });
}

STDMETHODIMP Device::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) {
  return Call("IDirect3DDevice9::SetTexture", {}, [&] { return Args(Stage, Ptr{pTexture}); }, [&] {
    Require(Stage < kSamplerRegisters);
    Lock lock(mutex_);
    SamplerUnit& unit = samplers_[Stage];
    // pTexture is resolved through TextureOf for this device, and the unit is refreshed to follow
    // the new texture.
    unit.texture = Bound<Texture>(TextureOf(pTexture, *this));
    unit.Refresh();
    return D3D_OK;
  });
}

STDMETHODIMP Device::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
  return Call("IDirect3DDevice9::GetTextureStageState", {}, [&] { return Args(Stage, Type, Ptr{pValue}); }, [&] {
    Require(pValue != nullptr && Stage < kMaxTexCoordSets && Type == D3DTSS_TEXCOORDINDEX);
    Lock lock(mutex_);
    *pValue = texCoordIndex_[Stage];
    return D3D_OK;
  });
}

STDMETHODIMP Device::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
  return Call("IDirect3DDevice9::SetTextureStageState", {}, [&] { return Args(Stage, Type, Value); }, [&] {
    // Only the coordinate set itself: generated coordinates are not drawn.
    Require(Stage < kMaxTexCoordSets && Type == D3DTSS_TEXCOORDINDEX && Value < kMaxTexCoordSets);
    Lock lock(mutex_);
    texCoordIndex_[Stage] = Value;
    return D3D_OK;
  });
}

STDMETHODIMP Device::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) {
  return Call("IDirect3DDevice9::GetSamplerState", {}, [&] { return Args(Sampler, Type, Ptr{pValue}); }, [&] {
    Require(pValue != nullptr && Sampler < kSamplerRegisters);
    Lock lock(mutex_);
    // A state type the unit does not hold makes GetSamplerStateValue report false, which fails the
    // call.
    Require(GetSamplerStateValue(samplers_[Sampler].states, Type, *pValue));
    return D3D_OK;
  });
}

STDMETHODIMP Device::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) {
  return Call("IDirect3DDevice9::SetSamplerState", {}, [&] { return Args(Sampler, Type, Hex{Value}); }, [&] {
    // Type and value are checked before anything changes, so an unsupported pair leaves the unit
    // as it was.
    Require(Sampler < kSamplerRegisters && IsSupportedSamplerState(Type, Value));
    Lock lock(mutex_);
    SamplerUnit& unit = samplers_[Sampler];
    SetSamplerStateValue(unit.states, Type, Value);
    unit.Refresh();
    return D3D_OK;
  });
}

STDMETHODIMP Device::SetFVF(DWORD FVF) {
  return Call("IDirect3DDevice9::SetFVF", {}, [&] { return Args(Hex{FVF}); }, [&] {
    // FVF 0 clears the declared layout; any other value must decode.
    Require(FVF == 0 || DecodeFvf(FVF).has_value());
    Lock lock(mutex_);
    fvf_ = FVF;
    return D3D_OK;
  });
}

STDMETHODIMP Device::GetFVF(DWORD* pFVF) {
  return Call("IDirect3DDevice9::GetFVF", {}, [&] { return Args(Ptr{pFVF}); }, [&] {
    Require(pFVF != nullptr);
    Lock lock(mutex_);
    *pFVF = fvf_;
    return D3D_OK;
  });
}

STDMETHODIMP Device::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                     UINT Stride) {
  return Call("IDirect3DDevice9::SetStreamSource", {},
              [&] { return Args(StreamNumber, Ptr{pStreamData}, OffsetInBytes, Stride); }, [&] {
                Require(StreamNumber == 0);
                Lock lock(mutex_);
                VertexBuffer* buffer = nullptr;
                if (pStreamData) {
                  // The buffer must be the layer's VertexBuffer made by this device, and a null
                  // pointer unbinds the stream; offset and stride are stored as given.
                  buffer = dynamic_cast<VertexBuffer*>(pStreamData);
                  Require(buffer != nullptr && &buffer->device() == this);
                }
                stream_ = Bound<VertexBuffer>(buffer);
                streamOffset_ = OffsetInBytes;
                streamStride_ = Stride;
                return D3D_OK;
              });
}

// Copies the texture binding and states so RestoreSampler can put them back after a BindSampler.
// These three helpers go through no Call and take no lock of their own, so they are neither logged
// nor subject to fault rules.
Device::SamplerBinding Device::SavedSampler(int index) const {
  return SamplerBinding{samplers_[index].texture, samplers_[index].states};
}

void Device::BindSampler(int index, IDirect3DBaseTexture9* texture, const SamplerStates& states) {
  Require(index >= 0 && index < kSamplerRegisters);
  SamplerUnit& unit = samplers_[index];
  // Texture and states are replaced together and the unit refreshed once, where SetTexture and
  // SetSamplerState change one at a time.
  unit.texture = Bound<Texture>(TextureOf(texture, *this));
  unit.states = states;
  unit.Refresh();
}

void Device::RestoreSampler(int index, const SamplerBinding& binding) {
  SamplerUnit& unit = samplers_[index];
  unit.texture = binding.texture;
  unit.states = binding.states;
  unit.Refresh();
}

// A device of any other implementation fails the cast and throws D3DError with D3DERR_INVALIDCALL.
Device& DeviceOf(IDirect3DDevice9* device) {
  auto* own = dynamic_cast<Device*>(device);
  Require(own != nullptr);
  return *own;
}

}  // namespace platform::d3d9
