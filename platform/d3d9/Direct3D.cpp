/*
 * Implements the IDirect3D9 object that applications start from: it answers adapter queries from
 * the settings returned by Adapter(), checks which formats and device types are allowed, and
 * builds Device objects. Only adapter 0 and the HAL device type are accepted. Each method runs its
 * body through Call, which gets the method name and a lambda that formats the arguments, and makes
 * its checks with Require; some of those checks name D3DERR_NOTAVAILABLE, the rest give no code.
 * Direct3DCreate9 at the end is the exported factory; it must succeed before any of these methods
 * can be reached.
 */
#include "platform/d3d9/Direct3D.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/d3d9/D3DControl.h"
#include "platform/d3d9/Device.h"
#include "platform/win32/window.h"

namespace platform::d3d9 {

STDMETHODIMP Direct3D::QueryInterface(REFIID riid, void** ppv) {
  // *ppv is cleared before the interface check, so a caller that is refused never keeps an old
  // pointer.
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // IUnknown and IDirect3D9 both resolve to the same pointer, and each success adds a reference
  // the caller must release.
  if (riid != IID_IUnknown && riid != IID_IDirect3D9) return E_NOINTERFACE;
  *ppv = static_cast<IDirect3D9*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) Direct3D::Release() {
  // The count is copied into a local first, because after delete this the member can no longer be
  // read.
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP Direct3D::GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) {
  return Call("IDirect3D9::GetAdapterIdentifier", {}, [&] { return Args(Adapter, Hex{Flags}, Ptr{pIdentifier}); },
              [&] {
                Require(Adapter == 0 && pIdentifier != nullptr);
                AdapterSettings a = platform::d3d9::Adapter();
                *pIdentifier = D3DADAPTER_IDENTIFIER9{};
                // The identifier is zeroed first, and each copy stops one byte short of its field,
                // so every string stays NUL-terminated even when the adapter's description is
                // longer than the field.
                std::strncpy(pIdentifier->Driver, "zoralsw", sizeof pIdentifier->Driver - 1);
                std::strncpy(pIdentifier->Description, a.description.c_str(), sizeof pIdentifier->Description - 1);
                std::strncpy(pIdentifier->DeviceName, "\\\\.\\DISPLAY1", sizeof pIdentifier->DeviceName - 1);
                pIdentifier->VendorId = a.vendorId;
                pIdentifier->DeviceId = a.deviceId;
                return D3D_OK;
              });
}

STDMETHODIMP Direct3D::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) {
  return Call("IDirect3D9::GetAdapterDisplayMode", {}, [&] { return Args(Adapter, Ptr{pMode}); }, [&] {
    Require(Adapter == 0 && pMode != nullptr);
    AdapterSettings a = platform::d3d9::Adapter();
    *pMode = D3DDISPLAYMODE{a.displayWidth, a.displayHeight, 60, a.displayFormat};
    return D3D_OK;
  });
}

STDMETHODIMP Direct3D::CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                                       D3DFORMAT BackBufferFormat, BOOL bWindowed) {
  return Call("IDirect3D9::CheckDeviceType", {},
              [&] { return Args(Adapter, DevType, AdapterFormat, BackBufferFormat, bWindowed); }, [&] {
                Require(Adapter == 0);
                Require(DevType == D3DDEVTYPE_HAL, D3DERR_NOTAVAILABLE);
                // The display format with itself, and 32-bit back buffers over a
                // 32-bit display.
                D3DFORMAT display = platform::d3d9::Adapter().displayFormat;
                // Example: with an X8R8G8B8 display, a windowed check of X8R8G8B8 with an A8R8G8B8
                // back buffer passes. A windowed adapter format that differs from the display
                // fails. Full screen, X8R8G8B8 is accepted whatever the display format is.
                bool adapterOk = AdapterFormat == display || (!bWindowed && AdapterFormat == D3DFMT_X8R8G8B8);
                bool backOk = BackBufferFormat == AdapterFormat ||
                              (AdapterFormat == D3DFMT_X8R8G8B8 && BackBufferFormat == D3DFMT_A8R8G8B8);
                Require(adapterOk && backOk, D3DERR_NOTAVAILABLE);
                return D3D_OK;
              });
}

STDMETHODIMP Direct3D::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) {
  return Call("IDirect3D9::GetDeviceCaps", {}, [&] { return Args(Adapter, DeviceType, Ptr{pCaps}); }, [&] {
    Require(Adapter == 0 && pCaps != nullptr);
    Require(DeviceType == D3DDEVTYPE_HAL, D3DERR_NOTAVAILABLE);
    AdapterSettings a = platform::d3d9::Adapter();
    *pCaps = D3DCAPS9{DeviceType, Adapter, a.devCaps, a.vertexShaderVersion, a.pixelShaderVersion};
    return D3D_OK;
  });
}

STDMETHODIMP Direct3D::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                    D3DPRESENT_PARAMETERS* pPresentationParameters,
                                    IDirect3DDevice9** ppReturnedDeviceInterface) {
  return Call("IDirect3D9::CreateDevice", {},
              [&] {
                return Args(Adapter, DeviceType, Ptr{hFocusWindow}, Hex{BehaviorFlags}, Ptr{pPresentationParameters},
                            Ptr{ppReturnedDeviceInterface});
              },
              [&] {
                Require(ppReturnedDeviceInterface != nullptr && pPresentationParameters != nullptr);
                *ppReturnedDeviceInterface = nullptr;
                Require(Adapter == 0);
                Require(DeviceType == D3DDEVTYPE_HAL, D3DERR_NOTAVAILABLE);
                const D3DPRESENT_PARAMETERS& params = *pPresentationParameters;
                // The device window in the presentation parameters wins, and the focus window is
                // only a fallback.
                HWND window = params.hDeviceWindow ? params.hDeviceWindow : hFocusWindow;
                Require(window != nullptr && IsWindow(window));
                constexpr DWORD kProcessing = D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                              D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING;
                // Exactly one processing flag must be set: SOFTWARE|HARDWARE, or no flag at all,
                // matches none of the three cases and is refused.
                DWORD processing = BehaviorFlags & kProcessing;
                Require(processing == D3DCREATE_SOFTWARE_VERTEXPROCESSING ||
                        processing == D3DCREATE_HARDWARE_VERTEXPROCESSING ||
                        processing == D3DCREATE_MIXED_VERTEXPROCESSING);
                // Vertex processing on the card needs a card that does it.
                if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING)
                  Require((platform::d3d9::Adapter().devCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0);
                // The unique_ptr frees the device if its constructor throws, and release() then
                // gives the caller's reference away only on success.
                auto device = std::make_unique<Device>(this, window, BehaviorFlags, params);
                *ppReturnedDeviceInterface = device.release();
                return D3D_OK;
              });
}

}  // namespace platform::d3d9

IDirect3D9* Direct3DCreate9(UINT SDKVersion) {
  using namespace platform::d3d9;
  if (CallLogOn()) LogCall("Direct3DCreate9(" + Args(SDKVersion) + ")");
  // The call is logged before the fault hook, so even a creation that fails on purpose still shows
  // in the log.
  if (platform::fault::Take("Direct3DCreate9")) return nullptr;
  if (SDKVersion != D3D_SDK_VERSION) return nullptr;
  // Running out of memory becomes a null return, so no C++ exception crosses the C entry point.
  try {
    return new Direct3D();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
