// COM maps: which sub-object each interface comes from, the object's identity,
// aggregated inner objects and chained base maps.
#include "platform/atl/ComMap.h"

#include <gtest/gtest.h>

#include "platform/atl/atl.h"
#include "platform/atl/testing/TestInterfaces.h"

namespace {

// The shape of the style classes: the first interface on the main table, the
// second on a second base sub-object, the frame's root after both.
class TwoFaces : public IAtlTestFirst, public IAtlTestSecond {
 public:
  STDMETHOD_(int, First)() override { return 1; }
  STDMETHOD_(int, Second)() override { return 2; }
};

// TwoFaces comes before the root class, so IAtlTestFirst sits at the object's start and
// IAtlTestSecond at an offset. The first map entry, IAtlTestFirst, gives the object's identity.
class TwoFacedObject : public TwoFaces, public CComObjectRootEx<CComSingleThreadModel> {
 public:
  BEGIN_COM_MAP(TwoFacedObject)
    COM_INTERFACE_ENTRY(IAtlTestFirst)
    COM_INTERFACE_ENTRY(IAtlTestSecond)
  END_COM_MAP()
};

// The returned CComPtr holds the object's one reference; the tests below count m_dwRef from that
// 1.
template <class T>
CComPtr<CComObject<T>> Create() {
  CComObject<T>* object = nullptr;
  EXPECT_EQ(CComObject<T>::CreateInstance(&object), S_OK);
  return CComPtr<CComObject<T>>(object);
}

TEST(ComMap, AnswersEachInterfaceFromItsOwnSubObject) {
  auto object = Create<TwoFacedObject>();
  CComPtr<IAtlTestFirst> first;
  CComPtr<IAtlTestSecond> second;
  ASSERT_EQ(object->QueryInterface(&first), S_OK);
  ASSERT_EQ(object->QueryInterface(&second), S_OK);
  // Each answer equals the matching static_cast, which shows that each entry's cast moved to its
  // own base sub-object.
  EXPECT_EQ(first.p, static_cast<IAtlTestFirst*>(object.p));
  EXPECT_EQ(second.p, static_cast<IAtlTestSecond*>(object.p));
  EXPECT_NE(static_cast<void*>(first.p), static_cast<void*>(second.p));
  EXPECT_EQ(first->First(), 1);
  EXPECT_EQ(second->Second(), 2) << "the second interface's calls reach the second base";
}

TEST(ComMap, IUnknownIsTheFirstEntryFromEveryInterface) {
  auto object = Create<TwoFacedObject>();
  // CComQIPtr asks through IAtlTestFirst, so the second interface is reached by a real query.
  CComQIPtr<IAtlTestSecond> second(static_cast<IAtlTestFirst*>(object.p));
  CComPtr<IUnknown> fromFirst, fromSecond;
  ASSERT_EQ(static_cast<IAtlTestFirst*>(object.p)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromFirst)),
            S_OK);
  ASSERT_EQ(second->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromSecond)), S_OK);
  EXPECT_EQ(fromFirst.p, fromSecond.p);
  // From either interface, IUnknown is the first entry's interface, IAtlTestFirst, as an IUnknown.
  EXPECT_EQ(fromFirst.p, static_cast<IUnknown*>(static_cast<IAtlTestFirst*>(object.p)));
  EXPECT_EQ(fromFirst.p, object->GetUnknown());
}

TEST(ComMap, UnknownInterfacesAndMissingOutPointer) {
  auto object = Create<TwoFacedObject>();
  // `out` starts non-null, so the check below shows that a failed query clears it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(object->QueryInterface(IID_IAtlTestThird, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // A null out-pointer is refused with E_POINTER before any lookup.
  EXPECT_EQ(object->QueryInterface(IID_IAtlTestFirst, nullptr), E_POINTER);
  EXPECT_EQ(object->m_dwRef, 1) << "failed queries add no reference";
}

// An aggregatable object answering the third interface.
int innerObjects = 0;
// innerObjects counts the live Inner objects, so the tests can see when the aggregate destroys its
// inner object.
class Inner : public IAtlTestThird, public CComObjectRootEx<CComSingleThreadModel>, public CComCoClass<Inner> {
 public:
  Inner() { ++innerObjects; }
  ~Inner() { --innerObjects; }
  BEGIN_COM_MAP(Inner)
    COM_INTERFACE_ENTRY(IAtlTestThird)
  END_COM_MAP()
  STDMETHOD_(int, Third)() override { return 3; }
};

// Holds an Inner aggregated on its own controlling unknown, as a class holds
// the free-threaded marshaler.
class Outer : public IAtlTestFirst, public CComObjectRootEx<CComSingleThreadModel> {
 public:
  // FinalConstruct creates the inner object against GetControllingUnknown, so the outer object
  // needs the protected construction and the controlling-unknown declarations.
  DECLARE_PROTECT_FINAL_CONSTRUCT()
  DECLARE_GET_CONTROLLING_UNKNOWN()
  BEGIN_COM_MAP(Outer)
    COM_INTERFACE_ENTRY(IAtlTestFirst)
    COM_INTERFACE_ENTRY_AGGREGATE(IID_IAtlTestThird, inner_.p)
  END_COM_MAP()
  HRESULT FinalConstruct() { return Inner::CreateInstance(GetControllingUnknown(), &inner_); }
  STDMETHOD_(int, First)() override { return 1; }

 private:
  // The inner object's own IUnknown; the AGGREGATE entry reads inner_.p and asks it for
  // IID_IAtlTestThird.
  CComPtr<IUnknown> inner_;
};

TEST(ComMap, AggregateEntryHandsTheInterfaceToTheInnerObject) {
  ASSERT_EQ(innerObjects, 0);
  {
    auto outer = Create<Outer>();
    ASSERT_EQ(innerObjects, 1);
    CComPtr<IAtlTestThird> third;
    ASSERT_EQ(outer->QueryInterface(&third), S_OK);
    EXPECT_EQ(third->Third(), 3);

    // The inner interface answers for the whole aggregate.
    CComPtr<IUnknown> identity;
    // The inner object answers IUnknown with the outer identity, so IAtlTestThird belongs to the
    // whole aggregate.
    ASSERT_EQ(third->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity.p, outer->GetUnknown());
    CComPtr<IAtlTestFirst> first;
    EXPECT_EQ(third.QueryInterface(&first), S_OK);

    // References through the inner interface count on the outer object.
    EXPECT_EQ(outer->m_dwRef, 4);
    // The four references are outer, third, identity and first; dropping outer leaves three, all
    // counted on the outer object.
    outer.Release();
    EXPECT_EQ(innerObjects, 1) << "the inner interface keeps the aggregate alive";
  }
  // Leaving the scope releases the last three references, which destroys Outer and, through
  // inner_, the Inner.
  EXPECT_EQ(innerObjects, 0) << "the last release destroys outer and inner";
}

// Derived puts IAtlTestSecond first, so that interface is its identity. The chain entry then runs
// Outer's map, aggregate included, for everything else.
class Derived : public IAtlTestSecond, public Outer {
 public:
  BEGIN_COM_MAP(Derived)
    COM_INTERFACE_ENTRY(IAtlTestSecond)
    COM_INTERFACE_ENTRY_CHAIN(Outer)
  END_COM_MAP()
  STDMETHOD_(int, Second)() override { return 2; }
};

TEST(ComMap, ChainEntryAsksTheBaseClassMap) {
  {
    auto derived = Create<Derived>();
    CComPtr<IAtlTestFirst> first;
    CComPtr<IAtlTestThird> third;
    // The chain entry casts to Outer* before running Outer's map, so the pointer that comes back
    // is Derived's own IAtlTestFirst sub-object.
    EXPECT_EQ(static_cast<IAtlTestSecond*>(derived.p)->QueryInterface(&first), S_OK);
    EXPECT_EQ(first.p, static_cast<IAtlTestFirst*>(derived.p));
    EXPECT_EQ(static_cast<IAtlTestSecond*>(derived.p)->QueryInterface(&third), S_OK);
    EXPECT_EQ(third->Third(), 3);
  }
  // Derived inherits Outer's FinalConstruct, so it also created an Inner; destroying Derived
  // brings the count back to 0.
  EXPECT_EQ(innerObjects, 0);
}

}  // namespace
