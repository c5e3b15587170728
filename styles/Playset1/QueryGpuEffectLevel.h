#pragma once
// The graphics-card probe of Playset1: how much of Shadework's GPU effects the
// card can take, as a level from 0 to 4. Kids1 names Shadework's transforms
// only from level 3 on.
//
//   0  the installation switch "ShadeworkDisable" is 1, a probe step failed,
//      or the card is neither of the two kinds below
//   1  hardware transform and lighting, vertex shaders below the version asked
//   2  hardware transform and lighting with pixel shaders below the version
//      asked, or a listed Intel part with them
//   3  a listed Intel part (software vertex shaders) with the pixel shaders
//   4  hardware transform and lighting with both shader versions
//
// The probe registers the window class "TestWindow", makes a small hidden
// window of it and a Direct3D object, asks the default adapter, and removes all
// three again on every path; it creates no device and never fails outward. A
// "TestWindow" class that is already registered gives 0 and is left alone.
#include "platform/d3d9/d3d9.h"

// Kinds of card that ClassifyGpuDevice tells apart.
inline constexpr HRESULT kHardwareVertexCard = 64;  // hardware transform and lighting
inline constexpr HRESULT kSoftwareVertexCard = 32;  // a listed Intel part without it

// The level for shaders of at least the given versions.
int QueryGpuEffectLevel(unsigned vertexShaderMajor, unsigned vertexShaderMinor, unsigned pixelShaderMajor,
                        unsigned pixelShaderMinor);

// kHardwareVertexCard or kSoftwareVertexCard for the default adapter, E_FAIL
// for any other card or when the adapter cannot be asked.
HRESULT ClassifyGpuDevice(IDirect3D9* direct3D);
