// Class factories and the module object: aggregation rules, FinalConstruct
// failures, and the module lock that objects, server locks and outside
// references to a factory hold.
#include "platform/atl/CComClassFactory.h"

#include <gtest/gtest.h>

#include "platform/atl/atl.h"
#include "platform/atl/testing/TestInterfaces.h"

namespace {

// Five fixed class IDs; the last one has no entry in the object map, for the class-not-available
// case.
inline constexpr CLSID kAggregatable = platform::Guid("{4E2FA062-EE14-40BE-98FC-A9DE262969F6}");
inline constexpr CLSID kNotAggregatable = platform::Guid("{23EC3020-CB4A-4CE9-A6FC-02DEF50A661D}");
inline constexpr CLSID kOnlyAggregatable = platform::Guid("{9A5EE7ED-1E1C-4CF8-8A90-2981C296758E}");
inline constexpr CLSID kFailing = platform::Guid("{FE82F595-DA84-495E-A4CE-6433DB82C9EA}");
inline constexpr CLSID kUnknownClass = platform::Guid("{4AE27538-F05E-449D-BF76-470D6602008C}");

// Counts the test objects constructed minus those destroyed, across every test class; SetUp resets
// it.
int liveObjects = 0;

template <class T, const CLSID* clsid>
class Counted : public IAtlTestFirst, public CComObjectRootEx<CComMultiThreadModel>, public CComCoClass<T, clsid> {
 public:
  Counted() { ++liveObjects; }
  ~Counted() { --liveObjects; }
  // UpdateRegistry does nothing for these classes.
  DECLARE_NO_REGISTRY()
  BEGIN_COM_MAP(Counted)
    COM_INTERFACE_ENTRY(IAtlTestFirst)
  END_COM_MAP()
  STDMETHOD_(int, First)() override { return 1; }
};

class Aggregatable : public Counted<Aggregatable, &kAggregatable> {};

class NotAggregatable : public Counted<NotAggregatable, &kNotAggregatable> {
 public:
  // Replaces the inherited creator, so any outer object is refused.
  DECLARE_NOT_AGGREGATABLE(NotAggregatable)
};

class OnlyAggregatable : public Counted<OnlyAggregatable, &kOnlyAggregatable> {
 public:
  // Standalone creation fails with E_FAIL, as the cases table below expects.
  DECLARE_ONLY_AGGREGATABLE(OnlyAggregatable)
};

// Fails its FinalConstruct after handing its IUnknown around, as a class whose
// free-threaded marshaler cannot be made.
class Failing : public Counted<Failing, &kFailing> {
 public:
  // Protects the reference count during FinalConstruct, so the AddRef and Release pair below does
  // not destroy the half-built object.
  DECLARE_PROTECT_FINAL_CONSTRUCT()
  HRESULT FinalConstruct() {
    GetUnknown()->AddRef();
    GetUnknown()->Release();
    return E_ACCESSDENIED;
  }
};

// Ties each CLSID to its class's creator and class factory; kUnknownClass has no entry.
BEGIN_OBJECT_MAP(kObjectMap)
  OBJECT_ENTRY(kAggregatable, Aggregatable)
  OBJECT_ENTRY(kNotAggregatable, NotAggregatable)
  OBJECT_ENTRY(kOnlyAggregatable, OnlyAggregatable)
  OBJECT_ENTRY(kFailing, Failing)
END_OBJECT_MAP()

// A stand-in outer object: the inner object only forwards to it.
class OuterStub : public IUnknown {
 public:
  // Only IUnknown is offered. refs starts at 1 and Release never deletes the stub, which lives on
  // the stack.
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    *ppv = iid == IID_IUnknown ? this : nullptr;
    return *ppv ? (AddRef(), S_OK) : E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  STDMETHOD_(ULONG, Release)() override { return --refs; }
  ULONG refs = 1;
};

class ClassFactory : public ::testing::Test {
 protected:
  void SetUp() override {
    liveObjects = 0;
    // A fresh module with this map is set up for each test; liveObjects is reset first, so counts
    // start at zero.
    module_.Init(kObjectMap, nullptr);
  }
  CComPtr<IClassFactory> Factory(REFCLSID clsid) {
    CComPtr<IClassFactory> factory;
    // The HRESULT is checked inside each call, so a failed lookup also fails the test that asked
    // for the factory.
    EXPECT_EQ(module_.GetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    return factory;
  }
  CComModule module_;
};

TEST_F(ClassFactory, AggregationRules) {
  OuterStub outer;
  struct Case {
    const char* what;
    const CLSID* clsid;
    bool aggregated;
    const IID* iid;
    HRESULT want;
  };
  const Case cases[] = {
      {"standalone", &kAggregatable, false, &IID_IAtlTestFirst, S_OK},
      {"aggregated, asking IUnknown", &kAggregatable, true, &IID_IUnknown, S_OK},
      {"aggregated, asking another interface", &kAggregatable, true, &IID_IAtlTestFirst, CLASS_E_NOAGGREGATION},
      {"not aggregatable, standalone", &kNotAggregatable, false, &IID_IUnknown, S_OK},
      {"not aggregatable, aggregated", &kNotAggregatable, true, &IID_IUnknown, CLASS_E_NOAGGREGATION},
      {"only aggregatable, standalone", &kOnlyAggregatable, false, &IID_IUnknown, E_FAIL},
      {"only aggregatable, aggregated", &kOnlyAggregatable, true, &IID_IUnknown, S_OK},
      {"standalone, interface it lacks", &kAggregatable, false, &IID_IAtlTestSecond, E_NOINTERFACE},
  };
  for (const Case& c : cases) {
    CComPtr<IUnknown> object;
    // The outer object is passed only in aggregated cases; the requested IID then decides whether
    // the factory refuses.
    HRESULT hr = Factory(*c.clsid)->CreateInstance(c.aggregated ? &outer : nullptr, *c.iid,
                                                   reinterpret_cast<void**>(&object));
    EXPECT_EQ(hr, c.want) << c.what;
    EXPECT_EQ(object.p != nullptr, SUCCEEDED(c.want)) << c.what;
    // A failed creation must leave no object alive, including E_NOINTERFACE after the object was
    // built.
    EXPECT_EQ(liveObjects, SUCCEEDED(c.want) ? 1 : 0) << c.what << ": a refused object is destroyed";
    object.Release();
    EXPECT_EQ(liveObjects, 0) << c.what;
    // refs back at 1 shows that no outcome left a reference on the stub.
    EXPECT_EQ(outer.refs, 1u) << c.what << ": the inner object holds no reference on its outer";
  }
}

TEST_F(ClassFactory, FinalConstructFailureDestroysTheObjectAndIsReturned) {
  // The out pointer is preset to a non-null value to show that a failed CreateInstance clears it.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(Factory(kFailing)->CreateInstance(nullptr, IID_IUnknown, &object), E_ACCESSDENIED);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(liveObjects, 0);
  // Zero locks shows that the destroyed object gave back the module lock it took.
  EXPECT_EQ(module_.GetLockCount(), 0);
}

TEST_F(ClassFactory, EveryLiveObjectAndServerLockHoldsTheModule) {
  CComPtr<IClassFactory> factory = Factory(kAggregatable);
  // A client's reference on a factory holds the module, so it cannot unload.
  EXPECT_EQ(module_.DllCanUnloadNow(), S_FALSE) << "a client holds the factory";
  CComPtr<IUnknown> a, b;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&a)), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&b)), S_OK);
  // Three locks: one for the factory the client holds and one for each object.
  EXPECT_EQ(module_.GetLockCount(), 3);
  factory->LockServer(TRUE);
  factory.Release();
  EXPECT_EQ(module_.GetLockCount(), 3) << "two objects and one server lock";
  a.Release();
  b.Release();
  EXPECT_EQ(module_.DllCanUnloadNow(), S_FALSE);
  // A newly fetched factory releases the lock taken through the earlier one, since the server lock
  // belongs to the module, not to a factory.
  Factory(kAggregatable)->LockServer(FALSE);
  EXPECT_EQ(module_.GetLockCount(), 0);
  EXPECT_EQ(module_.DllCanUnloadNow(), S_OK);
}

TEST_F(ClassFactory, ModuleServesOneFactoryPerClassInItsMap) {
  // Two fetches return the same factory object for one class.
  EXPECT_EQ(Factory(kAggregatable).p, Factory(kAggregatable).p);
  EXPECT_NE(Factory(kAggregatable).p, Factory(kNotAggregatable).p);
  EXPECT_EQ(module_.GetLockCount(), 0) << "the module's own reference on a factory holds no lock";

  void* out = reinterpret_cast<void*>(1);
  // The out pointer is cleared even when the class is unknown.
  EXPECT_EQ(module_.GetClassObject(kUnknownClass, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  // A known class asked for an interface its factory lacks gives E_NOINTERFACE rather than a
  // factory.
  EXPECT_EQ(module_.GetClassObject(kAggregatable, IID_IAtlTestFirst, &out), E_NOINTERFACE);

  // After Term, even a class in the map is no longer served.
  module_.Term();
  EXPECT_EQ(module_.GetClassObject(kAggregatable, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE)
      << "a terminated module serves nothing";
}

TEST_F(ClassFactory, ObjectsMadeOutsideTheFactoryHoldTheModuleToo) {
  CComPtr<IAtlTestFirst> object;
  // The class's static CreateInstance bypasses the factory but still takes a module lock for its
  // object.
  ASSERT_EQ(Aggregatable::CreateInstance(&object), S_OK);
  EXPECT_EQ(module_.GetLockCount(), 1);
  object.Release();
  EXPECT_EQ(module_.GetLockCount(), 0);
}

}  // namespace
