#pragma once
// The registrar: runs a registrar script (the text format of ATL's .rgs scripts)
// against the registry, to register or to unregister.
//
//   HKCR
//   {
//     NoRemove CLSID
//     {
//       ForceRemove {...} = s 'Name'
//       {
//         InprocServer32 = s '%MODULE%'
//         val ThreadingModel = s 'Apartment'
//       }
//     }
//   }
//
// Register: keys are created (ForceRemove keys are emptied of everything below
// them first, in place, so they keep their place among their siblings),
// `= s '...'` sets the key's default value, `val name = s|d ...` sets a named
// value (d: decimal or 0x hex). `Delete name` deletes the key with everything
// below it. Unregister: keys are deleted depth first, except NoRemove keys (whose
// subkeys and `val` values are still visited) and keys that still hold subkeys
// the script did not remove; ForceRemove and Delete keys go whole; `val` values
// are deleted. Root names: HKCR, HKCU, HKLM, HKU or the full HKEY_... names.
// Words are separated by white space; 'quoted' names and texts may hold spaces,
// with '' for a quote. %NAME% is replaced from the replacement map (names compared
// without regard to case) inside each word, so a replacement never splits a word;
// '%%' is a single '%'.
#include <map>
#include <string>
#include <string_view>

#include "platform/base/hresult.h"

namespace platform::atl {

using RegistrarReplacements = std::map<std::string, std::string>;  // name without the %s -> text (UTF-8)

// Script and replacements are UTF-8. Returns S_OK, DISP_E_EXCEPTION on a syntax
// error or a key or value the registry cannot hold (a key more than 512 levels
// deep, a key name of more than 255 characters, a NUL in a name; nothing is
// changed then), or the registry failure as an HRESULT.
ZORAL_API HRESULT RunRegistrarScript(std::string_view script, const RegistrarReplacements& replacements,
                                     bool doRegister);

}  // namespace platform::atl
