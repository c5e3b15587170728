/*
 * Tests the aggregated and the stand-alone marshaler. The Outer fixture below counts references
 * but never frees itself, so a test can read its count. A last test checks that an injected fault
 * makes creation fail and clears the out pointer.
 */
#include <gtest/gtest.h>

#include "platform/base/fault.h"
#include "platform/com/com.h"

namespace {

constexpr IID IID_IOuterOnly = platform::Guid("{2E7D4C61-0B9A-4F35-8E12-6A5C3B9D0F71}");

// An object that aggregates the free-threaded marshaler, the way a transform
// that is reached from any apartment does.
class Outer final : public IUnknown {
 public:
  // Passing this makes Outer the controlling unknown. marshaler_ gets the inner unknown, the only
  // pointer to the marshaler's own count.
  Outer() { EXPECT_EQ(CoCreateFreeThreadedMarshaler(this, &marshaler_), S_OK); }
  ~Outer() { marshaler_->Release(); }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    *ppv = nullptr;
    // IMarshal is left to the inner unknown. Its AddRef lands on this object's count through the
    // marshaler's delegating AddRef.
    if (riid == IID_IMarshal) return marshaler_->QueryInterface(riid, ppv);
    if (riid != IID_IUnknown && riid != IID_IOuterOnly) return E_NOINTERFACE;
    *ppv = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  // Never deletes: Outer lives on the stack, and refs only records the balance.
  STDMETHODIMP_(ULONG) Release() override { return --refs; }

  ULONG refs = 1;
  IUnknown* marshaler_ = nullptr;
};

}  // namespace

TEST(FreeThreadedMarshaler, DelegatesToItsOuterObject) {
  Outer outer;
  IMarshal* marshal = nullptr;
  ASSERT_EQ(outer.QueryInterface(IID_PPV_ARGS(&marshal)), S_OK);
  // The count was 1 at construction; the query adds one through the marshaler, which forwards
  // AddRef to this object.
  EXPECT_EQ(outer.refs, 2u) << "the reference is the outer object's";

  void* back = nullptr;
  EXPECT_EQ(marshal->QueryInterface(IID_IOuterOnly, &back), S_OK);
  EXPECT_EQ(back, &outer);
  EXPECT_EQ(marshal->QueryInterface(IID_IUnknown, &back), S_OK);
  EXPECT_EQ(back, &outer) << "the aggregate has one identity";
  // 1 at start, plus one for IMarshal, plus one for each of the two queries made through it, gives
  // 4. The three Releases below bring it back to 1.
  EXPECT_EQ(outer.refs, 4u);
  marshal->Release();
  marshal->Release();
  marshal->Release();
  EXPECT_EQ(outer.refs, 1u);

  // The inner unknown answers only for the marshaler itself.
  EXPECT_EQ(outer.marshaler_->QueryInterface(IID_IOuterOnly, &back), E_NOINTERFACE);
  EXPECT_EQ(back, nullptr);
  // This query adds to the marshaler's own count, so it is released again before Outer's
  // destructor drops the last reference.
  EXPECT_EQ(outer.marshaler_->QueryInterface(IID_IUnknown, &back), S_OK);
  EXPECT_EQ(back, outer.marshaler_);
  outer.marshaler_->Release();
}

TEST(FreeThreadedMarshaler, StandsAloneWithoutAnOuterObject) {
  IUnknown* marshaler = nullptr;
  ASSERT_EQ(CoCreateFreeThreadedMarshaler(nullptr, &marshaler), S_OK);
  IMarshal* marshal = nullptr;
  ASSERT_EQ(marshaler->QueryInterface(IID_PPV_ARGS(&marshal)), S_OK);
  void* identity = nullptr;
  EXPECT_EQ(marshal->QueryInterface(IID_IUnknown, &identity), S_OK);
  // Without an outer object, the IUnknown reached through IMarshal is the inner unknown itself.
  EXPECT_EQ(identity, marshaler);
  static_cast<IUnknown*>(identity)->Release();
  marshal->Release();
  // The count runs 1 after creation, 2 after IMarshal, 3 after IUnknown, then back down to 0 here,
  // which deletes the marshaler.
  EXPECT_EQ(marshaler->Release(), 0u);
  EXPECT_EQ(CoCreateFreeThreadedMarshaler(nullptr, nullptr), E_INVALIDARG);
}

TEST(FreeThreadedMarshaler, CreationCanBeMadeToFail) {
  platform::fault::Scope faults;
  platform::fault::FailNext("CoCreateFreeThreadedMarshaler", E_OUTOFMEMORY);
  // The out pointer starts non-null so the test can see the failure path clear it.
  IUnknown* marshaler = reinterpret_cast<IUnknown*>(&marshaler);
  EXPECT_EQ(CoCreateFreeThreadedMarshaler(nullptr, &marshaler), E_OUTOFMEMORY);
  EXPECT_EQ(marshaler, nullptr);
}
