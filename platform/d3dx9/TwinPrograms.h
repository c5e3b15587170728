#pragma once
// An effect's twins as the programs a device runs: what Pass binds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d9/Shader.h"
#include "platform/d3dx9/hlsl.h"

namespace platform::d3dx9 {

using d3d9::PixelInput;
using d3d9::PixelProgram;
using d3d9::SamplerUnit;
using d3d9::VertexInput;
using d3d9::VertexOutput;
using d3d9::VertexProgram;

// What the programs bound on a device read: the program object and the
// uniform values. It outlives the effect while a device still has its
// programs bound; textures are not part of it, so no device is kept alive
// through it.
struct ProgramState {
  const hlsl::TwinSet* set = nullptr;
  std::unique_ptr<hlsl::Program> program;
  std::vector<float> values;
};

// `reads`: where the values of the parameters that the twin's function names
// start, each kParameterFloats long. A twin reads what its function's source
// reads, so these values and the twin decide its outputs.
class TwinVertexProgram final : public VertexProgram {
 public:
  static constexpr std::size_t kParameterFloats = 16;

  TwinVertexProgram(std::shared_ptr<const ProgramState> state, int twin, std::vector<std::size_t> reads)
      : state_(std::move(state)), twin_(twin), reads_(std::move(reads)) {}
  void Run(const VertexInput& in, VertexOutput& out) const override {
    state_->set->RunVertex(*state_->program, twin_, in, out);
  }
  bool StateKey(std::vector<std::uint8_t>& key) const override {
    const void* identity[2] = {state_->set, state_->program.get()};
    Append(key, identity, sizeof identity);
    Append(key, &twin_, sizeof twin_);
    for (std::size_t at : reads_) Append(key, &state_->values[at], kParameterFloats * sizeof(float));
    return true;
  }

 private:
  static void Append(std::vector<std::uint8_t>& key, const void* bytes, std::size_t size) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    key.insert(key.end(), b, b + size);
  }

  std::shared_ptr<const ProgramState> state_;
  int twin_;
  std::vector<std::size_t> reads_;
};

class TwinPixelProgram final : public PixelProgram {
 public:
  TwinPixelProgram(std::shared_ptr<const ProgramState> state, int twin, std::vector<const hlsl::Sampler*> reads)
      : state_(std::move(state)), twin_(twin), reads_(std::move(reads)) {}
  hlsl::float4 Run(const PixelInput& in) const override { return state_->set->RunPixel(*state_->program, twin_, in); }
  void RunBlockToBytes(const PixelInput* in, std::uint32_t* bgra, int count, int varyings) const override {
    state_->set->RunPixelBlock(*state_->program, twin_, in, bgra, count, varyings);
  }
  std::vector<const SamplerUnit*> SamplersRead() const override {
    std::vector<const SamplerUnit*> units;
    for (const hlsl::Sampler* s : reads_) units.push_back(s->unit());
    return units;
  }

 private:
  std::shared_ptr<const ProgramState> state_;
  int twin_;
  std::vector<const hlsl::Sampler*> reads_;
};

}  // namespace platform::d3dx9
