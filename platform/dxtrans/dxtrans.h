#pragma once
// The transform runtime: surfaces in memory with their sample pointers, the
// effect and transform interfaces a transform answers, and the types they
// pass. The N-to-1 transform base that modules derive from is in
// CDXBaseNTo1.h; surfaces are made by SurfaceFactory.h; TransformDriver.h sets
// a transform up and runs it as the editing services would.
//
// Conventions:
// - Samples are 32 bits, blue in the lowest byte, then green, red and alpha.
//   Unpacking gives them premultiplied or not, as asked; formats without
//   alpha read as opaque and drop alpha when packed.
// - Bounds are discrete: DXBNDS with D[DXB_X], D[DXB_Y] (pixels, Max exclusive)
//   and D[DXB_Z], D[DXB_T], which surfaces ignore.
// - A lock gives a sample pointer over the locked area; its positions and
//   rectangles are relative to that area. Any number of read locks or one
//   read-write lock are held at once; a conflicting lock waits up to the
//   time-out (milliseconds, INFINITE) and then fails with
//   HRESULT_FROM_WIN32(ERROR_BUSY). Releasing the pointer unlocks.
// - The pointer operations return no result: given a rectangle outside the
//   locked area or no samples, they do nothing.
//
// Fault injection (platform/base/fault.h): "IDXSurface::GetBounds",
// "IDXSurface::GetPixelFormat", "IDXSurface::LockSurface" (subject
// "DXLOCKF_READ" or "DXLOCKF_READWRITE"), "IDXARGBReadPtr::UnpackRect" and
// "IDXARGBReadWritePtr::PackRect" (the pointer then leaves the samples
// untouched). A surface's QueryInterface has the rule "QueryInterface" (see
// platform/com/LayerObject.h).
#include "platform/com/oleauto.h"

// ---- Samples and their formats
enum DXSAMPLEFORMATENUM : DWORD {
  DXPF_NONPREMULT = 0x10000,
  DXPF_TRANSPARENCY = 0x20000,
  DXPF_TRANSLUCENCY = 0x40000,
  DXPF_PMARGB32 = 1 | DXPF_TRANSPARENCY | DXPF_TRANSLUCENCY,
  DXPF_ARGB32 = 2 | DXPF_NONPREMULT | DXPF_TRANSPARENCY | DXPF_TRANSLUCENCY,
  DXPF_RGB32 = 5,
  DXPF_RGB24 = 6,
};

struct DXBASESAMPLE {
  BYTE Blue;
  BYTE Green;
  BYTE Red;
  BYTE Alpha;

  friend bool operator==(const DXBASESAMPLE&, const DXBASESAMPLE&) = default;
};
static_assert(sizeof(DXBASESAMPLE) == 4);
using DXSAMPLE = DXBASESAMPLE;    // colour not premultiplied by alpha
using DXPMSAMPLE = DXBASESAMPLE;  // colour premultiplied by alpha

// The pixel-format ids GetPixelFormat gives with each sample format.
inline constexpr GUID DDPF_PMARGB32 = platform::Guid("{A0F9874A-6CF3-4720-B431-335C68075A28}");
inline constexpr GUID DDPF_ARGB32 = platform::Guid("{8EC7C83C-FFC7-49EA-9575-E04FBE3E105E}");
inline constexpr GUID DDPF_RGB32 = platform::Guid("{E3DFB8C7-EDCF-49B7-A0CF-CF295F0404D4}");
inline constexpr GUID DDPF_RGB24 = platform::Guid("{5E237699-1735-422D-8B70-2366C2791791}");

// ---- Bounds and points
enum DXBNDID { DXB_X = 0, DXB_Y = 1, DXB_Z = 2, DXB_T = 3 };
enum DXBNDTYPE : DWORD { DXBT_DISCRETE = 0 };

struct DXDBND {
  LONG Min;
  LONG Max;  // exclusive
};
struct DXBNDS {
  DXBNDTYPE eType;
  struct {
    DXDBND D[4];
  } u;
};
struct DXVEC {
  DXBNDTYPE eType;
  struct {
    LONG D[4];
  } u;
};

// ---- Locks and sample pointers
inline constexpr DWORD DXLOCKF_READ = 0;
inline constexpr DWORD DXLOCKF_READWRITE = 1;

// Where a locked area lies in memory.
struct DXNATIVETYPEINFO {
  BYTE* pCurrentData;  // the pointer's current position
  BYTE* pFirstByte;    // the area's first sample
  LONG lPitch;         // bytes from one row to the next
  DWORD dwColorKey;
};

// Samples to unpack into or pack from: rows of the rectangle one after the
// other, each followed by lRowPadding unused samples.
struct DXPACKEDRECTDESC {
  DXBASESAMPLE* pSamples;
  BOOL bPremult;
  RECT rect;
  LONG lRowPadding;
};

// ---- Interfaces
// An object whose content has a generation: the id changes whenever the content does.
struct ZORAL_API IDXBaseObject : IUnknown {
  STDMETHOD(GetGenerationId)(ULONG* pID) = 0;
  STDMETHOD(IncrementGenerationId)(BOOL bRefresh) = 0;
  STDMETHOD(GetObjectSize)(ULONG* pcbSize) = 0;
};
ZORAL_DEFINE_IID(IDXBaseObject, "{F4D609A5-E416-420A-AEC4-B87D2B084C9E}");

struct ZORAL_API IDXSurface : IDXBaseObject {
  STDMETHOD(GetPixelFormat)(GUID* pFormatID, DXSAMPLEFORMATENUM* pSampleFormatEnum) = 0;
  STDMETHOD(GetBounds)(DXBNDS* pBounds) = 0;
  // pBounds null locks the whole surface; riid is IID_IDXARGBReadPtr or, with
  // DXLOCKF_READWRITE, IID_IDXARGBReadWritePtr.
  STDMETHOD(LockSurface)(const DXBNDS* pBounds, ULONG ulTimeOut, DWORD dwFlags, REFIID riid, void** ppPointer,
                         ULONG* pulGenerationId) = 0;
};
ZORAL_DEFINE_IID(IDXSurface, "{5A8919E7-5098-4517-8C4B-0007ACA2B3A9}");

struct ZORAL_API IDXARGBReadPtr : IUnknown {
  STDMETHOD_(DXSAMPLEFORMATENUM, GetNativeType)(DXNATIVETYPEINFO* pInfo) = 0;
  STDMETHOD_(void, MoveToXY)(ULONG x, ULONG y) = 0;
  STDMETHOD_(void, UnpackRect)(const DXPACKEDRECTDESC* pRectDesc) = 0;
};
ZORAL_DEFINE_IID(IDXARGBReadPtr, "{58AC40AF-22EC-4F10-A21A-53ED2E1851B1}");

struct ZORAL_API IDXARGBReadWritePtr : IDXARGBReadPtr {
  STDMETHOD_(void, PackRect)(const DXPACKEDRECTDESC* pRectDesc) = 0;
};
ZORAL_DEFINE_IID(IDXARGBReadWritePtr, "{7DA18F87-BE6C-43FE-A677-AFFAF52E1A85}");

// The animation side of a transform: its progress (0 to 1) through the effect.
struct ZORAL_API IDXEffect : IDispatch {
  STDMETHOD(get_Capabilities)(LONG* pVal) = 0;
  STDMETHOD(get_Progress)(float* pVal) = 0;
  STDMETHOD(put_Progress)(float newVal) = 0;
  STDMETHOD(get_StepResolution)(float* pVal) = 0;
  STDMETHOD(get_Duration)(float* pVal) = 0;
  STDMETHOD(put_Duration)(float newVal) = 0;
};
ZORAL_DEFINE_IID(IDXEffect, "{E31FB81B-1335-11D1-8189-0000F87557DB}");

// DISPIDs of IDXEffect's properties in a transform's dispatch table.
inline constexpr DISPID DISPID_DXE_PROGRESS = 10001;
inline constexpr DISPID DISPID_DXE_DURATION = 10003;

struct ZORAL_API IDXTransform : IDXBaseObject {
  // Connects input and output surfaces; no inputs and no outputs disconnects.
  STDMETHOD(Setup)(IUnknown* const* punkInputs, ULONG ulNumInputs, IUnknown* const* punkOutputs,
                   ULONG ulNumOutputs, DWORD dwFlags) = 0;
  // Computes the output.
  STDMETHOD(Execute)(const GUID* pRequestID, const DXBNDS* pClipBnds, const DXVEC* pPlacement) = 0;
  STDMETHOD(MapBoundsIn2Out)(const DXBNDS* pInBounds, ULONG ulNumInBnds, ULONG ulOutIndex, DXBNDS* pOutBounds) = 0;
  STDMETHOD(MapBoundsOut2In)(ULONG ulOutIndex, const DXBNDS* pOutBounds, ULONG ulInIndex, DXBNDS* pInBounds) = 0;
  STDMETHOD(SetMiscFlags)(DWORD dwMiscFlags) = 0;
  STDMETHOD(GetMiscFlags)(DWORD* pdwMiscFlags) = 0;
  STDMETHOD(GetInOutInfo)(BOOL bIsOutput, ULONG ulIndex, DWORD* pdwFlags, GUID* pIDs, ULONG* pcIDs,
                          IUnknown** ppUnkCurrentObject) = 0;
  STDMETHOD(SetQuality)(float fQuality) = 0;
  STDMETHOD(GetQuality)(float* fQuality) = 0;
};
ZORAL_DEFINE_IID(IDXTransform, "{6CF507F1-FDF0-48C6-975E-53F2CC6FDB32}");

struct ZORAL_API IDXSurfacePick : IUnknown {
  STDMETHOD(PointPick)(const DXVEC* pPoint, ULONG* pulInputSurfaceIndex, DXVEC* pInputPoint) = 0;
};
ZORAL_DEFINE_IID(IDXSurfacePick, "{18728FB1-8674-4BD2-9427-95AF979FEABD}");

struct ZORAL_API IObjectWithSite : IUnknown {
  STDMETHOD(SetSite)(IUnknown* pUnkSite) = 0;
  STDMETHOD(GetSite)(REFIID riid, void** ppvSite) = 0;
};
ZORAL_DEFINE_IID(IObjectWithSite, "{B93B0B66-1653-47F1-8EAE-B72343CDEB03}");

struct ZORAL_API IObjectSafety : IUnknown {
  STDMETHOD(GetInterfaceSafetyOptions)(REFIID riid, DWORD* pdwSupportedOptions, DWORD* pdwEnabledOptions) = 0;
  STDMETHOD(SetInterfaceSafetyOptions)(REFIID riid, DWORD dwOptionSetMask, DWORD dwEnabledOptions) = 0;
};
ZORAL_DEFINE_IID(IObjectSafety, "{39CF89A3-7048-4F58-AB49-37B02E6BBD13}");

// Component categories of transforms: image transforms, and those authoring tools offer.
inline constexpr CATID CATID_DXImageTransform = platform::Guid("{C501EDBE-9E70-11D1-9053-00C04FD9189D}");
inline constexpr CATID CATID_DXAuthoringTransform = platform::Guid("{ACAC94FC-E5CF-11D1-9066-00C04FD9189D}");
