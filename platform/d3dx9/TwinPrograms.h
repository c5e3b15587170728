#pragma once
// An effect's twins as the programs a device runs: what Pass binds.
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

class TwinVertexProgram final : public VertexProgram {
 public:
  TwinVertexProgram(std::shared_ptr<const ProgramState> state, int twin) : state_(std::move(state)), twin_(twin) {}
  void Run(const VertexInput& in, VertexOutput& out) const override {
    state_->set->RunVertex(*state_->program, twin_, in, out);
  }

 private:
  std::shared_ptr<const ProgramState> state_;
  int twin_;
};

class TwinPixelProgram final : public PixelProgram {
 public:
  TwinPixelProgram(std::shared_ptr<const ProgramState> state, int twin, std::vector<const hlsl::Sampler*> reads)
      : state_(std::move(state)), twin_(twin), reads_(std::move(reads)) {}
  hlsl::float4 Run(const PixelInput& in) const override { return state_->set->RunPixel(*state_->program, twin_, in); }
  void RunBlock(const PixelInput* in, hlsl::float4* out, int count) const override {
    state_->set->RunPixelBlock(*state_->program, twin_, in, out, count);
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
