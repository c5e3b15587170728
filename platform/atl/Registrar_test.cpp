/*
 * Tests RunRegistrarScript against the registry. Each test constructs a
 * testing_support::PrivateRegistry before touching it, then runs scripts and checks the result
 * through registry.Text() snapshots, KeyExists, StringValue or direct Win32 calls. kClassScript
 * with kModule stands for a typical class registration. The tests cover repeated registration,
 * ForceRemove, unregistration that spares keys and values the script does not own, refusal of bad
 * syntax or of keys the registry cannot hold with nothing changed, and a registry failure returned
 * as an HRESULT.
 */
#include "platform/atl/Registrar.h"

#include <gtest/gtest.h>

#include "platform/base/fault.h"
#include "platform/registry/registry.h"
#include "platform/registry/testing/PrivateRegistry.h"

namespace {

using platform::atl::RunRegistrarScript;

// A class registration as the style modules write it: two ProgIDs, the class
// key force-removed and re-created under a CLSID key that is never removed.
constexpr std::string_view kClassScript = R"(
HKCR
{
	Module.Style.1 = s 'Style Class'
	{
		CLSID = s '{470743b2-e826-0e40-8ba5-a1d079505356}'
	}
	Module.Style = s 'Style Class'
	{
		CLSID = s '{470743b2-e826-0e40-8ba5-a1d079505356}'
		CurVer = s 'Module.Style.1'
	}
	NoRemove CLSID
	{
		ForceRemove {470743B2-E826-0E40-8BA5-A1D079505356} = s 'Style Class'
		{
			ProgID = s 'Module.Style.1'
			VersionIndependentProgID = s 'Module.Style'
			ForceRemove 'Programmable'
			InprocServer32 = s '%MODULE%'
			val TypeLib = s '{}'
			val Count = d 42
			'Implemented Categories' = s '%Module%'
			{
				{390F9E99-171D-4A3B-A185-A0E495BA86D0}
			}
		}
	}
}
)";

// The path holds a quote and a '%', so the tests show replacement text going in as is: the quote
// does not close the quoted text and the '%' starts no new replacement. The script spells it
// %Module%, which still matches MODULE because names compare without regard to case.
const platform::atl::RegistrarReplacements kModule = {{"MODULE", "/opt/it's 100%/Module.so"}};
// Upper case, as the ForceRemove key in kClassScript names it; the ProgIDs' CLSID values use lower
// case.
constexpr const char* kClassKey = "CLSID\\{470743B2-E826-0E40-8BA5-A1D079505356}";

using testing_support::KeyExists;

// A name of nullptr or "" reads the key's default value; the tests below expect an absent value to
// read as "<missing>".
std::string Text(HKEY root, const std::string& path, const char* name) {
  return testing_support::StringValue(root, path, name);
}

// RegCreateKeyExA also creates any missing keys above path. ASSERT_EQ may only be used in a
// function returning void, which is why this returns nothing.
void CreateKey(HKEY root, const char* path) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST(Registrar, RegisteringTwiceGivesTheSameContent) {
  testing_support::PrivateRegistry registry;
  // Another class registered after this one stays after it.
  constexpr std::string_view other = "HKCR { NoRemove CLSID { ForceRemove {00000000-0000-0000-0000-00000000000C} } }";
  ASSERT_EQ(RunRegistrarScript(kClassScript, kModule, true), S_OK);
  ASSERT_EQ(RunRegistrarScript(other, {}, true), S_OK);
  const std::string once = registry.Text();
  // The second run force-removes the class key again. It is emptied in place, not deleted and
  // re-created, so it stays before {...000C} and the text comes out unchanged.
  ASSERT_EQ(RunRegistrarScript(kClassScript, kModule, true), S_OK);
  EXPECT_EQ(registry.Text(), once);

  const std::string cls = kClassKey;
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "Module.Style.1\\CLSID", nullptr), "{470743b2-e826-0e40-8ba5-a1d079505356}");
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "Module.Style\\CurVer", ""), "Module.Style.1");
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, cls, nullptr), "Style Class");
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, cls + "\\InprocServer32", nullptr), "/opt/it's 100%/Module.so");
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, cls, "TypeLib"), "{}");
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, cls + "\\Implemented Categories", nullptr), "/opt/it's 100%/Module.so");
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, cls + "\\Programmable"));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, cls + "\\Implemented Categories\\{390F9E99-171D-4A3B-A185-A0E495BA86D0}"));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, kClassKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  // bytes is the buffer size, the 4 bytes of a DWORD, which is what `val Count = d 42` stores.
  DWORD count = 0, bytes = 4, type = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Count", nullptr, &type, reinterpret_cast<BYTE*>(&count), &bytes), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(count, 42u);
  RegCloseKey(key);
}

// The stale keys exist before the first registration. Implemented Categories is not itself
// ForceRemove, but it sits under the force-removed class key, so its foreign subkey goes too.
TEST(Registrar, ForceRemoveWipesWhatWasUnderTheKey) {
  testing_support::PrivateRegistry registry;
  const std::string cls = kClassKey;
  CreateKey(HKEY_CLASSES_ROOT, (cls + "\\Implemented Categories\\{00000000-0000-0000-0000-00000000000A}").c_str());
  CreateKey(HKEY_CLASSES_ROOT, (cls + "\\Programmable\\Stale").c_str());
  ASSERT_EQ(RunRegistrarScript(kClassScript, kModule, true), S_OK);
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, cls + "\\Implemented Categories\\{00000000-0000-0000-0000-00000000000A}"));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, cls + "\\Implemented Categories\\{390F9E99-171D-4A3B-A185-A0E495BA86D0}"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, cls + "\\Programmable\\Stale"));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, cls + "\\Programmable"));
}

TEST(Registrar, UnregisterRemovesWhatTheScriptOwns) {
  testing_support::PrivateRegistry registry;
  // A foreign class under CLSID, created before registering, must survive unregistration.
  CreateKey(HKEY_CLASSES_ROOT, "CLSID\\{00000000-0000-0000-0000-00000000000B}");
  ASSERT_EQ(RunRegistrarScript(kClassScript, kModule, true), S_OK);
  // Someone else's subkey under a key the script would remove keeps that key.
  CreateKey(HKEY_CLASSES_ROOT, "Module.Style\\Foreign");

  ASSERT_EQ(RunRegistrarScript(kClassScript, kModule, false), S_OK);
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Module.Style.1"));
  // Module.Style still holds a subkey the script did not remove, so it stays, while its own CurVer
  // is deleted.
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "Module.Style\\Foreign"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Module.Style\\CurVer"));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "CLSID\\{00000000-0000-0000-0000-00000000000B}"));

  // Unregistering what is not there succeeds and leaves CLSID even when empty.
  RegDeleteTreeA(HKEY_CLASSES_ROOT, "CLSID\\{00000000-0000-0000-0000-00000000000B}");
  // {...000B} is gone and CLSID is now empty, yet NoRemove keeps it. Keys that are already missing
  // do not make the run fail.
  ASSERT_EQ(RunRegistrarScript(kClassScript, kModule, false), S_OK);
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "CLSID"));
}

TEST(Registrar, UnregisterRemovesNamedValuesOfKeptKeys) {
  testing_support::PrivateRegistry registry;
  // Uses the full root name and a quoted hex number; 0x2A is 42.
  constexpr std::string_view script =
      "HKEY_CURRENT_USER { NoRemove Software { NoRemove Settings { val Mine = s 'x' val Number = d '0x2A' } } }";
  ASSERT_EQ(RunRegistrarScript(script, {}, true), S_OK);
  // A value the script does not name, set on the root of HKEY_CURRENT_USER, must survive
  // unregistration.
  ASSERT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "Theirs", 0, REG_SZ, reinterpret_cast<const BYTE*>("y"), 2),
            ERROR_SUCCESS);
  EXPECT_EQ(Text(HKEY_CURRENT_USER, "Software\\Settings", "Mine"), "x");
  ASSERT_EQ(RunRegistrarScript(script, {}, false), S_OK);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Settings"));
  EXPECT_EQ(Text(HKEY_CURRENT_USER, "Software\\Settings", "Mine"), "<missing>");
  EXPECT_EQ(Text(HKEY_CURRENT_USER, "", "Theirs"), "y");
}

TEST(Registrar, BadSyntaxChangesNothing) {
  testing_support::PrivateRegistry registry;
  ASSERT_EQ(RunRegistrarScript(kClassScript, kModule, true), S_OK);
  const std::string before = registry.Text();
  // Each broken script starts with this valid part. The checks below therefore show that the whole
  // script is read before anything is written, in both directions.
  const std::string good = "HKCR { Fresh = s 'x' } ";
  for (const std::string& script : {
           good + "HKCR { Broken = s 'x' ",         // unbalanced braces
           good + "HKXX { A }",                     // unknown root
           good + "HKCR { A = s '%NOPE%' }",        // unknown replacement
           good + "HKCR { A = s 'unterminated }",   // open quote
           good + "HKCR { A = d 'twelve' }",        // not a number
           good + "HKCR { A = b '00' }",            // unknown value type
           good + "HKCR { A { val = s 'x' } }",     // value without a name
           good + "HKCR { = }",                     // no key name
       }) {
    for (bool doRegister : {true, false})
      EXPECT_EQ(RunRegistrarScript(script, kModule, doRegister), DISP_E_EXCEPTION) << script;
    EXPECT_EQ(registry.Text(), before) << script;
  }
}

// A script of keys nested `depth` deep below `root`, each named `name`.
std::string NestedScript(const std::string& root, int depth, const std::string& name = "k") {
  // For example, NestedScript("HKCU", 2) builds "HKCU {", then " 'k' {" twice, then " }" twice and
  // a final " }", giving "HKCU { 'k' { 'k' { } } }". With name "", each level is the empty quoted
  // name ''.
  std::string script = root + " {";
  for (int i = 0; i < depth; ++i) script += " '" + name + "' {";
  for (int i = 0; i < depth; ++i) script += " }";
  return script + " }";
}

// The script with its first key named 'a\b': two levels in one name.
std::string TwoLevelsFirst(std::string script) { return script.replace(script.find("'k'"), 3, "'a\\b'"); }

TEST(Registrar, KeysTheRegistryCannotHoldAreRefusedBeforeAnythingChanges) {
  testing_support::PrivateRegistry registry;
  struct Case {
    const char* what;
    std::string script;
    HRESULT want;
  };
  // The labels show the limits. HKCR keys count below SOFTWARE\Classes, so 510 + 2 = 512 levels.
  // 'a\b' counts as two levels, so 511 keys with that one make 512. A name may have 255
  // characters. The 100 000-deep unnamed nesting is refused as well.
  const Case cases[] = {
      {"512 levels", NestedScript("HKCU", 512), S_OK},
      {"513 levels", NestedScript("HKCU", 513), DISP_E_EXCEPTION},
      {"510 levels below SOFTWARE\\Classes", NestedScript("HKCR", 510), S_OK},
      {"511 levels below SOFTWARE\\Classes", NestedScript("HKCR", 511), DISP_E_EXCEPTION},
      {"512 levels, two of them in one name", TwoLevelsFirst(NestedScript("HKCU", 511)), S_OK},
      {"513 levels, two of them in one name", TwoLevelsFirst(NestedScript("HKCU", 512)), DISP_E_EXCEPTION},
      {"a name of 255 characters", NestedScript("HKCU", 2, std::string(255, 'n')), S_OK},
      {"a name of 256 characters", NestedScript("HKCU", 2, std::string(256, 'n')), DISP_E_EXCEPTION},
      {"a NUL in a key name", "HKCU { 'a" + std::string(1, '\0') + "b' }", DISP_E_EXCEPTION},
      {"a NUL in a value name", "HKCU { A { val 'v" + std::string(1, '\0') + "w' = d 1 } }", DISP_E_EXCEPTION},
      {"nesting without names, 100 000 deep", NestedScript("HKCU", 100'000, ""), DISP_E_EXCEPTION},
  };
  // A key exists first, so before is not empty and every case must leave it as it was.
  ASSERT_EQ(RunRegistrarScript("HKCU { Existing = s 'x' }", kModule, true), S_OK);
  const std::string before = registry.Text();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Unregistering reads the script as registering does, and the deep keys
    // are not there: the cases stay quick and change nothing.
    EXPECT_EQ(RunRegistrarScript(c.script, kModule, false), c.want);
    EXPECT_EQ(registry.Text(), before);
  }
  // The cases above only unregister, so the name-length limit is checked once more while
  // registering. Unlike those cases, this run leaves keys behind.
  EXPECT_EQ(RunRegistrarScript(NestedScript("HKCU", 2, std::string(255, 'n')), kModule, true), S_OK);
  EXPECT_EQ(RunRegistrarScript(NestedScript("HKCU", 2, std::string(256, 'n')), kModule, true), DISP_E_EXCEPTION);
}

TEST(Registrar, RegistryFailuresComeBackAsHresults) {
  testing_support::PrivateRegistry registry;
  platform::fault::Scope faults;
  // The next RegCreateKeyExW fails with ERROR_ACCESS_DENIED (5). HRESULT_FROM_WIN32(5) is
  // 0x80070005, which is E_ACCESSDENIED.
  platform::fault::FailNext("RegCreateKeyExW", ERROR_ACCESS_DENIED);
  EXPECT_EQ(RunRegistrarScript(kClassScript, kModule, true), E_ACCESSDENIED);
}

}  // namespace
