#pragma once
// A program of shader twins with uniform values of the test's own, all 0
// until set, so that a test can run one twin on one vertex or pixel.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <string>

#include "platform/d3dx9/hlsl.h"

namespace shadework_testing {

template <class Program>
class TwinUniforms {
 public:
  TwinUniforms() {
    for (auto* uniform : program_.uniforms()) {
      values_[uniform->name()].fill(0);
      uniform->Bind(values_[uniform->name()].data());
    }
  }
  TwinUniforms(const TwinUniforms&) = delete;
  TwinUniforms& operator=(const TwinUniforms&) = delete;

  void Set(const std::string& name, float value) { values_.at(name)[0] = value; }
  // The components of a vector, or a matrix by rows.
  void Set(const std::string& name, std::initializer_list<float> values) {
    std::copy(values.begin(), values.end(), values_.at(name).begin());
  }
  void SetIdentity(const std::string& name) {
    auto& m = values_.at(name);
    m.fill(0);
    m[0] = m[5] = m[10] = m[15] = 1;
  }
  const Program& get() const { return program_; }

 private:
  Program program_;
  std::map<std::string, std::array<float, 16>> values_;
};

}  // namespace shadework_testing
