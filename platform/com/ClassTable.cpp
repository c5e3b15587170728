#include "platform/com/ClassTable.h"

#include <algorithm>

#include "platform/com/RefCounted.h"
#include "platform/com/com.h"

namespace platform::com {
namespace {

// The class object of a built-in class: CreateInstance calls its creator. The
// platform never unloads, so LockServer has nothing to keep.
class BuiltinClassFactory final : public RefCounted<IClassFactory> {
 public:
  explicit BuiltinClassFactory(CreatorFn creator) : creator_(creator) {}

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    return creator_(outer, riid, ppv);
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  CreatorFn creator_;
};

}  // namespace

ClassTable& ClassTable::Instance() {
  // Made on first use: built-ins register from static initialisers of other files.
  static ClassTable table;
  return table;
}

DWORD ClassTable::Register(REFCLSID clsid, IUnknown* classObject, DWORD context) {
  classObject->AddRef();
  std::lock_guard lock(lock_);
  registrations_.push_back({clsid, context, nextCookie_, classObject});
  return nextCookie_++;
}

ComRef<IUnknown> ClassTable::Revoke(DWORD cookie) {
  std::lock_guard lock(lock_);
  auto it = std::find_if(registrations_.begin(), registrations_.end(),
                         [&](const Registration& r) { return r.cookie == cookie; });
  if (it == registrations_.end()) return {};
  auto held = ComRef<IUnknown>::Adopt(it->classObject);
  registrations_.erase(it);
  return held;
}

void ClassTable::RegisterBuiltin(REFCLSID clsid, CreatorFn creator) {
  std::lock_guard lock(lock_);
  builtins_[clsid] = creator;
}

ComRef<IUnknown> ClassTable::Find(REFCLSID clsid, DWORD context) {
  std::lock_guard lock(lock_);
  // The newest registration wins, so a test's fake hides a built-in or an older fake.
  for (auto it = registrations_.rbegin(); it != registrations_.rend(); ++it)
    if (it->clsid == clsid && (it->context & context)) return ComRef<IUnknown>::Share(it->classObject);
  auto builtin = builtins_.find(clsid);
  if (builtin == builtins_.end() || !(context & CLSCTX_INPROC_SERVER)) return {};
  return ComRef<IUnknown>::Adopt(new BuiltinClassFactory(builtin->second));
}

void RegisterBuiltinClass(REFCLSID clsid, CreatorFn creator) { ClassTable::Instance().RegisterBuiltin(clsid, creator); }

}  // namespace platform::com
