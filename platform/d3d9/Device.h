#pragma once
// IDirect3DDevice9: the software device. Its calls are serialised by one
// recursive lock, as a device created multithreaded is on Windows, so it may be
// created on one thread and used on others.
//
// Besides the COM interface the device offers the effect layer
// (platform/d3dx9) what compiled shaders and effect passes do on Windows:
// binding programs and sampler registers, and drawing a mesh's indexed
// triangles.
#include <atomic>
#include <memory>
#include <mutex>
#include <span>

#include "platform/com/ComRef.h"
#include "platform/d3d9/Fvf.h"
#include "platform/d3d9/Rasterizer.h"
#include "platform/d3d9/Sampler.h"
#include "platform/d3d9/Surface.h"
#include "platform/d3d9/Texture.h"
#include "platform/d3d9/VertexBuffer.h"

namespace platform::d3d9 {

class Device final : public IDirect3DDevice9, public Tracked {
 public:
  // Throws D3DError when the presentation parameters cannot be met.
  Device(IDirect3D9* d3d, HWND window, DWORD behaviour, const D3DPRESENT_PARAMETERS& params);
  ~Device();

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetDirect3D(IDirect3D9** ppD3D9) override;
  STDMETHODIMP Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                       const RGNDATA* pDirtyRegion) override;
  STDMETHODIMP CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                             IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
  STDMETHODIMP CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                  IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
  STDMETHODIMP CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                  DWORD MultisampleQuality, BOOL Lockable, IDirect3DSurface9** ppSurface,
                                  HANDLE* pSharedHandle) override;
  STDMETHODIMP CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                         DWORD MultisampleQuality, BOOL Discard, IDirect3DSurface9** ppSurface,
                                         HANDLE* pSharedHandle) override;
  STDMETHODIMP GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override;
  STDMETHODIMP CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                           IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
  STDMETHODIMP SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
  STDMETHODIMP GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
  STDMETHODIMP SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override;
  STDMETHODIMP GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;
  STDMETHODIMP BeginScene() override;
  STDMETHODIMP EndScene() override;
  STDMETHODIMP Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                     DWORD Stencil) override;
  STDMETHODIMP SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
  STDMETHODIMP GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
  STDMETHODIMP SetViewport(const D3DVIEWPORT9* pViewport) override;
  STDMETHODIMP GetViewport(D3DVIEWPORT9* pViewport) override;
  STDMETHODIMP SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
  STDMETHODIMP GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
  STDMETHODIMP GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
  STDMETHODIMP SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
  STDMETHODIMP GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
  STDMETHODIMP SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
  STDMETHODIMP GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
  STDMETHODIMP SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
  STDMETHODIMP DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
  STDMETHODIMP SetFVF(DWORD FVF) override;
  STDMETHODIMP GetFVF(DWORD* pFVF) override;
  STDMETHODIMP SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                               UINT Stride) override;

  // For the effect layer; callers hold mutex().
  std::recursive_mutex& mutex() { return mutex_; }
  struct Programs {
    std::shared_ptr<const VertexProgram> vertex;
    std::shared_ptr<const PixelProgram> pixel;
  };
  Programs BoundPrograms() const { return programs_; }
  void BindPrograms(Programs programs) { programs_ = std::move(programs); }
  // The register's address stays the same for the device's life.
  const SamplerUnit* SamplerRegister(int index) const { return &samplers_[index]; }
  struct SamplerBinding {
    Bound<Texture> texture;
    SamplerStates states;
  };
  SamplerBinding SavedSampler(int index) const;
  // D3DERR_INVALIDCALL (thrown) for a texture of another device.
  void BindSampler(int index, IDirect3DBaseTexture9* texture, const SamplerStates& states);
  void RestoreSampler(int index, const SamplerBinding& binding);
  // Draws indexed triangles from `vertices` read with `fvf`, inside the open
  // scene, with the device's state otherwise. `highest` is the largest index
  // of the triangles (the caller keeps it with them, as they are drawn
  // unchanged frame after frame); beyond the vertices, nothing is drawn.
  void DrawIndexedTriangles(const VertexBuffer& vertices, DWORD fvf, std::span<const Triangle> triangles,
                            std::uint32_t highest);

 private:
  struct RenderStates {
    DWORD zEnable;
    DWORD zWrite = TRUE;
    DWORD cull = D3DCULL_CCW;
    DWORD zFunc = D3DCMP_LESSEQUAL;
    DWORD lighting = TRUE;
  };

  DWORD* RenderStateSlot(D3DRENDERSTATETYPE state);
  D3DMATRIX* TransformSlot(D3DTRANSFORMSTATETYPE state);
  // Marks the registers `program` reads to be read inline (SampleInline).
  void ReadInline(const PixelProgram& program);
  void Draw(std::span<const std::uint8_t> vertexBytes, const FvfLayout& layout, UINT stride, UINT firstVertex,
            UINT vertexCount, std::span<const Triangle> triangles);

  std::atomic<ULONG> refs_{1};
  platform::com::ComRef<IDirect3D9> d3d_;
  mutable std::recursive_mutex mutex_;
  HWND window_;
  DWORD behaviour_;
  Bound<Surface> backBuffer_;
  Bound<Surface> autoDepth_;
  Bound<Surface> renderTarget_;
  Bound<Surface> depth_;
  D3DVIEWPORT9 viewport_{};
  bool inScene_ = false;
  D3DMATRIX world_, view_, projection_;
  RenderStates renderStates_;
  SamplerUnit samplers_[kSamplerRegisters];
  DWORD texCoordIndex_[kMaxTexCoordSets];
  DWORD fvf_ = 0;
  Bound<VertexBuffer> stream_;
  UINT streamOffset_ = 0;
  UINT streamStride_ = 0;
  Programs programs_;
};

// The layer's device behind an interface pointer; D3DERR_INVALIDCALL for none.
Device& DeviceOf(IDirect3DDevice9* device);

}  // namespace platform::d3d9
