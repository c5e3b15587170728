#pragma once
// Progress reporting around the style's two long calls, ConstructZoral and
// ProcessZoralTimeLine. A scope spans the part of the call that reports
// progress: it starts the periodic progress events when it is made, and
// Finish stops them and sends the final event for the call's result.
//
// The progress state, its timer, the final event and the cancel flag belong to
// the module-wide progress reporting, which fills these in; until then a scope
// marks where reporting starts and stops and sends nothing, and a cancel
// request is refused (E_NOTIMPL).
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

  // IZRStyle::CancelConstruction: asks the running or next construction to stop.
  static HRESULT RequestCancel();

 private:
  StyleBase& style_;
  bool finished_ = false;
};
