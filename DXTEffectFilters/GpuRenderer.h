#pragma once
// GpuRenderer: the common base of Shadework's two process-wide renderers. It
// owns a Direct3D 9 device on a hidden window of its own, the geometry the
// techniques draw (a full-frame quad and a 128 × 128-cell grid mesh), the
// effect compiled from an HLSL resource of the module, an off-screen render
// target with its depth surface, a system-memory surface for read-back and,
// within a multi-pass render, two ping-pong targets.
//
// Calling order: CreateHiddenWindow, Initialize (at load); per frame the
// subclass's upload (which calls PrepareRenderTarget), one parameter setter,
// RenderSinglePass or RenderMultiPass, then ReadBackFrame or ReadBackField;
// after a failed frame the subclass's ReleaseResources, ReleaseDeviceAndEffect
// and Initialize again; at unload the releases and DestroyHiddenWindow.
//
// Every operation answers an HRESULT: a failing step throws GPUFault inside
// and the operation returns its HRESULT. Objects made before a failing step
// stay until the releases take them down. The renderer takes no lock: the
// module's RenderLock serialises every per-frame operation.
//
// Pixel buffers hold width 32-bit values a row (B, G, R, A in memory), rows
// from the top, copied as they are.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DXTEffectFilters/GPUFault.h"
#include "platform/atl/atl.h"
#include "platform/d3dx9/d3dx9.h"
#include "platform/win32/window.h"
#include "timeline/StringUtil.h"

// The straight-line distance between two points of the plane.
float PlaneDistance(float x1, float y1, float x2, float y2);

// Prefixes `path` with the folder (drive and directory, with its trailing
// separator) of the module this code is part of.
void GetModuleDirectory(std::string& path);

// The four vertices of the full-frame quad: position, normal and three
// texture sets (the frame, mirrored left to right, mirrored top to bottom).
struct QuadVertex {
  float x, y, z;
  float nx, ny, nz;
  float u0, v0, u1, v1, u2, v2;
};
inline constexpr DWORD kQuadFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX3;
static_assert(sizeof(QuadVertex) == 48);

// A grid vertex: texture set 1 carries the height-map displacement in u.
struct GridVertex {
  float x, y, z;
  float nx, ny, nz;
  float u0, v0, u1, v1;
};
inline constexpr DWORD kGridFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2;
static_assert(sizeof(GridVertex) == 40);

// The camera's distance at which the grid fills the view.
inline constexpr float kStandardDistance = 3.585f;
// The light of the setters that do not turn it.
inline constexpr D3DXVECTOR4 kFixedLight(5, -5, 10, 0);

class GpuRenderer {
 public:
  GpuRenderer() = default;
  virtual ~GpuRenderer() = default;
  GpuRenderer(const GpuRenderer&) = delete;
  GpuRenderer& operator=(const GpuRenderer&) = delete;

  // Registers the hidden window's class and makes the window (once).
  HRESULT CreateHiddenWindow(std::string className);
  void DestroyHiddenWindow();

  // Direct3D (unless kept), the device, the geometry, the cull mode and, with
  // usable shaders, the effect of the module's RT_RCDATA resource.
  HRESULT Initialize(std::uint16_t resourceId, bool keepDirect3D);
  // D3DCREATE_HARDWARE_VERTEXPROCESSING or D3DCREATE_SOFTWARE_VERTEXPROCESSING
  // (positive), or E_FAIL.
  HRESULT ChooseVertexProcessing(IDirect3D9* direct3D);
  HRESULT CreateQuadVertexBuffer();
  HRESULT BuildGridMesh(std::int32_t columns, std::int32_t rows, float extentX, float extentY, float centreX,
                        float centreY);
  HRESULT CreateEffectFromResource(std::uint16_t resourceId);

  HRESULT PrepareRenderTarget(std::int32_t width, std::int32_t height);
  HRESULT RenderSinglePass(std::string technique, std::uint16_t red, std::uint16_t green, std::uint16_t blue);
  HRESULT RenderMultiPass(std::string technique);
  HRESULT CreatePingPongTargets();
  HRESULT ReleasePingPongTargets();
  HRESULT ReadBackFrame(std::uint32_t* pixels, std::int32_t width, std::int32_t height);
  HRESULT ReadBackField(std::uint32_t* pixels, std::int32_t width, std::int32_t height, bool odd);

  HRESULT SetCamera(float aspect, float lightTurn, float x, float y, float z);
  HRESULT SetStandardCamera(float aspect, float lightTurn);
  float SemiDiagonal(float aspect, float centreX, float centreY) const;
  // Fixed by the first ripple frame of the process that needs it, never
  // recomputed.
  bool SemiDiagonalComputed() const { return semiDiagonalComputed_; }
  float StoredSemiDiagonal() const { return semiDiagonal_; }

  // Displaces the grid by a height-map picture (shape warp); see ApplyHeightMap.cpp.
  // E_FAIL without a device, or without the effect that usable shaders need.
  HRESULT ApplyHeightMap(const std::string& fileName, float maxZHeight, float minPoint, float maxPoint);

  virtual void ReleaseResources();
  // Also lowers "shaders usable": only Initialize raises it again.
  void ReleaseDeviceAndEffect(bool keepDirect3D);

  // Raised by the effect transform when a new height map is set; setters
  // raise it outside the render lock.
  void RaiseHeightMapPending() { heightMapPending_ = true; }

  // What tests and the transforms read.
  bool ShadersUsable() const { return shadersUsable_; }
  HWND Window() const { return window_; }
  IDirect3DDevice9* Device() const { return device_; }
  ID3DXEffect* Effect() const { return effect_; }
  ID3DXMesh* GridMesh() const { return gridMesh_; }
  IDirect3DSurface9* RenderTarget() const { return renderTarget_; }
  IDirect3DSurface9* ReadBackSurface() const { return readBackSurface_; }
  bool HasPingPongTargets() const;
  bool HeightMapPending() const { return heightMapPending_; }
  bool UsesGridMesh() const { return useGridMesh_; }
  std::int32_t GridColumns() const { return gridColumns_; }
  std::int32_t GridRows() const { return gridRows_; }
  float GridExtentX() const { return gridExtentX_; }
  float GridExtentY() const { return gridExtentY_; }
  const StringUtil& Converter() const { return converter_; }

 protected:
  // The camera of the setters: world = scaling(1) · rotation (yaw, pitch in
  // degrees) · translation, view = identity, the 45-"radian" projection; with
  // usable shaders the four matrices and, when given, "gLightVector". A
  // failing set is E_FAIL.
  void SetCameraUniforms(float aspect, float yawDegrees, float pitchDegrees, float x, float y, float z,
                         const D3DXVECTOR4* light);
  // scaling(scaleX, 1, 1) · rotation (yaw, pitch in degrees) · translation.
  static D3DXMATRIX WorldMatrix(float scaleX, float yawDegrees, float pitchDegrees, float x, float y, float z);
  // The 45-"radian" perspective of every camera.
  static D3DXMATRIX ProjectionMatrix(float aspect);
  // Each failing set throws the call's own result.
  void SetUniform(const char* name, float value);
  void SetUniform(const char* name, const D3DXVECTOR4& value);
  void SetUniform(const char* name, const D3DXMATRIX& value);
  // On the first call only: the semi-diagonal from this aspect and centre.
  void StoreSemiDiagonal(float aspect, float centreX, float centreY);
  // The uniforms of the trailing waves at `time`, with the stored semi-diagonal.
  void SetWavesUniforms(float time, float timeLimit, float sourceDecay, float sourceFrequency, float waveLength,
                        float energyLoss);

  // A frame's texture in `slot`: an A8R8G8B8 texture of the managed pool.
  void CreateFrameTexture(CComPtr<IDirect3DTexture9>* slot, std::int32_t width, std::int32_t height);
  // Writes level 0 of `texture` (`writeRows` gets a function that copies
  // `width` samples into a texture row), binds it to `parameter` with usable
  // shaders and prepares the render target for the frame.
  template <class WriteRows>
  void WriteFrameTexture(IDirect3DTexture9* texture, std::int32_t width, std::int32_t height,
                         const std::string& parameter, WriteRows writeRows) {
    frameRows_.clear();
    writeRows([&](std::int32_t textureRow, const std::uint32_t* row) { frameRows_.push_back({textureRow, row}); });
    WriteFrameRows(texture, width, height, parameter);
  }
  // WriteFrameTexture's work once the rows are known: they are copied in
  // bands on the device's thread pool.
  void WriteFrameRows(IDirect3DTexture9* texture, std::int32_t width, std::int32_t height,
                      const std::string& parameter);

  std::string className_;
  bool shadersUsable_ = false;
  StringUtil converter_;
  HWND window_ = nullptr;
  CComPtr<IDirect3D9> direct3D_;
  CComPtr<IDirect3DDevice9> device_;
  CComPtr<IDirect3DVertexBuffer9> quad_;
  CComPtr<ID3DXEffect> effect_;
  CComPtr<IDirect3DSurface9> readBackSurface_;
  CComPtr<IDirect3DSurface9> renderTarget_;
  CComPtr<IDirect3DSurface9> depthSurface_;
  CComPtr<ID3DXMesh> gridMesh_;
  struct PingPongTarget {
    CComPtr<ID3DXRenderToSurface> renderToSurface;
    CComPtr<IDirect3DSurface9> surface;
    CComPtr<IDirect3DTexture9> texture;
  };
  PingPongTarget pingPong_[2];
  // The rows of the frame being uploaded: each texture row and its samples.
  struct FrameRow {
    std::int32_t textureRow;
    const std::uint32_t* samples;
  };
  std::vector<FrameRow> frameRows_;
  // The rows the height map is drawn into, kept from one map to the next: each
  // is cleared in place rather than allocated and its pages touched afresh.
  std::vector<DWORD> heightMapPixels_;
  float gridExtentX_ = 4.0f;
  float gridExtentY_ = 4.0f;
  std::int32_t gridColumns_ = 128;
  std::int32_t gridRows_ = 128;
  float gridCentreX_ = 0.0f;
  float gridCentreY_ = 0.0f;
  std::atomic<bool> heightMapPending_{false};
  bool useGridMesh_ = false;
  std::int32_t renderTargetWidth_ = 0;
  std::int32_t renderTargetHeight_ = 0;
  float semiDiagonal_ = 0.0f;
  bool semiDiagonalComputed_ = false;

 private:
  void DrawGeometry();
  void DrawQuad();
  void Present();
  void ReadBack(std::uint32_t* pixels, std::int32_t width, std::int32_t height, std::int32_t firstRow,
                std::int32_t rowStep);
};
