// LoadTypeLib: a module's type library is its TYPELIB resource 1, a text that
// says what the library holds (platform/com/TypeLibText.h).
#include <string>

#include "platform/com/RefCounted.h"
#include "platform/com/TypeLibText.h"
#include "platform/com/com.h"
#include "platform/win32/codepage.h"
#include "platform/win32/module.h"

namespace platform::com {
namespace {

class TypeLib final : public RefCounted<ITypeLib, ITypeLibText> {
 public:
  explicit TypeLib(TypeLibText contents) : contents_(std::move(contents)) {}

  // The library describes its contents by text only; it holds no type infos.
  STDMETHODIMP_(UINT) GetTypeInfoCount() override { return 0; }
  STDMETHODIMP GetTypeInfo(UINT, ITypeInfo** info) override {
    if (!info) return E_INVALIDARG;
    *info = nullptr;
    return TYPE_E_ELEMENTNOTFOUND;
  }

  STDMETHODIMP GetLibAttr(TLIBATTR** attr) override {
    if (!attr) return E_INVALIDARG;
    *attr = static_cast<TLIBATTR*>(CoTaskMemAlloc(sizeof(TLIBATTR)));
    if (!*attr) return E_OUTOFMEMORY;
    **attr = TLIBATTR{contents_.libid, contents_.lcid, SYS_WIN32, contents_.major, contents_.minor, contents_.flags};
    return S_OK;
  }
  STDMETHODIMP_(void) ReleaseTLibAttr(TLIBATTR* attr) override { CoTaskMemFree(attr); }

  STDMETHODIMP GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) override {
    if (index != -1) return TYPE_E_ELEMENTNOTFOUND;
    if (helpContext) *helpContext = 0;
    if (helpFile) *helpFile = nullptr;
    if (name && !(*name = AllocText(contents_.name))) return E_OUTOFMEMORY;
    if (doc && !(*doc = AllocText(contents_.doc))) {
      if (name) SysFreeString(*name);
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  STDMETHODIMP_(const TypeLibText*) Contents() override { return &contents_; }

 private:
  static BSTR AllocText(const std::string& utf8) {
    std::u16string wide = Utf8ToWide(utf8);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  }

  TypeLibText contents_;
};

// The TYPELIB 1 resource of the module, or nothing.
std::optional<TypeLibText> ReadTypeLibResource(HMODULE module) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), "TYPELIB");
  if (!found) return std::nullopt;
  const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
  if (!data) return std::nullopt;
  return ParseTypeLibText(std::string_view(data, SizeofResource(module, found)));
}

}  // namespace
}  // namespace platform::com

HRESULT LoadTypeLib(LPCOLESTR path, ITypeLib** lib) {
  if (!lib) return E_INVALIDARG;
  *lib = nullptr;
  if (!path) return E_INVALIDARG;
  // The module stays loaded while its resource is read (a module loaded only
  // for this is unloaded again afterwards); the library keeps its own copy.
  std::string ansiPath = platform::ToNarrow(std::u16string_view(path, WideLength(path)), CP_ACP);
  HMODULE module = ansiPath.empty() ? nullptr : LoadLibraryA(ansiPath.c_str());
  if (!module) return TYPE_E_CANTLOADLIBRARY;
  auto contents = platform::com::ReadTypeLibResource(module);
  FreeLibrary(module);
  if (!contents) return TYPE_E_CANTLOADLIBRARY;
  *lib = new platform::com::TypeLib(std::move(*contents));
  return S_OK;
}
