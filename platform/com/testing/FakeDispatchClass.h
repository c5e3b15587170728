#pragma once
// A class that a test registers in the process under a chosen class id, in
// place of an installed module: its objects answer IDispatch and know a chosen
// list of member names. It counts the objects made and those still alive, and
// is revoked when it goes (its objects may outlive it).
//
// Failures: CoCreateInstance has its own fault rule (subject the class id's
// text), a query of an object the rule "QueryInterface" (subject the interface
// id's text), and the rule "IDispatch::GetIDsOfNames" fails a name lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/fault.h"
#include "platform/com/LayerObject.h"
#include "platform/com/com.h"

namespace platform::com::testing {

class FakeDispatchClass {
 public:
  // COM must be entered on the calling thread.
  explicit FakeDispatchClass(REFCLSID clsid, std::vector<std::u16string> members = {})
      : state_(std::make_shared<State>()) {
    state_->members = std::move(members);
    auto factory = MakeLayerObject<Factory>(state_);
    EXPECT_EQ(CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_), S_OK);
  }
  ~FakeDispatchClass() { CoRevokeClassObject(cookie_); }
  FakeDispatchClass(const FakeDispatchClass&) = delete;
  FakeDispatchClass& operator=(const FakeDispatchClass&) = delete;

  int Creations() const { return state_->creations; }
  int Alive() const { return state_->alive; }

 private:
  struct State {
    std::vector<std::u16string> members;
    std::atomic<int> creations{0};
    std::atomic<int> alive{0};
  };

  class Object final : public LayerObject<IDispatch> {
   public:
    explicit Object(std::shared_ptr<State> state) : state_(std::move(state)) {
      ++state_->creations;
      ++state_->alive;
    }
    ~Object() override { --state_->alive; }

    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
      if (!count) return E_POINTER;
      *count = 0;
      return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return DISP_E_BADINDEX; }
    // Member names compare without regard to ASCII case, as dispatch names do.
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
      if (!names || !ids) return E_POINTER;
      if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
      if (auto code = platform::fault::Take("IDispatch::GetIDsOfNames")) return *code;
      HRESULT hr = S_OK;
      for (UINT i = 0; i < count; ++i) {
        ids[i] = Find(names[i] ? std::u16string_view(names[i]) : std::u16string_view());
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
      }
      return hr;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
      return id >= 0 && static_cast<std::size_t>(id) < state_->members.size() ? S_OK : DISP_E_MEMBERNOTFOUND;
    }

   private:
    static char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }
    DISPID Find(std::u16string_view name) const {
      const auto& members = state_->members;
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (std::equal(members[i].begin(), members[i].end(), name.begin(), name.end(),
                       [](char16_t a, char16_t b) { return Lower(a) == Lower(b); }))
          return static_cast<DISPID>(i);
      }
      return DISPID_UNKNOWN;
    }

    std::shared_ptr<State> state_;
  };

  class Factory final : public LayerObject<IClassFactory> {
   public:
    explicit Factory(std::shared_ptr<State> state) : state_(std::move(state)) {}
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
      return CreateLayerObject<Object>(outer, riid, ppv, state_);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

   private:
    std::shared_ptr<State> state_;
  };

  std::shared_ptr<State> state_;
  DWORD cookie_ = 0;
};

}  // namespace platform::com::testing
