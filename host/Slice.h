#pragma once
// A scene slice of a video item, or (made by the factory) a target descriptor
// whose set values become its descriptor elements (see MediaDescription.md).
#include <array>

#include "host/DataProcessor.h"

namespace host {

class Slice : public DataProcessor<ISlice> {
 public:
  // A target: no place in any media (start and end -1), every element free (-1).
  explicit Slice(HostState& host);
  // A scene slice of the description; `scene` outlives the object.
  Slice(HostState& host, const SceneSlice& scene);

  float GetStart() override;
  float GetEnd() override;
  std::int32_t GetSignatureCount() override;
  void GetSignature(std::uint16_t* signature) override;
  std::int32_t GetValueCount(std::int32_t channel) override;
  std::int32_t GetDescriptorSize() override;
  void GetValues(std::int32_t channel, float* values) override;
  void GetDescriptor(float* descriptor) override;
  void SetValue1(float value) override;
  void SetValue2(float value) override;
  void SetValue3(float value) override;
  void SetValuePair(float first, float second) override;

  // Where each set value lands in the descriptor.
  static constexpr std::size_t kValue1Element = 0;
  static constexpr std::size_t kValue2Element = 1;
  static constexpr std::size_t kValue3Element = kQualityElement;
  static constexpr std::size_t kPairFirstElement = 3;
  static constexpr std::size_t kPairSecondElement = 4;

 private:
  const std::vector<float>* Channel(std::int32_t channel) const;

  const SceneSlice* scene_ = nullptr;
  std::array<float, kDescriptorSize> descriptor_;
};

}  // namespace host
