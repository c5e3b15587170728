/*
 * Tests LayerObject through Pair, which lists IFirst and ISecond and counts live instances in
 * live. It covers one identity for IUnknown, narrowing by Offers, refusal of aggregation, and a
 * fault that fails a single query.
 */
#include "platform/com/LayerObject.h"

#include <gtest/gtest.h>

namespace {

struct IFirst : IUnknown {
  STDMETHOD_(int, First)() = 0;
};
struct ISecond : IUnknown {
  STDMETHOD_(int, Second)() = 0;
};
struct IUnanswered : IUnknown {};

}  // namespace

ZORAL_DEFINE_IID(IFirst, "{5C2B9A10-1111-4B7E-9C1D-000000000001}");
ZORAL_DEFINE_IID(ISecond, "{5C2B9A10-1111-4B7E-9C1D-000000000002}");
ZORAL_DEFINE_IID(IUnanswered, "{5C2B9A10-1111-4B7E-9C1D-000000000003}");

namespace {

// Counts live objects so a test sees the last Release destroy the object.
int live = 0;

class Pair : public platform::com::LayerObject<IFirst, ISecond> {
 public:
  explicit Pair(bool offerSecond) : offerSecond_(offerSecond) { ++live; }
  ~Pair() override { --live; }
  STDMETHODIMP_(int) First() override { return 1; }
  STDMETHODIMP_(int) Second() override { return 2; }

 protected:
  // ISecond is answered only when the constructor was given true; IFirst is always offered.
  bool Offers(REFIID riid) const override { return riid != IID_ISecond || offerSecond_; }

 private:
  bool offerSecond_;
};

template <class T>
using ComPtr = platform::com::ComRef<T>;

template <class Q, class T>
ComPtr<Q> QueryAs(T* from) {
  ComPtr<Q> result;
  // The HRESULT is dropped here; an empty result is how callers see that the query failed.
  from->QueryInterface(InterfaceId<Q>::value, reinterpret_cast<void**>(result.put()));
  return result;
}

TEST(LayerObject, AnswersItsInterfacesWithOneIdentityAndDiesWithItsLastReference) {
  {
    ComPtr<IFirst> first;
    ASSERT_EQ(platform::com::CreateLayerObject<Pair>(nullptr, IID_PPV_ARGS(first.put()), true), S_OK);
    EXPECT_EQ(live, 1);
    auto second = QueryAs<ISecond>(first.get());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Second(), 2);
    // Both queries answer IUnknown with the IFirst base, so the two pointers are equal.
    EXPECT_EQ(QueryAs<IUnknown>(first.get()).get(), QueryAs<IUnknown>(second.get()).get());

    // A non-null start, so the test can see the failed query clear it.
    void* none = &live;
    EXPECT_EQ(first->QueryInterface(InterfaceId<IUnanswered>::value, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // The null check comes first, so no reference is taken.
    EXPECT_EQ(first->QueryInterface(IID_IFirst, nullptr), E_POINTER);
  }
  // Leaving the scope released first, second and the temporaries. The last Release deleted the
  // Pair.
  EXPECT_EQ(live, 0);
}

TEST(LayerObject, OffersNarrowsTheInterfacesAndAggregationIsRefused) {
  ComPtr<IFirst> first;
  // false is forwarded to Pair's constructor, so Offers hides ISecond.
  ASSERT_EQ(platform::com::CreateLayerObject<Pair>(nullptr, IID_PPV_ARGS(first.put()), false), S_OK);
  EXPECT_FALSE(QueryAs<ISecond>(first.get()));

  ComPtr<IUnknown> aggregated;
  // Refused before any object is built, so the out pointer stays empty.
  EXPECT_EQ(platform::com::CreateLayerObject<Pair>(first.get(), IID_PPV_ARGS(aggregated.put()), true),
            CLASS_E_NOAGGREGATION);
  EXPECT_FALSE(aggregated);
}

TEST(LayerObject, AQueryCanBeMadeToFail) {
  platform::fault::Scope faults;
  ComPtr<IFirst> first;
  ASSERT_EQ(platform::com::CreateLayerObject<Pair>(nullptr, IID_PPV_ARGS(first.put()), true), S_OK);
  // The fault's subject is the braced text of the IID, the same text QueryInterface passes to
  // Take.
  platform::fault::FailNext("QueryInterface", E_OUTOFMEMORY, platform::GuidToString(IID_ISecond));
  ComPtr<ISecond> second;
  EXPECT_EQ(first->QueryInterface(IID_PPV_ARGS(second.put())), E_OUTOFMEMORY);
  // The failure applied only to the next query, so the same query now succeeds.
  EXPECT_EQ(first->QueryInterface(IID_PPV_ARGS(second.put())), S_OK);
}

}  // namespace
