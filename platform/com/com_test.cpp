/*
 * Exercises the COM runtime's creation path on real threads. Apartments are entered and left with
 * CoInitializeEx and CoUninitialize. A FakeFactory is registered with CoRegisterClassObject and
 * then reached through CoCreateInstance or CoGetClassObject, and each test revokes its cookie
 * before the factory on its stack goes away. ComTest enters a single-threaded apartment around
 * each fixture test, while the plain TEST cases manage apartments themselves. Fault injection
 * forces chosen failures by function name and class-id text.
 */
#include "platform/com/com.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/base/fault.h"
#include "platform/com/builtin.h"

namespace {

// kUnknownClass differs from kFakeClass only in its last digit and is never registered here, so
// creating it is expected to end in REGDB_E_CLASSNOTREG.
constexpr CLSID kFakeClass = platform::Guid("{5B0F3C11-2D8E-4F6A-9C17-3E2A1B0C9D01}");
constexpr CLSID kUnknownClass = platform::Guid("{5B0F3C11-2D8E-4F6A-9C17-3E2A1B0C9D02}");

// A class object that a test registers in the process; it records what it was asked.
class FakeFactory final : public IClassFactory {
 public:
  explicit FakeFactory(HRESULT answer = S_OK) : answer_(answer) {}

  // Answers only IUnknown and IClassFactory, and adds the reference that the caller will release.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
    *ppv = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }  // lives on the test's stack
  // Counts every call and records the outer object before checking the answer, so a test also sees
  // calls that fail; riid is ignored, and the factory itself is returned as the product with one
  // more reference.
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID, void** ppv) override {
    ++creations;
    lastOuter = outer;
    *ppv = nullptr;
    if (FAILED(answer_)) return answer_;
    AddRef();
    *ppv = static_cast<IUnknown*>(this);  // the factory stands in for its product
    return S_OK;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

  // Starts at 1 for the stack object's own reference, so a count of 2 means one reference is held
  // elsewhere.
  std::atomic<ULONG> refs{1};
  int creations = 0;
  IUnknown* lastOuter = nullptr;

 private:
  HRESULT answer_;
};

// COM entered on the test's thread for the length of one test.
class ComTest : public ::testing::Test {
 protected:
  // Each fixture test runs inside one apartment entry, which TearDown leaves again.
  void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK); }
  void TearDown() override { CoUninitialize(); }
  platform::fault::Scope faults_;
};

}  // namespace

// Runs on a new thread so that the test thread's apartment state neither affects the counting nor
// is affected by it.
TEST(Apartments, CountEntriesPerThreadAndRefuseAnotherModel) {
  std::thread([] {
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(kFakeClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // Entering again in the same model returns S_FALSE and counts as a second entry, which the
    // second CoUninitialize balances; the refused model change adds no entry.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << "left COM fully, so any model again";
    CoUninitialize();
    // After the last CoUninitialize the thread is outside COM again, and CoGetClassObject checks
    // this before any lookup.
    EXPECT_EQ(CoGetClassObject(kFakeClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&object)),
              CO_E_NOTINITIALIZED);
  }).join();
}

TEST(Apartments, ThreadsOutsideComUseTheMultithreadedApartmentWhileItExists) {
  // Runs one creation on a thread that never calls CoInitializeEx, and returns its result.
  auto attempt = [] {
    HRESULT hr = E_FAIL;
    std::thread([&] {
      IUnknown* object = nullptr;
      hr = CoCreateInstance(kUnknownClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                            reinterpret_cast<void**>(&object));
    }).join();
    return hr;
  };
  EXPECT_EQ(attempt(), CO_E_NOTINITIALIZED);
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  // While the test thread holds the multithreaded apartment, the uninitialised thread passes the
  // ThreadUsesCom check and fails only at the class lookup.
  EXPECT_EQ(attempt(), REGDB_E_CLASSNOTREG) << "got as far as looking the class up";
  CoUninitialize();
  // Once the apartment is gone, the other thread is refused again.
  EXPECT_EQ(attempt(), CO_E_NOTINITIALIZED);
}

TEST_F(ComTest, RegisteredClassObjectsServeUntilRevoked) {
  FakeFactory factory;
  DWORD cookie = 0;
  // REGCLS_MULTIPLEUSE lets one registration serve several creations.
  ASSERT_EQ(CoRegisterClassObject(kFakeClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  EXPECT_EQ(factory.refs, 2u) << "the registration holds a reference";

  IUnknown* object = nullptr;
  // Context 7 is CLSCTX_INPROC_SERVER plus the handler and local-server bits, and 23 is
  // CLSCTX_ALL; a registration made for CLSCTX_INPROC_SERVER is expected to serve any context that
  // includes that bit.
  for (DWORD context : {DWORD{CLSCTX_INPROC_SERVER}, DWORD{7}, DWORD{23}}) {
    ASSERT_EQ(CoCreateInstance(kFakeClass, nullptr, context, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
    // The product is the factory itself, so this release undoes the reference that CreateInstance
    // added.
    object->Release();
  }
  EXPECT_EQ(factory.creations, 3);
  // A context without the in-process bit misses the registration, and GetClassObject never looks
  // in the registry for it.
  EXPECT_EQ(CoCreateInstance(kFakeClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);

  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  // Revoking drops the registration's reference, which leaves only the stack object's own.
  EXPECT_EQ(factory.refs, 1u);
  EXPECT_EQ(CoRevokeClassObject(cookie), MakeHr(0x800401FB));  // CO_E_OBJNOTREG
  // With the registration gone, even CLSCTX_ALL is expected to find nothing.
  EXPECT_EQ(CoCreateInstance(kFakeClass, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
}

TEST_F(ComTest, CreationArgumentsFollowComRules) {
  FakeFactory factory;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kFakeClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  FakeFactory outer;
  // Each case gives an outer object, an interface, a context, the expected result and how many
  // times the factory should be reached.
  struct Case {
    IUnknown* outer;
    REFIID riid;
    DWORD context;
    HRESULT want;
    int creations;  // reached the factory
  };
  // Aggregation is refused for any interface but IUnknown before the factory is asked; with
  // IUnknown the outer object is passed through; context 0 fails with E_INVALIDARG inside
  // GetClassObject.
  for (const Case& c : {Case{&outer, IID_IClassFactory, CLSCTX_INPROC_SERVER, CLASS_E_NOAGGREGATION, 0},
                        Case{&outer, IID_IUnknown, CLSCTX_INPROC_SERVER, S_OK, 1},
                        Case{nullptr, IID_IUnknown, 0, E_INVALIDARG, 0}}) {
    factory.creations = 0;
    IUnknown* object = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(CoCreateInstance(kFakeClass, c.outer, c.context, c.riid, reinterpret_cast<void**>(&object)), c.want);
    EXPECT_EQ(factory.creations, c.creations);
    if (SUCCEEDED(c.want)) {
      // lastOuter confirms that CoCreateInstance handed the outer object to CreateInstance
      // unchanged.
      EXPECT_EQ(factory.lastOuter, &outer);
      object->Release();
    } else {
      EXPECT_EQ(object, nullptr) << "the out pointer is cleared first";
    }
  }
  // A null out pointer is rejected with E_POINTER before any other check.
  EXPECT_EQ(CoCreateInstance(kFakeClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
  CoRevokeClassObject(cookie);
}

TEST_F(ComTest, FaultsTargetOneClassId) {
  FakeFactory factory;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kFakeClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  // This failure is keyed by lower-case class-id text and is still expected to target kFakeClass;
  // the next one uses GuidToString's own text.
  platform::fault::FailNext("CoCreateInstance", E_OUTOFMEMORY, "{5b0f3c11-2d8e-4f6a-9c17-3e2a1b0c9d01}");
  platform::fault::FailNext("CoGetClassObject", E_ACCESSDENIED, platform::GuidToString(kFakeClass));
  IUnknown* object = nullptr;
  // The armed CoCreateInstance failure is not spent by a different class id.
  EXPECT_EQ(CoCreateInstance(kUnknownClass, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG) << "another class is not affected";
  EXPECT_EQ(CoCreateInstance(kFakeClass, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            E_OUTOFMEMORY);
  // The injected failure returns before GetClassObject, so the factory is never reached.
  EXPECT_EQ(factory.creations, 0);
  // CoCreateInstance calls GetClassObject directly, so the CoGetClassObject failure was still
  // armed and is taken here.
  EXPECT_EQ(CoGetClassObject(kFakeClass, CLSCTX_ALL, nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)),
            E_ACCESSDENIED);
  // Both failures are spent, so creation now reaches the factory.
  ASSERT_EQ(CoCreateInstance(kFakeClass, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
  object->Release();
  CoRevokeClassObject(cookie);
}

namespace {
std::atomic<int> builtinCreations{0};
// Counts its calls and returns a free-threaded marshaler as the product, so a creation succeeds
// without a class of its own.
HRESULT CreateBuiltinFake(IUnknown*, REFIID riid, void** ppv) {
  ++builtinCreations;
  if (riid != IID_IUnknown) return E_NOINTERFACE;
  return CoCreateFreeThreadedMarshaler(nullptr, reinterpret_cast<IUnknown**>(ppv));
}
}  // namespace

TEST_F(ComTest, BuiltinsServeInProcessUnlessARegistrationHidesThem) {
  constexpr CLSID kBuiltin = platform::Guid("{5B0F3C11-2D8E-4F6A-9C17-3E2A1B0C9D03}");
  builtinCreations = 0;  // a repeated run starts counting again
  platform::com::RegisterBuiltinClass(kBuiltin, &CreateBuiltinFake);
  IUnknown* object = nullptr;
  // Context 23 is CLSCTX_ALL, and the built-in is expected to serve it through its in-process bit.
  ASSERT_EQ(CoCreateInstance(kBuiltin, nullptr, 23, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
  object->Release();
  EXPECT_EQ(builtinCreations, 1);
  // A request for a local server alone does not reach the built-in.
  EXPECT_EQ(CoCreateInstance(kBuiltin, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);

  FakeFactory fake;
  DWORD cookie = 0;
  // A class object registered in the process under the same class id is expected to take
  // precedence over the built-in, as the two counts below show.
  ASSERT_EQ(CoRegisterClassObject(kBuiltin, &fake, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  ASSERT_EQ(CoCreateInstance(kBuiltin, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
  object->Release();
  EXPECT_EQ(fake.creations, 1);
  EXPECT_EQ(builtinCreations, 1);
  CoRevokeClassObject(cookie);
}

// The component-categories manager is expected to be creatable without any registration made by
// the test.
TEST_F(ComTest, ComponentCategoriesManagerIsBuiltIn) {
  ICatRegister* categories = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&categories)),
            S_OK);
  categories->Release();
}

// Task memory is used here without entering COM, so this test has no apartment.
TEST(TaskMemory, AllocatesReallocatesAndFails) {
  platform::fault::Scope faults;
  auto* p = static_cast<char*>(CoTaskMemAlloc(4));
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "abc", 4);
  p = static_cast<char*>(CoTaskMemRealloc(p, 64));
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "abc");
  EXPECT_EQ(CoTaskMemRealloc(p, 0), nullptr) << "a zero size frees";
  // Freeing null is expected to do nothing.
  CoTaskMemFree(nullptr);
  platform::fault::FailNext("CoTaskMemAlloc", E_OUTOFMEMORY);
  EXPECT_EQ(CoTaskMemAlloc(8), nullptr);
  // Starts non-null so that the check below shows StringFromCLSID clears it on failure.
  LPOLESTR text = reinterpret_cast<LPOLESTR>(0x1);
  platform::fault::FailNext("CoTaskMemAlloc", E_OUTOFMEMORY);
  // StringFromCLSID is expected to allocate its text through CoTaskMemAlloc, so the injected
  // allocation failure surfaces as E_OUTOFMEMORY.
  EXPECT_EQ(StringFromCLSID(kFakeClass, &text), E_OUTOFMEMORY);
  EXPECT_EQ(text, nullptr);
}
