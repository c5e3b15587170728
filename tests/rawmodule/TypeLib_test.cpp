// LoadTypeLib reads a module's TYPELIB resource.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/com/TypeLibText.h"
#include "platform/com/com.h"
#include "platform/win32/module.h"
#include "tests/rawmodule/ModuleEvents.h"
#include "tests/rawmodule/RawObject.h"

namespace {

// Widens each char to one char16_t without decoding, so only ASCII text passes through unchanged.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
const std::u16string kDir = Wide(ZORAL_TEST_MODULE_DIR);

// Takes ownership of a BSTR: it copies the text by its stored length and then frees it. A null
// BSTR becomes "(null)", so a missing out-value shows up in the assertion message.
std::u16string Take(BSTR text) {
  std::u16string s = text ? std::u16string(text, SysStringLen(text)) : u"(null)";
  SysFreeString(text);
  return s;
}

}  // namespace

TEST(LoadTypeLib, DescribesTheModulesLibrary) {
  ITypeLib* lib = nullptr;
  ASSERT_EQ(LoadTypeLib((kDir + u"\\RawModule.dll").c_str(), &lib), S_OK);
  // Once LoadTypeLib has returned, the module is not expected to be held loaded.
  EXPECT_EQ(GetModuleHandleA("RawModule.so"), nullptr) << "loaded only while it was read";

  TLIBATTR* attr = nullptr;
  ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, platform::Guid("{6D0B7E54-3A1F-4C8E-9B21-7F4A5C3D2E10}"));
  EXPECT_EQ(attr->wMajorVerNum, 1);
  EXPECT_EQ(attr->wMinorVerNum, 2);
  EXPECT_EQ(attr->wLibFlags, platform::com::LIBFLAG_FHASDISKIMAGE);
  EXPECT_EQ(attr->syskind, SYS_WIN32);
  lib->ReleaseTLibAttr(attr);

  // helpFile starts non-null and helpContext starts at 7, so the checks below prove that
  // GetDocumentation overwrote both.
  BSTR name = nullptr, doc = nullptr, helpFile = reinterpret_cast<BSTR>(0x1);
  DWORD helpContext = 7;
  ASSERT_EQ(lib->GetDocumentation(-1, &name, &doc, &helpContext, &helpFile), S_OK);
  EXPECT_EQ(Take(name), u"RAWMODULELib");
  EXPECT_EQ(Take(doc), u"RawModule 1.2 Type Library");
  EXPECT_EQ(helpContext, 0u);
  EXPECT_EQ(helpFile, nullptr);
  // Index 0 would be a type info, and the library reports none.
  EXPECT_EQ(lib->GetDocumentation(0, &name, nullptr, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);

  EXPECT_EQ(lib->GetTypeInfoCount(), 0u);
  // Starts non-null so the check after the failing call shows that the out-pointer was cleared.
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(0x1);
  EXPECT_EQ(lib->GetTypeInfo(0, &info), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(info, nullptr);

  ITypeLibText* text = nullptr;
  ASSERT_EQ(lib->QueryInterface(IID_PPV_ARGS(&text)), S_OK);
  ASSERT_EQ(text->Contents()->coclasses.size(), 1u);
  EXPECT_EQ(text->Contents()->coclasses[0].clsid, CLSID_RawObject);
  EXPECT_EQ(text->Contents()->interfaces[0].iid, IID_IRawObject);
  text->Release();
  // The result is 0 because the test held the library's only remaining reference.
  EXPECT_EQ(lib->Release(), 0u);
}

TEST(LoadTypeLib, ModulesWithoutALibraryCannotBeLoaded) {
  // Starts non-null so the first failing load must be seen to clear it.
  ITypeLib* lib = reinterpret_cast<ITypeLib*>(0x1);
  EXPECT_EQ(LoadTypeLib((kDir + u"/RawBare.so").c_str(), &lib), TYPE_E_CANTLOADLIBRARY);
  EXPECT_EQ(lib, nullptr);
  EXPECT_EQ(LoadTypeLib((kDir + u"/Missing.dll").c_str(), &lib), TYPE_E_CANTLOADLIBRARY);
  EXPECT_EQ(LoadTypeLib(nullptr, &lib), E_INVALIDARG);
}
