// A COM in-process server written by hand, without the server frame: one class,
// its class factory, a module lock count and a DllMain that reports each call.
// The tests load it the way the host loads the real modules.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/rawmodule/ModuleEvents.h"
#include "tests/rawmodule/RawObject.h"

namespace {

std::atomic<LONG> liveObjects{0};
std::atomic<LONG> moduleLocks{0};  // live objects, factory references and server locks

class RawObject final : public IRawObject {
 public:
  RawObject() {
    ++liveObjects;
    ++moduleLocks;
  }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IRawObject) return E_NOINTERFACE;
    *ppv = static_cast<IRawObject*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP LiveObjects(LONG* count) override {
    if (!count) return E_POINTER;
    *count = liveObjects;
    return S_OK;
  }

 private:
  ~RawObject() {
    --liveObjects;
    --moduleLocks;
  }
  std::atomic<ULONG> refs_{1};
};

// One factory for the module's life; each reference on it locks the module.
class RawFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++moduleLocks); }
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--moduleLocks); }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* object = new RawObject;
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    lock ? ++moduleLocks : --moduleLocks;
    return S_OK;
  }
};

RawFactory factory;

}  // namespace

RAW_EXPORT BOOL DllMain(HMODULE, DWORD reason, void* reserved) {
  AppendModuleEvent(kRawModuleEvents, reason);
  // Process exit is the one detach a test cannot read back from the environment.
  if (reason == DLL_PROCESS_DETACH && reserved) std::fputs("RawModule: detach at process exit\n", stderr);
  const char* refuse = std::getenv(kRawModuleRefuse);
  return reason == DLL_PROCESS_ATTACH && refuse && std::string_view(refuse) == "1" ? FALSE : TRUE;
}

RAW_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (clsid != CLSID_RawObject) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(riid, ppv);
}

RAW_EXPORT HRESULT DllCanUnloadNow() {
  return moduleLocks == 0 ? S_OK : S_FALSE;
}
