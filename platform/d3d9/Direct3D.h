/*
 * Declares the Direct3D9 object: a single software adapter that answers caps, identifier,
 * display-mode and device-type queries and creates devices. Its COM lifetime is kept in an atomic
 * counter that AddRef and Release share.
 */
#pragma once
// IDirect3D9: the one software adapter, reporting what the test control
// (D3DControl.h) sets.
#include <atomic>

#include "platform/d3d9/Call.h"

namespace platform::d3d9 {

class Direct3D final : public IDirect3D9, public Tracked {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  // Returns the count after the increment; the atomic lets references be taken from any thread.
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;
  // Only adapter index 0 exists, so the adapter queries reject index 1.
  STDMETHODIMP_(UINT) GetAdapterCount() override { return 1; }
  STDMETHODIMP GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) override;
  STDMETHODIMP GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override;
  STDMETHODIMP CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat, D3DFORMAT BackBufferFormat,
                               BOOL bWindowed) override;
  STDMETHODIMP GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override;
  STDMETHODIMP CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                            D3DPRESENT_PARAMETERS* pPresentationParameters,
                            IDirect3DDevice9** ppReturnedDeviceInterface) override;

 private:
  // Starts at 1, so the object's creator already holds the first reference.
  std::atomic<ULONG> refs_{1};
};

}  // namespace platform::d3d9
