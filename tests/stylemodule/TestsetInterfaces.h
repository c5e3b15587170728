#pragma once
// What the test module publishes beyond the style's interfaces: its text class
// answers one small interface of its own.
#include "platform/com/oleauto.h"

struct ZORAL_API ITestsetText : IUnknown {
  // The path of the module file the class lives in, as the engine knows it.
  STDMETHOD(GetModulePath)(BSTR* path) = 0;
};
ZORAL_DEFINE_IID(ITestsetText, "{7FAFF237-B74A-4D9F-943C-691F1ED0D545}");

