#pragma once
// The graphics parts without hardware transform and lighting that still run
// the GPU effects: Intel's integrated parts whose drivers execute vertex
// shaders in software. Shadework creates its devices on them with software
// vertex processing; Playset1's graphics-card probe rates them. Both modules
// carry this header, and neither links the other.
#include <algorithm>
#include <iterator>

#include "platform/base/types.h"

inline constexpr DWORD kIntelVendorId = 0x8086;
inline constexpr DWORD kSoftwareVertexDevices[] = {0x2562, 0x2572, 0x2582, 0x2782, 0x3577, 0x3582};

// Whether the adapter's identifier names one of those parts.
constexpr bool IsSoftwareVertexDevice(DWORD vendorId, DWORD deviceId) {
  return vendorId == kIntelVendorId &&
         std::find(std::begin(kSoftwareVertexDevices), std::end(kSoftwareVertexDevices), deviceId) !=
             std::end(kSoftwareVertexDevices);
}
