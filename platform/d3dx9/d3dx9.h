#pragma once
// D3DX 9 over the Direct3D stand-in: the matrix and vector routines (row
// vectors, as Direct3D), textures made or read from files, render-to-surface,
// meshes, and effects read from HLSL effect sources, of the D3DX generation
// whose effects apply a pass with ID3DXEffect::Pass between Begin and End.
//
// Effects (see platform/d3dx9/EffectSource.h for the source subset read, and
// platform/d3dx9/hlsl.h for the shader twins):
// - D3DXCreateEffect reads the source's structure and binds every function a
//   pass compiles to the C++ twin of that name, found among the twins of the
//   module that carries the source (or, for a source in no module's memory, of
//   the module that calls). A source it cannot read, a function it does not
//   define or one without a twin make the creation fail with
//   D3DXERR_INVALIDDATA; the error buffer then holds "line:column: what".
// - Parameters start at their defaults from the source, 0 otherwise. Setting
//   a name the effect does not have, or of another kind (a float through
//   SetMatrix ...), fails with D3DERR_INVALIDCALL. SetTexture holds a
//   reference on the texture until another is set.
// - Begin with flags 0 saves the state the technique's passes change (shaders
//   and the sampler registers they bind) and End restores it; with
//   D3DXFX_DONOTSAVESTATE nothing is restored. Pass(i) binds the pass's
//   shaders, the samplers it names (Sampler[n] = (s)) and the samplers its
//   shaders read, with the textures set at that moment; state a pass does not
//   set stays as it was.
//
// Every call consults the fault rule named after it ("D3DXCreateEffect",
// "ID3DXEffect::SetFloat", ...); the subject of the effect's setters and
// getters is the parameter's name, of SetTechnique the technique's, of
// D3DXCreateTextureFromFileA the file name.
#include "platform/d3d9/d3d9.h"

inline constexpr HRESULT D3DXERR_INVALIDDATA = MakeHr(0x88760B59);

inline constexpr UINT D3DX_DEFAULT = 0xFFFFFFFF;
inline constexpr DWORD D3DXFX_DONOTSAVESTATE = 1;
inline constexpr DWORD D3DXMESH_32BIT = 0x001;
inline constexpr DWORD D3DXMESH_VB_MANAGED = 0x020;
inline constexpr DWORD D3DXMESH_IB_MANAGED = 0x200;
inline constexpr DWORD D3DXMESH_MANAGED = D3DXMESH_VB_MANAGED | D3DXMESH_IB_MANAGED;

struct D3DXVECTOR3 {
  float x, y, z;
  D3DXVECTOR3() = default;
  constexpr D3DXVECTOR3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

struct D3DXVECTOR4 {
  float x, y, z, w;
  D3DXVECTOR4() = default;
  constexpr D3DXVECTOR4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

struct D3DXMATRIX : D3DMATRIX {
  D3DXMATRIX() = default;
  D3DXMATRIX(const D3DMATRIX& m) : D3DMATRIX(m) {}
  D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
             float m32, float m33, float m34, float m41, float m42, float m43, float m44);
  float& operator()(UINT row, UINT col) { return m[row][col]; }
  float operator()(UINT row, UINT col) const { return m[row][col]; }
  // this · other, in the row-vector order.
  D3DXMATRIX operator*(const D3DXMATRIX& other) const;
  bool operator==(const D3DXMATRIX& other) const;
};

extern "C" {
ZORAL_API D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut);
ZORAL_API D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz);
ZORAL_API D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z);
// Roll about z first, then pitch about x, then yaw about y; radians.
ZORAL_API D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, float yaw, float pitch, float roll);
// pM1 · pM2.
ZORAL_API D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2);
// Left-handed, depth 0 at the near plane and 1 at the far; fovy in radians.
ZORAL_API D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fovy, float aspect, float zn, float zf);
ZORAL_API D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                                         const D3DXVECTOR3* pUp);
// NULL when the matrix has no inverse; pDeterminant may be NULL.
ZORAL_API D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, float* pDeterminant, const D3DXMATRIX* pM);
ZORAL_API D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM);
// The zero vector stays zero.
ZORAL_API D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV);
ZORAL_API D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2);
}

using D3DXHANDLE = const char*;

struct D3DXMACRO {
  LPCSTR Name;
  LPCSTR Definition;
};

// Passed as NULL by the system: there is no include handler and no pool.
struct ID3DXInclude;
struct ID3DXEffectPool;

struct ZORAL_API ID3DXBuffer : IUnknown {
  STDMETHOD_(LPVOID, GetBufferPointer)() = 0;
  STDMETHOD_(DWORD, GetBufferSize)() = 0;
};

struct D3DXRTS_DESC {
  UINT Width;
  UINT Height;
  D3DFORMAT Format;
  BOOL DepthStencil;
  D3DFORMAT DepthStencilFormat;
};

struct ZORAL_API ID3DXRenderToSurface : IUnknown {
  STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) = 0;
  STDMETHOD(GetDesc)(D3DXRTS_DESC* pDesc) = 0;
  // Sets the surface (of the described size and format) as the target, the
  // object's own depth surface, the given viewport or the whole surface, and
  // opens a device scene.
  STDMETHOD(BeginScene)(IDirect3DSurface9* pSurface, const D3DVIEWPORT9* pViewport) = 0;
  // Closes the scene and puts back the target, depth surface and viewport.
  STDMETHOD(EndScene)(DWORD MipFilter) = 0;
};

struct ZORAL_API ID3DXMesh : IUnknown {
  // Draws the faces whose attribute is AttribId, in the open scene, with the
  // mesh's vertex format.
  STDMETHOD(DrawSubset)(DWORD AttribId) = 0;
  STDMETHOD_(DWORD, GetNumFaces)() = 0;
  STDMETHOD_(DWORD, GetNumVertices)() = 0;
  STDMETHOD_(DWORD, GetFVF)() = 0;
  STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) = 0;
  STDMETHOD(LockVertexBuffer)(DWORD Flags, LPVOID* ppData) = 0;
  STDMETHOD(UnlockVertexBuffer)() = 0;
  // 16-bit indices, or 32-bit ones for a mesh made with D3DXMESH_32BIT; three
  // per face.
  STDMETHOD(LockIndexBuffer)(DWORD Flags, LPVOID* ppData) = 0;
  STDMETHOD(UnlockIndexBuffer)() = 0;
  STDMETHOD(LockAttributeBuffer)(DWORD Flags, DWORD** ppData) = 0;
  STDMETHOD(UnlockAttributeBuffer)() = 0;
};

struct ZORAL_API ID3DXEffect : IUnknown {
  STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) = 0;
  STDMETHOD(SetTechnique)(D3DXHANDLE hTechnique) = 0;
  STDMETHOD_(D3DXHANDLE, GetCurrentTechnique)() = 0;
  STDMETHOD(Begin)(UINT* pPasses, DWORD Flags) = 0;
  STDMETHOD(Pass)(UINT Pass) = 0;
  STDMETHOD(End)() = 0;
  STDMETHOD(SetFloat)(D3DXHANDLE hParameter, FLOAT f) = 0;
  STDMETHOD(GetFloat)(D3DXHANDLE hParameter, FLOAT* pf) = 0;
  STDMETHOD(SetInt)(D3DXHANDLE hParameter, INT n) = 0;
  STDMETHOD(GetInt)(D3DXHANDLE hParameter, INT* pn) = 0;
  // A vector parameter takes as many components as it has.
  STDMETHOD(SetVector)(D3DXHANDLE hParameter, const D3DXVECTOR4* pVector) = 0;
  STDMETHOD(GetVector)(D3DXHANDLE hParameter, D3DXVECTOR4* pVector) = 0;
  // A matrix parameter takes its rows × columns of the upper left.
  STDMETHOD(SetMatrix)(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix) = 0;
  STDMETHOD(GetMatrix)(D3DXHANDLE hParameter, D3DXMATRIX* pMatrix) = 0;
  STDMETHOD(SetTexture)(D3DXHANDLE hParameter, IDirect3DBaseTexture9* pTexture) = 0;
  STDMETHOD(GetTexture)(D3DXHANDLE hParameter, IDirect3DBaseTexture9** ppTexture) = 0;
};

ZORAL_DEFINE_IID(ID3DXBuffer, "{B5C8B499-56F4-4BAB-9B5F-3C9CD83AAC9A}");
ZORAL_DEFINE_IID(ID3DXRenderToSurface, "{C04BB3EB-95D5-4EBA-B5E0-F123FC744188}");
ZORAL_DEFINE_IID(ID3DXMesh, "{19BA4A77-C75D-452E-8408-AACC129A3E55}");
ZORAL_DEFINE_IID(ID3DXEffect, "{9F3159BC-0DA5-45CB-BC37-E7EEAB6F7BB1}");

using LPD3DXBUFFER = ID3DXBuffer*;
using LPD3DXEFFECT = ID3DXEffect*;
using LPD3DXMESH = ID3DXMesh*;
using LPD3DXRENDERTOSURFACE = ID3DXRenderToSurface*;

extern "C" {
// Levels 0 or D3DX_DEFAULT make the whole chain; width or height 0 or
// D3DX_DEFAULT are refused (D3DERR_INVALIDCALL).
ZORAL_API HRESULT D3DXCreateTexture(IDirect3DDevice9* pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                    D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** ppTexture);
// One level in the managed pool, A8R8G8B8 (X8R8G8B8 for a file without
// alpha: a JPEG, a DDS file without an alpha mask). Reads uncompressed 32-bit
// DDS files (their further mip levels are ignored) and PNG, JPEG and BMP
// files (through the picture decoders of GDI+). A file that cannot be opened
// gives the Win32 error as an HRESULT, anything unreadable
// D3DXERR_INVALIDDATA.
ZORAL_API HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile,
                                             IDirect3DTexture9** ppTexture);
ZORAL_API HRESULT D3DXCreateRenderToSurface(IDirect3DDevice9* pDevice, UINT Width, UINT Height, D3DFORMAT Format,
                                            BOOL DepthStencil, D3DFORMAT DepthStencilFormat,
                                            ID3DXRenderToSurface** ppRenderToSurface);
// Vertices and indices zero-filled, every face's attribute 0.
ZORAL_API HRESULT D3DXCreateMeshFVF(DWORD NumFaces, DWORD NumVertices, DWORD Options, DWORD FVF,
                                    IDirect3DDevice9* pDevice, ID3DXMesh** ppMesh);
ZORAL_API HRESULT D3DXCreateEffect(IDirect3DDevice9* pDevice, LPCVOID pSrcData, UINT SrcDataLen,
                                   const D3DXMACRO* pDefines, ID3DXInclude* pInclude, DWORD Flags,
                                   ID3DXEffectPool* pPool, ID3DXEffect** ppEffect,
                                   ID3DXBuffer** ppCompilationErrors);
}
