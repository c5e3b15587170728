// The component-categories manager: writes category descriptions and the
// categories a class implements or requires into HKEY_CLASSES_ROOT, in the keys
// Windows uses:
//   Component Categories\{CATID}            value "<locale in hex>" = description
//   CLSID\{CLSID}\Implemented Categories\{CATID}
//   CLSID\{CLSID}\Required Categories\{CATID}
#include <cstdio>
#include <iterator>
#include <string>

#include "platform/com/LayerObject.h"
#include "platform/com/builtin.h"
#include "platform/com/com.h"
#include "platform/registry/registry.h"

namespace platform::com {
namespace {

using registry::ScopedKey;

// Opens the key, or creates it along with any missing parents, with full access. The caller's
// ScopedKey closes it.
LONG CreateKey(const std::u16string& path, ScopedKey& key) {
  return RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(), nullptr);
}

// A missing key counts as removed, so unregistering something that was never registered is not an
// error.
LONG IgnoreMissing(LONG rc) { return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc; }

// "409" for 1033.
std::u16string LocaleName(LCID lcid) {
  // A 32-bit LCID needs at most 8 hex digits plus the NUL, so 16 characters are enough. The digits
  // are lower case, so 0x40C gives "40c".
  char text[16];
  std::snprintf(text, sizeof text, "%x", lcid);
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

// For example CLSID\{CLSID}\Implemented Categories.
std::u16string ClassCategoriesPath(REFCLSID clsid, const char16_t* kind) {
  return u"CLSID\\" + GuidToWide(clsid) + u"\\" + kind;
}

// A zero count with null catids is allowed. Only empty keys are made. The loop stops at the first
// key that fails, and keys already made for earlier catids stay.
HRESULT AddClassCategories(REFCLSID clsid, const char16_t* kind, ULONG count, const CATID* catids) {
  if (count && !catids) return E_POINTER;
  const std::u16string base = ClassCategoriesPath(clsid, kind);
  for (ULONG i = 0; i < count; ++i) {
    ScopedKey key;
    if (LONG rc = CreateKey(base + u"\\" + GuidToWide(catids[i]), key); rc != ERROR_SUCCESS)
      return HRESULT_FROM_WIN32(rc);
  }
  return S_OK;
}

// Removes the categories, and the class's list of them once it holds no more.
HRESULT RemoveClassCategories(REFCLSID clsid, const char16_t* kind, ULONG count, const CATID* catids) {
  if (count && !catids) return E_POINTER;
  const std::u16string base = ClassCategoriesPath(clsid, kind);
  for (ULONG i = 0; i < count; ++i) {
    std::u16string path = base + u"\\" + GuidToWide(catids[i]);
    // RegDeleteTreeW removes the category key together with anything below it.
    if (LONG rc = IgnoreMissing(RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str())); rc != ERROR_SUCCESS)
      return HRESULT_FROM_WIN32(rc);
  }
  // RegDeleteKey refuses a list that still holds categories.
  LONG rc = RegDeleteKeyW(HKEY_CLASSES_ROOT, base.c_str());
  // A missing list counts as success. So does ERROR_ACCESS_DENIED, the refusal for a list that
  // still holds other categories: that list simply stays.
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND || rc == ERROR_ACCESS_DENIED ? S_OK
                                                                                        : HRESULT_FROM_WIN32(rc);
}

// Holds no state of its own. Every method works directly on HKEY_CLASSES_ROOT.
class ComponentCategoriesMgr final : public LayerObject<ICatRegister> {
 public:
  STDMETHODIMP RegisterCategories(ULONG count, CATEGORYINFO* infos) override {
    if (count && !infos) return E_POINTER;
    for (ULONG i = 0; i < count; ++i) {
      const CATEGORYINFO& info = infos[i];
      ScopedKey key;
      LONG rc = CreateKey(u"Component Categories\\" + GuidToWide(info.catid), key);
      if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
      // szDescription is a fixed array. The view spans all of it, and the description is cut at
      // the first NUL, or runs to the end of the array if there is none.
      std::u16string_view text(info.szDescription, std::size(info.szDescription));
      std::u16string description(text.substr(0, text.find(u'\0')));
      // REG_SZ data carries its terminating NUL, so the byte count below is (length + 1) * 2.
      description.push_back(u'\0');
      // The value is named after the locale, so each locale keeps its own description under one
      // category key. Registering the same locale again overwrites its value.
      rc = RegSetValueExW(key.get(), LocaleName(info.lcid).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(description.data()),
                          static_cast<DWORD>(description.size() * sizeof(char16_t)));
      if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
    }
    return S_OK;
  }

  // Deletes the whole category key, which removes the descriptions for every locale at once.
  STDMETHODIMP UnRegisterCategories(ULONG count, CATID* catids) override {
    if (count && !catids) return E_POINTER;
    for (ULONG i = 0; i < count; ++i) {
      std::u16string path = u"Component Categories\\" + GuidToWide(catids[i]);
      if (LONG rc = IgnoreMissing(RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str())); rc != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(rc);
    }
    return S_OK;
  }

  STDMETHODIMP RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
    return AddClassCategories(clsid, kImplemented, count, catids);
  }
  STDMETHODIMP UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
    return RemoveClassCategories(clsid, kImplemented, count, catids);
  }
  STDMETHODIMP RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
    return AddClassCategories(clsid, kRequired, count, catids);
  }
  STDMETHODIMP UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
    return RemoveClassCategories(clsid, kRequired, count, catids);
  }

 private:
  static constexpr const char16_t* kImplemented = u"Implemented Categories";
  static constexpr const char16_t* kRequired = u"Required Categories";
};

}  // namespace

// An outer object gives CLASS_E_NOAGGREGATION and an interface the manager lacks gives
// E_NOINTERFACE. The tests expect *ppv nulled in both cases.
HRESULT CreateComponentCategoriesMgr(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateLayerObject<ComponentCategoriesMgr>(outer, riid, ppv);
}

}  // namespace platform::com
