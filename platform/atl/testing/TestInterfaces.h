#pragma once
// Interfaces of the objects the frame's own tests build.
#include "platform/com/oleauto.h"

struct ZORAL_API IAtlTestFirst : IUnknown {
  STDMETHOD_(int, First)() = 0;
};
ZORAL_DEFINE_IID(IAtlTestFirst, "{CF23BC96-F3C9-454B-AFEB-65DF7D660CD7}");

struct ZORAL_API IAtlTestSecond : IUnknown {
  STDMETHOD_(int, Second)() = 0;
};
ZORAL_DEFINE_IID(IAtlTestSecond, "{FBEF7E96-0737-42DF-88BE-F0CD30236CFE}");

struct ZORAL_API IAtlTestThird : IUnknown {
  STDMETHOD_(int, Third)() = 0;
};
ZORAL_DEFINE_IID(IAtlTestThird, "{93092C23-758D-4FF0-8274-1A2C1C0FD3F7}");

// A dual interface with one property of each declared type; Label can be read.
struct ZORAL_API IAtlTestDual : IDispatch {
  STDMETHOD(put_Count)(LONG value) = 0;
  STDMETHOD(put_Speed)(float value) = 0;
  STDMETHOD(put_Ratio)(double value) = 0;
  STDMETHOD(put_Label)(BSTR value) = 0;
  STDMETHOD(get_Label)(BSTR* value) = 0;
  STDMETHOD(put_Enabled)(VARIANT_BOOL value) = 0;
};
ZORAL_DEFINE_IID(IAtlTestDual, "{B6EDCFB0-B930-483B-84C3-31F7BB887E98}");

inline constexpr CLSID CLSID_AtlTestObject = platform::Guid("{0E71AE58-2AB5-46A3-A736-BE8253A30648}");
