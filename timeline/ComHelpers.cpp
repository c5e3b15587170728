/*
 * Converts class ids between narrow text and CLSID through wide buffers of kTextChars, probes
 * classes by creating them through IDispatch, and adds effect nodes to a timeline. Each helper
 * reports failure only through its result: GUID_NULL, an empty text, false or an HRESULT.
 */
#include "timeline/ComHelpers.h"

#include "platform/win32/codepage.h"
#include "timeline/WriterSupport.h"

namespace {

// Room for a class id's text and its terminator, with some to spare.
constexpr std::size_t kTextChars = 50;

}  // namespace

CLSID StringToCLSID(const char* text) {
  if (!text) return GUID_NULL;
  WCHAR wide[kTextChars];
  // mbstowcs writes at most kTextChars units. A 49-character text gives 49, and its terminator
  // goes in wide[49]. A 50-character text gives 50 and is refused. An unconvertible text gives
  // (size_t)-1, which is also refused.
  const std::size_t units = mbstowcs(wide, text, kTextChars);
  // A text that fills the buffer has no terminator in it: no class id is that long.
  if (units >= kTextChars) return GUID_NULL;
  wide[units] = u'\0';
  CLSID clsid = GUID_NULL;
  if (FAILED(CLSIDFromString(wide, &clsid))) return GUID_NULL;
  return clsid;
}

const char* CLSIDToString(REFCLSID clsid) {
  // A single static buffer, shared by every call.
  static char text[kTextChars];
  // Cleared first, so a failing StringFromCLSID yields "" and not the previous text.
  text[0] = '\0';
  LPOLESTR wide = nullptr;
  if (SUCCEEDED(StringFromCLSID(clsid, &wide)) && wide) {
    // wcstombs returns -1 on an unconvertible character and leaves the buffer unterminated when
    // full, so both cases are handled.
    if (wcstombs(text, wide, kTextChars) == static_cast<std::size_t>(-1)) text[0] = '\0';
    text[kTextChars - 1] = '\0';
  }
  // Runs on every path; CoTaskMemFree accepts null.
  CoTaskMemFree(wide);
  return text;
}

bool IsCreatable(REFCLSID clsid) {
  CComPtr<IDispatch> object;
  return SUCCEEDED(object.CoCreateInstance(clsid, nullptr, CLSCTX_ALL)) && object;
}

bool HasDispatchMember(REFCLSID clsid, BSTR member) {
  CComBSTR name;
  // The CComBSTR now owns `member`, so it is freed on every return below.
  name.Attach(member);
  if (!IsCreatable(clsid)) return false;
  CComPtr<IDispatch> object;
  // A second instance; the one made by IsCreatable was already released.
  if (FAILED(object.CoCreateInstance(clsid, nullptr, CLSCTX_ALL)) || !object) return false;
  LPOLESTR names[] = {name};
  DISPID id = DISPID_UNKNOWN;
  // A lookup can succeed and still leave a negative id such as DISPID_UNKNOWN, and that counts as
  // no member.
  return SUCCEEDED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id)) && id >= 0;
}

HRESULT AddTimelineEffect(IAMTimeline* timeline, IUnknown* target, double start, double stop, REFCLSID clsid,
                          IAMTimelineObj** node) {
  // Cleared first, so every failure leaves the caller's pointer null.
  if (node) *node = nullptr;
  if (!timeline) return E_POINTER;
  CComPtr<IAMTimelineObj> effect;
  DESTL_RETURN_IF_FAILED(timeline->CreateEmptyNode(&effect, TIMELINE_MAJOR_TYPE_EFFECT));
  DESTL_RETURN_IF_FAILED(effect->SetSubObjectGUID(clsid));
  DESTL_RETURN_IF_FAILED(effect->SetStartStop2(start, stop));
  CComPtr<IAMTimelineEffectable> effectable;
  DESTL_RETURN_IF_FAILED(destl::Query(target, effectable));
  // Priority -1 appends after the target's effects.
  DESTL_RETURN_IF_FAILED(effectable->EffectInsBefore(effect, -1));
  // Hands the reference to the caller; without `node`, the CComPtr releases it on return.
  if (node) *node = effect.Detach();
  return S_OK;
}
