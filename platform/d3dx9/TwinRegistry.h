#pragma once
// The twin sets that loaded modules register (platform/d3dx9/hlsl.h), by
// module.
#include <vector>

#include "platform/d3dx9/hlsl.h"

namespace platform::d3dx9 {

// The sets of the module that contains `address`, in registration order;
// none for an address in no module (the heap, a stack).
std::vector<const hlsl::TwinSet*> TwinSetsOf(const void* address);

}  // namespace platform::d3dx9
