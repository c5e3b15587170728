// CComPtr and CComQIPtr against a hand-counted object, so that every AddRef
// and Release the pointers make can be seen.
#include "platform/atl/CComPtr.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/atl/testing/TestInterfaces.h"

using ATL::CComPtr;
using ATL::CComQIPtr;

namespace {

// Counts its references; never deletes itself (it lives on the test's stack)
// but remembers whether the count ever dropped to zero.
class Counted : public IAtlTestFirst, public IAtlTestSecond {
 public:
  // Answers IUnknown with the IAtlTestFirst pointer, so both interfaces share one identity for
  // IsEqualObject and CComQIPtr<IUnknown>. An unknown iid clears *ppv and adds no reference.
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IAtlTestFirst)
      *ppv = static_cast<IAtlTestFirst*>(this);
    else if (iid == IID_IAtlTestSecond)
      *ppv = static_cast<IAtlTestSecond*>(this);
    else
      return *ppv = nullptr, E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  // Returns the new count without deleting; reachedZero records any pass through zero, which the
  // same-object assignment test checks.
  STDMETHOD_(ULONG, Release)() override {
    if (--refs == 0) reachedZero = true;
    return refs;
  }
  STDMETHOD_(int, First)() override { return 1; }
  STDMETHOD_(int, Second)() override { return 2; }

  IAtlTestFirst* first() { return this; }
  IAtlTestSecond* second() { return this; }

  ULONG refs = 0;
  bool reachedZero = false;
};

TEST(CComPtr, HoldsOneReferenceForItsLifetime) {
  Counted object;
  {
    // p takes the count to 1 and the copy to 2. The move keeps 2, and the scope's end releases
    // each held reference once, back to 0.
    CComPtr<IAtlTestFirst> p(object.first());
    EXPECT_EQ(object.refs, 1u);
    CComPtr<IAtlTestFirst> copy(p);
    EXPECT_EQ(object.refs, 2u);
    CComPtr<IAtlTestFirst> moved(std::move(copy));
    EXPECT_EQ(object.refs, 2u) << "a move transfers the reference";
    EXPECT_EQ(copy.p, nullptr);
    EXPECT_EQ(moved->First(), 1);
  }
  EXPECT_EQ(object.refs, 0u);
}

TEST(CComPtr, AssignmentAddsTheNewReferenceBeforeReleasingTheOld) {
  Counted object;
  // The extra reference brackets p's construction, so p ends up holding the object's only
  // reference at count 1. Releasing before adding would then go 1 to 0 and set reachedZero.
  object.AddRef();  // the caller's own reference
  CComPtr<IAtlTestFirst> p(object.first());
  object.Release();
  ASSERT_EQ(object.refs, 1u);

  p = p.p;  // same object: must not pass through zero
  EXPECT_EQ(object.refs, 1u);
  EXPECT_FALSE(object.reachedZero);

  Counted other;
  // The old object drops from 1 to 0 and the new one rises to 1.
  p = other.first();
  EXPECT_EQ(object.refs, 0u);
  EXPECT_EQ(other.refs, 1u);
  p = nullptr;
  EXPECT_EQ(other.refs, 0u);
}

TEST(CComPtr, AttachDetachCopyToAndRelease) {
  Counted object;
  object.AddRef();
  CComPtr<IAtlTestFirst> p;
  p.Attach(object.first());
  EXPECT_EQ(object.refs, 1u) << "Attach takes over the caller's reference";

  IAtlTestFirst* out = nullptr;
  // CopyTo adds a reference for out, taking the count to 2; out->Release on the next lines
  // balances it.
  EXPECT_EQ(p.CopyTo(&out), S_OK);
  EXPECT_EQ(out, object.first());
  EXPECT_EQ(object.refs, 2u);
  EXPECT_EQ(p.CopyTo(nullptr), E_POINTER);
  out->Release();

  IAtlTestFirst* detached = p.Detach();
  EXPECT_EQ(detached, object.first());
  EXPECT_EQ(p.p, nullptr);
  EXPECT_EQ(object.refs, 1u) << "Detach hands the reference over";

  // Attach takes back the reference Detach handed out, so Release brings the count to 0.
  p.Attach(detached);
  p.Release();
  EXPECT_EQ(p.p, nullptr);
  EXPECT_EQ(object.refs, 0u);
  p.Release();  // a second Release of an empty pointer does nothing
  EXPECT_EQ(object.refs, 0u);
}

TEST(CComPtr, QueryInterfaceAndComparison) {
  Counted object;
  CComPtr<IAtlTestFirst> first(object.first());
  CComPtr<IAtlTestSecond> second;
  EXPECT_EQ(first.QueryInterface(&second), S_OK);
  EXPECT_EQ(second.p, object.second());
  EXPECT_EQ(object.refs, 2u);

  CComPtr<IAtlTestThird> third;
  EXPECT_EQ(first.QueryInterface(&third), E_NOINTERFACE);
  EXPECT_EQ(third.p, nullptr);

  EXPECT_TRUE(first == object.first());
  EXPECT_FALSE(first == nullptr);
  EXPECT_TRUE(!third);
  // IsEqualObject's temporary IUnknown pointers are released when it returns, which is why the
  // count is still 2 afterwards.
  EXPECT_TRUE(first.IsEqualObject(second)) << "two interfaces of one object";
  Counted other;
  EXPECT_FALSE(first.IsEqualObject(other.first()));
  EXPECT_EQ(object.refs, 2u) << "comparing objects leaves the counts as they were";
}

TEST(CComQIPtr, AsksForItsInterfaceWhenGivenAnother) {
  Counted object;
  {
    CComPtr<IAtlTestFirst> first(object.first());
    // IAtlTestFirst* does not convert to IAtlTestSecond*, so the IUnknown* constructor runs and
    // queries.
    CComQIPtr<IAtlTestSecond> second(first);
    EXPECT_EQ(second.p, object.second());
    EXPECT_EQ(object.refs, 2u);

    CComQIPtr<IAtlTestSecond> assigned;
    assigned = first.p;
    EXPECT_EQ(assigned.p, object.second());
    EXPECT_EQ(object.refs, 3u);

    // The failed query adds no reference; the count stays 3.
    CComQIPtr<IAtlTestThird> missing(first);
    EXPECT_EQ(missing.p, nullptr) << "an interface the object lacks leaves the pointer empty";

    CComQIPtr<IAtlTestSecond> same(object.second());
    EXPECT_EQ(object.refs, 4u) << "a pointer of its own type is only AddRef'd";

    // For IUnknown the T* constructor is excluded, so this queries IID_IUnknown and gets the
    // IAtlTestFirst pointer. The count is now 5, and it falls to 0 at the scope's end.
    CComQIPtr<IUnknown> identity(second);
    EXPECT_EQ(identity.p, static_cast<IUnknown*>(object.first()));
  }
  EXPECT_EQ(object.refs, 0u);
}

}  // namespace
