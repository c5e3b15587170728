#pragma once
// The classes the layer itself provides (the component-categories manager, the
// editing timeline and its nodes, the property setter, the media detector, the
// XML document) are registered in the process's class table when the platform
// loads.
#include "platform/com/unknown.h"

namespace platform::com {

// Creates one instance of a built-in class (the signature of a class factory's
// CreateInstance).
using CreatorFn = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

// Registers a built-in class so CoCreateInstance finds it before the registry.
// Built-ins registered this way live as long as the process.
ZORAL_API void RegisterBuiltinClass(REFCLSID clsid, CreatorFn creator);

// Creates the component-categories manager (ICatRegister); used as a built-in.
ZORAL_API HRESULT CreateComponentCategoriesMgr(IUnknown* outer, REFIID riid, void** ppv);

}  // namespace platform::com
