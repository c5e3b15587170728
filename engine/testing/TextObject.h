#pragma once
// A text object for tests, named after a module file of the test's choosing
// (a style folder in a private place), held as the host holds one: through
// IZRText2 with a reference of its own.
#include <string>

#include "engine/ModuleFile.h"
#include "engine/TextBase.h"
#include "platform/atl/atl.h"

class TestTextObject final : public TextBase {
 public:
  // A new object whose style folder is `directory` + `base` + "\" and whose
  // text-style files are named after `base`; the caller holds its one reference.
  static CComPtr<IZRText2> Make(const std::string& directory, const std::string& base,
                                TestTextObject** object = nullptr) {
    CComPtr<IZRText2> text;
    auto* made = new TestTextObject(ModuleFile{"", directory, base});
    text.Attach(made);
    if (object) *object = made;
    return text;
  }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != InterfaceId<IZRText>::value && riid != InterfaceId<IZRText2>::value)
      return E_NOINTERFACE;
    *ppv = static_cast<IZRText2*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  explicit TestTextObject(const ModuleFile& file) : TextBase(file) {}

  ULONG refs_ = 1;
};
