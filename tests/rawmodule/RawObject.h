#pragma once
// The class that the hand-written test server RawModule publishes, as its
// clients see it.
#include "platform/com/unknown.h"

struct ZORAL_API IRawObject : IUnknown {
  // The number of RawObject instances alive in the module.
  STDMETHOD(LiveObjects)(LONG* count) = 0;
};
ZORAL_DEFINE_IID(IRawObject, "{6D0B7E52-3A1F-4C8E-9B21-7F4A5C3D2E10}");

inline constexpr CLSID CLSID_RawObject = platform::Guid("{6D0B7E53-3A1F-4C8E-9B21-7F4A5C3D2E10}");
