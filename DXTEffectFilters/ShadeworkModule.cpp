// Shadework's module-wide state and its load and unload steps.
#include "DXTEffectFilters/ShadeworkModule.h"

CRITICAL_SECTION RenderLock;
// The transition renderer is defined before the effect renderer: the static
// renderers are built in this order and destroyed in the reverse one.
TransitionRenderer TheTransitionRenderer;
bool TransitionRendererFailed = false;
EffectRenderer TheEffectRenderer;
bool EffectRendererFailed = false;
std::int32_t InterlacedSeen = 0;
float LastFieldProgress = 0.0f;
ScreenSaverGuard TheScreenSaverGuard;

namespace {

// A renderer's hidden window and device; false when either failed.
bool SetUp(GpuRenderer& renderer, const char* windowClass, std::uint16_t source) {
  return SUCCEEDED(renderer.CreateHiddenWindow(windowClass)) && SUCCEEDED(renderer.Initialize(source, false));
}

void TakeDown(GpuRenderer& renderer) {
  renderer.ReleaseResources();
  renderer.ReleaseDeviceAndEffect(false);
  renderer.DestroyHiddenWindow();
}

}  // namespace

void LoadShadework() {
  TransitionRendererFailed = false;
  EffectRendererFailed = false;
  InterlacedSeen = 0;
  LastFieldProgress = 0.0f;
  InitializeCriticalSection(&RenderLock);
  TheScreenSaverGuard.Disable();
  TransitionRendererFailed = !SetUp(TheTransitionRenderer, kTransitionWindowClass, kTransitionSource);
  EffectRendererFailed = !SetUp(TheEffectRenderer, kEffectWindowClass, kEffectSource);
}

void UnloadShadework() {
  TakeDown(TheTransitionRenderer);
  TakeDown(TheEffectRenderer);
  TheScreenSaverGuard.Restore();
  DeleteCriticalSection(&RenderLock);
}
