#pragma once
// The classes registered in the process: class objects registered with
// CoRegisterClassObject (newest first) and the layer's built-in classes. Object
// creation asks here before the registry.
#include <map>
#include <mutex>
#include <vector>

#include "platform/com/ComRef.h"
#include "platform/com/builtin.h"

namespace platform::com {

class ClassTable {
 public:
  static ClassTable& Instance();

  // Holds a reference on `classObject` until revoked; returns the cookie.
  DWORD Register(REFCLSID clsid, IUnknown* classObject, DWORD context);
  // The revoked class object's reference (for the caller to release outside the
  // table's lock), or nothing when the cookie is not registered.
  ComRef<IUnknown> Revoke(DWORD cookie);
  void RegisterBuiltin(REFCLSID clsid, CreatorFn creator);
  // The class object for `clsid` in one of the `context` bits, or nothing.
  ComRef<IUnknown> Find(REFCLSID clsid, DWORD context);

 private:
  struct Registration {
    CLSID clsid;
    DWORD context;
    DWORD cookie;
    IUnknown* classObject;  // one reference held
  };

  std::mutex lock_;
  std::vector<Registration> registrations_;
  std::map<CLSID, CreatorFn, GuidLess> builtins_;
  DWORD nextCookie_ = 1;
};

}  // namespace platform::com
