// Class ids as text ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}") and ProgIDs, the
// names under HKEY_CLASSES_ROOT that stand for a class id.
#include <cstring>
#include <string>

#include "platform/com/ClassesRoot.h"
#include "platform/com/com.h"

namespace {

std::u16string_view WideView(LPCOLESTR text) { return {text, std::char_traits<char16_t>::length(text)}; }

// The text in task memory, for the caller to free with CoTaskMemFree.
HRESULT TaskMemText(std::u16string_view text, LPOLESTR* out) {
  if (!out) return E_INVALIDARG;
  *out = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
  if (!*out) return E_OUTOFMEMORY;
  std::memcpy(*out, text.data(), text.size() * sizeof(OLECHAR));
  (*out)[text.size()] = u'\0';
  return S_OK;
}

}  // namespace

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = GUID_NULL;
  if (!text) return S_OK;  // no text stands for the null class id
  if (text[0] == u'{') return platform::ParseGuid(WideView(text), *clsid) ? S_OK : CO_E_CLASSSTRING;
  // Anything else may be a ProgID.
  return SUCCEEDED(CLSIDFromProgID(text, clsid)) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid) {
  if (!iid) return E_INVALIDARG;
  *iid = GUID_NULL;
  if (!text) return S_OK;
  return platform::ParseGuid(WideView(text), *iid) ? S_OK : E_INVALIDARG;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) { return TaskMemText(platform::GuidToWide(clsid), text); }

HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return TaskMemText(platform::GuidToWide(iid), text); }

INT StringFromGUID2(REFGUID guid, LPOLESTR buffer, INT chars) {
  std::u16string text = platform::GuidToWide(guid);
  INT needed = static_cast<INT>(text.size() + 1);
  if (!buffer || chars < needed) return 0;
  std::memcpy(buffer, text.c_str(), static_cast<std::size_t>(needed) * sizeof(OLECHAR));
  return needed;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
  if (!progId || !clsid) return E_INVALIDARG;
  *clsid = GUID_NULL;
  std::u16string name(WideView(progId));
  platform::registry::ScopedKey key;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, name.c_str(), 0, KEY_QUERY_VALUE, key.out()) != ERROR_SUCCESS)
    return CO_E_CLASSSTRING;  // no such ProgID
  auto text = platform::com::ClassesRootDefault(name + u"\\CLSID");
  if (!text) return REGDB_E_CLASSNOTREG;  // a ProgID that names no class
  return platform::ParseGuid(std::u16string_view(*text), *clsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId) {
  if (!progId) return E_INVALIDARG;
  *progId = nullptr;
  auto text = platform::com::ClassesRootDefault(u"CLSID\\" + platform::GuidToWide(clsid) + u"\\ProgID");
  if (!text) return REGDB_E_CLASSNOTREG;
  return TaskMemText(*text, progId);
}
