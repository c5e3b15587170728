#include "platform/msxml/DomDocument.h"

#include <climits>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/des/Guarded.h"
#include "platform/win32/codepage.h"
#include "platform/win32/paths.h"

namespace platform::msxml {
namespace {

using des::Guarded;

// The path a load names: a BSTR, directly or by reference. Like every Windows
// path it ends at its first NUL.
std::optional<std::u16string_view> PathOf(const VARIANT& source) {
  BSTR path = nullptr;
  if (source.vt == VT_BSTR)
    path = source.bstrVal;
  else if (source.vt == (VT_BSTR | VT_BYREF) && source.byref)
    path = *static_cast<BSTR*>(source.byref);
  else
    return std::nullopt;
  std::u16string_view text(path ? path : u"", SysStringLen(path));
  return text.substr(0, text.find(u'\0'));
}

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole file, read through the layer's file calls and closed again; nullopt
// when it cannot be opened or read. The layer's file calls take ANSI paths: a
// path the ANSI code page cannot express names no file they can open.
std::optional<std::string> ReadWholeFile(std::u16string_view path) {
  std::string ansi = ToNarrow(path, CP_ACP);
  if (ansi.empty() || ToWide(ansi, CP_ACP) != path) return std::nullopt;
  std::unique_ptr<std::FILE, FileClose> file(FOpen(ansi, "rb"));
  if (!file) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  while (std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get())) {
    bytes.append(chunk, n);
    if (bytes.size() > INT_MAX) return std::nullopt;  // beyond what the parser takes
  }
  if (std::ferror(file.get())) return std::nullopt;
  return bytes;
}

// Nothing is ever resolved or validated here; asking for it cannot be honoured.
HRESULT OnlyOff(std::string_view call, VARIANT_BOOL on) {
  return Guarded(call, "", [&] { return on == VARIANT_FALSE ? S_OK : E_NOTIMPL; });
}

}  // namespace

STDMETHODIMP DomDocument::QueryInterface(REFIID riid, void** ppv) {
  if (riid != IID_IXMLDOMNode) return DomNodeBase::QueryInterface(riid, ppv);
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (auto code = fault::Take("QueryInterface", GuidToString(riid))) return *code;
  *ppv = static_cast<IXMLDOMNode*>(this);
  AddRef();
  return S_OK;
}

// A load always completes before it returns, which an asynchronous load may do too.
STDMETHODIMP DomDocument::put_async(VARIANT_BOOL) {
  return Guarded("IXMLDOMDocument::put_async", "", [] { return S_OK; });
}

STDMETHODIMP DomDocument::put_validateOnParse(VARIANT_BOOL isValidating) {
  return OnlyOff("IXMLDOMDocument::put_validateOnParse", isValidating);
}

STDMETHODIMP DomDocument::put_resolveExternals(VARIANT_BOOL isResolving) {
  return OnlyOff("IXMLDOMDocument::put_resolveExternals", isResolving);
}

STDMETHODIMP DomDocument::load(VARIANT xmlSource, VARIANT_BOOL* isSuccessful) {
  auto path = PathOf(xmlSource);
  return Guarded("IXMLDOMDocument::load", path ? NativePath(*path) : std::string(), [&] {
    if (!isSuccessful) return E_POINTER;
    *isSuccessful = VARIANT_FALSE;
    if (!path) return E_INVALIDARG;
    tree_ = XmlTree::Empty();
    auto bytes = ReadWholeFile(*path);
    auto parsed = bytes ? XmlTree::Parse(*bytes) : nullptr;
    if (!parsed) return S_FALSE;
    tree_ = std::move(parsed);
    *isSuccessful = VARIANT_TRUE;
    return S_OK;
  });
}

}  // namespace platform::msxml
