/*
 * Turns an EffectDescription back into source text the reader accepts, one declaration per line:
 * parameters, then samplers, structures, functions and techniques, so each texture, sampler or
 * function a later line names is already declared. Annotations and positions are not written. Each
 * structure gets a one-member body, and each function an empty parameter list with a body that is
 * just its recorded identifiers, which is enough for the reader to record the same names again.
 */
#include <charconv>
#include <cstdio>

#include "platform/d3dx9/EffectSource.h"
#include "platform/d3dx9/SamplerStateNames.h"

namespace platform::d3dx9 {
namespace {

// With no format given, std::to_chars writes the shortest text that reads back as the same float,
// so 2.5f becomes "2.5" and a default survives the round trip exactly.
std::string FloatText(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  // A plain number token: no exponent sign without digits before it.
  return s;
}

// Returns the name whose table value matches; a value no entry has is written as the first entry's
// name.
template <std::size_t N>
std::string_view NameOf(const std::pair<std::string_view, DWORD> (&table)[N], DWORD value) {
  for (auto [name, v] : table)
    if (v == value) return name;
  return table[0].first;
}


}  // namespace

std::string WriteEffectSource(const EffectDescription& d) {
  std::string out;
  // Every default goes out as one flat braced list in stored order, whatever the type: a float3 of
  // 0, 0, 1 becomes {0, 0, 1}.
  auto values = [](const std::vector<float>& v) {
    std::string s = "{";
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + FloatText(v[i]);
    return s + "}";
  };
  for (const ParameterDecl& p : d.parameters) {
    out += p.type + " " + p.name;
    if (!p.semantic.empty()) out += " : " + p.semantic;
    if (p.defaultValue) out += " = " + values(*p.defaultValue);
    out += ";\n";
  }
  for (const SamplerDecl& s : d.samplers) {
    // Each sampler gets a sampler_state block, even one with no states.
    out += "sampler " + s.name + " = sampler_state {\n";
    if (!s.texture.empty()) out += "  Texture = <" + s.texture + ">;\n";
    auto state = [&](const char* name, const std::optional<DWORD>& v, std::string_view text) {
      if (v) out += std::string("  ") + name + " = " + std::string(text) + ";\n";
    };
    if (s.minFilter) state("MinFilter", s.minFilter, NameOf(kFilters, *s.minFilter));
    if (s.magFilter) state("MagFilter", s.magFilter, NameOf(kFilters, *s.magFilter));
    if (s.mipFilter) state("MipFilter", s.mipFilter, NameOf(kFilters, *s.mipFilter));
    if (s.addressU) state("AddressU", s.addressU, NameOf(kAddresses, *s.addressU));
    if (s.addressV) state("AddressV", s.addressV, NameOf(kAddresses, *s.addressV));
    if (s.borderColor) {
      char buf[16];
      // The border colour is written in the integer form the reader takes, eight hex digits:
      // 0x12345678 stays 0x12345678.
      std::snprintf(buf, sizeof buf, "0x%08X", *s.borderColor);
      state("BorderColor", s.borderColor, buf);
    }
    out += "};\n";
  }
  for (const std::string& s : d.structs) out += "struct " + s + " { float4 value; };\n";
  for (const FunctionDecl& f : d.functions) {
    out += f.returnType + " " + f.name + "() {";
    for (const std::string& id : f.identifiers) out += " " + id;
    out += " }\n";
  }
  for (const TechniqueDecl& t : d.techniques) {
    out += "technique " + t.name + " {\n";
    for (const PassDecl& p : t.passes) {
      // An unnamed pass is written as "pass  {", which the reader takes as a pass without a name.
      out += "  pass " + p.name + " {\n";
      if (p.vertexShader)
        out += "    VertexShader = compile " + p.vertexShader->profile + " " + p.vertexShader->function + "();\n";
      if (p.pixelShader)
        out += "    PixelShader = compile " + p.pixelShader->profile + " " + p.pixelShader->function + "();\n";
      for (const auto& [reg, name] : p.samplers) out += "    Sampler[" + std::to_string(reg) + "] = (" + name + ");\n";
      out += "  }\n";
    }
    out += "}\n";
  }
  return out;
}


}  // namespace platform::d3dx9
