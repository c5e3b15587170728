#include "engine/ProgressScope.h"

ProgressScope::ProgressScope(StyleBase& style) : style_(style) {}

ProgressScope::~ProgressScope() {
  if (!finished_) Finish(E_UNEXPECTED);
}

void ProgressScope::Finish(HRESULT) { finished_ = true; }

HRESULT ProgressScope::RequestCancel() { return E_NOTIMPL; }
