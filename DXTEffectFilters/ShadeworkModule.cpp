// Shadework's module-wide state and its load and unload steps.
#include "DXTEffectFilters/ShadeworkModule.h"

CRITICAL_SECTION RenderLock;
// The transition renderer, with its flag, is defined here, before the effect
// renderer: the static renderers are built in this order and destroyed in the
// reverse one.
EffectRenderer TheEffectRenderer;
bool EffectRendererFailed = false;
std::int32_t InterlacedSeen = 0;
float LastFieldProgress = 0.0f;
ScreenSaverGuard TheScreenSaverGuard;

void LoadShadework() {
  EffectRendererFailed = false;
  InterlacedSeen = 0;
  LastFieldProgress = 0.0f;
  InitializeCriticalSection(&RenderLock);
  TheScreenSaverGuard.Disable();
  // (The transition renderer is set up here, before the effect renderer.)
  if (FAILED(TheEffectRenderer.CreateHiddenWindow(kEffectWindowClass)) ||
      FAILED(TheEffectRenderer.Initialize(kEffectSource, false)))
    EffectRendererFailed = true;
}

void UnloadShadework() {
  // (The transition renderer is released here, before the effect renderer.)
  TheEffectRenderer.ReleaseResources();
  TheEffectRenderer.ReleaseDeviceAndEffect(false);
  TheEffectRenderer.DestroyHiddenWindow();
  TheScreenSaverGuard.Restore();
  DeleteCriticalSection(&RenderLock);
}
