// GpuRenderer: the hidden window, the device and what lives as long as the
// device (quad, grid mesh, effect), and the releases.
#include "DXTEffectFilters/GpuRenderer.h"

#include <cstring>
#include <utility>

#include "DXTEffectFilters/GPUFault.h"
#include "platform/win32/module.h"
#include "platform/win32/paths.h"
#include "timeline/SoftwareVertexDevices.h"

namespace {

constexpr char kWindowTitle[] = "Zoral Sample GPU Effect";

constexpr QuadVertex kQuad[] = {
    {-1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1},
    {1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1},
    {-1, -1, 0, 0, 0, 1, 0, 1, 1, 1, 0, 0},
    {1, -1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 0},
};

}  // namespace

// Prefixes `path` with the directory of the module that contains this function, so "Shadework.dll"
// becomes that directory plus the name. If GetLongPathNameA fails or yields nothing, the name
// GetModuleFileNameA gave is used as it stands. _splitpath keeps the trailing separator on the
// directory, so plain concatenation forms the full path.
void GetModuleDirectory(std::string& path) {
  char file[MAX_PATH] = {};
  GetModuleFileNameA(platform::ModuleFromAddress(reinterpret_cast<const void*>(&GetModuleDirectory)), file,
                     MAX_PATH);
  char longFile[MAX_PATH] = {};
  if (GetLongPathNameA(file, longFile, MAX_PATH) == 0 || longFile[0] == '\0') std::strcpy(longFile, file);
  char drive[_MAX_DRIVE] = {};
  char directory[_MAX_DIR] = {};
  _splitpath(longFile, drive, directory, nullptr, nullptr);
  path = std::string(drive) + directory + path;
}

// The class name is kept in className_ because DestroyHiddenWindow unregisters the class by that
// name. A second call re-registers the class before it reaches the window check, and an existing
// window is kept rather than replaced.
HRESULT GpuRenderer::CreateHiddenWindow(std::string className) {
  return GuardedOperation([&] {
    className_ = std::move(className);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = className_.c_str();
    if (!RegisterClassExA(&windowClass)) throw GPUFault(E_FAIL);
    if (!window_) {
      window_ = CreateWindowExA(0, className_.c_str(), kWindowTitle, 0, 0, 0, 700, 500, nullptr, nullptr, nullptr,
                                nullptr);
      if (!window_) throw GPUFault(E_FAIL);
    }
    return S_OK;
  });
}

// The window is destroyed before its class is unregistered, because unregistering a class fails
// while any window of that class still exists.
void GpuRenderer::DestroyHiddenWindow() {
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
  UnregisterClassA(className_.c_str(), nullptr);  // a failure changes nothing here
}

// Needs the window from CreateHiddenWindow. With keepDirect3D the existing Direct3D object and any
// existing device are reused; otherwise the Direct3D object is created anew, and device_ is still
// reused if it is set. The back buffer takes the desktop's current display format.
HRESULT GpuRenderer::Initialize(std::uint16_t resourceId, bool keepDirect3D) {
  return GuardedOperation([&] {
    if (!keepDirect3D) {
      direct3D_.Release();
      direct3D_.Attach(Direct3DCreate9(D3D_SDK_VERSION));
    }
    if (!direct3D_) throw GPUFault(E_FAIL);
    if (!window_) throw GPUFault(E_FAIL);
    UpdateWindow(window_);

    D3DDISPLAYMODE mode{};
    ThrowIfFailed(direct3D_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode));
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferFormat = mode.Format;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_ONE;

    // ChooseVertexProcessing packs a creation flag into a success HRESULT. Both flags are
    // positive, so SUCCEEDED holds and the cast to DWORD gives the flag back; E_FAIL means neither
    // kind of vertex processing is allowed.
    const HRESULT vertexProcessing = ChooseVertexProcessing(direct3D_);
    ThrowIfFailed(vertexProcessing, E_FAIL);
    const DWORD behaviour = static_cast<DWORD>(vertexProcessing) | D3DCREATE_FPU_PRESERVE | D3DCREATE_MULTITHREADED;
    if (!device_)
      ThrowIfFailed(direct3D_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, behaviour, &parameters,
                                            &device_),
                    E_FAIL);

    D3DCAPS9 caps{};
    ThrowIfFailed(direct3D_->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps));
    D3DADAPTER_IDENTIFIER9 identifier{};
    // If the identifier cannot be read, shadersUsable_ keeps the value it had before.
    if (SUCCEEDED(direct3D_->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier))) {
      if (vertexProcessing == D3DCREATE_SOFTWARE_VERTEXPROCESSING)
        shadersUsable_ = true;  // vertex shaders are emulated
      else if (vertexProcessing == D3DCREATE_HARDWARE_VERTEXPROCESSING)
        shadersUsable_ = caps.VertexShaderVersion >= D3DVS_VERSION(2, 0) &&
                         caps.PixelShaderVersion >= D3DPS_VERSION(2, 0);
      else
        throw GPUFault(E_FAIL);
    }

    ThrowIfFailed(CreateQuadVertexBuffer());
    // The grid is rebuilt from the stored grid parameters, so a device re-created after
    // ReleaseDeviceAndEffect gets the same mesh.
    ThrowIfFailed(BuildGridMesh(gridColumns_, gridRows_, gridExtentX_, gridExtentY_, gridCentreX_, gridCentreY_));
    ThrowIfFailed(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));
    if (shadersUsable_) CreateEffectFromResource(resourceId);  // a failure selects the fixed pipeline
    return S_OK;
  });
}

// Hardware transform and lighting selects hardware processing. Without it, software processing is
// chosen only for an adapter that IsSoftwareVertexDevice accepts, and any other adapter gives
// E_FAIL.
HRESULT GpuRenderer::ChooseVertexProcessing(IDirect3D9* direct3D) {
  D3DCAPS9 caps{};
  if (FAILED(direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps))) return E_FAIL;
  if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) return D3DCREATE_HARDWARE_VERTEXPROCESSING;
  D3DADAPTER_IDENTIFIER9 identifier{};
  if (FAILED(direct3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier)) ||
      !IsSoftwareVertexDevice(identifier.VendorId, identifier.DeviceId))
    return E_FAIL;
  return D3DCREATE_SOFTWARE_VERTEXPROCESSING;
}

HRESULT GpuRenderer::CreateQuadVertexBuffer() {
  return GuardedOperation([&] {
    // Does nothing once the buffer exists. ReleaseResources must clear quad_ before a new device
    // can get a buffer of its own.
    if (quad_) return S_OK;
    ThrowIfFailed(device_->CreateVertexBuffer(sizeof kQuad, D3DUSAGE_WRITEONLY, kQuadFvf, D3DPOOL_DEFAULT, &quad_,
                                              nullptr));
    void* data = nullptr;
    ThrowIfFailed(quad_->Lock(0, 0, &data, 0));
    std::memcpy(data, kQuad, sizeof kQuad);
    ThrowIfFailed(quad_->Unlock());
    return S_OK;
  });
}

// Builds a grid of c by r cells, each split into two triangles, giving 2·c·r faces over
// (c+1)·(r+1) vertices. Without a device there is nothing to build, and the call still succeeds.
HRESULT GpuRenderer::BuildGridMesh(std::int32_t c, std::int32_t r, float ex, float ey, float cx, float cy) {
  if (!device_) return S_OK;
  gridMesh_.Release();
  const DWORD faces = static_cast<DWORD>(2 * c * r);
  const DWORD vertices = static_cast<DWORD>((c + 1) * (r + 1));
  D3DXCreateMeshFVF(faces, vertices, D3DXMESH_MANAGED, kGridFvf, device_, &gridMesh_);
  if (!gridMesh_) return E_OUTOFMEMORY;
  return GuardedOperation([&] {
    void* data = nullptr;
    ThrowIfFailed(gridMesh_->LockVertexBuffer(0, &data), E_FAIL);
    auto* grid = static_cast<GridVertex*>(data);
    // The division truncates toward zero and shifts the grid by whole cells toward the centre. For
    // example, c=4, r=2, ex=ey=2 and cx=cy=0 give col0=-2 and row0=-1.
    const std::int32_t row0 = static_cast<std::int32_t>(cy / ey * static_cast<float>(r)) - r / 2;
    const std::int32_t col0 = static_cast<std::int32_t>(cx / ex * static_cast<float>(c)) - c / 2;
    for (std::int32_t j = 0; j <= r; ++j) {
      for (std::int32_t i = 0; i <= c; ++i) {
        const float column = static_cast<float>(col0 + i) / static_cast<float>(c);
        const float row = static_cast<float>(row0 + j) / static_cast<float>(r);
        // Continuing the example, column runs from -0.5 to 0.5, so x runs from -1 to 1. The
        // texture u is column+0.5-cx, which runs from 0 to 1, and v is flipped so that it runs
        // from 1 down to 0 as y rises.
        grid[j * (c + 1) + i] = {ex * column, ey * row, 0, 0, 0, 1, column + 0.5f - cx, 1 - (row + 0.5f - cy), 0, 0};
      }
    }
    ThrowIfFailed(gridMesh_->UnlockVertexBuffer(), E_FAIL);

    ThrowIfFailed(gridMesh_->LockIndexBuffer(0, &data), E_FAIL);
    auto* index = static_cast<WORD*>(data);
    for (std::int32_t j = 0; j < r; ++j) {
      for (std::int32_t i = 0; i < c; ++i) {
        const auto a = static_cast<WORD>(j * (c + 1) + i);
        const auto b = static_cast<WORD>((j + 1) * (c + 1) + i);
        // Cell corner a is at (i, j) and b sits directly above it in the next row. The two
        // triangles are (a, b+1, b) and (a, a+1, b+1).
        for (WORD v : {a, static_cast<WORD>(b + 1), b, a, static_cast<WORD>(a + 1), static_cast<WORD>(b + 1)})
          *index++ = v;
      }
    }
    ThrowIfFailed(gridMesh_->UnlockIndexBuffer(), E_FAIL);

    DWORD* attributes = nullptr;
    ThrowIfFailed(gridMesh_->LockAttributeBuffer(0, &attributes), E_FAIL);
    // Every face goes to attribute subset 0.
    std::memset(attributes, 0, faces * sizeof(DWORD));
    ThrowIfFailed(gridMesh_->UnlockAttributeBuffer(), E_FAIL);
    return S_OK;
  });
}

HRESULT GpuRenderer::CreateEffectFromResource(std::uint16_t resourceId) {
  // An existing effect is kept, so the resource is read only once for each device.
  if (effect_) return S_OK;
  const HRESULT hr = GuardedOperation([&] {
    std::string path = "Shadework.dll";
    GetModuleDirectory(path);
    HMODULE module = GetModuleHandleA(path.c_str());
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(resourceId), "RT_RCDATA");
    if (!resource) throw GPUFault(HRESULT_FROM_WIN32(GetLastError()));
    HGLOBAL loaded = LoadResource(module, resource);
    if (!loaded) throw GPUFault(HRESULT_FROM_WIN32(GetLastError()));
    const DWORD size = SizeofResource(module, resource);
    if (size == 0) throw GPUFault(HRESULT_FROM_WIN32(GetLastError()));
    const void* source = LockResource(loaded);
    if (!source) throw GPUFault(E_FAIL);
    CComPtr<ID3DXBuffer> errors;  // the compiler's messages are not read
    ThrowIfFailed(D3DXCreateEffect(device_, source, size, nullptr, nullptr, 0, nullptr, &effect_, &errors));
    return S_OK;
  });
  // A failure switches rendering to the fixed pipeline until Initialize decides again.
  if (FAILED(hr)) shadersUsable_ = false;
  return hr;
}

// Reports true if any member of any ping-pong target is still held.
bool GpuRenderer::HasPingPongTargets() const {
  for (const PingPongTarget& target : pingPong_)
    if (target.renderToSurface || target.surface || target.texture) return true;
  return false;
}

void GpuRenderer::ReleaseResources() {
  // Ping-pong targets too: a multi-pass frame that failed on its way may have
  // left them, and a re-created device must not meet them.
  ReleasePingPongTargets();
  // These resources depend on the device but are released separately from it; the effect and the
  // device stay alive.
  quad_.Release();
  gridMesh_.Release();
  readBackSurface_.Release();
  renderTarget_.Release();
  depthSurface_.Release();
}

void GpuRenderer::ReleaseDeviceAndEffect(bool keepDirect3D) {
  // Without the effect the shaders are unusable until Initialize decides anew.
  shadersUsable_ = false;
  // The effect is released before the device it was created on.
  effect_.Release();
  device_.Release();
  if (!keepDirect3D) direct3D_.Release();
}
