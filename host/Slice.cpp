/*
 * Serves an ISlice in one of two ways. A scene slice reads its range, signature and channels from
 * the description. A target slice starts with every descriptor element at -1 and is filled by the
 * setters. The descriptor is a copy made at construction, so the setters change only this object's
 * copy, never the scene.
 */
#include "host/Slice.h"

#include <algorithm>

namespace host {

Slice::Slice(HostState& host) : DataProcessor(host, "ISlice") { descriptor_.fill(-1.0f); }

Slice::Slice(HostState& host, const SceneSlice& scene)
    : DataProcessor(host, "ISlice"), scene_(&scene), descriptor_(scene.descriptor) {}

float Slice::GetStart() {
  Note("ISlice::GetStart");
  return scene_ ? scene_->range.start : -1.0f;
}

float Slice::GetEnd() {
  Note("ISlice::GetEnd");
  return scene_ ? scene_->range.end : -1.0f;
}

std::int32_t Slice::GetSignatureCount() {
  Note("ISlice::GetSignatureCount");
  return scene_ ? static_cast<std::int32_t>(scene_->signature.size()) : 0;
}

void Slice::GetSignature(std::uint16_t* signature) {
  Note("ISlice::GetSignature");
  // The caller's buffer must hold GetSignatureCount() values; a target writes nothing.
  if (scene_) std::copy(scene_->signature.begin(), scene_->signature.end(), signature);
}

const std::vector<float>* Slice::Channel(std::int32_t channel) const {
  // A target, a negative channel or an out-of-range channel gives null. The callers answer that
  // with a count of 0 and no values.
  if (!scene_ || channel < 0 || static_cast<std::size_t>(channel) >= scene_->channels.size()) return nullptr;
  return &scene_->channels[channel];
}

std::int32_t Slice::GetValueCount(std::int32_t channel) {
  Note("ISlice::GetValueCount", Args(channel));
  auto* values = Channel(channel);
  return values ? static_cast<std::int32_t>(values->size()) : 0;
}

std::int32_t Slice::GetDescriptorSize() {
  Note("ISlice::GetDescriptorSize");
  return static_cast<std::int32_t>(descriptor_.size());
}

void Slice::GetValues(std::int32_t channel, float* values) {
  Note("ISlice::GetValues", Args(channel));
  if (auto* v = Channel(channel)) std::copy(v->begin(), v->end(), values);
}

void Slice::GetDescriptor(float* descriptor) {
  Note("ISlice::GetDescriptor");
  // Always writes kDescriptorSize floats, whether or not any value was set.
  std::copy(descriptor_.begin(), descriptor_.end(), descriptor);
}

void Slice::SetValue1(float value) {
  Note("ISlice::SetValue1", Args(value));
  descriptor_[kValue1Element] = value;
}

void Slice::SetValue2(float value) {
  Note("ISlice::SetValue2", Args(value));
  descriptor_[kValue2Element] = value;
}

void Slice::SetValue3(float value) {
  Note("ISlice::SetValue3", Args(value));
  // The third value lands on the quality element, not on the index after the second value.
  descriptor_[kValue3Element] = value;
}

void Slice::SetValuePair(float first, float second) {
  Note("ISlice::SetValuePair", Args(first, second));
  descriptor_[kPairFirstElement] = first;
  descriptor_[kPairSecondElement] = second;
}

}  // namespace host
