#pragma once
// OLE automation: BSTR, VARIANT and IDispatch.
#include <string>
#include <string_view>

#include "platform/com/unknown.h"

// ---- BSTR: UTF-16 text with a 32-bit byte-length prefix; NULL counts as empty.
// Every allocation asks fault injection first ("SysAllocString", for the whole
// family and for the reallocations) and returns NULL / FALSE when told to fail.
// SysAllocStringLen(NULL, n) gives n zero units; SysReAllocString(p, NULL) an
// empty text. A failed reallocation keeps the old text.
extern "C" {
ZORAL_API BSTR SysAllocString(const OLECHAR* s);
ZORAL_API BSTR SysAllocStringLen(const OLECHAR* s, UINT len);
ZORAL_API BSTR SysAllocStringByteLen(const char* s, UINT bytes);
ZORAL_API INT SysReAllocString(BSTR* p, const OLECHAR* s);
ZORAL_API INT SysReAllocStringLen(BSTR* p, const OLECHAR* s, UINT len);
ZORAL_API void SysFreeString(BSTR s);
ZORAL_API UINT SysStringLen(BSTR s);
ZORAL_API UINT SysStringByteLen(BSTR s);
}

// Length of a NUL-terminated UTF-16 text (wcslen for 16-bit units).
ZORAL_API std::size_t WideLength(const OLECHAR* s);

// ---- VARIANT
enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_BYREF = 0x4000,
};

struct IDispatch;

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1, wReserved2, wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    void* byref;
  };
};
using VARIANTARG = VARIANT;

// VariantChangeType flags.
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x1;
inline constexpr USHORT VARIANT_ALPHABOOL = 0x2;

extern "C" {
ZORAL_API void VariantInit(VARIANT* v);
ZORAL_API HRESULT VariantClear(VARIANT* v);
ZORAL_API HRESULT VariantCopy(VARIANT* dst, const VARIANT* src);
// Converts between VT_I4, VT_R4, VT_R8, VT_BSTR and VT_BOOL (and the other integer
// types) as OLE automation does: numbers round to nearest even when made integral,
// overflow gives DISP_E_OVERFLOW, unparsable text DISP_E_TYPEMISMATCH. Text is
// read and written in the invariant (C) format.
//
// Details: text to number takes blanks, a sign, digits with an optional fraction
// and an optional exponent ("  -1.5e3 "); no thousands separators, hexadecimal,
// currency or "inf". Text rounds once: to VT_R4 as a float, to VT_R8 as a
// double, to an integer type from its exact decimal value. Reals become text as C's "%.15G" (R8) or "%.7G" (R4) writes
// them: "0.5", "100", "1E+20", "1.5E-07" ("-0" is written "0"). VARIANT_TRUE is
// the number -1 everywhere, so it overflows an unsigned target. Text to VT_BOOL
// takes "True"/"False" in any case or a number. VT_EMPTY reads as 0, "" or false,
// and any value converts to VT_EMPTY. VT_UNKNOWN and VT_DISPATCH convert only into
// each other (QueryInterface). A by-reference source is read through. On failure
// the destination is left as it was; `dst` may be `src`. Types the layer has no
// conversion for (VT_NULL, VT_ERROR, VT_DATE, VT_CY, ...) give DISP_E_TYPEMISMATCH,
// values that are no VARTYPE DISP_E_BADVARTYPE.
ZORAL_API HRESULT VariantChangeType(VARIANT* dst, const VARIANT* src, USHORT flags, VARTYPE vt);
}

// ---- IDispatch
struct ITypeInfo;

struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  SCODE scode;
};

inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x400;

struct ZORAL_API IDispatch : IUnknown {
  STDMETHOD(GetTypeInfoCount)(UINT* count) = 0;
  STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** info) = 0;
  STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
  STDMETHOD(Invoke)(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                    EXCEPINFO* excep, UINT* argErr) = 0;
};
ZORAL_DEFINE_IID(IDispatch, "{00020400-0000-0000-C000-000000000046}");
