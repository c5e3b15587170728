// ID3DXEffect: an effect source's parameters, techniques and passes, with its
// compiled functions bound to their C++ twins.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "platform/com/ComRef.h"
#include "platform/com/RefCounted.h"
#include "platform/d3d9/Device.h"
#include "platform/d3dx9/Buffer.h"
#include "platform/d3dx9/EffectSource.h"
#include "platform/d3dx9/TwinPrograms.h"
#include "platform/d3dx9/TwinRegistry.h"
#include "platform/d3dx9/d3dx9.h"

namespace platform::d3dx9 {
namespace {

using namespace platform::d3d9;
using platform::com::ComRef;

// Every parameter keeps 16 floats (a 4 × 4 matrix by rows).
constexpr std::size_t kParameterFloats = TwinVertexProgram::kParameterFloats;

// Thrown while the twins are chosen and the effect is built. D3DXCreateEffect turns it into error
// text at `at`; {1, 1} is used where no declaration gives a position.
struct CreationError {
  Position at;
  std::string what;
};

class Effect final : public platform::com::RefCounted<ID3DXEffect>, public Tracked {
 public:
  // The order matters. Values are filled before BindHandles points uniforms into them, and
  // handles_ is filled before PlanTechnique reads it. The values vector must not be resized
  // afterwards, because uniforms hold pointers into it.
  Effect(IDirect3DDevice9* device, EffectDescription description, const hlsl::TwinSet& set)
      : device_(ComRef<IDirect3DDevice9>::Share(device)), description_(std::move(description)) {
    auto state = std::make_shared<ProgramState>();
    state->set = &set;
    state->program = set.Create();
    // Each parameter gets a 16-float slot, zeroed, so a parameter without a default reads 0.
    state->values.assign(description_.parameters.size() * kParameterFloats, 0.0f);
    for (std::size_t i = 0; i < description_.parameters.size(); ++i) {
      const ParameterDecl& p = description_.parameters[i];
      if (p.defaultValue) std::copy(p.defaultValue->begin(), p.defaultValue->end(), &state->values[i * kParameterFloats]);
    }
    // One slot per parameter, numeric ones included, so a texture's slot index equals its
    // parameter index.
    textures_.resize(description_.parameters.size());
    BindHandles(*state);
    state_ = state;
    // One plan per technique, in source order, so current_ indexes both techniques_ and
    // description_.techniques.
    for (const TechniqueDecl& t : description_.techniques) techniques_.push_back(PlanTechnique(t, set));
  }

  STDMETHODIMP GetDevice(IDirect3DDevice9** ppDevice) override {
    return Call("ID3DXEffect::GetDevice", {}, [&] { return Args(Ptr{ppDevice}); }, [&] {
      Require(ppDevice != nullptr);
      // The caller receives its own reference.
      device_->AddRef();
      *ppDevice = device_.get();
      return D3D_OK;
    });
  }

  STDMETHODIMP SetTechnique(D3DXHANDLE hTechnique) override {
    return Call("ID3DXEffect::SetTechnique", Subject(hTechnique), [&] { return Args(Text{hTechnique}); }, [&] {
      Require(hTechnique != nullptr);
      auto lock = Lock();
      const TechniqueDecl* t = description_.FindTechnique(hTechnique);
      Require(t != nullptr);
      // The technique is kept as an index taken from its position in the description.
      current_ = static_cast<std::size_t>(t - description_.techniques.data());
      return D3D_OK;
    });
  }

  STDMETHODIMP_(D3DXHANDLE) GetCurrentTechnique() override {
    auto lock = Lock();
    // Returns the stored name's characters, which stay valid while the effect lives. With no
    // techniques it returns nullptr; otherwise current_ starts at the first technique.
    return description_.techniques.empty() ? nullptr : description_.techniques[current_].name.c_str();
  }

  STDMETHODIMP Begin(UINT* pPasses, DWORD Flags) override {
    return Call("ID3DXEffect::Begin", {}, [&] { return Args(Ptr{pPasses}, Hex{Flags}); }, [&] {
      auto lock = Lock();
      // Refuses a second Begin before End, an effect with no techniques, and any flag other than
      // D3DXFX_DONOTSAVESTATE.
      Require(!begun_ && !techniques_.empty() && (Flags & ~D3DXFX_DONOTSAVESTATE) == 0);
      const TechniquePlan& plan = techniques_[current_];
      saved_.reset();
      // Saves the bound programs and every sampler register any pass of the technique binds, so
      // End can restore them. With D3DXFX_DONOTSAVESTATE, End leaves whatever the last pass set.
      if (!(Flags & D3DXFX_DONOTSAVESTATE)) {
        Device& device = DeviceOf(device_.get());
        saved_ = SavedState{device.BoundPrograms(), {}};
        for (int reg : plan.registers) saved_->samplers.emplace_back(reg, device.SavedSampler(reg));
      }
      // pPasses may be null.
      if (pPasses) *pPasses = static_cast<UINT>(plan.passes.size());
      begun_ = true;
      return D3D_OK;
    });
  }

  STDMETHODIMP Pass(UINT Pass) override {
    return Call("ID3DXEffect::Pass", {}, [&] { return Args(Pass); }, [&] {
      auto lock = Lock();
      // Passes may be applied in any order and more than once between Begin and End.
      Require(begun_ && Pass < techniques_[current_].passes.size());
      Apply(techniques_[current_].passes[Pass]);
      return D3D_OK;
    });
  }

  STDMETHODIMP End() override {
    return Call("ID3DXEffect::End", {}, [] { return std::string(); }, [&] {
      auto lock = Lock();
      Require(begun_);
      begun_ = false;
      if (saved_) {
        Device& device = DeviceOf(device_.get());
        // Programs are restored first, then the samplers, in the order they were saved.
        device.BindPrograms(saved_->programs);
        for (const auto& [reg, binding] : saved_->samplers) device.RestoreSampler(reg, binding);
        saved_.reset();
      }
      return D3D_OK;
    });
  }

  STDMETHODIMP SetFloat(D3DXHANDLE h, FLOAT f) override {
    return Call("ID3DXEffect::SetFloat", Subject(h), [&] { return Args(Text{h}, f); }, [&] {
      auto lock = Lock();
      // Scalar only accepts a 1 × 1 numeric parameter, and Store converts the value to the
      // parameter's kind.
      Store(Scalar(h), f);
      return D3D_OK;
    });
  }
  STDMETHODIMP GetFloat(D3DXHANDLE h, FLOAT* pf) override {
    return Call("ID3DXEffect::GetFloat", Subject(h), [&] { return Args(Text{h}, Ptr{pf}); }, [&] {
      Require(pf != nullptr);
      auto lock = Lock();
      *pf = Value(Scalar(h))[0];
      return D3D_OK;
    });
  }
  STDMETHODIMP SetInt(D3DXHANDLE h, INT n) override {
    return Call("ID3DXEffect::SetInt", Subject(h), [&] { return Args(Text{h}, n); }, [&] {
      auto lock = Lock();
      // Goes through float, so integers above 2^24 lose precision; for example, 16777217 is stored
      // as 16777216.
      Store(Scalar(h), static_cast<float>(n));
      return D3D_OK;
    });
  }
  STDMETHODIMP GetInt(D3DXHANDLE h, INT* pn) override {
    return Call("ID3DXEffect::GetInt", Subject(h), [&] { return Args(Text{h}, Ptr{pn}); }, [&] {
      Require(pn != nullptr);
      auto lock = Lock();
      float v = Value(Scalar(h))[0];
      // Integers convert from clamped values only.
      *pn = std::isnan(v) ? 0 : static_cast<INT>(std::clamp(v, -2147483648.0f, 2147483520.0f));
      return D3D_OK;
    });
  }
  STDMETHODIMP SetVector(D3DXHANDLE h, const D3DXVECTOR4* pVector) override {
    return Call("ID3DXEffect::SetVector", Subject(h), [&] { return Args(Text{h}, Ptr{pVector}); }, [&] {
      Require(pVector != nullptr);
      auto lock = Lock();
      std::size_t i = Vector(h);
      const float v[4] = {pVector->x, pVector->y, pVector->z, pVector->w};
      // Copies only as many components as the parameter has columns; for a float3, w is dropped.
      std::copy_n(v, description_.parameters[i].columns, Value(i));
      return D3D_OK;
    });
  }
  STDMETHODIMP GetVector(D3DXHANDLE h, D3DXVECTOR4* pVector) override {
    return Call("ID3DXEffect::GetVector", Subject(h), [&] { return Args(Text{h}, Ptr{pVector}); }, [&] {
      Require(pVector != nullptr);
      auto lock = Lock();
      std::size_t i = Vector(h);
      float v[4] = {0, 0, 0, 0};
      // Components beyond the parameter's columns come back as 0.
      std::copy_n(Value(i), description_.parameters[i].columns, v);
      *pVector = D3DXVECTOR4(v[0], v[1], v[2], v[3]);
      return D3D_OK;
    });
  }
  STDMETHODIMP SetMatrix(D3DXHANDLE h, const D3DXMATRIX* pMatrix) override {
    return Call("ID3DXEffect::SetMatrix", Subject(h), [&] { return Args(Text{h}, static_cast<const D3DMATRIX*>(pMatrix)); },
                [&] {
                  Require(pMatrix != nullptr);
                  auto lock = Lock();
                  std::size_t i = Matrix(h);
                  const ParameterDecl& p = description_.parameters[i];
                  // Packed by rows with the parameter's own column count, not a stride of 4. In a
                  // float3x3, [1][2] goes to float 1 × 3 + 2 = 5.
                  for (int r = 0; r < p.rows; ++r)
                    for (int c = 0; c < p.columns; ++c) Value(i)[r * p.columns + c] = pMatrix->m[r][c];
                  return D3D_OK;
                });
  }
  STDMETHODIMP GetMatrix(D3DXHANDLE h, D3DXMATRIX* pMatrix) override {
    return Call("ID3DXEffect::GetMatrix", Subject(h), [&] { return Args(Text{h}, Ptr{pMatrix}); }, [&] {
      Require(pMatrix != nullptr);
      auto lock = Lock();
      std::size_t i = Matrix(h);
      const ParameterDecl& p = description_.parameters[i];
      // Starts from identity, so the rows and columns outside the parameter's shape read as
      // identity.
      D3DXMatrixIdentity(pMatrix);
      for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) pMatrix->m[r][c] = Value(i)[r * p.columns + c];
      return D3D_OK;
    });
  }
  STDMETHODIMP SetTexture(D3DXHANDLE h, IDirect3DBaseTexture9* pTexture) override {
    return Call("ID3DXEffect::SetTexture", Subject(h), [&] { return Args(Text{h}, Ptr{pTexture}); }, [&] {
      auto lock = Lock();
      // A null texture clears the slot. Texture(h) refuses numeric parameters.
      textures_[Texture(h)] = ComRef<IDirect3DBaseTexture9>::Share(pTexture);
      return D3D_OK;
    });
  }
  STDMETHODIMP GetTexture(D3DXHANDLE h, IDirect3DBaseTexture9** ppTexture) override {
    return Call("ID3DXEffect::GetTexture", Subject(h), [&] { return Args(Text{h}, Ptr{ppTexture}); }, [&] {
      Require(ppTexture != nullptr);
      auto lock = Lock();
      IDirect3DBaseTexture9* t = textures_[Texture(h)].get();
      // The caller gets its own reference, or null when no texture is set.
      if (t) t->AddRef();
      *ppTexture = t;
      return D3D_OK;
    });
  }

 private:
  struct PassPlan {
    // Indices into the twin set's twins, or -1 when the pass has no shader of that stage.
    int vertexTwin = -1, pixelTwin = -1;
    std::vector<std::pair<int, std::size_t>> bindings;  // register, sampler of the source
    std::vector<const hlsl::Sampler*> pixelReads;
    // Holds float offsets into the values (parameter index × 16), not parameter indices.
    std::vector<std::size_t> vertexReads;  // the values of the parameters the vertex function names
  };
  struct TechniquePlan {
    std::vector<PassPlan> passes;
    // Begin saves exactly these registers.
    std::set<int> registers;  // every register a pass binds
  };
  struct SavedState {
    Device::Programs programs;
    std::vector<std::pair<int, Device::SamplerBinding>> samplers;
  };

  // A null handle gives an empty view instead of building a string_view from null.
  static std::string_view Subject(D3DXHANDLE h) { return h ? std::string_view(h) : std::string_view(); }

  // Takes the device's recursive mutex, so effect calls are serialized with device calls, and the
  // same thread may lock it again.
  std::unique_lock<std::recursive_mutex> Lock() {
    return std::unique_lock<std::recursive_mutex>(DeviceOf(device_.get()).mutex());
  }

  // Points at the start of the parameter's 16-float slot.
  float* Value(std::size_t parameter) { return &state_->values[parameter * kParameterFloats]; }

  // The parameter `h` names, when it is of the kind a call needs.
  std::size_t Find(D3DXHANDLE h, bool (*fits)(const ParameterDecl&)) const {
    // A null handle, an unknown name or the wrong kind all fail the Require.
    Require(h != nullptr);
    const ParameterDecl* p = description_.FindParameter(h);
    Require(p != nullptr && fits(*p));
    return static_cast<std::size_t>(p - description_.parameters.data());
  }
  static bool IsNumeric(const ParameterDecl& p) { return p.kind != ValueKind::Texture; }
  // Only 1 × 1 is accepted, so SetFloat on a float2 fails.
  std::size_t Scalar(D3DXHANDLE h) const {
    return Find(h, [](const ParameterDecl& p) { return IsNumeric(p) && p.rows == 1 && p.columns == 1; });
  }
  std::size_t Vector(D3DXHANDLE h) const {
    // One row with more than one column. A matrix, or a scalar, fails here.
    return Find(h, [](const ParameterDecl& p) { return IsNumeric(p) && p.rows == 1 && p.columns > 1; });
  }
  std::size_t Matrix(D3DXHANDLE h) const {
    // Any numeric parameter with more than one row.
    return Find(h, [](const ParameterDecl& p) { return IsNumeric(p) && p.rows > 1; });
  }
  std::size_t Texture(D3DXHANDLE h) const {
    return Find(h, [](const ParameterDecl& p) { return p.kind == ValueKind::Texture; });
  }
  void Store(std::size_t i, float v) {
    ValueKind kind = description_.parameters[i].kind;
    // Int parameters truncate toward zero: 2.7 becomes 2, -2.7 becomes -2, and NaN becomes 0.
    if (kind == ValueKind::Int) v = std::isnan(v) ? 0.0f : std::trunc(v);
    // Any nonzero value becomes 1, and so does NaN, since NaN != 0 is true.
    if (kind == ValueKind::Bool) v = v != 0.0f ? 1.0f : 0.0f;
    Value(i)[0] = v;
  }

  // Ties the program's uniforms and samplers to the source's, by name.
  void BindHandles(ProgramState& state) {
    // Every uniform of the program must name a non-texture parameter of the same rows and columns.
    // It is then bound to that parameter's slot in the values.
    for (hlsl::UniformBinding* u : state.program->uniforms()) {
      const ParameterDecl* p = description_.FindParameter(u->name());
      // Such a uniform has no declaration to point at, so the error is placed at {1, 1}.
      if (!p || p->kind == ValueKind::Texture)
        throw CreationError{{1, 1}, "a twin reads '" + u->name() + "', which the source does not declare"};
      if (p->rows != u->rows() || p->columns != u->columns())
        throw CreationError{p->at, "a twin reads '" + u->name() + "' in another shape than " + p->type};
      u->Bind(&state.values[static_cast<std::size_t>(p - description_.parameters.data()) * kParameterFloats]);
    }
    for (hlsl::Sampler* s : state.program->samplers()) {
      if (!description_.FindSampler(s->name()))
        throw CreationError{{1, 1}, "a twin reads sampler '" + s->name() + "', which the source does not declare"};
      // Several program samplers may share one name, and Apply binds each of them.
      handles_[s->name()].push_back(s);
    }
  }

  static int TwinIndex(const hlsl::TwinSet& set, const std::optional<ShaderDecl>& shader, hlsl::Stage stage) {
    if (!shader) return -1;
    const auto& twins = set.twins();
    for (std::size_t i = 0; i < twins.size(); ++i)
      if (twins[i].name == shader->function && twins[i].stage == stage) return static_cast<int>(i);
    return -1;
  }

  // Which register each sampler of a pass goes to: the one the pass names, or
  // for a sampler its shaders read without naming it, the lowest register free
  // in the pass, in the order the source declares the samplers.
  TechniquePlan PlanTechnique(const TechniqueDecl& technique, const hlsl::TwinSet& set) {
    TechniquePlan plan;
    for (const PassDecl& pass : technique.passes) {
      PassPlan p;
      p.vertexTwin = TwinIndex(set, pass.vertexShader, hlsl::Stage::Vertex);
      p.pixelTwin = TwinIndex(set, pass.pixelShader, hlsl::Stage::Pixel);
      std::set<int> taken;
      std::set<std::string> bound;
      // Registers the pass names come first and are marked taken before any free register is given
      // out.
      for (const auto& [reg, name] : pass.samplers) {
        p.bindings.emplace_back(reg, SamplerIndex(name));
        taken.insert(reg);
        bound.insert(name);
      }
      std::set<std::string> read;
      // Samplers read by either shader of the pass.
      for (const auto* shader : {&pass.vertexShader, &pass.pixelShader})
        if (*shader) read.merge(description_.SamplersReadBy((*shader)->function));
      for (const SamplerDecl& s : description_.samplers) {
        if (!read.count(s.name) || bound.count(s.name)) continue;
        int reg = 0;
        while (taken.count(reg)) ++reg;
        // Checked against kSamplerRegisters after the search, so running out throws at the pass's
        // position.
        if (reg >= kSamplerRegisters) throw CreationError{pass.at, "a pass reads more samplers than there are registers"};
        taken.insert(reg);
        p.bindings.emplace_back(reg, SamplerIndex(s.name));
      }
      if (pass.vertexShader)
        for (const std::string& name : description_.ParametersReadBy(pass.vertexShader->function))
          p.vertexReads.push_back(Parameter(name) * kParameterFloats);
      if (pass.pixelShader)
        for (const std::string& name : description_.SamplersReadBy(pass.pixelShader->function))
          for (const hlsl::Sampler* h : handles_[name]) p.pixelReads.push_back(h);
      // The union over all passes, which Begin saves.
      for (const auto& [reg, sampler] : p.bindings) plan.registers.insert(reg);
      plan.passes.push_back(std::move(p));
    }
    return plan;
  }

  std::size_t Parameter(const std::string& name) const {
    // Subtracts the found declaration's address from the start of the array to get its index.
    return static_cast<std::size_t>(description_.FindParameter(name) - description_.parameters.data());
  }
  std::size_t SamplerIndex(const std::string& name) const {
    return static_cast<std::size_t>(description_.FindSampler(name) - description_.samplers.data());
  }

  // What Pass(i) does: the pass's shaders, then its samplers with the
  // textures set now. States the sampler block does not name stay.
  void Apply(const PassPlan& pass) {
    Device& device = DeviceOf(device_.get());
    // Starts from the programs now bound, so a pass with only a pixel shader keeps the current
    // vertex program.
    Device::Programs programs = device.BoundPrograms();
    if (pass.vertexTwin >= 0)
      programs.vertex = std::make_shared<TwinVertexProgram>(state_, pass.vertexTwin, pass.vertexReads);
    if (pass.pixelTwin >= 0)
      programs.pixel = std::make_shared<TwinPixelProgram>(state_, pass.pixelTwin, pass.pixelReads);
    for (const auto& [reg, index] : pass.bindings) {
      const SamplerDecl& s = description_.samplers[index];
      // Starts from the register's current states and texture; only the fields the sampler block
      // names are replaced.
      Device::SamplerBinding current = device.SavedSampler(reg);
      SamplerStates states = current.states;
      if (s.minFilter) states.minFilter = *s.minFilter;
      if (s.magFilter) states.magFilter = *s.magFilter;
      if (s.mipFilter) states.mipFilter = *s.mipFilter;
      if (s.addressU) states.addressU = *s.addressU;
      if (s.addressV) states.addressV = *s.addressV;
      if (s.borderColor) states.border = *s.borderColor;
      // The texture is the one in the effect at Pass time, not at Begin. Without a named texture,
      // the bound texture stays.
      IDirect3DBaseTexture9* texture = current.texture.get();
      if (!s.texture.empty()) {
        const ParameterDecl* p = description_.FindParameter(s.texture);
        texture = textures_[static_cast<std::size_t>(p - description_.parameters.data())].get();
      }
      device.BindSampler(reg, texture, states);
      // Each program sampler of that name is tied to the device register after it is bound.
      for (hlsl::Sampler* h : handles_[s.name]) h->Bind(device.SamplerRegister(reg));
    }
    // Programs are bound last, after every sampler of the pass.
    device.BindPrograms(std::move(programs));
  }

  ComRef<IDirect3DDevice9> device_;
  EffectDescription description_;
  // Shared with every twin program Apply makes.
  std::shared_ptr<ProgramState> state_;
  // Indexed by parameter; null where nothing is set.
  std::vector<ComRef<IDirect3DBaseTexture9>> textures_;
  // Filled once by BindHandles and read by PlanTechnique and Apply.
  std::map<std::string, std::vector<hlsl::Sampler*>> handles_;
  std::vector<TechniquePlan> techniques_;
  // An index into techniques_, 0 until SetTechnique.
  std::size_t current_ = 0;
  bool begun_ = false;
  // Set by Begin unless D3DXFX_DONOTSAVESTATE is given, and emptied by End.
  std::optional<SavedState> saved_;
};

// The twin set that has a twin of the right stage for every function the
// source compiles.
const hlsl::TwinSet& ChooseTwins(const EffectDescription& d, const std::vector<const hlsl::TwinSet*>& sets) {
  struct Compiled {
    const ShaderDecl* shader;
    hlsl::Stage stage;
  };
  std::vector<Compiled> compiled;
  // Collects every shader of every pass of every technique, with its stage.
  for (const TechniqueDecl& t : d.techniques)
    for (const PassDecl& p : t.passes) {
      if (p.vertexShader) compiled.push_back({&*p.vertexShader, hlsl::Stage::Vertex});
      if (p.pixelShader) compiled.push_back({&*p.pixelShader, hlsl::Stage::Pixel});
    }
  auto has = [](const hlsl::TwinSet& set, const Compiled& c) {
    return std::any_of(set.twins().begin(), set.twins().end(),
                       [&](const auto& t) { return t.name == c.shader->function && t.stage == c.stage; });
  };
  // Returns the first set, in the given order, that has every one.
  for (const hlsl::TwinSet* set : sets)
    if (std::all_of(compiled.begin(), compiled.end(), [&](const Compiled& c) { return has(*set, c); })) return *set;
  // When no set has them all, a shader that no set has is reported at its declaration. Otherwise
  // the shaders are split over several sets, and the error says so.
  for (const Compiled& c : compiled)
    if (std::none_of(sets.begin(), sets.end(), [&](const hlsl::TwinSet* s) { return has(*s, c); }))
      throw CreationError{c.shader->at, std::string("no twin for the ") +
                                            (c.stage == hlsl::Stage::Vertex ? "vertex" : "pixel") + " shader '" +
                                            c.shader->function + "'"};
  throw CreationError{{1, 1}, "the twins of the source's functions are not in one set"};
}

}  // namespace
}  // namespace platform::d3dx9

using namespace platform::d3d9;
using namespace platform::d3dx9;

HRESULT D3DXCreateEffect(IDirect3DDevice9* pDevice, LPCVOID pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines,
                         ID3DXInclude* pInclude, DWORD Flags, ID3DXEffectPool* pPool, ID3DXEffect** ppEffect,
                         ID3DXBuffer** ppCompilationErrors) {
  // Read here, outside the lambdas, so it is the return address of D3DXCreateEffect's own caller.
  const void* caller = __builtin_return_address(0);
  return Call("D3DXCreateEffect", {},
              [&] {
                return Args(Ptr{pDevice}, Ptr{pSrcData}, SrcDataLen, Ptr{pDefines}, Ptr{pInclude}, Hex{Flags},
                            Ptr{pPool}, Ptr{ppEffect}, Ptr{ppCompilationErrors});
              },
              [&]() -> HRESULT {
                // Cleared first, so every failure leaves it null unless fail fills it.
                if (ppCompilationErrors) *ppCompilationErrors = nullptr;
                Require(ppEffect != nullptr && pSrcData != nullptr && SrcDataLen > 0);
                *ppEffect = nullptr;
                DeviceOf(pDevice);
                // Every read or creation failure returns D3DXERR_INVALIDDATA, with the text in a
                // Buffer when one was asked for.
                auto fail = [&](const std::string& text) {
                  if (ppCompilationErrors) *ppCompilationErrors = new Buffer(text);
                  return D3DXERR_INVALIDDATA;
                };
                // Trailing NULs are dropped, so a length that counts the terminator works: "abc\0"
                // with a length of 4 becomes "abc".
                std::string_view source(static_cast<const char*>(pSrcData), SrcDataLen);
                while (!source.empty() && source.back() == '\0') source.remove_suffix(1);
                std::vector<Macro> macros;
                // The list ends at the first entry with a null Name; a null Definition becomes an
                // empty string.
                for (const D3DXMACRO* m = pDefines; m && m->Name; ++m)
                  macros.emplace_back(m->Name, m->Definition ? m->Definition : "");
                auto read = ReadEffectSource(source, macros);
                if (auto* error = std::get_if<SourceError>(&read)) return fail(error->Text());
                auto& description = std::get<EffectDescription>(read);
                // The twins of the module that carries the source, else of the caller's.
                auto sets = TwinSetsOf(pSrcData);
                // The caller's sets are only used when the source's module has none.
                if (sets.empty()) sets = TwinSetsOf(caller);
                try {
                  const auto& set = ChooseTwins(description, sets);
                  *ppEffect = new Effect(pDevice, std::move(description), set);
                } catch (const CreationError& e) {
                  // Formatted like a source reading error, at the CreationError's position.
                  return fail(SourceError{e.at, e.what}.Text());
                }
                return D3D_OK;
              });
}
