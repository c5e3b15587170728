#pragma once
// What the test transform module publishes, as the tests see it: the class
// MixTransform with its dual interface.
#include "platform/dxtrans/dxtrans.h"

// A transform built as the effect modules build theirs. With one input the
// output is the input turned towards its negative (colour channels 255 − c,
// alpha kept) by the progress; with two, the first input mixed into the second
// by the progress: round(a + (b − a) × progress), clamped, on every channel.
struct ZORAL_API IMixTransform : IDXEffect {
  // Stored and read back, nothing more; put through IDispatch as the editing
  // services do.
  STDMETHOD(put_Mode)(LONG value) = 0;           // DISPID 1
  STDMETHOD(get_Mode)(LONG* value) = 0;
  STDMETHOD(put_Gain)(float value) = 0;          // DISPID 2
  STDMETHOD(get_Gain)(float* value) = 0;
  STDMETHOD(put_Offset)(double value) = 0;       // DISPID 3
  STDMETHOD(get_Offset)(double* value) = 0;
  STDMETHOD(put_Label)(BSTR value) = 0;          // DISPID 4
  STDMETHOD(get_Label)(BSTR* value) = 0;
  // Writes the base's progress directly: no range check, no generation change.
  STDMETHOD(put_RawProgress)(float value) = 0;   // DISPID 5
  // The base's options: maximum and required inputs, option flags, image bands.
  STDMETHOD(SetOptions)(ULONG maxInputs, ULONG required, DWORD flags, ULONG bands) = 0;
  // What the work procedure was given: its calls so far and the output bounds of one.
  STDMETHOD(get_WorkCalls)(LONG* count) = 0;
  STDMETHOD(GetWorkBounds)(LONG call, RECT* bounds) = 0;
};
ZORAL_DEFINE_IID(IMixTransform, "{AFDB9A90-3392-46F1-B2A1-9B73415755B3}");

inline constexpr CLSID CLSID_MixTransform = platform::Guid("{3AB5DE2E-DDFC-492B-99E5-BB6DF7FD9CE6}");
