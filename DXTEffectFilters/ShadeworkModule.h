#pragma once
// Shadework's module-wide state, one of each per process, and the module's
// load and unload steps (which DllMain runs, and tests run directly).
//
// Every frame of every transform instance runs under RenderLock. Each
// renderer has its own failure flag: raised when setting that renderer up at
// load failed or when a frame of its own transform failed, lowered by its own
// successful re-creation, read and written under RenderLock only.
#include <cstdint>

#include "DXTEffectFilters/EffectRenderer.h"
#include "DXTEffectFilters/ScreenSaverGuard.h"
#include "DXTEffectFilters/TransitionRenderer.h"
#include "platform/win32/sync.h"

inline constexpr std::uint16_t kTransitionSource = 202;
inline constexpr char kTransitionWindowClass[] = "zoral_D3DWINDOW_TX";
inline constexpr std::uint16_t kEffectSource = 201;
inline constexpr char kEffectWindowClass[] = "zoral_D3DWINDOW_FX";

extern CRITICAL_SECTION RenderLock;
extern TransitionRenderer TheTransitionRenderer;
extern bool TransitionRendererFailed;
extern EffectRenderer TheEffectRenderer;
extern bool EffectRendererFailed;
// Set to 1 by the first effect frame of an interlaced size; never cleared.
extern std::int32_t InterlacedSeen;
// The progress of the last interlaced effect frame.
extern float LastFieldProgress;
extern ScreenSaverGuard TheScreenSaverGuard;

// RenderLock held for a scope.
class RenderLockGuard {
 public:
  RenderLockGuard() { EnterCriticalSection(&RenderLock); }
  ~RenderLockGuard() { LeaveCriticalSection(&RenderLock); }
  RenderLockGuard(const RenderLockGuard&) = delete;
  RenderLockGuard& operator=(const RenderLockGuard&) = delete;
};

// The load step after the COM frame is set up: RenderLock, the screen-saver
// guard, then each renderer's window and device, the transition renderer's
// first (a failure raises that renderer's flag; loading goes on). Renders
// nothing.
void LoadShadework();
// The unload step before the COM frame ends: each renderer released with its
// window, the transition renderer first, the screen saver restored,
// RenderLock deleted.
void UnloadShadework();
