// The proof module, a COM server built with the frame, used as the host and the
// editing timeline use the real modules: registered into a private registry,
// created by class id and ProgID, aggregated, set up through IDispatch, and
// unloaded when its last object goes.
#include <gtest/gtest.h>

#include <string>

#include "platform/atl/atl.h"
#include "tests/proofmodule/ProofInterfaces.h"
#include "tests/support/ServerModuleTest.h"
#include "tests/support/TempDir.h"

namespace {

// The sections of the registry file that name the proof module's class, ProgIDs,
// type library or category, in file order.
std::string ProofSections(const std::string& file) {
  // The strings are the start of the class id, the common start of both ProgIDs and the start of
  // the type library id. The category's section needs no string of its own: its key sits under the
  // class's CLSID key, so its name already carries 8265E6EB.
  return testing_support::RegistrySections(file, {"8265E6EB", "ProofModule.", "01B82E54"});
}

// Each test gets a fresh ServerModuleTest around the proof module's build. The tests use its
// module_ (exports, load state, path substitution) and its private registry_.
class ProofModule : public testing_support::ServerModuleTest {
 protected:
  ProofModule() : ServerModuleTest(ZORAL_PROOF_MODULE) {}

  // Calls one of the module's exports by name, such as DllRegisterServer, and hands back its
  // HRESULT.
  HRESULT CallExport(const char* name) { return module_.CallExport(name); }
  HRESULT CanUnloadNow() { return module_.CanUnloadNow(); }
  // EXPECT_EQ is used, not ASSERT_EQ, because gtest allows ASSERT only in functions returning
  // void. A failed creation still records a failure and returns a null pointer, which callers
  // check.
  CComPtr<IProofWidget> Create() {
    CComPtr<IProofWidget> widget;
    EXPECT_EQ(widget.CoCreateInstance(CLSID_ProofWidget, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    return widget;
  }

  // TMPDIR points at the private registry's folder while the fixture lives. This member is built
  // after the base class, so registry_ already exists when its folder is read.
  testing_support::ScopedEnv tmp_{"TMPDIR", registry_.dir().str()};
};

// What registration writes, in file order; %MODULE% stands for the module's path
// and %MODULEDIR% for its folder.
constexpr std::string_view kRegisteredKeys = R"([HKEY_LOCAL_MACHINE\SOFTWARE\Classes\ProofModule.ProofWidget.1]
@="ProofWidget Class"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\ProofModule.ProofWidget.1\CLSID]
@="{8265E6EB-92CF-440B-876A-AD81BED4998B}"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\ProofModule.ProofWidget]
@="ProofWidget Class"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\ProofModule.ProofWidget\CLSID]
@="{8265E6EB-92CF-440B-876A-AD81BED4998B}"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\ProofModule.ProofWidget\CurVer]
@="ProofModule.ProofWidget.1"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{8265E6EB-92CF-440B-876A-AD81BED4998B}]
@="ProofWidget Class"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{8265E6EB-92CF-440B-876A-AD81BED4998B}\ProgID]
@="ProofModule.ProofWidget.1"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{8265E6EB-92CF-440B-876A-AD81BED4998B}\VersionIndependentProgID]
@="ProofModule.ProofWidget"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{8265E6EB-92CF-440B-876A-AD81BED4998B}\Programmable]

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{8265E6EB-92CF-440B-876A-AD81BED4998B}\InprocServer32]
@="%MODULE%"
"ThreadingModel"="Apartment"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{8265E6EB-92CF-440B-876A-AD81BED4998B}\TypeLib]
@="{01B82E54-3824-4467-82CD-FEEA25600F77}"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{8265E6EB-92CF-440B-876A-AD81BED4998B}\Implemented Categories\{1F2DAAC3-774C-4B57-BC1E-406D4EF70042}]

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\TypeLib\{01B82E54-3824-4467-82CD-FEEA25600F77}\1.0]
@="ProofModule 1.0 Type Library"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\TypeLib\{01B82E54-3824-4467-82CD-FEEA25600F77}\1.0\0\win32]
@="%MODULE%"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\TypeLib\{01B82E54-3824-4467-82CD-FEEA25600F77}\1.0\FLAGS]
@="8"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\TypeLib\{01B82E54-3824-4467-82CD-FEEA25600F77}\1.0\HELPDIR]
@="%MODULEDIR%"

)";

TEST_F(ProofModule, RegisterWritesTheClassProgIdsCategoryAndTypeLibrary) {
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  // WithPaths puts the module's real path and folder in place of %MODULE% and %MODULEDIR%, so the
  // whole expected text is compared in one go.
  EXPECT_EQ(ProofSections(registry_.Text()), module_.WithPaths(kRegisteredKeys));
  // CallExport must free whatever it loaded to call the export.
  EXPECT_FALSE(module_.IsLoaded()) << "registering left nothing loaded";
}

TEST_F(ProofModule, RegisteringTwiceGivesTheSameFile) {
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  const std::string once = registry_.Text();
  // A second registration over existing keys must neither duplicate nor reorder anything.
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  EXPECT_EQ(registry_.Text(), once);
}

TEST_F(ProofModule, UnregisterRemovesTheKeysAndKeepsTheClsidRoot) {
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  ASSERT_EQ(CallExport("DllUnregisterServer"), S_OK);
  const std::string file = registry_.Text();
  EXPECT_EQ(ProofSections(file), "");
  // The shared CLSID root holds other classes, so unregistering removes only the proof class's
  // keys beneath it.
  EXPECT_NE(file.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID]\n"), std::string::npos);
  CLSID clsid{};
  // With the ProgID key gone, resolving the name fails as an unknown class string rather than
  // returning a stale id.
  EXPECT_EQ(CLSIDFromProgID(u"ProofModule.ProofWidget", &clsid), CO_E_CLASSSTRING);
}

TEST_F(ProofModule, UnregisteredClassFailsWithoutLoadingAnything) {
  CComPtr<IProofWidget> widget;
  // Without registration, creation fails at the registry lookup, before the module file is opened.
  EXPECT_EQ(widget.CoCreateInstance(CLSID_ProofWidget, nullptr, CLSCTX_INPROC_SERVER), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(widget.p, nullptr);
  EXPECT_FALSE(module_.IsLoaded());
}

class RegisteredProofModule : public ProofModule {
 protected:
  // The base SetUp runs first so the fixture is ready before the export is called. A failed
  // registration stops the test at once.
  void SetUp() override {
    ProofModule::SetUp();
    ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  }
};

TEST_F(RegisteredProofModule, CreatesByClassIdAndByProgId) {
  CComPtr<IProofWidget> byClassId = Create();
  ASSERT_NE(byClassId.p, nullptr);
  EXPECT_TRUE(module_.IsLoaded());

  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"ProofModule.ProofWidget", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_ProofWidget);
  ASSERT_EQ(CLSIDFromProgID(u"ProofModule.ProofWidget.1", &clsid), S_OK);
  CComPtr<IProofWidget> byProgId;
  ASSERT_EQ(byProgId.CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER), S_OK);

  // Two objects, each with its own state.
  byClassId->Add(2);
  // Trace: byClassId holds 2 and byProgId holds 5. Reading byClassId's total gives 2, not 7, so
  // the two objects share no counter.
  byProgId->Add(5);
  LONG total = 0;
  byClassId->get_Total(&total);
  EXPECT_EQ(total, 2);
  // IsEqualObject compares the objects' IUnknown identities, so distinct instances compare
  // unequal.
  EXPECT_FALSE(byClassId.IsEqualObject(byProgId));
}

TEST_F(RegisteredProofModule, CanUnloadOnlyWithoutLiveObjectsAndServerLocks) {
  CComPtr<IProofWidget> widget = Create();
  // CanUnloadNow answers S_FALSE while either count is above zero: live objects, or server locks.
  EXPECT_EQ(CanUnloadNow(), S_FALSE) << "a live object";
  widget.Release();
  EXPECT_EQ(CanUnloadNow(), S_OK);

  CComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_ProofWidget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  // The lock outlives the factory pointer. After the release below, only the lock keeps the module
  // in.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  factory.Release();
  EXPECT_EQ(CanUnloadNow(), S_FALSE) << "a server lock";
  CoFreeUnusedLibraries();
  EXPECT_TRUE(module_.IsLoaded()) << "a locked server stays loaded";

  // A fresh class object is fetched because the first one was released. LockServer(FALSE) balances
  // the earlier TRUE.
  ASSERT_EQ(CoGetClassObject(CLSID_ProofWidget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory.Release();
  EXPECT_EQ(CanUnloadNow(), S_OK);
}

TEST_F(RegisteredProofModule, CoFreeUnusedLibrariesUnloadsTheModuleWhenTheLastObjectGoes) {
  CComPtr<IProofWidget> first = Create();
  CComPtr<IProofWidget> second = Create();
  first.Release();
  // Only the first of two objects is gone, so CanUnloadNow still answers no and the module stays.
  CoFreeUnusedLibraries();
  EXPECT_TRUE(module_.IsLoaded()) << "one object still lives";
  second.Release();
  CoFreeUnusedLibraries();
  EXPECT_FALSE(module_.IsLoaded());

  // And loads again for the next object.
  EXPECT_NE(Create().p, nullptr);
}

TEST_F(RegisteredProofModule, MarshalerAnswersIMarshalForTheObject) {
  CComPtr<IProofWidget> widget = Create();
  // The widget aggregates the free-threaded marshaler under its controlling unknown. So IMarshal
  // comes back from a query, yet its identity, and any further queries through it, lead to the
  // widget.
  CComQIPtr<IMarshal> marshal(widget);
  ASSERT_NE(marshal.p, nullptr);
  EXPECT_TRUE(marshal.IsEqualObject(widget)) << "IMarshal's IUnknown is the widget's";
  CComQIPtr<IProofSettings> settings(marshal);
  EXPECT_NE(settings.p, nullptr) << "the marshaler hands other interfaces back to the widget";
}

// The interface of an outer object that aggregates a ProofWidget (Holder, below).
struct ZORAL_API IProofOuter : IUnknown {
  // Returns a fixed 7 so a test can tell that a call reached Holder rather than the inner object.
  STDMETHOD_(int, Outer)() = 0;
};

}  // namespace

ZORAL_DEFINE_IID(IProofOuter, "{45916528-A06D-42E6-91B1-F99F7EED04C5}");

namespace {

// Aggregates a ProofWidget and shows its interfaces as its own.
class Holder : public IProofOuter, public CComObjectRootEx<CComSingleThreadModel> {
 public:
  // Guards Holder's reference count during FinalConstruct. The inner object's AddRef and Release
  // on its outer cannot then destroy Holder before it is built.
  DECLARE_PROTECT_FINAL_CONSTRUCT()
  DECLARE_GET_CONTROLLING_UNKNOWN()
  BEGIN_COM_MAP(Holder)
    COM_INTERFACE_ENTRY(IProofOuter)
    COM_INTERFACE_ENTRY_AGGREGATE(IID_IProofWidget, inner_.p)
    COM_INTERFACE_ENTRY_AGGREGATE(IID_IProofSettings, inner_.p)
  END_COM_MAP()
  HRESULT FinalConstruct() {
    // The inner object is created with Holder as its controlling unknown and asked for IUnknown.
    // Aggregation allows only that interface (see AggregationMustAskForIUnknown), and the answer
    // is the inner's non-delegating IUnknown.
    return CoCreateInstance(CLSID_ProofWidget, GetControllingUnknown(), CLSCTX_INPROC_SERVER, IID_IUnknown,
                            reinterpret_cast<void**>(&inner_));
  }
  STDMETHOD_(int, Outer)() override { return 7; }

 private:
  // Released when Holder is destroyed, which is how releasing the outer object also frees the
  // inner one.
  CComPtr<IUnknown> inner_;
};

TEST_F(RegisteredProofModule, AggregatesInsideAnOuterObject) {
  CComObject<Holder>* created = nullptr;
  ASSERT_EQ(CComObject<Holder>::CreateInstance(&created), S_OK);
  CComPtr<IProofOuter> outer(created);

  CComQIPtr<IProofWidget> widget(outer);
  ASSERT_NE(widget.p, nullptr);
  widget->Add(3);
  LONG total = 0;
  widget->get_Total(&total);
  EXPECT_EQ(total, 3);

  // Queries through an aggregated interface go to the outer object, so both report Holder's
  // IUnknown.
  EXPECT_TRUE(widget.IsEqualObject(outer)) << "the inner object's identity is the outer's";
  CComQIPtr<IProofOuter> back(widget);
  ASSERT_NE(back.p, nullptr) << "the inner object answers the outer's interfaces";
  EXPECT_EQ(back->Outer(), 7);
  CComQIPtr<IMarshal> marshal(widget);
  // Holder's map forwards only IProofWidget and IProofSettings to the inner object. A query for
  // IMarshal therefore finds no entry.
  EXPECT_EQ(marshal.p, nullptr) << "the outer object does not show the inner's marshaler";

  EXPECT_EQ(CanUnloadNow(), S_FALSE);
  widget.Release();
  back.Release();
  outer.Release();
  // All three outer references must go before Holder is destroyed, and only then is the inner
  // widget freed.
  EXPECT_EQ(CanUnloadNow(), S_OK) << "releasing the outer object releases the inner";
}

TEST_F(RegisteredProofModule, AggregationMustAskForIUnknown) {
  CComObject<Holder>* created = nullptr;
  ASSERT_EQ(CComObject<Holder>::CreateInstance(&created), S_OK);
  CComPtr<IProofOuter> outer(created);
  // Preset to a non-null value so the test can see the failing call clear the out pointer.
  void* inner = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_ProofWidget, outer, CLSCTX_INPROC_SERVER, IID_IProofWidget, &inner),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(inner, nullptr);
}

// Sets a property the way the editing timeline's property setter does: by name,
// then one put with the value as it comes.
HRESULT PutByName(IDispatch* dispatch, const char16_t* name, CComVariant value, UINT* argErr = nullptr) {
  // GetIDsOfNames takes a non-const array of names, hence the const_cast.
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  // A property put must pass its value as the one named argument, with the id DISPID_PROPERTYPUT.
  DISPID named = DISPID_PROPERTYPUT;
  // The order is arguments, named-argument ids, argument count, named count: one value, and it is
  // the named one.
  DISPPARAMS params{&value, &named, 1, 1};
  // No result and no exception information are asked for. argErr, when given, receives the index
  // of a rejected argument.
  return dispatch->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                          argErr);
}

std::u16string Describe(IProofWidget* widget) {
  CComBSTR text;
  // The HRESULT is ignored. Tests compare the text alone.
  widget->Describe(&text);
  return std::u16string(text.View());
}

TEST_F(RegisteredProofModule, DispatchPutsReachTheSettersWithCoercion) {
  CComPtr<IDispatch> dispatch;
  ASSERT_EQ(dispatch.CoCreateInstance(CLSID_ProofWidget, nullptr, CLSCTX_INPROC_SERVER), S_OK);
  CComQIPtr<IProofWidget> widget(dispatch);

  EXPECT_EQ(PutByName(dispatch, u"Speed", CComVariant(0.25)), S_OK) << "R8 to R4";
  // Lower-case "count" and, below, upper-case "RATIO" show that names are looked up without regard
  // to case.
  EXPECT_EQ(PutByName(dispatch, u"count", CComVariant(u"3")), S_OK) << "text to I4";
  EXPECT_EQ(PutByName(dispatch, u"RATIO", CComVariant(1.5f)), S_OK) << "R4 to R8";
  EXPECT_EQ(PutByName(dispatch, u"Label", CComVariant(12)), S_OK) << "I4 to text";
  EXPECT_EQ(PutByName(dispatch, u"Enabled", CComVariant(u"True")), S_OK) << "text to BOOL";
  // Trace: 0.25 narrowed to float prints as 0.25, the I4 12 becomes the text "12", and "True"
  // becomes VARIANT_TRUE, stored as Enabled=1.
  EXPECT_EQ(Describe(widget), u"Speed=0.25;Count=3;Ratio=1.5;Label=12;Enabled=1");

  // Preset to 9 so the test can see Invoke overwrite it with 0, the index of the single argument.
  UINT argErr = 9;
  EXPECT_EQ(PutByName(dispatch, u"Count", CComVariant(u"many"), &argErr), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argErr, 0u);
  // 1e12 is far above the largest LONG, so the coercion to I4 overflows rather than truncating.
  EXPECT_EQ(PutByName(dispatch, u"Count", CComVariant(1e12)), DISP_E_OVERFLOW);
  EXPECT_EQ(PutByName(dispatch, u"Colour", CComVariant(1)), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(Describe(widget), u"Speed=0.25;Count=3;Ratio=1.5;Label=12;Enabled=1") << "refused puts change nothing";

  // DISPID 1 is Speed. The member table lists only puts, so a get on it finds no member.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  CComVariant result;
  EXPECT_EQ(dispatch->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND)
      << "the properties are put-only";
}

}  // namespace
