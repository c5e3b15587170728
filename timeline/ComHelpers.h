#pragma once
// Class ids as registry text, two probes of what the installed classes offer,
// and the editing-services helper that hangs an effect node under a timeline
// object. Nothing here throws.
#include "platform/atl/atl.h"
#include "platform/des/des.h"

// The class id a narrow registry-format text (or registered ProgID) names.
// A text that is no class id, and any text of 50 characters or more, gives
// GUID_NULL.
CLSID StringToCLSID(const char* text);

// The registry form of `clsid` ("{986644D1-6A97-4C23-8BA7-CD67B11463E1}") in
// one buffer of the module, which the next call overwrites: copy it before
// calling again, and call from one thread only. Empty when the text cannot be
// made.
const char* CLSIDToString(REFCLSID clsid);

// Whether an instance of the class can be created with IDispatch. The instance
// is released at once; a class that is not registered loads nothing.
bool IsCreatable(REFCLSID clsid);
// Whether the class is creatable and its IDispatch knows `member`. Takes over
// `member` and frees it.
bool HasDispatchMember(REFCLSID clsid, BSTR member);

// Appends a new effect node of class `clsid` over (start, stop) seconds after
// the effects of `target` (a track, source or composition). At the first
// failing step the node is dropped and that step's result returned; `*node`
// (when asked for) receives the node with a reference of its own only on
// success and is null otherwise.
HRESULT AddTimelineEffect(IAMTimeline* timeline, IUnknown* target, double start, double stop, REFCLSID clsid,
                          IAMTimelineObj** node = nullptr);
