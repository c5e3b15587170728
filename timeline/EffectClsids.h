#pragma once
// Class ids of the transforms that effect nodes name besides the outside
// transforms of OutsideTransforms.h: the GPU transforms of this system's own
// graphics-card module, and further transforms of the same maker that only the
// "clsid" attribute of an effect defined in an XML file reaches (known by their
// ids alone).
#include "platform/base/guid.h"

namespace destl::clsids {

inline constexpr CLSID kGPUDrivenEffects = platform::Guid("{A7A9F00D-472C-49B3-A808-552E9A2B11AE}");
inline constexpr CLSID kGPUDrivenTransitions = platform::Guid("{30A56242-F8C4-469F-8FD5-425D599534BE}");

inline constexpr CLSID kTransformAA478761 = platform::Guid("{AA478761-468A-41AB-9D97-263B6580FE8C}");
inline constexpr CLSID kTransform63D853E0 = platform::Guid("{63D853E0-0154-4133-9F58-CC8255ECA98B}");
inline constexpr CLSID kTransform640080A7 = platform::Guid("{640080A7-48D5-4824-88A5-7969FB974C7B}");
inline constexpr CLSID kTransformD28431CA = platform::Guid("{D28431CA-5F4C-4F9E-BDAA-176A7F5C6888}");
inline constexpr CLSID kTransformC6152B27 = platform::Guid("{C6152B27-357E-41A5-94BC-45636C4291E8}");
inline constexpr CLSID kTransform7B8AD727 = platform::Guid("{7B8AD727-7812-4567-A323-3847051F3F05}");
inline constexpr CLSID kTransform9C5A57C9 = platform::Guid("{9C5A57C9-6C2B-4EDF-98C4-1631E9CCAE4A}");
inline constexpr CLSID kTransformF87DFE9D = platform::Guid("{F87DFE9D-5908-43BB-AB0B-B5F624C07582}");
inline constexpr CLSID kTransform0E50C9F8 = platform::Guid("{0E50C9F8-ADBF-4A46-B082-159C78DAFBF9}");
inline constexpr CLSID kTransformBD5F415C = platform::Guid("{BD5F415C-8DD5-48D4-9BF1-A854FAF291D1}");
inline constexpr CLSID kTransformE678BDEE = platform::Guid("{E678BDEE-7359-4596-85D7-DA756D2E5AF9}");
inline constexpr CLSID kTransform03D389AE = platform::Guid("{03D389AE-0455-4504-8768-C6027F3FB7EB}");
inline constexpr CLSID kTransform41BFE477 = platform::Guid("{41BFE477-8DC0-48E9-9432-FE9740F415F5}");

}  // namespace destl::clsids
