#include "styles/Playset1/QueryGpuEffectLevel.h"

#include "platform/atl/atl.h"
#include "platform/win32/window.h"
#include "timeline/SettingsKey.h"
#include "timeline/SoftwareVertexDevices.h"

namespace {

constexpr char kDisableSwitch[] = "ShadeworkDisable";
constexpr char kClassName[] = "TestWindow";
constexpr char kWindowTitle[] = "Zoral Sample Window";
constexpr int kWindowSide = 100;

// The probe's window class, registered by Register and unregistered when the
// owner goes, if it was registered by it.
class ProbeWindowClass {
 public:
  ProbeWindowClass() = default;
  ~ProbeWindowClass() {
    if (registered_) UnregisterClassA(kClassName, nullptr);
  }
  ProbeWindowClass(const ProbeWindowClass&) = delete;
  ProbeWindowClass& operator=(const ProbeWindowClass&) = delete;

  bool Register() {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kClassName;
    registered_ = RegisterClassExA(&windowClass) != 0;
    return registered_;
  }

 private:
  bool registered_ = false;
};

// The probe's window, destroyed when the owner goes.
class ProbeWindow {
 public:
  ProbeWindow() = default;
  ~ProbeWindow() {
    if (window_) DestroyWindow(window_);
  }
  ProbeWindow(const ProbeWindow&) = delete;
  ProbeWindow& operator=(const ProbeWindow&) = delete;

  bool Create() {
    window_ = CreateWindowExA(0, kClassName, kWindowTitle, 0, 0, 0, kWindowSide, kWindowSide, nullptr, nullptr, nullptr,
                              nullptr);
    if (!window_) return false;
    UpdateWindow(window_);
    return true;
  }

 private:
  HWND window_ = nullptr;
};

int LevelOfCard(HRESULT card, const D3DCAPS9& caps, DWORD vertexShaders, DWORD pixelShaders) {
  // The versions compare as the unsigned numbers they are.
  if (card == kSoftwareVertexCard) return caps.PixelShaderVersion >= pixelShaders ? 3 : 2;
  if (card != kHardwareVertexCard) return 0;
  if (caps.VertexShaderVersion < vertexShaders) return 1;
  if (caps.PixelShaderVersion < pixelShaders) return 2;
  return 4;
}

}  // namespace

HRESULT ClassifyGpuDevice(IDirect3D9* direct3D) {
  D3DCAPS9 caps{};
  if (FAILED(direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps))) return E_FAIL;
  if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) return kHardwareVertexCard;
  D3DADAPTER_IDENTIFIER9 identifier{};
  if (FAILED(direct3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier))) return E_FAIL;
  return IsSoftwareVertexDevice(identifier.VendorId, identifier.DeviceId) ? kSoftwareVertexCard : E_FAIL;
}

int QueryGpuEffectLevel(unsigned vertexShaderMajor, unsigned vertexShaderMinor, unsigned pixelShaderMajor,
                        unsigned pixelShaderMinor) {
  if (SettingsKey().IsValueOne(kDisableSwitch)) return 0;

  // Declared in the reverse of the order they are let go: Direct3D first,
  // then the window, then the class.
  ProbeWindowClass windowClass;
  if (!windowClass.Register()) return 0;
  ProbeWindow window;
  CComPtr<IDirect3D9> direct3D;
  direct3D.Attach(Direct3DCreate9(D3D_SDK_VERSION));
  if (!direct3D) return 0;
  if (!window.Create()) return 0;

  // Zeroed, so that a call that fails leaves nothing unread behind.
  D3DDISPLAYMODE mode{};
  if (FAILED(direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) return 0;
  if (FAILED(direct3D->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format, mode.Format, TRUE))) return 0;
  D3DCAPS9 caps{};
  // Unchecked: a failure leaves the versions at 0, the lowest level of the card's kind.
  direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
  return LevelOfCard(ClassifyGpuDevice(direct3D), caps, D3DVS_VERSION(vertexShaderMajor, vertexShaderMinor),
                     D3DPS_VERSION(pixelShaderMajor, pixelShaderMinor));
}
