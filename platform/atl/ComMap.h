#pragma once
// COM maps: the table of interfaces a class answers in QueryInterface.
//
//   BEGIN_COM_MAP(Widget)
//     COM_INTERFACE_ENTRY(IWidget)                 // the first entry is the object's IUnknown
//     COM_INTERFACE_ENTRY2(IDispatch, IWidgetDual)  // IDispatch as reached through IWidgetDual
//     COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_marshaler)
//     COM_INTERFACE_ENTRY_CHAIN(WidgetBase)         // then whatever the base class's map answers
//   END_COM_MAP()
//
// Each entry casts the object to the interface itself, so an interface that
// lives on a second base sub-object is found at its own address.
#include "platform/com/unknown.h"

namespace ATL {

struct _ATL_INTMAP_ENTRY {
  const IID* piid;  // null: a chain entry (with `delegate`) or the end of the map (without)
  // The object's own interface `piid` (as IUnknown; same address under the COM layout).
  IUnknown* (*cast)(void* self);
  // Asks another object: an aggregated inner object, or a base class's map.
  HRESULT (*delegate)(void* self, REFIID iid, void** ppv);
};

namespace detail {
template <class T, class I, class Via = I>
IUnknown* ComMapCast(void* self) {
  return static_cast<I*>(static_cast<Via*>(static_cast<T*>(self)));
}
}  // namespace detail

// Looks `iid` up in a COM map and hands out an interface with one added reference.
// IUnknown is always the first entry's interface, which gives the object its identity.
inline HRESULT AtlInternalQueryInterface(void* self, const _ATL_INTMAP_ENTRY* entries, REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (iid == IID_IUnknown) {
    IUnknown* identity = entries[0].cast(self);
    identity->AddRef();
    *ppv = identity;
    return S_OK;
  }
  for (const _ATL_INTMAP_ENTRY* entry = entries; entry->piid || entry->delegate; ++entry) {
    if (!entry->piid) {
      if (entry->delegate(self, iid, ppv) == S_OK) return S_OK;
      continue;
    }
    if (*entry->piid != iid) continue;
    if (entry->delegate) return entry->delegate(self, iid, ppv);
    IUnknown* found = entry->cast(self);
    found->AddRef();
    *ppv = found;
    return S_OK;
  }
  return E_NOINTERFACE;
}

}  // namespace ATL

#define BEGIN_COM_MAP(x)                                                          \
 public:                                                                          \
  using _ComMapClass = x;                                                         \
  HRESULT _InternalQueryInterface(REFIID iid, void** ppv) {                       \
    return ::ATL::AtlInternalQueryInterface(this, _GetEntries(), iid, ppv);       \
  }                                                                               \
  IUnknown* GetUnknown() { return _GetEntries()[0].cast(this); }                  \
  static const ::ATL::_ATL_INTMAP_ENTRY* _GetEntries() {                          \
    static constexpr ::ATL::_ATL_INTMAP_ENTRY _entries[] = {

#define COM_INTERFACE_ENTRY(I) {&InterfaceId<I>::value, &::ATL::detail::ComMapCast<_ComMapClass, I>, nullptr},

#define COM_INTERFACE_ENTRY_IID(iid, I) {&(iid), &::ATL::detail::ComMapCast<_ComMapClass, I>, nullptr},

#define COM_INTERFACE_ENTRY2(I, Via) \
  {&InterfaceId<I>::value, &::ATL::detail::ComMapCast<_ComMapClass, I, Via>, nullptr},

// Hands `iid` to the inner object held in the IUnknown* member `punk`.
#define COM_INTERFACE_ENTRY_AGGREGATE(iid, punk)                            \
  {&(iid), nullptr, [](void* self, REFIID riid, void** ppv) -> HRESULT {    \
     IUnknown* inner = static_cast<_ComMapClass*>(self)->punk;              \
     return inner ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE;       \
   }},

#define COM_INTERFACE_ENTRY_CHAIN(classname)                                              \
  {nullptr, nullptr, [](void* self, REFIID riid, void** ppv) -> HRESULT {                 \
     classname* base = static_cast<_ComMapClass*>(self);                                  \
     return ::ATL::AtlInternalQueryInterface(base, classname::_GetEntries(), riid, ppv);  \
   }},

#define END_COM_MAP()       \
  {nullptr, nullptr, nullptr} \
  }                         \
  ;                         \
  return _entries;          \
  }
