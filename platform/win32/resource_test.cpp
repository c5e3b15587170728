/*
 * Tests the resource calls against a table registered for the test executable's own module.
 * FindResourceA is checked for how it matches text and integer names and types. LoadResource,
 * LockResource and SizeofResource are checked to hand back the table's own data. Fault rules fail
 * single calls, and a module with no table gives its own error. The fixture registers kTable on
 * construction and unregisters it on destruction, so only the TEST_F tests see it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/fault.h"
#include "platform/win32/error.h"
#include "platform/win32/module.h"

namespace {

const char kScript[] = "HKCR { }";
const char kShader[] = "float4 main() : COLOR { return 0; }";
const char kBlob[] = "blob";

// Each entry gives a type as text or as an integer (the other left null or 0), then a name the
// same way, then the data and its length without the NUL. The third entry uses integer type 10,
// the value of RT_RCDATA.
const platform::ResourceEntry kTable[] = {
    {"REGISTRY", 0, nullptr, 101, kScript, sizeof kScript - 1},
    {"RT_RCDATA", 0, nullptr, 201, kShader, sizeof kShader - 1},
    {nullptr, 10, "Named", 0, kBlob, sizeof kBlob - 1},
};

// The executable's own table, registered for one test.
class ExecutableResources : public ::testing::Test {
 protected:
  ExecutableResources() { platform::RegisterModuleResources(GetModuleHandleA(nullptr), kTable); }
  ~ExecutableResources() override { platform::UnregisterModuleResources(GetModuleHandleA(nullptr)); }
};

}  // namespace

TEST_F(ExecutableResources, NullModuleMeansTheExecutable) {
  // Text types match without regard to case: "registry" finds the "REGISTRY" entry.
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(101), "registry");
  ASSERT_NE(found, nullptr);
  // LockResource returns the table's own pointer, so equality with kScript shows that the data is
  // not copied.
  EXPECT_EQ(LockResource(LoadResource(nullptr, found)), kScript);
  EXPECT_EQ(SizeofResource(nullptr, found), sizeof kScript - 1);
  // "#101" names the same integer id as MAKEINTRESOURCEA(101), and the executable's handle finds
  // the same entry as nullptr.
  EXPECT_EQ(FindResourceA(GetModuleHandleA(nullptr), "#101", "REGISTRY"), found);
  EXPECT_NE(FindResourceA(nullptr, "NAMED", RT_RCDATA), nullptr);
}

TEST_F(ExecutableResources, TextAndIntegerKeysNeverMatchEachOther) {
  struct Case {
    LPCSTR name;
    LPCSTR type;
    DWORD error;  // 0 = found
  };
  // The text "RT_RCDATA" and the integer RT_RCDATA are different types. "10" is text while "#10"
  // is integer 10. A known type with an unknown name gives ERROR_RESOURCE_NAME_NOT_FOUND, and an
  // unknown type gives ERROR_RESOURCE_TYPE_NOT_FOUND.
  for (const Case& c : {Case{MAKEINTRESOURCEA(201), "RT_RCDATA", 0},
                        Case{MAKEINTRESOURCEA(201), RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
                        Case{"Named", "RT_RCDATA", ERROR_RESOURCE_NAME_NOT_FOUND},
                        Case{"Named", "10", ERROR_RESOURCE_TYPE_NOT_FOUND},
                        Case{"Named", "#10", 0},
                        Case{MAKEINTRESOURCEA(101), "TYPELIB", ERROR_RESOURCE_TYPE_NOT_FOUND}}) {
    // Cleared so that found cases prove the lookup leaves the last error at 0 rather than passing
    // on a stale one.
    SetLastError(0);
    HRSRC found = FindResourceA(nullptr, c.name, c.type);
    EXPECT_EQ(found == nullptr, c.error != 0) << c.error;
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(ExecutableResources, EachCallFailsByItsFaultRuleWithTheRulesError) {
  platform::fault::Scope faults;
  // The rule's subject "#201" limits it to lookups of name 201. It fails only the next such call,
  // which is why the retry below succeeds.
  platform::fault::FailNext("FindResourceA", ERROR_OUTOFMEMORY, "#201");
  EXPECT_NE(FindResourceA(nullptr, MAKEINTRESOURCEA(101), "REGISTRY"), nullptr) << "another name passes";
  EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(201), "RT_RCDATA"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OUTOFMEMORY));
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(201), "RT_RCDATA");
  ASSERT_NE(found, nullptr);

  platform::fault::FailNext("LoadResource", ERROR_INVALID_HANDLE);
  EXPECT_EQ(LoadResource(nullptr, found), nullptr);
  platform::fault::FailNext("SizeofResource", ERROR_INVALID_HANDLE);
  EXPECT_EQ(SizeofResource(nullptr, found), 0u);
  platform::fault::FailNext("LockResource", ERROR_INVALID_HANDLE);
  EXPECT_EQ(LockResource(LoadResource(nullptr, found)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // With no rule left, the same load and lock again yield the table's data.
  EXPECT_EQ(LockResource(LoadResource(nullptr, found)), kShader);
}

// The module that holds FindResourceA has no table registered. It fails with
// ERROR_RESOURCE_DATA_NOT_FOUND, not with a type or name error.
TEST(Resources, ModuleWithoutTableHasNoResourceSection) {
  HMODULE layer = platform::ModuleFromAddress(reinterpret_cast<const void*>(&FindResourceA));
  SetLastError(0);
  EXPECT_EQ(FindResourceA(layer, MAKEINTRESOURCEA(1), "TYPELIB"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
  EXPECT_EQ(LoadResource(layer, nullptr), nullptr);
  EXPECT_EQ(SizeofResource(layer, nullptr), 0u);
}
