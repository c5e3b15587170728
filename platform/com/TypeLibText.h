#pragma once
// The TYPELIB resource of a module (resource type text "TYPELIB", id 1): a small
// UTF-8 text that says what the module's type library holds, read by LoadTypeLib
// and written by hand beside each module (embedded with zoral_add_resources).
//
// One "key = value" a line; blank lines and lines whose first non-blank character
// is '#' are ignored; keys compare case-insensitively; spaces around keys and
// values are dropped.
//
//   libid     = {C1AC8BAA-22F7-4E9B-AFE8-871813949C01}   required
//   version   = 1.0                                      required: major.minor, decimal
//   lcid      = 0                                        decimal; default 0
//   flags     = 0x8                                      LIBFLAG_* bits, decimal or 0x hex; default 0
//   name      = SHADEWORKLib                             required
//   doc       = Shadework 1.0 Type Library               default empty
//   coclass   = {A7A9F00D-...}, GPUDrivenEffects, GPUDrivenEffects Class
//   interface = {IID}, IGPUDrivenEffects, dual
//
// `coclass` (any number, in order): class id, name, doc string (the rest of the
// line, commas included; may be empty). `interface` (any number, in order): IID,
// name and its kind: "custom" (IUnknown-based, not automation compatible),
// "oleautomation", "dual" or "dispinterface". Any other key, a repeated single
// key or a malformed value makes the whole text invalid.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/guid.h"
#include "platform/com/unknown.h"

namespace platform::com {

inline constexpr WORD LIBFLAG_FRESTRICTED = 0x1;
inline constexpr WORD LIBFLAG_FCONTROL = 0x2;
inline constexpr WORD LIBFLAG_FHIDDEN = 0x4;
inline constexpr WORD LIBFLAG_FHASDISKIMAGE = 0x8;

enum class InterfaceKind { Custom, OleAutomation, Dual, DispInterface };

struct TypeLibClass {
  CLSID clsid{};
  std::string name;
  std::string doc;
  friend bool operator==(const TypeLibClass&, const TypeLibClass&) = default;
};

struct TypeLibInterface {
  IID iid{};
  std::string name;
  InterfaceKind kind = InterfaceKind::Custom;
  friend bool operator==(const TypeLibInterface&, const TypeLibInterface&) = default;
};

struct TypeLibText {
  GUID libid{};
  WORD major = 0;
  WORD minor = 0;
  LCID lcid = 0;
  WORD flags = 0;
  std::string name;
  std::string doc;
  std::vector<TypeLibClass> coclasses;
  std::vector<TypeLibInterface> interfaces;
  friend bool operator==(const TypeLibText&, const TypeLibText&) = default;
};

// Reads the text; nullopt when it does not follow the format.
ZORAL_API std::optional<TypeLibText> ParseTypeLibText(std::string_view text);
// Writes the text that ParseTypeLibText reads back to the same value.
ZORAL_API std::string FormatTypeLibText(const TypeLibText& lib);

}  // namespace platform::com

// The type libraries LoadTypeLib gives also answer this interface, so that a
// caller can list what a library names (its coclasses and interfaces), which
// these libraries hold no type infos for.
struct ZORAL_API ITypeLibText : IUnknown {
  // Valid as long as the type library object lives.
  STDMETHOD_(const platform::com::TypeLibText*, Contents)() = 0;
};
ZORAL_DEFINE_IID(ITypeLibText, "{8DC7CAAF-A3CF-47CE-9D75-EB8887229DB9}");
