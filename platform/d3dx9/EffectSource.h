#pragma once
// The structure of an HLSL effect source, as D3DXCreateEffect reads it: the
// subset the system's effect files use.
//
// - Comments (// and /* */); #define (object-like macros are expanded in
//   declarations), #undef, #ifdef, #ifndef, #else, #endif; #pragma is ignored.
//   Other directives are refused.
// - Global parameters: [uniform|extern|shared|const] type name [: semantic]
//   [<annotations>] [= default];  with the types float, int, bool, half and
//   their vectors (float2..float4) and matrices (float2x2..float4x4), and
//   texture (texture2D). A default is a number, a {list} or a constructor such
//   as float3(0, 0, 1); a vector or matrix also takes one number for every
//   component. Globals declared static are constants, not parameters.
// - Samplers: sampler|sampler2D name [= sampler_state { State = value; ... }];
//   with the states Texture (<name> or (name)), MinFilter, MagFilter, MipFilter
//   (NONE, POINT, LINEAR), AddressU, AddressV (WRAP, MIRROR, CLAMP, BORDER) and
//   BorderColor (an integer 0xAARRGGBB or a float4).
// - Techniques: technique name { pass [name] { VertexShader = compile vs_x_y
//   F(); PixelShader = compile ps_x_y F(); Sampler[n] = (s); } ... }.
// - Structures and functions are skipped by brace matching; their names are
//   recorded, and for functions the identifiers their bodies use.
//
// Names are unique among parameters, samplers, structures, functions and
// techniques. Anything else is an error at its line and column.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/types.h"

namespace platform::d3dx9 {

enum class ValueKind { Float, Int, Bool, Texture };

struct Position {
  int line = 0;
  int column = 0;
  bool operator==(const Position&) const = default;
};

struct ParameterDecl {
  std::string name;
  ValueKind kind = ValueKind::Float;
  int rows = 1, columns = 1;  // 1 × 1 scalars, 1 × n vectors, r × c matrices
  std::string type;           // as written (float4x4, texture ...)
  std::string semantic;
  std::optional<std::vector<float>> defaultValue;  // rows × columns values, by rows
  Position at;
  bool operator==(const ParameterDecl&) const = default;
};

// Sampler states with the values of the D3DSAMP_ states; absent ones keep the
// sampler's defaults.
struct SamplerDecl {
  std::string name;
  std::string texture;  // empty: none
  std::optional<DWORD> minFilter, magFilter, mipFilter, addressU, addressV, borderColor;
  Position at;
  bool operator==(const SamplerDecl&) const = default;
};

struct ShaderDecl {
  std::string profile;  // vs_2_0, ps_2_0 ...
  std::string function;
  Position at;
  bool operator==(const ShaderDecl&) const = default;
};

struct PassDecl {
  std::string name;
  std::optional<ShaderDecl> vertexShader, pixelShader;
  std::vector<std::pair<int, std::string>> samplers;  // register, sampler
  Position at;
  bool operator==(const PassDecl&) const = default;
};

struct TechniqueDecl {
  std::string name;
  std::vector<PassDecl> passes;
  Position at;
  bool operator==(const TechniqueDecl&) const = default;
};

struct FunctionDecl {
  std::string name;
  std::string returnType;
  std::set<std::string> identifiers;  // used in its body
  Position at;
  bool operator==(const FunctionDecl&) const = default;
};

struct EffectDescription {
  std::vector<ParameterDecl> parameters;
  std::vector<SamplerDecl> samplers;
  std::vector<std::string> structs;
  std::vector<FunctionDecl> functions;
  std::vector<TechniqueDecl> techniques;
  bool operator==(const EffectDescription&) const = default;

  const ParameterDecl* FindParameter(std::string_view name) const;
  const SamplerDecl* FindSampler(std::string_view name) const;
  const FunctionDecl* FindFunction(std::string_view name) const;
  const TechniqueDecl* FindTechnique(std::string_view name) const;
  // The samplers a function reads, directly or through the functions it calls.
  std::set<std::string> SamplersReadBy(std::string_view function) const;
  // The parameters (textures included) a function names, directly or through
  // the functions it calls.
  std::set<std::string> ParametersReadBy(std::string_view function) const;
};

struct SourceError {
  Position at;
  std::string what;
  // "line:column: what"
  std::string Text() const;
};

using Macro = std::pair<std::string, std::string>;

ZORAL_API std::variant<EffectDescription, SourceError> ReadEffectSource(std::string_view source,
                                                                        const std::vector<Macro>& macros = {});

// A source that reads back as `description` (positions aside): for tests and
// the reader's fuzz harness.
ZORAL_API std::string WriteEffectSource(const EffectDescription& description);

}  // namespace platform::d3dx9
