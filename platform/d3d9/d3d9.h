#pragma once
// Direct3D 9: one software adapter with a deterministic renderer. What the
// system calls is here, with the Windows names; what it never calls is not.
//
// Conventions kept from Direct3D 9:
// - Every resource (surface, texture, vertex buffer) holds a reference on the
//   device that made it while the caller holds a reference on the resource; the
//   device's own bindings (render target, textures, stream source) keep a
//   resource alive without keeping the device alive. A resource handed to
//   another device fails with D3DERR_INVALIDCALL.
// - Memory is zero-filled when created. Row pitches are wider than the row
//   (width × bytes per pixel + 64), so code that ignores the pitch shows it.
// - Drawing needs an open scene; a second BeginScene fails.
// - Pixel centres lie at (x + 0.5, y + 0.5); triangles follow the top-left fill
//   rule; varyings are interpolated perspective-correct; D16 depth is
//   quantised to 16 bits; colours are written with NaN as 0, clamped to [0, 1]
//   and rounded to 8 bits, B, G, R, A in memory. A triangle with a NaN or
//   infinite vertex is dropped.
// - Samplers filter POINT or LINEAR (bilinear at u·W − 0.5, v·H − 0.5) and read
//   level 0 only; a sampler without a texture reads (0, 0, 0, 1).
// - The fixed-function pipeline is the transform world · view · projection and
//   stage 0 = texture × diffuse (white unless the vertices carry a colour), the
//   texture read at the coordinates D3DTSS_TEXCOORDINDEX names, alpha the
//   texture's. With lighting on and no lights (there is no SetLight) the
//   diffuse colour is the default material's black.
// - State the renderer does not implement is refused with D3DERR_INVALIDCALL
//   rather than stored and ignored.
//
// Test control (adapter capabilities, identifier, display format, the call
// log, the render path, the count of live objects) is in
// platform/d3d9/D3DControl.h. Every call consults the fault rule named
// "<Interface>::<Method>" ("IDirect3D9::CreateDevice",
// "IDirect3DDevice9::Present", ...); a rule for "Direct3DCreate9" makes it
// return NULL.
#include "platform/com/unknown.h"

using D3DCOLOR = DWORD;

constexpr D3DCOLOR D3DCOLOR_ARGB(DWORD a, DWORD r, DWORD g, DWORD b) {
  return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}
constexpr D3DCOLOR D3DCOLOR_XRGB(DWORD r, DWORD g, DWORD b) { return D3DCOLOR_ARGB(0xFF, r, g, b); }

inline constexpr UINT D3D_SDK_VERSION = 31;
inline constexpr UINT D3DADAPTER_DEFAULT = 0;

inline constexpr HRESULT D3D_OK = S_OK;
inline constexpr HRESULT D3DERR_DEVICELOST = MakeHr(0x88760868);
inline constexpr HRESULT D3DERR_NOTFOUND = MakeHr(0x88760866);
inline constexpr HRESULT D3DERR_NOTAVAILABLE = MakeHr(0x8876086A);
inline constexpr HRESULT D3DERR_INVALIDCALL = MakeHr(0x8876086C);
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeHr(0x8876017C);

enum D3DFORMAT : DWORD {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_D16 = 80,
  D3DFMT_VERTEXDATA = 100,
  D3DFMT_INDEX16 = 101,
  D3DFMT_INDEX32 = 102,
};

enum D3DDEVTYPE : DWORD { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };

enum D3DPOOL : DWORD { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };

enum D3DRESOURCETYPE : DWORD { D3DRTYPE_SURFACE = 1, D3DRTYPE_TEXTURE = 3, D3DRTYPE_VERTEXBUFFER = 6 };

enum D3DMULTISAMPLE_TYPE : DWORD { D3DMULTISAMPLE_NONE = 0 };

enum D3DSWAPEFFECT : DWORD { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };

enum D3DPRIMITIVETYPE : DWORD {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

enum D3DTRANSFORMSTATETYPE : DWORD { D3DTS_VIEW = 2, D3DTS_PROJECTION = 3, D3DTS_WORLD = 256 };

enum D3DRENDERSTATETYPE : DWORD {
  D3DRS_ZENABLE = 7,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_LIGHTING = 137,
};

enum D3DCULL : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };

enum D3DZBUFFERTYPE : DWORD { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };

enum D3DCMPFUNC : DWORD {
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8,
};

enum D3DSAMPLERSTATETYPE : DWORD {
  D3DSAMP_ADDRESSU = 1,
  D3DSAMP_ADDRESSV = 2,
  D3DSAMP_ADDRESSW = 3,
  D3DSAMP_BORDERCOLOR = 4,
  D3DSAMP_MAGFILTER = 5,
  D3DSAMP_MINFILTER = 6,
  D3DSAMP_MIPFILTER = 7,
};

enum D3DTEXTUREADDRESS : DWORD {
  D3DTADDRESS_WRAP = 1,
  D3DTADDRESS_MIRROR = 2,
  D3DTADDRESS_CLAMP = 3,
  D3DTADDRESS_BORDER = 4,
};

enum D3DTEXTUREFILTERTYPE : DWORD { D3DTEXF_NONE = 0, D3DTEXF_POINT = 1, D3DTEXF_LINEAR = 2 };

enum D3DTEXTURESTAGESTATETYPE : DWORD { D3DTSS_TEXCOORDINDEX = 11 };

// Usage, lock, clear and creation flags.
inline constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
inline constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
inline constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
inline constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;

inline constexpr DWORD D3DLOCK_READONLY = 0x10;
inline constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
inline constexpr DWORD D3DLOCK_DISCARD = 0x2000;

inline constexpr DWORD D3DCLEAR_TARGET = 0x1;
inline constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;

inline constexpr DWORD D3DCREATE_FPU_PRESERVE = 0x2;
inline constexpr DWORD D3DCREATE_MULTITHREADED = 0x4;
inline constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
inline constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
inline constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

inline constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;
inline constexpr UINT D3DPRESENT_INTERVAL_ONE = 1;

inline constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000;

constexpr DWORD D3DVS_VERSION(DWORD major, DWORD minor) { return 0xFFFE0000u | (major << 8) | minor; }
constexpr DWORD D3DPS_VERSION(DWORD major, DWORD minor) { return 0xFFFF0000u | (major << 8) | minor; }

// Flexible vertex format bits.
inline constexpr DWORD D3DFVF_XYZ = 0x002;
inline constexpr DWORD D3DFVF_NORMAL = 0x010;
inline constexpr DWORD D3DFVF_DIFFUSE = 0x040;
inline constexpr DWORD D3DFVF_SPECULAR = 0x080;
inline constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
inline constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
inline constexpr DWORD D3DFVF_TEX1 = 0x100;
inline constexpr DWORD D3DFVF_TEX2 = 0x200;
inline constexpr DWORD D3DFVF_TEX3 = 0x300;
// The size of texture set `index`: bits 16 + 2·index hold 0 for two floats,
// 1 for three, 2 for four and 3 for one.
constexpr DWORD D3DFVF_TEXCOORDSIZE1(DWORD index) { return 3u << (index * 2 + 16); }
constexpr DWORD D3DFVF_TEXCOORDSIZE2(DWORD) { return 0; }
constexpr DWORD D3DFVF_TEXCOORDSIZE3(DWORD index) { return 1u << (index * 2 + 16); }
constexpr DWORD D3DFVF_TEXCOORDSIZE4(DWORD index) { return 2u << (index * 2 + 16); }

struct D3DMATRIX {
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
};

struct D3DVIEWPORT9 {
  DWORD X, Y, Width, Height;
  float MinZ, MaxZ;
};

struct D3DRECT {
  LONG x1, y1, x2, y2;
};

struct D3DLOCKED_RECT {
  INT Pitch;
  void* pBits;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  DWORD MultiSampleQuality;
  UINT Width;
  UINT Height;
};

struct D3DVERTEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  DWORD FVF;
};

struct D3DDISPLAYMODE {
  UINT Width;
  UINT Height;
  UINT RefreshRate;
  D3DFORMAT Format;
};

// The capabilities the system reads; the software adapter reports no others.
struct D3DCAPS9 {
  D3DDEVTYPE DeviceType;
  UINT AdapterOrdinal;
  DWORD DevCaps;
  DWORD VertexShaderVersion;
  DWORD PixelShaderVersion;
};

struct D3DADAPTER_IDENTIFIER9 {
  char Driver[512];
  char Description[512];
  char DeviceName[32];
  DWORD VendorId;
  DWORD DeviceId;
  DWORD SubSysId;
  DWORD Revision;
  GUID DeviceIdentifier;
};

struct D3DPRESENT_PARAMETERS {
  UINT BackBufferWidth;
  UINT BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  UINT BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  DWORD MultiSampleQuality;
  D3DSWAPEFFECT SwapEffect;
  HWND hDeviceWindow;
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  UINT FullScreen_RefreshRateInHz;
  UINT PresentationInterval;
};

struct RGNDATA;
struct IDirect3DDevice9;
struct IDirect3DSurface9;
struct IDirect3DBaseTexture9;
struct IDirect3DTexture9;
struct IDirect3DVertexBuffer9;

struct ZORAL_API IDirect3D9 : IUnknown {
  STDMETHOD_(UINT, GetAdapterCount)() = 0;
  STDMETHOD(GetAdapterIdentifier)(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) = 0;
  STDMETHOD(GetAdapterDisplayMode)(UINT Adapter, D3DDISPLAYMODE* pMode) = 0;
  // D3DERR_INVALIDCALL for an adapter that does not exist, D3DERR_NOTAVAILABLE
  // for a device type or format pair the adapter does not offer.
  STDMETHOD(CheckDeviceType)(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat, D3DFORMAT BackBufferFormat,
                             BOOL bWindowed) = 0;
  STDMETHOD(GetDeviceCaps)(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) = 0;
  // Windowed only. A back buffer of width or height 0 takes the client size of
  // the device window (the focus window when none is given).
  STDMETHOD(CreateDevice)(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                          D3DPRESENT_PARAMETERS* pPresentationParameters,
                          IDirect3DDevice9** ppReturnedDeviceInterface) = 0;
};

struct ZORAL_API IDirect3DDevice9 : IUnknown {
  STDMETHOD(GetDirect3D)(IDirect3D9** ppD3D9) = 0;
  // Answers S_OK unless a fault rule gives another result (D3DERR_DEVICELOST).
  STDMETHOD(Present)(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                     const RGNDATA* pDirtyRegion) = 0;
  STDMETHOD(CreateTexture)(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                           IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) = 0;
  STDMETHOD(CreateVertexBuffer)(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) = 0;
  STDMETHOD(CreateRenderTarget)(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                DWORD MultisampleQuality, BOOL Lockable, IDirect3DSurface9** ppSurface,
                                HANDLE* pSharedHandle) = 0;
  STDMETHOD(CreateDepthStencilSurface)(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                       DWORD MultisampleQuality, BOOL Discard, IDirect3DSurface9** ppSurface,
                                       HANDLE* pSharedHandle) = 0;
  // Copies a render target into a system-memory surface of its size and format.
  STDMETHOD(GetRenderTargetData)(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) = 0;
  STDMETHOD(CreateOffscreenPlainSurface)(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                         IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) = 0;
  // Also sets the viewport to the whole target.
  STDMETHOD(SetRenderTarget)(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) = 0;
  STDMETHOD(GetRenderTarget)(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) = 0;
  STDMETHOD(SetDepthStencilSurface)(IDirect3DSurface9* pNewZStencil) = 0;
  // D3DERR_NOTFOUND when none is set.
  STDMETHOD(GetDepthStencilSurface)(IDirect3DSurface9** ppZStencilSurface) = 0;
  STDMETHOD(BeginScene)() = 0;
  STDMETHOD(EndScene)() = 0;
  STDMETHOD(Clear)(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) = 0;
  STDMETHOD(SetTransform)(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) = 0;
  STDMETHOD(GetTransform)(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) = 0;
  STDMETHOD(SetViewport)(const D3DVIEWPORT9* pViewport) = 0;
  STDMETHOD(GetViewport)(D3DVIEWPORT9* pViewport) = 0;
  STDMETHOD(SetRenderState)(D3DRENDERSTATETYPE State, DWORD Value) = 0;
  STDMETHOD(GetRenderState)(D3DRENDERSTATETYPE State, DWORD* pValue) = 0;
  STDMETHOD(GetTexture)(DWORD Stage, IDirect3DBaseTexture9** ppTexture) = 0;
  STDMETHOD(SetTexture)(DWORD Stage, IDirect3DBaseTexture9* pTexture) = 0;
  STDMETHOD(GetTextureStageState)(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) = 0;
  STDMETHOD(SetTextureStageState)(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) = 0;
  STDMETHOD(GetSamplerState)(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) = 0;
  STDMETHOD(SetSamplerState)(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) = 0;
  STDMETHOD(DrawPrimitive)(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) = 0;
  STDMETHOD(SetFVF)(DWORD FVF) = 0;
  STDMETHOD(GetFVF)(DWORD* pFVF) = 0;
  // Stream 0 only: vertices are described by the FVF.
  STDMETHOD(SetStreamSource)(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                             UINT Stride) = 0;
};

struct ZORAL_API IDirect3DResource9 : IUnknown {
  STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) = 0;
  STDMETHOD_(D3DRESOURCETYPE, GetType)() = 0;
};

struct ZORAL_API IDirect3DBaseTexture9 : IDirect3DResource9 {
  STDMETHOD_(DWORD, GetLevelCount)() = 0;
};

struct ZORAL_API IDirect3DTexture9 : IDirect3DBaseTexture9 {
  STDMETHOD(GetLevelDesc)(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
  // The surface shares the texture's reference count.
  STDMETHOD(GetSurfaceLevel)(UINT Level, IDirect3DSurface9** ppSurfaceLevel) = 0;
  // A NULL rectangle locks the whole level.
  STDMETHOD(LockRect)(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
  STDMETHOD(UnlockRect)(UINT Level) = 0;
};

struct ZORAL_API IDirect3DSurface9 : IDirect3DResource9 {
  STDMETHOD(GetDesc)(D3DSURFACE_DESC* pDesc) = 0;
  STDMETHOD(LockRect)(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
  STDMETHOD(UnlockRect)() = 0;
};

struct ZORAL_API IDirect3DVertexBuffer9 : IDirect3DResource9 {
  // Size 0 locks from the offset to the end.
  STDMETHOD(Lock)(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
  STDMETHOD(Unlock)() = 0;
  STDMETHOD(GetDesc)(D3DVERTEXBUFFER_DESC* pDesc) = 0;
};

ZORAL_DEFINE_IID(IDirect3D9, "{574378E0-51C7-4363-9EA5-78DDAF0CF62B}");
ZORAL_DEFINE_IID(IDirect3DDevice9, "{031FD9B8-B923-40A4-88D3-AED9388ABB34}");
ZORAL_DEFINE_IID(IDirect3DResource9, "{111F1F63-F047-47C7-9034-47A8D2CD6195}");
ZORAL_DEFINE_IID(IDirect3DBaseTexture9, "{6B23DAA4-2CCC-47A8-A209-7512F8D95065}");
ZORAL_DEFINE_IID(IDirect3DTexture9, "{B099944C-697C-402E-B6E8-B69B2189C0B7}");
ZORAL_DEFINE_IID(IDirect3DSurface9, "{BA7C7B22-5874-4745-AAD2-B19F8CE2B151}");
ZORAL_DEFINE_IID(IDirect3DVertexBuffer9, "{D0FEDF61-B330-413E-A48F-805B32EB16CC}");

using LPDIRECT3D9 = IDirect3D9*;
using LPDIRECT3DDEVICE9 = IDirect3DDevice9*;
using LPDIRECT3DSURFACE9 = IDirect3DSurface9*;
using LPDIRECT3DTEXTURE9 = IDirect3DTexture9*;
using LPDIRECT3DBASETEXTURE9 = IDirect3DBaseTexture9*;
using LPDIRECT3DVERTEXBUFFER9 = IDirect3DVertexBuffer9*;

extern "C" {
// NULL for an SDK version other than D3D_SDK_VERSION.
ZORAL_API IDirect3D9* Direct3DCreate9(UINT SDKVersion);
}
