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
// Register: keys are created (ForceRemove keys are deleted with everything below
// them first), `= s '...'` sets the key's default value, `val name = s|d ...` sets
// a named value. Unregister: keys are deleted depth first, except NoRemove keys
// (whose subkeys are still visited) and keys that still hold subkeys not named by
// the script. %NAME% is replaced from the replacement map ('%%' is a single '%').
#include <map>
#include <string>
#include <string_view>

#include "platform/base/hresult.h"

namespace platform::atl {

using RegistrarReplacements = std::map<std::string, std::string>;  // name without the %s -> text (UTF-8)

// Script and replacements are UTF-8. Returns S_OK, DISP_E_EXCEPTION on a syntax
// error (nothing is changed then), or the registry failure as an HRESULT.
ZORAL_API HRESULT RunRegistrarScript(std::string_view script, const RegistrarReplacements& replacements,
                                     bool doRegister);

}  // namespace platform::atl
