#pragma once
// Progress reporting around the style's two long calls, ConstructZoral and
// ProcessZoralTimeLine. A scope spans the part of the call that reports
// progress: when it is made it starts a periodic multimedia timer (every
// second) whose callback, on the timer's thread, hands the module-wide progress
// and total to the style's advised sink; Finish stops the timer, waiting for a
// callback that runs, and then sends the final event on the calling thread:
// (100, 100) for S_OK, (0, 0) for any other result, S_FALSE of a cancelled
// construction included. Without an advised sink nothing is sent.
//
// The sink is called from the timer's thread, with a reference the callback
// takes for the call: the host's sink must be safe to call, and to release,
// from any thread.
#include "platform/base/hresult.h"

class StyleBase;

class ProgressScope {
 public:
  explicit ProgressScope(StyleBase& style);
  // Stops reporting if Finish did not run (the call left by an exception).
  ~ProgressScope();
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

  // Stops the periodic events, then sends the final one for `result`.
  void Finish(HRESULT result);

 private:
  StyleBase& style_;
  UINT timer_;  // 0 when the timer could not start: no periodic events then
  bool finished_ = false;
};
