// The classes the layer itself serves, registered when the platform loads.
#include "platform/com/builtin.h"
#include "platform/com/com.h"

namespace {

const bool builtinsRegistered = [] {
  platform::com::RegisterBuiltinClass(CLSID_StdComponentCategoriesMgr, &platform::com::CreateComponentCategoriesMgr);
  return true;
}();

}  // namespace
