/*
 * Reads a subset of effect source into an EffectDescription. Tokens from TokenizeEffectSource feed
 * Parser, a recursive-descent reader that records parameters with defaults, samplers with their
 * states, structure names, functions with the identifiers in their bodies, and techniques with
 * their passes. Once every top-level declaration is read, Resolve checks that each pass names
 * functions and samplers that exist, wherever in the source they were declared. Any ParseError,
 * from the lexer or the parser, becomes a SourceError in ReadEffectSource. SamplersReadBy and
 * ParametersReadBy then follow the call graph through those collected identifiers.
 */
#include "platform/d3dx9/EffectSource.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/EffectLexer.h"
#include "platform/d3dx9/SamplerStateNames.h"

namespace platform::d3dx9 {
namespace {

// Compares letters without regard to case, for sampler state names and values.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A type of a global: numeric with its shape, a texture, or a sampler.
struct TypeInfo {
  enum Kind { Numeric, Texture, Sampler, Unknown } kind = Unknown;
  ValueKind value = ValueKind::Float;
  int rows = 1, columns = 1;
};

// Type names match case-sensitively, except for the four texture spellings. A numeric shape is one
// or two digits from 1 to 4: 'float3' gives 1 row and 3 columns, 'float4x4' gives 4 by 4, and
// 'float5' is Unknown.
TypeInfo ClassifyType(std::string_view name) {
  if (name == "texture" || name == "texture2D" || name == "Texture" || name == "Texture2D")
    return {TypeInfo::Texture, ValueKind::Texture};
  if (name == "sampler" || name == "sampler2D") return {TypeInfo::Sampler};
  constexpr std::pair<std::string_view, ValueKind> bases[] = {
      {"float", ValueKind::Float}, {"half", ValueKind::Float}, {"double", ValueKind::Float},
      {"int", ValueKind::Int},     {"uint", ValueKind::Int},   {"bool", ValueKind::Bool}};
  for (auto [base, kind] : bases) {
    if (name.substr(0, base.size()) != base) continue;
    std::string_view shape = name.substr(base.size());
    auto digit = [](char c) { return c >= '1' && c <= '4'; };
    if (shape.empty()) return {TypeInfo::Numeric, kind, 1, 1};
    if (shape.size() == 1 && digit(shape[0])) return {TypeInfo::Numeric, kind, 1, shape[0] - '0'};
    if (shape.size() == 3 && digit(shape[0]) && shape[1] == 'x' && digit(shape[2]))
      return {TypeInfo::Numeric, kind, shape[0] - '0', shape[2] - '0'};
  }
  return {};
}

// Hex is read as an unsigned integer after dropping u/l suffixes, so '0x10u' gives 16. Other text
// drops trailing f/h/l/u and must be consumed whole by strtof, so '1.5f' gives 1.5. A non-finite
// result is rejected.
std::optional<float> ParseNumber(std::string_view text) {
  std::string s(text);
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    std::string digits = s.substr(2);
    while (!digits.empty() && (digits.back() == 'u' || digits.back() == 'U' || digits.back() == 'l' ||
                               digits.back() == 'L'))
      digits.pop_back();
    std::uint64_t v = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
    if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return std::nullopt;
    return static_cast<float>(v);
  }
  while (!s.empty() && std::string_view("fFhHlLuU").find(s.back()) != std::string_view::npos) s.pop_back();
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  float v = std::strtof(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Accepts unsigned decimal or 0x-hex up to 32 bits with u/l suffixes: '16' and '0x10' both give
// 16, while '1.0' fails at the dot.
std::optional<DWORD> ParseInteger(std::string_view text) {
  std::string s(text);
  while (!s.empty() && (s.back() == 'u' || s.back() == 'U' || s.back() == 'l' || s.back() == 'L')) s.pop_back();
  int base = 10;
  std::size_t skip = 0;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) base = 16, skip = 2;
  std::uint64_t v = 0;
  auto r = std::from_chars(s.data() + skip, s.data() + s.size(), v, base);
  if (s.size() == skip || r.ec != std::errc() || r.ptr != s.data() + s.size() || v > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<DWORD>(v);
}

// Profiles must match one of these spellings exactly.
constexpr std::string_view kVertexProfiles[] = {"vs_1_1", "vs_2_0", "vs_2_a", "vs_2_sw", "vs_3_0"};
constexpr std::string_view kPixelProfiles[] = {"ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4", "ps_2_0",
                                               "ps_2_a", "ps_2_b", "ps_2_sw", "ps_3_0"};

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  EffectDescription Run() {
    while (Peek().kind != Token::End) TopLevel();
    Resolve();
    return std::move(d_);
  }

 private:
  // Reading past the end clamps to the last token, the End token the lexer always appends, so
  // lookahead never leaves the vector.
  const Token& Peek(std::size_t ahead = 0) const { return tokens_[std::min(i_ + ahead, tokens_.size() - 1)]; }
  // Take never moves past End. Returned references stay valid for the Parser's life because
  // tokens_ is never changed after construction.
  const Token& Take() {
    const Token& t = Peek();
    if (t.kind != Token::End) ++i_;
    return t;
  }
  bool IsPunct(const char* p, std::size_t ahead = 0) const {
    return Peek(ahead).kind == Token::Punct && Peek(ahead).text == p;
  }
  bool Accept(const char* p) {
    if (!IsPunct(p)) return false;
    ++i_;
    return true;
  }
  void Expect(const char* p) {
    if (!Accept(p)) Throw(Peek().at, std::string("expected '") + p + "'" + Found());
  }
  std::string Found() const {
    const Token& t = Peek();
    return t.kind == Token::End ? " at the end of the source" : " before '" + t.text + "'";
  }
  const Token& Name(const char* what) {
    if (Peek().kind != Token::Identifier) Throw(Peek().at, std::string("expected ") + what + Found());
    return Take();
  }
  // Every declared name shares one namespace, so a sampler and a function may not share a name,
  // and neither keywords nor type names such as 'float4' can be declared.
  void Declare(const Token& name) {
    static const std::set<std::string> reserved = {"struct", "technique", "pass",   "compile", "sampler_state",
                                                   "static", "uniform",   "extern", "shared",  "const",
                                                   "inline", "void",      "true",   "false"};
    if (reserved.count(name.text) || ClassifyType(name.text).kind != TypeInfo::Unknown)
      Throw(name.at, "'" + name.text + "' is a reserved word");
    if (!names_.insert(name.text).second) Throw(name.at, "'" + name.text + "' is declared twice");
  }

  // Skips a bracketed group that starts at the current token; collects the
  // identifiers inside when asked.
  void SkipGroup(const char* open, const char* close, std::set<std::string>* identifiers = nullptr) {
    Position at = Peek().at;
    Expect(open);
    for (int depth = 1; depth > 0;) {
      const Token& t = Take();
      if (t.kind == Token::End) Throw(at, std::string("'") + open + "' without '" + close + "'");
      if (t.kind == Token::Punct && t.text == open) ++depth;
      if (t.kind == Token::Punct && t.text == close) --depth;
      if (identifiers && t.kind == Token::Identifier) identifiers->insert(t.text);
    }
  }
  void SkipAnnotations() {
    if (IsPunct("<")) SkipGroup("<", ">");
  }

  // Stray semicolons are allowed between declarations.
  void TopLevel() {
    if (Accept(";")) return;
    if (IsPunct("}") || IsPunct(")") || IsPunct("]")) Throw(Peek().at, "'" + Peek().text + "' without its opening");
    const Token& first = Name("a declaration");
    if (first.text == "struct") return Struct();
    if (first.text == "technique") return Technique();
    bool isStatic = false;
    const Token* type = &first;
    // Qualifiers before the type are taken in any order and number, but only 'static' changes what
    // follows: 'static const float k = 2;' is skipped as a constant.
    for (;;) {
      const std::string& t = type->text;
      if (t == "static") {
        isStatic = true;
      } else if (t != "uniform" && t != "extern" && t != "shared" && t != "const" && t != "inline") {
        break;
      }
      type = &Name("a type");
    }
    const Token& name = Name("a name");
    // A '(' after the name makes a function, checked before 'static', so static functions are
    // still read.
    if (IsPunct("(")) return Function(*type, name);
    if (isStatic) return SkipStatic();
    TypeInfo info = ClassifyType(type->text);
    switch (info.kind) {
      case TypeInfo::Numeric:
      case TypeInfo::Texture:
        return Parameter(*type, name, info);
      case TypeInfo::Sampler:
        return Sampler(name);
      default:
        if (std::find(d_.structs.begin(), d_.structs.end(), type->text) != d_.structs.end())
          Throw(type->at, "parameters of structure type are not read");
        Throw(type->at, "unknown type '" + type->text + "'");
    }
  }

  void Struct() {
    const Token& name = Name("a structure name");
    Declare(name);
    SkipGroup("{", "}");
    Expect(";");
    d_.structs.push_back(name.text);
  }

  // The return type must be void, numeric, or a structure declared earlier. A prototype ending in
  // ';' is not declared, so it may precede the definition. Only identifiers in the body are
  // collected, not those of the parameter list.
  void Function(const Token& type, const Token& name) {
    bool known = type.text == "void" || ClassifyType(type.text).kind == TypeInfo::Numeric ||
                 std::find(d_.structs.begin(), d_.structs.end(), type.text) != d_.structs.end();
    if (!known) Throw(type.at, "unknown type '" + type.text + "'");
    SkipGroup("(", ")");
    if (Accept(":")) Name("a semantic");
    if (Accept(";")) return;  // a declaration without a body defines nothing
    Declare(name);
    FunctionDecl f{name.text, type.text, {}, name.at};
    SkipGroup("{", "}", &f.identifiers);
    d_.functions.push_back(std::move(f));
  }

  // A static global is a constant of the source, not a parameter.
  void SkipStatic() {
    while (!IsPunct(";")) {
      if (Peek().kind == Token::End) Throw(Peek().at, "expected ';' at the end of the source");
      if (IsPunct("{")) {
        SkipGroup("{", "}");
      } else if (IsPunct("(")) {
        SkipGroup("(", ")");
      } else {
        Take();
      }
    }
    Take();
  }

  // The order after the name is fixed: optional ': semantic', then annotations, then an optional
  // default, then ';'.
  void Parameter(const Token& type, const Token& name, const TypeInfo& info) {
    if (IsPunct("[")) Throw(Peek().at, "arrays are not read");
    Declare(name);
    ParameterDecl p{name.text, info.value, info.rows, info.columns, type.text, "", std::nullopt, name.at};
    if (Accept(":")) p.semantic = Name("a semantic").text;
    SkipAnnotations();
    if (Accept("=")) {
      if (info.kind == TypeInfo::Texture) Throw(Peek().at, "a texture has no default");
      p.defaultValue = DefaultValue(type.text, info);
    }
    Expect(";");
    d_.parameters.push_back(std::move(p));
  }

  // Numbers of a default, flattened; `what` names the declared type.
  void Numbers(std::vector<float>& out, const std::string& type, ValueKind kind) {
    if (IsPunct("{")) {
      Take();
      if (!IsPunct("}")) {
        do {
          Numbers(out, type, kind);
        } while (Accept(","));
      }
      Expect("}");
      return;
    }
    bool negative = Accept("-");
    const Token& t = Take();
    if (t.kind == Token::Identifier && (t.text == "true" || t.text == "false") && !negative) {
      out.push_back(t.text == "true" ? 1.0f : 0.0f);
      return;
    }
    auto v = t.kind == Token::Number ? ParseNumber(t.text) : std::nullopt;
    if (!v) Throw(t.at, "a default of the wrong type for " + type);
    float value = negative ? -*v : *v;
    if (kind == ValueKind::Int) value = std::trunc(value);
    if (kind == ValueKind::Bool) value = value != 0.0f ? 1.0f : 0.0f;
    out.push_back(value);
  }

  // Three forms are read: a constructor such as 'float3(1, 2, 3)', whose name must equal the
  // declared type text; a brace list; or one scalar, which alone is spread over every element. For
  // float3, '= 0.5' gives {0.5, 0.5, 0.5}, while 'float3(1)' and '{1, 2}' fail the count of rows
  // times columns.
  std::vector<float> DefaultValue(const std::string& type, const TypeInfo& info) {
    Position at = Peek().at;
    std::size_t count = static_cast<std::size_t>(info.rows * info.columns);
    std::vector<float> values;
    if (Peek().kind == Token::Identifier && IsPunct("(", 1)) {
      if (Take().text != type) Throw(at, "a default of the wrong type for " + type);
      Take();
      do {
        Numbers(values, type, info.value);
      } while (Accept(","));
      Expect(")");
    } else if (IsPunct("{")) {
      Numbers(values, type, info.value);
    } else {
      Numbers(values, type, info.value);
      if (values.size() == 1) values.assign(count, values[0]);
    }
    if (values.size() != count) Throw(at, "a default of the wrong type for " + type);
    return values;
  }

  // The value is looked up case-insensitively in the given table, and the first match wins.
  template <std::size_t N>
  DWORD Named(const std::pair<std::string_view, DWORD> (&table)[N], const Token& state) {
    const Token& v = Name("a state value");
    for (auto [name, value] : table)
      if (SameText(name, v.text)) return value;
    Throw(v.at, "unknown value '" + v.text + "' for " + state.text);
  }

  // <name>, (name) or name.
  const Token& Reference(const char* what) {
    if (Accept("<")) {
      const Token& t = Name(what);
      Expect(">");
      return t;
    }
    if (Accept("(")) {
      const Token& t = Name(what);
      Expect(")");
      return t;
    }
    return Name(what);
  }

  // A number token is taken as a packed 0xAARRGGBB integer, so '0.5' alone fails. Otherwise a
  // float4 default is read, and each component is clamped to 0..1, scaled by 255 and rounded.
  // float4(1, 0.5, 0, 1) gives bytes 255, 128, 0, 255, packed as A,R,G,B into 0xFFFF8000.
  DWORD BorderColour() {
    if (Peek().kind == Token::Number) {
      const Token& t = Take();
      auto v = ParseInteger(t.text);
      if (!v) Throw(t.at, "a border colour is an integer 0xAARRGGBB or a float4");
      return *v;
    }
    TypeInfo float4{TypeInfo::Numeric, ValueKind::Float, 1, 4};
    std::vector<float> c = DefaultValue("float4", float4);
    auto byte = [](float x) { return static_cast<DWORD>(std::lround(std::clamp(x, 0.0f, 1.0f) * 255.0f)); };
    return (byte(c[3]) << 24) | (byte(c[0]) << 16) | (byte(c[1]) << 8) | byte(c[2]);
  }

  // A sampler may have no '= sampler_state { }'. State names and values ignore case, and a
  // repeated state overwrites the earlier one.
  void Sampler(const Token& name) {
    Declare(name);
    SamplerDecl s{name.text, "", {}, {}, {}, {}, {}, {}, name.at};
    SkipAnnotations();
    if (Accept("=")) {
      const Token& kw = Name("sampler_state");
      if (kw.text != "sampler_state") Throw(kw.at, "a sampler is set with sampler_state { ... }");
      Expect("{");
      while (!Accept("}")) {
        const Token& state = Name("a sampler state");
        Expect("=");
        if (SameText(state.text, "Texture")) {
          const Token& t = Reference("a texture");
          // Only parameters declared above this sampler are found, since parameters are appended
          // as they are read.
          const ParameterDecl* p = d_.FindParameter(t.text);
          if (!p || p->kind != ValueKind::Texture) Throw(t.at, "unknown texture '" + t.text + "'");
          s.texture = t.text;
        } else if (SameText(state.text, "MinFilter")) {
          s.minFilter = Named(kFilters, state);
        } else if (SameText(state.text, "MagFilter")) {
          s.magFilter = Named(kFilters, state);
        } else if (SameText(state.text, "MipFilter")) {
          s.mipFilter = Named(kFilters, state);
        } else if (SameText(state.text, "AddressU")) {
          s.addressU = Named(kAddresses, state);
        } else if (SameText(state.text, "AddressV")) {
          s.addressV = Named(kAddresses, state);
        } else if (SameText(state.text, "BorderColor")) {
          s.borderColor = BorderColour();
        } else {
          Throw(state.at, "unknown state name '" + state.text + "'");
        }
        Expect(";");
      }
    }
    Expect(";");
    d_.samplers.push_back(std::move(s));
  }

  // Each pass may have a name and annotations, and a technique needs at least one pass.
  void Technique() {
    const Token& name = Name("a technique name");
    Declare(name);
    TechniqueDecl t{name.text, {}, name.at};
    SkipAnnotations();
    Expect("{");
    while (!Accept("}")) {
      const Token& kw = Name("'pass'");
      if (kw.text != "pass") Throw(kw.at, "expected 'pass' before '" + kw.text + "'");
      PassDecl p;
      p.at = kw.at;
      if (Peek().kind == Token::Identifier) p.name = Take().text;
      SkipAnnotations();
      Expect("{");
      while (!Accept("}")) PassState(p);
      t.passes.push_back(std::move(p));
    }
    if (t.passes.empty()) Throw(name.at, "technique '" + name.text + "' has no pass");
    d_.techniques.push_back(std::move(t));
  }

  // Pass state names match case-sensitively, unlike sampler states. Setting a shader again
  // replaces the earlier one, and whether its function exists is checked later, in Resolve.
  void PassState(PassDecl& p) {
    const Token& state = Name("a pass state");
    if (state.text == "VertexShader" || state.text == "PixelShader") {
      bool vertex = state.text == "VertexShader";
      Expect("=");
      const Token& kw = Name("'compile'");
      if (kw.text != "compile") Throw(kw.at, "a shader is set with compile <profile> <function>()");
      const Token& profile = Name("a profile");
      bool known = vertex ? std::find(std::begin(kVertexProfiles), std::end(kVertexProfiles), profile.text) !=
                                std::end(kVertexProfiles)
                          : std::find(std::begin(kPixelProfiles), std::end(kPixelProfiles), profile.text) !=
                                std::end(kPixelProfiles);
      if (!known) Throw(profile.at, "unknown profile '" + profile.text + "' for " + state.text);
      const Token& function = Name("a function");
      Expect("(");
      if (!Accept(")")) Throw(Peek().at, "arguments to a compiled function are not read");
      Expect(";");
      (vertex ? p.vertexShader : p.pixelShader) = ShaderDecl{profile.text, function.text, function.at};
      return;
    }
    if (state.text == "Sampler") {
      Expect("[");
      const Token& index = Take();
      auto n = index.kind == Token::Number ? ParseInteger(index.text) : std::nullopt;
      // Example: 'Sampler[3] = <s>;' records register 3 for s; '3.0' fails ParseInteger, and
      // registers above 15 are rejected.
      if (!n || *n > 15) Throw(index.at, "a sampler register is 0 to 15");
      Expect("]");
      Expect("=");
      const Token& sampler = Reference("a sampler");
      Expect(";");
      p.samplers.emplace_back(static_cast<int>(*n), sampler.text);
      return;
    }
    Throw(state.at, "unknown state name '" + state.text + "'");
  }

  // Passes name functions and samplers declared anywhere in the source.
  void Resolve() {
    for (const TechniqueDecl& t : d_.techniques) {
      for (const PassDecl& p : t.passes) {
        for (const auto* s : {&p.vertexShader, &p.pixelShader})
          if (*s && !d_.FindFunction((*s)->function))
            Throw((*s)->at, "unknown function '" + (*s)->function + "'");
        for (const auto& [reg, name] : p.samplers)
          if (!d_.FindSampler(name)) Throw(p.at, "unknown sampler '" + name + "'");
      }
    }
  }

  std::vector<Token> tokens_;
  std::size_t i_ = 0;
  EffectDescription d_;
  std::set<std::string> names_;
};

// Returns the first item whose name matches exactly, or null; the pointer stays valid while the
// vector is not changed.
template <class T>
const T* FindByName(const std::vector<T>& items, std::string_view name) {
  auto it = std::find_if(items.begin(), items.end(), [&](const T& item) { return item.name == name; });
  return it == items.end() ? nullptr : &*it;
}


}  // namespace


const ParameterDecl* EffectDescription::FindParameter(std::string_view name) const {
  return FindByName(parameters, name);
}
const SamplerDecl* EffectDescription::FindSampler(std::string_view name) const { return FindByName(samplers, name); }
const FunctionDecl* EffectDescription::FindFunction(std::string_view name) const {
  return FindByName(functions, name);
}
const TechniqueDecl* EffectDescription::FindTechnique(std::string_view name) const {
  return FindByName(techniques, name);
}

namespace {

// The identifiers of `function` and of the functions it calls, transitively,
// that `named` accepts. The functions are looked up by name through an index,
// so that a long chain of calls costs its length, not its length squared.
template <class Named>
std::set<std::string> NamedBy(const EffectDescription& d, std::string_view function, Named named) {
  // The index holds views of names in d.functions, which outlive this call.
  std::unordered_map<std::string_view, const FunctionDecl*> functions;
  for (const FunctionDecl& f : d.functions) functions.emplace(f.name, &f);
  std::set<std::string> read;
  std::unordered_set<const FunctionDecl*> visited;
  std::vector<const FunctionDecl*> pending;
  // A name that is not a function gives an empty set.
  if (auto it = functions.find(function); it != functions.end()) pending.push_back(it->second);
  while (!pending.empty()) {
    const FunctionDecl* f = pending.back();
    pending.pop_back();
    // Each function is expanded once, so recursive or mutual calls end.
    if (!visited.insert(f).second) continue;
    for (const std::string& id : f->identifiers) {
      // Any body identifier spelled like a sampler or parameter counts, whatever it refers to
      // inside the body.
      if (named(id)) read.insert(id);
      if (auto it = functions.find(id); it != functions.end() && !visited.count(it->second))
        pending.push_back(it->second);
    }
  }
  return read;
}

}  // namespace

std::set<std::string> EffectDescription::SamplersReadBy(std::string_view function) const {
  return NamedBy(*this, function, [&](const std::string& id) { return FindSampler(id) != nullptr; });
}

std::set<std::string> EffectDescription::ParametersReadBy(std::string_view function) const {
  return NamedBy(*this, function, [&](const std::string& id) { return FindParameter(id) != nullptr; });
}

std::string SourceError::Text() const {
  return std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + what;
}

// Only ParseError is turned into a SourceError; other exceptions pass through.
std::variant<EffectDescription, SourceError> ReadEffectSource(std::string_view source,
                                                              const std::vector<Macro>& macros) {
  try {
    return Parser(TokenizeEffectSource(source, macros)).Run();
  } catch (const ParseError& e) {
    return SourceError{e.at, e.what};
  }
}

}  // namespace platform::d3dx9
