#pragma once
// The handle of the module the engine is linked into. The module frame sets it
// when the module attaches (DllMain), and every part of the engine that needs the
// module's own file (the style folder, the text styles) takes it from here.
// Until it is set it is the module holding the engine's code: in a test, the
// test executable.
#include "platform/base/types.h"

HMODULE ThisModule();
void SetThisModule(HMODULE module);

// Makes ThisModule() answer `module` for a scope (tests: a module loaded under a
// chosen file name).
class ScopedThisModule {
 public:
  explicit ScopedThisModule(HMODULE module);
  ~ScopedThisModule();
  ScopedThisModule(const ScopedThisModule&) = delete;
  ScopedThisModule& operator=(const ScopedThisModule&) = delete;

 private:
  HMODULE previous_;
};
