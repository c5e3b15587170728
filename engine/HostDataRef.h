#pragma once
// Holders of the host's data processors (IVideoData, IMusicData, ISlice,
// ITimedData, IAudioInfo) and the module-wide object factory.
//
// A holder shares one host object among its copies and gives it back through
// the object's own release operation when the last copy goes. Two kinds of
// access:
//  - typed getters test the holder first and answer an empty result (empty
//    text or list, 0, -1, an empty holder, a (0, 0) pair) without calling the
//    host when it holds nothing;
//  - forwarders (and the setters of a target slice) go through Get(), which
//    fills an empty holder from the module-wide factory first. They need an
//    object: without one they throw std::logic_error.
// A list getter whose count from the host exceeds kMostHostEntries throws
// InvalidHostDataError rather than read gigabytes.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/host/dataprocessors.h"

// Gives a host object back through its own release operation (position 1).
struct ReleaseHostObject {
  void operator()(IZRDataProcessor* object) const { object->Release(); }
};

// A point or range given as two floats: (start, end) of a highlight or usable
// range; (music time, timeline time) of a music section's point.
using FloatPair = std::pair<float, float>;

// The most entries one list getter reads: far beyond a day of video at a
// boundary, slice or onset per frame.
inline constexpr std::int32_t kMostHostEntries = std::int32_t{1} << 22;

template <class I>
concept HostDataKind = std::is_same_v<I, IVideoData> || std::is_same_v<I, IMusicData> ||
                       std::is_same_v<I, ISlice> || std::is_same_v<I, ITimedData> ||
                       std::is_same_v<I, IAudioInfo> || std::is_same_v<I, IZRInterfaceObjectFactory>;

template <HostDataKind I>
class HostDataRef {
 public:
  HostDataRef() = default;

  // Takes over the one reference a host object was handed out with, after
  // checking that it is an I. An object of another kind is released and
  // std::bad_cast thrown; null gives an empty holder.
  static HostDataRef Adopt(IZRDataProcessor* handle);

  // Replaces the held object by `object`, whose reference the holder takes over.
  void Attach(I* object);
  // The held object, made by the module-wide factory first when the holder is
  // empty (video data, music data, slices and timed data; never audio
  // descriptors or the factory itself). May still be null.
  I* Get();
  bool IsEmpty() const { return !object_; }

  // ---- IVideoData
  bool SelectItem(std::int32_t index) requires std::is_same_v<I, IVideoData>;
  std::int32_t GetItemCount() requires std::is_same_v<I, IVideoData>;
  std::int32_t GetPictureCount() requires std::is_same_v<I, IVideoData>;
  std::string GetName() const requires std::is_same_v<I, IVideoData>;
  std::vector<HostDataRef<ISlice>> GetSlices() const requires std::is_same_v<I, IVideoData>;
  std::vector<float> GetShotBoundaries() const requires std::is_same_v<I, IVideoData>;
  float GetTotalVideoDuration() requires std::is_same_v<I, IVideoData>;
  std::int32_t GetItemId() requires std::is_same_v<I, IVideoData>;
  bool IsVideoItem(std::int32_t index) requires std::is_same_v<I, IVideoData>;
  std::vector<FloatPair> GetHighlights() const requires std::is_same_v<I, IVideoData>;
  std::vector<FloatPair> GetRanges() const requires std::is_same_v<I, IVideoData>;
  float GetClipStart() requires std::is_same_v<I, IVideoData>;
  float GetClipEnd() requires std::is_same_v<I, IVideoData>;
  void Prepare() requires std::is_same_v<I, IVideoData>;

  // ---- IMusicData
  float GetDuration() requires std::is_same_v<I, IMusicData>;
  void SetTargetDuration(float seconds) requires std::is_same_v<I, IMusicData>;
  void SelectSection(std::int32_t index) requires std::is_same_v<I, IMusicData>;
  std::int32_t GetSectionCount() requires std::is_same_v<I, IMusicData>;
  std::int32_t GetClipUserId() requires std::is_same_v<I, IMusicData>;
  std::string GetName(std::int32_t section) const requires std::is_same_v<I, IMusicData>;
  HostDataRef<ITimedData> GetTempo(float from, float to) const requires std::is_same_v<I, IMusicData>;
  float GetMusicTempo() requires std::is_same_v<I, IMusicData>;
  HostDataRef<ITimedData> GetOnsets(float from, float to) const requires std::is_same_v<I, IMusicData>;
  HostDataRef<ITimedData> GetEvents(float from, float to) const requires std::is_same_v<I, IMusicData>;
  HostDataRef<ITimedData> GetIntensity(float from, float to) const requires std::is_same_v<I, IMusicData>;
  HostDataRef<IAudioInfo> GetAudioInfo() const requires std::is_same_v<I, IMusicData>;
  // The lowest and highest sample of a section.
  std::pair<std::int16_t, std::int16_t> GetPeaks(std::int32_t section) const
      requires std::is_same_v<I, IMusicData>;
  void SetTempo(float bpm) requires std::is_same_v<I, IMusicData>;
  void PrepareSections10() requires std::is_same_v<I, IMusicData>;
  void PrepareSections20() requires std::is_same_v<I, IMusicData>;
  void PrepareSections100() requires std::is_same_v<I, IMusicData>;
  void SetTargetDurationNoMusic(float seconds) requires std::is_same_v<I, IMusicData>;

  // ---- ITimedData
  // 0 when neither the holder nor the factory can supply an object.
  float ValueAt(float time) requires std::is_same_v<I, ITimedData>;
  // (time, value) of one event.
  FloatPair GetEvent(std::int32_t index) const requires std::is_same_v<I, ITimedData>;
  std::int32_t GetEventCount() const requires std::is_same_v<I, ITimedData>;
  std::vector<float> GetEventTimes() const requires std::is_same_v<I, ITimedData>;
  std::vector<float> GetEventValues() const requires std::is_same_v<I, ITimedData>;

  // ---- ISlice
  float GetStart() const requires std::is_same_v<I, ISlice>;  // -1 without an object
  float GetEnd() const requires std::is_same_v<I, ISlice>;    // -1 without an object
  std::vector<std::uint16_t> GetSignature() const requires std::is_same_v<I, ISlice>;
  std::vector<float> GetValues(std::int32_t channel) const requires std::is_same_v<I, ISlice>;
  std::vector<float> GetDescriptor() const requires std::is_same_v<I, ISlice>;
  void SetValue1(float value) requires std::is_same_v<I, ISlice>;
  void SetValue2(float value) requires std::is_same_v<I, ISlice>;
  void SetValue3(float value) requires std::is_same_v<I, ISlice>;
  void SetValuePair(float first, float second) requires std::is_same_v<I, ISlice>;

  // ---- IAudioInfo: the points of the current music section
  FloatPair GetStart() const requires std::is_same_v<I, IAudioInfo>;
  FloatPair GetFadeInStart() const requires std::is_same_v<I, IAudioInfo>;
  FloatPair GetFadeInEnd() const requires std::is_same_v<I, IAudioInfo>;
  FloatPair GetFadeOutStart() const requires std::is_same_v<I, IAudioInfo>;
  FloatPair GetFadeOutEnd() const requires std::is_same_v<I, IAudioInfo>;
  FloatPair GetEnd() const requires std::is_same_v<I, IAudioInfo>;

 private:
  explicit HostDataRef(I* object);
  // Get(), which must give an object.
  I& Require();
  FloatPair AudioPoint(void (IAudioInfo::*point)(float*, float*)) const requires std::is_same_v<I, IAudioInfo>;
  HostDataRef<ITimedData> Series(void (IMusicData::*get)(float, float, ITimedData**), float from, float to) const
      requires std::is_same_v<I, IMusicData>;

  std::shared_ptr<I> object_;
};

// The module-wide factory through which empty holders get new objects. Set by
// every construction (the previous factory is released), emptied when the
// module unloads. Tests empty it before their host goes.
void SetHostFactory(HostDataRef<IZRInterfaceObjectFactory> factory);
IZRInterfaceObjectFactory* HostFactory();
