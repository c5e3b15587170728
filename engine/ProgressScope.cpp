#include "engine/ProgressScope.h"

#include "engine/ProgressState.h"
#include "engine/StyleBase.h"
#include "platform/win32/timer.h"

namespace {

constexpr UINT kPeriodMs = 1000;
constexpr UINT kResolutionMs = 500;

// The timer's callback, on the timer's thread; `user` is the style.
void CALLBACK ReportProgress(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* style = reinterpret_cast<StyleBase*>(user);
  if (!style) return;
  // A reference of the callback's own: the host may withdraw the sink meanwhile.
  const ATL::CComPtr<IZRStyleEvent> sink = style->EventSink();
  if (!sink) return;
  const ProgressState::Reading now = ProgressState::Module().Read();
  sink->Fire(now.progress, now.total);
}

}  // namespace

ProgressScope::ProgressScope(StyleBase& style)
    : style_(style),
      timer_(timeSetEvent(kPeriodMs, kResolutionMs, &ReportProgress, reinterpret_cast<DWORD_PTR>(&style),
                          TIME_PERIODIC | TIME_KILL_SYNCHRONOUS)) {}

ProgressScope::~ProgressScope() {
  if (!finished_) Finish(E_UNEXPECTED);
}

void ProgressScope::Finish(HRESULT result) {
  if (finished_) return;
  finished_ = true;
  if (timer_) timeKillEvent(timer_);
  if (const ATL::CComPtr<IZRStyleEvent> sink = style_.EventSink()) {
    const LONG value = result == S_OK ? 100 : 0;
    sink->Fire(value, value);
  }
}
