#pragma once
// The names of sampler-state values in effect sources, and their D3DSAMP_
// values.
#include <string_view>
#include <utility>

#include "platform/d3d9/d3d9.h"

namespace platform::d3dx9 {

inline constexpr std::pair<std::string_view, DWORD> kFilters[] = {
    {"NONE", D3DTEXF_NONE}, {"POINT", D3DTEXF_POINT}, {"LINEAR", D3DTEXF_LINEAR}};
inline constexpr std::pair<std::string_view, DWORD> kAddresses[] = {{"WRAP", D3DTADDRESS_WRAP},
                                                                    {"MIRROR", D3DTADDRESS_MIRROR},
                                                                    {"CLAMP", D3DTADDRESS_CLAMP},
                                                                    {"BORDER", D3DTADDRESS_BORDER}};

}  // namespace platform::d3dx9
