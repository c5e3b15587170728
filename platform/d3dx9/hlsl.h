#pragma once
// The HLSL vocabulary for C++ twins of effect functions, so that a twin reads
// line by line like the HLSL beside it.
//
// A module's twins are the member functions of a program class derived from
// Program, whose members name the effect's uniforms and samplers:
//
//   struct Effects : platform::hlsl::Program {
//     Uniform<float4x4> gWorldViewProj{this, "gWorldViewProj"};
//     Uniform<float> gFAR{this, "gFAR"};
//     Sampler videoSampler{this, "videoSampler"};
//
//     VertexOutput FlatVS(const VertexInput& in) const {
//       VertexOutput out;
//       out.Position = mul(gWorldViewProj, float4(in.Position.x * gFAR, in.Position.y, in.Position.z, 1));
//       out.TexCoord[0] = float4(in.TexCoord[0].xy(), 0, 0);
//       return out;
//     }
//     float4 CopyPS(const PixelInput& in) const { return tex2D(videoSampler, in.TexCoord[0].xy()); }
//   };
//   ZORAL_SHADER_TWINS(Effects, ZORAL_TWIN(Effects, FlatVS), ZORAL_TWIN(Effects, CopyPS))
//
// Every effect made from a source gets a program object of its own; its
// uniforms and samplers are bound by name when the effect is created, so a
// twin reads them without any look-up. The twins of a module are known while
// the module is loaded, and found for the sources it carries (see
// platform/d3dx9/d3dx9.h): twins of the same name in two modules, or in a
// module and a test, do not meet. A module releases the effects and devices
// that run its twins before it unloads.
//
// Conventions: mul(M, v) is the column product, component i = Σj M[i][j]·v[j]
// with M as the application set it, and a float3 takes only the upper-left
// 3 × 3; pow(x, y) is |x|^y, as the shader models compute it. sin, cos, exp
// and pow are the programs' own (LaneMath.h), not the C library's.
//
// A pixel twin may be written once over a lane type instead (LaneVectors.h):
//
//   template <class F>
//   vec4<F> CopyPS(const PixelLanes<F>& in) const { return tex2D(videoSampler, in.TexCoord[0].xy()); }
//   ZORAL_SHADER_TWINS(Effects, ZORAL_LANE_TWIN(Effects, CopyPS))
//
// With F = float it is the program's reference (Run, one pixel); the device's
// blocks of pixels run it with F = FloatLanes<W>, W pixels at once, on the
// instruction set LaneIsa.h chooses, and get the same bits.
//
// Such twins are slow to compile (each is compiled for every instruction set);
// a program with many of them may list them in several files, each a
// function returning a TwinList, joined where the program registers:
//
//   TwinList<Effects> Effects::MedianTwins() { return {ZORAL_LANE_TWIN(Effects, MedianPS), ...}; }
//   ZORAL_SHADER_TWINS(Effects, TwinList<Effects>{ZORAL_TWIN(Effects, FlatVS)}, Effects::MedianTwins())
#include <cmath>
#include <concepts>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/d3d9/Rasterizer.h"
#include "platform/d3d9/SampleInline.h"
#include "platform/d3d9/Shader.h"
#include "platform/d3dx9/LaneIsa.h"
#include "platform/d3dx9/LaneMath.h"

namespace platform::hlsl {

using d3d9::PixelInput;
using d3d9::VertexInput;
using d3d9::VertexOutput;

// Component-wise arithmetic.
#define ZORAL_HLSL_OPERATORS(T)                                                        \
  inline T operator+(T a, T b) { return Apply(a, b, [](float x, float y) { return x + y; }); } \
  inline T operator-(T a, T b) { return Apply(a, b, [](float x, float y) { return x - y; }); } \
  inline T operator*(T a, T b) { return Apply(a, b, [](float x, float y) { return x * y; }); } \
  inline T operator/(T a, T b) { return Apply(a, b, [](float x, float y) { return x / y; }); } \
  inline T operator+(T a, float s) { return a + T(s); }                                \
  inline T operator-(T a, float s) { return a - T(s); }                                \
  inline T operator*(T a, float s) { return a * T(s); }                                \
  inline T operator/(T a, float s) { return a / T(s); }                                \
  inline T operator+(float s, T a) { return T(s) + a; }                                \
  inline T operator-(float s, T a) { return T(s) - a; }                                \
  inline T operator*(float s, T a) { return T(s) * a; }                                \
  inline T operator/(float s, T a) { return T(s) / a; }                                \
  inline T operator-(T a) { return Map(a, [](float x) { return -x; }); }               \
  inline T& operator+=(T& a, T b) { return a = a + b; }                                \
  inline T& operator-=(T& a, T b) { return a = a - b; }                                \
  inline T& operator*=(T& a, T b) { return a = a * b; }                                \
  inline T& operator*=(T& a, float s) { return a = a * s; }                            \
  inline T& operator/=(T& a, float s) { return a = a / s; }

template <class F>
float2 Apply(float2 a, float2 b, F f) {
  return {f(a.x, b.x), f(a.y, b.y)};
}
template <class F>
float3 Apply(float3 a, float3 b, F f) {
  return {f(a.x, b.x), f(a.y, b.y), f(a.z, b.z)};
}
template <class F>
float4 Apply(float4 a, float4 b, F f) {
  return {f(a.x, b.x), f(a.y, b.y), f(a.z, b.z), f(a.w, b.w)};
}
template <class F>
float2 Map(float2 a, F f) {
  return {f(a.x), f(a.y)};
}
template <class F>
float3 Map(float3 a, F f) {
  return {f(a.x), f(a.y), f(a.z)};
}
template <class F>
float4 Map(float4 a, F f) {
  return {f(a.x), f(a.y), f(a.z), f(a.w)};
}
inline float Apply(float a, float b, auto f) { return f(a, b); }
inline float Map(float a, auto f) { return f(a); }

ZORAL_HLSL_OPERATORS(float2)
ZORAL_HLSL_OPERATORS(float3)
ZORAL_HLSL_OPERATORS(float4)
#undef ZORAL_HLSL_OPERATORS

// Matrices by rows: m[i][j] is row i, column j.
struct float3x3 {
  float3 m[3];
  constexpr float3x3() = default;
  constexpr float3x3(float3 r0, float3 r1, float3 r2) : m{r0, r1, r2} {}
};
struct float4x4 {
  float4 m[4];
  constexpr float4x4() = default;
  constexpr float4x4(float4 r0, float4 r1, float4 r2, float4 r3) : m{r0, r1, r2, r3} {}
};

inline float dot(float2 a, float2 b) { return a.x * b.x + a.y * b.y; }
inline float dot(float3 a, float3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float dot(float4 a, float4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float3 cross(float3 a, float3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

template <class T>
concept ScalarVector = std::same_as<T, float2> || std::same_as<T, float3> || std::same_as<T, float4>;

template <ScalarVector T>
float length(T v) {
  return std::sqrt(dot(v, v));
}
template <ScalarVector T>
T normalize(T v) {
  return v / length(v);
}
template <ScalarVector T>
float distance(T a, T b) {
  return length(b - a);
}

inline float4 mul(const float4x4& M, float4 v) { return {dot(M.m[0], v), dot(M.m[1], v), dot(M.m[2], v), dot(M.m[3], v)}; }
inline float3 mul(const float4x4& M, float3 v) {
  return {dot(M.m[0].xyz(), v), dot(M.m[1].xyz(), v), dot(M.m[2].xyz(), v)};
}
inline float3 mul(const float3x3& M, float3 v) { return {dot(M.m[0], v), dot(M.m[1], v), dot(M.m[2], v)}; }

// Scalar and component-wise functions.
#define ZORAL_HLSL_FUNCTION(name, expr)                              \
  inline float name(float x) { return expr; }                         \
  inline float2 name(float2 v) { return Map(v, [](float x) { return name(x); }); } \
  inline float3 name(float3 v) { return Map(v, [](float x) { return name(x); }); } \
  inline float4 name(float4 v) { return Map(v, [](float x) { return name(x); }); }
ZORAL_HLSL_FUNCTION(abs, std::fabs(x))
ZORAL_HLSL_FUNCTION(sin, Sin(x))
ZORAL_HLSL_FUNCTION(cos, Cos(x))
ZORAL_HLSL_FUNCTION(exp, Exp(x))
ZORAL_HLSL_FUNCTION(sqrt, std::sqrt(x))
ZORAL_HLSL_FUNCTION(saturate, x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x))
#undef ZORAL_HLSL_FUNCTION

#define ZORAL_HLSL_FUNCTION2(name, expr)                                               \
  inline float name(float x, float y) { return expr; }                                 \
  inline float2 name(float2 a, float2 b) { return Apply(a, b, [](float x, float y) { return name(x, y); }); } \
  inline float3 name(float3 a, float3 b) { return Apply(a, b, [](float x, float y) { return name(x, y); }); } \
  inline float4 name(float4 a, float4 b) { return Apply(a, b, [](float x, float y) { return name(x, y); }); }
ZORAL_HLSL_FUNCTION2(min, x < y ? x : y)
ZORAL_HLSL_FUNCTION2(max, x > y ? x : y)
ZORAL_HLSL_FUNCTION2(pow, Pow(x, y))
#undef ZORAL_HLSL_FUNCTION2
}  // namespace platform::hlsl

// The same vocabulary over lane types, for pixel twins written once.
#include "platform/d3dx9/LaneVectors.h"
#include "platform/d3dx9/LaneAround.h"

namespace platform::hlsl {

inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
template <ScalarVector T>
T lerp(T a, T b, float t) {
  return a + (b - a) * t;
}
template <ScalarVector T>
T lerp(T a, T b, T t) {
  return a + (b - a) * t;
}

class Program;

// A uniform of the effect, bound by name when the effect is created.
class UniformBinding {
 public:
  UniformBinding(Program* owner, const char* name, int rows, int columns);
  const std::string& name() const { return name_; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // Set by the effect: its stored value (rows × columns floats, by rows).
  void Bind(const float* value) { value_ = value; }

 protected:
  const float* value_;

 private:
  std::string name_;
  int rows_, columns_;
};

template <class T>
struct UniformShape;
template <>
struct UniformShape<float> {
  static constexpr int rows = 1, columns = 1;
  static float Load(const float* v) { return v[0]; }
};
template <>
struct UniformShape<int> {
  static constexpr int rows = 1, columns = 1;
  // Integers are kept as floats, as shader constants are; they convert from
  // clamped values only.
  static int Load(const float* v) {
    if (std::isnan(v[0])) return 0;
    return static_cast<int>(v[0] < -2147483648.0f ? -2147483648.0f : (v[0] > 2147483520.0f ? 2147483520.0f : v[0]));
  }
};
template <>
struct UniformShape<float2> {
  static constexpr int rows = 1, columns = 2;
  static float2 Load(const float* v) { return {v[0], v[1]}; }
};
template <>
struct UniformShape<float3> {
  static constexpr int rows = 1, columns = 3;
  static float3 Load(const float* v) { return {v[0], v[1], v[2]}; }
};
template <>
struct UniformShape<float4> {
  static constexpr int rows = 1, columns = 4;
  static float4 Load(const float* v) { return {v[0], v[1], v[2], v[3]}; }
};
template <>
struct UniformShape<float3x3> {
  static constexpr int rows = 3, columns = 3;
  static float3x3 Load(const float* v) { return {{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]}}; }
};
template <>
struct UniformShape<float4x4> {
  static constexpr int rows = 4, columns = 4;
  static float4x4 Load(const float* v) {
    return {{v[0], v[1], v[2], v[3]}, {v[4], v[5], v[6], v[7]}, {v[8], v[9], v[10], v[11]}, {v[12], v[13], v[14], v[15]}};
  }
};

template <class T>
class Uniform : public UniformBinding {
 public:
  Uniform(Program* owner, const char* name)
      : UniformBinding(owner, name, UniformShape<T>::rows, UniformShape<T>::columns) {}
  operator T() const { return UniformShape<T>::Load(value_); }
  T get() const { return *this; }
};

// A sampler of the effect: reads the sampler register the current pass bound
// it to.
class Sampler {
 public:
  Sampler(Program* owner, const char* name);
  const std::string& name() const { return name_; }
  void Bind(const d3d9::SamplerUnit* unit) {
    unit_ = unit;
    read_ = d3d9::ReadOf(unit);
  }
  const d3d9::SamplerUnit* unit() const { return unit_; }
  const d3d9::SamplerRead* read() const { return read_; }

 private:
  std::string name_;
  const d3d9::SamplerUnit* unit_ = nullptr;
  const d3d9::SamplerRead* read_ = nullptr;
};

[[gnu::always_inline]] inline float4 tex2D(const Sampler& s, float2 uv) { return d3d9::SampleFor(s.read(), s.unit(), uv.x, uv.y); }
template <class F>
ZORAL_LANE vec4<F> tex2D(const Sampler& s, vec2<F> uv) {
  return SampleLanes(s.read(), s.unit(), uv);
}

// tex2D(s, tex + float2(i · h, j · v)) for each step (i, j) of `steps`, and
// tex2D(s, tex) for (0, 0), in the steps' order: a std::array, or an
// aggregate Out of the reads; on the fast path the reads share the texels
// they have in common (LaneAround.h).
template <class Out = void, class F, Step... S>
ZORAL_LANE auto tex2DAround(const Sampler& s, vec2<F> tex, float h, float v, Steps<S...> steps) {
  using R = std::conditional_t<std::is_void_v<Out>, std::array<vec4<F>, sizeof...(S)>, Out>;
  return SampleAroundLanes<R>(s.read(), s.unit(), tex, h, v, steps);
}

// lerp(tex2D(a, uvA), tex2D(b, uvB), t), with b not read where every lane's t
// is 0 on a draw that reads both textures' bytes inline (the fast path): the
// lerp is then the read of a, since a + (b − a) · ±0 is a for the finite
// texels (and border colours) of bytes, none of which is −0.
[[gnu::always_inline]] inline bool EveryLaneZero(float t) { return t == 0.0f; }
template <int W>
ZORAL_LANE bool EveryLaneZero(FloatLanes<W> t) {
  return AllOf(t == FloatLanes<W>(0.0f));
}
template <class F>
ZORAL_LANE vec4<F> lerpOfReads(const Sampler& a, vec2<F> uvA, const Sampler& b, vec2<F> uvB, F t) {
  const vec4<F> fromA = tex2D(a, uvA);
  const bool bytesInline = a.read() && a.read()->inlineReads && b.read() && b.read()->inlineReads;
  if (bytesInline && EveryLaneZero(t)) return fromA;
  return lerp(fromA, tex2D(b, uvB), t);
}

// The base of a module's program class: it lists the uniforms and samplers
// its members declare, in declaration order. Twins must not change the
// program: they run on several threads at once.
class Program {
 public:
  Program() = default;
  virtual ~Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  const std::vector<UniformBinding*>& uniforms() const { return uniforms_; }
  const std::vector<hlsl::Sampler*>& samplers() const { return samplers_; }

 protected:
  using float2 = hlsl::float2;
  using float3 = hlsl::float3;
  using float4 = hlsl::float4;
  using float3x3 = hlsl::float3x3;
  using float4x4 = hlsl::float4x4;
  template <class T>
  using Uniform = hlsl::Uniform<T>;
  using Sampler = hlsl::Sampler;
  using VertexInput = d3d9::VertexInput;
  using VertexOutput = d3d9::VertexOutput;
  using PixelInput = d3d9::PixelInput;
  template <class F>
  using vec2 = hlsl::vec2<F>;
  template <class F>
  using vec3 = hlsl::vec3<F>;
  template <class F>
  using vec4 = hlsl::vec4<F>;
  template <class F>
  using PixelLanes = hlsl::PixelLanes<F>;
  using Step = hlsl::Step;
  template <Step... S>
  using Steps = hlsl::Steps<S...>;

  // The vocabulary again as members, so that a twin's unqualified sin(x) is
  // this one for a float too, never the C library's double one.
#define ZORAL_HLSL_MEMBER(name) \
  template <class... A>         \
  [[gnu::always_inline]] static auto name(const A&... a) { return hlsl::name(a...); }
  ZORAL_HLSL_MEMBER(abs)
  ZORAL_HLSL_MEMBER(sin)
  ZORAL_HLSL_MEMBER(cos)
  ZORAL_HLSL_MEMBER(exp)
  ZORAL_HLSL_MEMBER(sqrt)
  ZORAL_HLSL_MEMBER(saturate)
  ZORAL_HLSL_MEMBER(min)
  ZORAL_HLSL_MEMBER(max)
  ZORAL_HLSL_MEMBER(pow)
  ZORAL_HLSL_MEMBER(lerp)
  ZORAL_HLSL_MEMBER(dot)
  ZORAL_HLSL_MEMBER(cross)
  ZORAL_HLSL_MEMBER(normalize)
  ZORAL_HLSL_MEMBER(length)
  ZORAL_HLSL_MEMBER(distance)
  ZORAL_HLSL_MEMBER(mul)
  ZORAL_HLSL_MEMBER(tex2D)
  ZORAL_HLSL_MEMBER(tex2DAround)
  ZORAL_HLSL_MEMBER(lerpOfReads)
  // A branch of a twin written over lanes: per lane, m ? a : b.
  ZORAL_HLSL_MEMBER(Select)
#undef ZORAL_HLSL_MEMBER

 private:
  friend class UniformBinding;
  friend class hlsl::Sampler;
  std::vector<UniformBinding*> uniforms_;
  std::vector<hlsl::Sampler*> samplers_;
};

inline UniformBinding::UniformBinding(Program* owner, const char* name, int rows, int columns)
    : value_(nullptr), name_(name), rows_(rows), columns_(columns) {
  owner->uniforms_.push_back(this);
}
inline Sampler::Sampler(Program* owner, const char* name) : name_(name) { owner->samplers_.push_back(this); }

// One module's set of twins: a program class and its twin functions by name.
enum class Stage { Vertex, Pixel };

class TwinSet {
 public:
  struct Twin {
    std::string name;
    Stage stage;
  };
  virtual ~TwinSet() = default;
  virtual std::unique_ptr<Program> Create() const = 0;
  virtual const std::vector<Twin>& twins() const = 0;
  virtual void RunVertex(const Program& program, int twin, const VertexInput& in, VertexOutput& out) const = 0;
  virtual float4 RunPixel(const Program& program, int twin, const PixelInput& in) const = 0;
  // bgra[i] = the target's bytes of RunPixel(program, twin, in[i]) for i < count;
  // varyings `varyings` and beyond are +0 in every in[i].
  virtual void RunPixelBlock(const Program& program, int twin, const PixelInput* in, std::uint32_t* bgra, int count,
                             int varyings) const = 0;
};

// Registers a set for the module that contains `anchor` while it lives.
ZORAL_API void RegisterTwinSet(const void* anchor, const TwinSet* set);
ZORAL_API void UnregisterTwinSet(const TwinSet* set);

// A block of pixels through a twin written over lanes, W at a time: L()(p,
// lanes) runs the twin. The lanes past the block's end repeat its last pixel.
// Each colour's bytes are made in the lanes (ColourBytesOf).
template <int W, class P, class L>
ZORAL_LANE void RunLanes(const P& program, const PixelInput* in, std::uint32_t* bgra, int count, int varyings) {
  for (int i = 0; i < count; i += W) {
    const int n = count - i < W ? count - i : W;
    const PixelLanes<FloatLanes<W>> lanes = Gathered<W>(in + i, n, varyings);
    const IntLanes<W> bytes = ColourBytesOf(L()(program, lanes));
    __builtin_memcpy(bgra + i, &bytes.v, static_cast<std::size_t>(n) * 4);
  }
}
// The same, compiled for each instruction set (every call inlined, so that
// the lanes stay in the set's registers).
template <class P, class L>
__attribute__((flatten)) void LanesPortable(const P& p, const PixelInput* in, std::uint32_t* out, int count,
                                            int varyings) {
  RunLanes<4, P, L>(p, in, out, count, varyings);
}
template <class P, class L>
__attribute__((flatten, target("sse4.2"))) void LanesSse4(const P& p, const PixelInput* in, std::uint32_t* out,
                                                          int count, int varyings) {
  RunLanes<4, P, L>(p, in, out, count, varyings);
}
template <class P, class L>
__attribute__((flatten, target("avx2"))) void LanesAvx2(const P& p, const PixelInput* in, std::uint32_t* out,
                                                        int count, int varyings) {
  RunLanes<8, P, L>(p, in, out, count, varyings);
}
template <class P, class L>
__attribute__((flatten, target("avx512f,avx512dq,avx512bw,avx512vl"))) void LanesAvx512(
    const P& p, const PixelInput* in, std::uint32_t* out, int count, int varyings) {
  RunLanes<16, P, L>(p, in, out, count, varyings);
}

template <class P>
struct TwinEntry {
  using VertexFn = VertexOutput (P::*)(const VertexInput&) const;
  using PixelFn = float4 (P::*)(const PixelInput&) const;
  using PixelBlockFn = void (*)(const P&, const PixelInput*, std::uint32_t*, int);
  using LaneBlockFn = void (*)(const P&, const PixelInput*, std::uint32_t*, int count, int varyings);
  using PixelOneFn = float4 (*)(const P&, const PixelInput&);
  TwinEntry(const char* n, VertexFn f) : name(n), vertex(f) {}
  TwinEntry(const char* n, PixelFn f) : name(n), pixel(f) {}
  // An entry whose block of pixels calls the twin directly, not through a
  // pointer per pixel (what ZORAL_TWIN makes).
  template <VertexFn F>
  static TwinEntry Of(const char* n) {
    return TwinEntry(n, F);
  }
  template <PixelFn F>
  static TwinEntry Of(const char* n) {
    TwinEntry e(n, F);
    e.pixelBlock = &PixelBlock<F>;
    return e;
  }
  // An entry for a twin written over lanes: L()(program, lanes) runs it
  // (what ZORAL_LANE_TWIN makes).
  template <class L>
  static TwinEntry Lanes(const char* n, L) {
    TwinEntry e(n, PixelFn{});
    e.pixelOne = &LaneOne<L>;
    e.laneBlock[static_cast<int>(LaneIsa::Portable)] = &LanesPortable<P, L>;
    e.laneBlock[static_cast<int>(LaneIsa::Sse4)] = &LanesSse4<P, L>;
    e.laneBlock[static_cast<int>(LaneIsa::Avx2)] = &LanesAvx2<P, L>;
    e.laneBlock[static_cast<int>(LaneIsa::Avx512)] = &LanesAvx512<P, L>;
    return e;
  }
  // One pixel through a twin written over lanes: its reference, with F = float.
  template <class L>
  static float4 LaneOne(const P& program, const PixelInput& in) {
    PixelLanes<float> lanes;
    Gather(&in, 1, lanes);
    return LaneOf(L()(program, lanes), 0);
  }
  // The twin inlined into the loop, so that one pixel's work overlaps the
  // next one's.
  template <PixelFn F>
  [[gnu::flatten]] static void PixelBlock(const P& program, const PixelInput* in, std::uint32_t* bgra, int count) {
    for (int i = 0; i < count; ++i) bgra[i] = d3d9::ColourBytes((program.*F)(in[i]));
  }
  const char* name;
  VertexFn vertex = nullptr;
  PixelFn pixel = nullptr;
  PixelBlockFn pixelBlock = nullptr;
  PixelOneFn pixelOne = nullptr;                // a twin over lanes, one pixel
  LaneBlockFn laneBlock[kLaneIsas] = {};        // a twin over lanes, by LaneIsa
};

// Part of a program's twins, listed in a file of its own: a program with many
// twins over lanes lists them in several files, which a build compiles side by
// side (each such twin is compiled for every instruction set).
template <class P>
using TwinList = std::vector<TwinEntry<P>>;

template <class P>
class TwinRegistration final : public TwinSet {
 public:
  TwinRegistration(std::initializer_list<TwinEntry<P>> entries) : TwinRegistration(TwinList<P>(entries)) {}
  // The twins of several lists, in order.
  TwinRegistration(std::initializer_list<TwinList<P>> lists) : TwinRegistration(Joined(lists)) {}
  explicit TwinRegistration(TwinList<P> entries) : entries_(std::move(entries)) {
    for (const auto& e : entries_) twins_.push_back({e.name, e.vertex ? Stage::Vertex : Stage::Pixel});
    RegisterTwinSet(this, this);
  }
  ~TwinRegistration() override { UnregisterTwinSet(this); }
  std::unique_ptr<Program> Create() const override { return std::make_unique<P>(); }
  const std::vector<Twin>& twins() const override { return twins_; }
  void RunVertex(const Program& program, int twin, const VertexInput& in, VertexOutput& out) const override {
    // Made in place: a result made on the stack and copied at once would be
    // read back while its stores are still in flight, which stalls.
    static_assert(std::is_trivially_destructible_v<VertexOutput>);
    ::new (&out) VertexOutput((static_cast<const P&>(program).*entries_[twin].vertex)(in));
  }
  float4 RunPixel(const Program& program, int twin, const PixelInput& in) const override {
    const TwinEntry<P>& e = entries_[twin];
    if (e.pixelOne) return e.pixelOne(static_cast<const P&>(program), in);
    return (static_cast<const P&>(program).*e.pixel)(in);
  }
  void RunPixelBlock(const Program& program, int twin, const PixelInput* in, std::uint32_t* bgra, int count,
                     int varyings) const override {
    const TwinEntry<P>& e = entries_[twin];
    if (e.pixelOne)
      return e.laneBlock[static_cast<int>(CurrentLaneIsa())](static_cast<const P&>(program), in, bgra, count, varyings);
    if (e.pixelBlock) return e.pixelBlock(static_cast<const P&>(program), in, bgra, count);
    for (int i = 0; i < count; ++i) bgra[i] = d3d9::ColourBytes((static_cast<const P&>(program).*e.pixel)(in[i]));
  }

 private:
  static TwinList<P> Joined(std::initializer_list<TwinList<P>> lists) {
    TwinList<P> all;
    for (const TwinList<P>& list : lists) all.insert(all.end(), list.begin(), list.end());
    return all;
  }
  TwinList<P> entries_;
  std::vector<Twin> twins_;
};

}  // namespace platform::hlsl

#define ZORAL_TWIN(Program, Function) ::platform::hlsl::TwinEntry<Program>::Of<&Program::Function>(#Function)
#define ZORAL_LANE_TWIN(Program, Function)                                                                    \
  ::platform::hlsl::TwinEntry<Program>::Lanes(#Function, [](const Program& p, const auto& in) __attribute__((always_inline)) { \
    return p.Function(in);                                                                                    \
  })
#define ZORAL_SHADER_TWINS(Program, ...)                                              \
  namespace {                                                                         \
  const ::platform::hlsl::TwinRegistration<Program> zoralShaderTwins##Program{__VA_ARGS__}; \
  }
