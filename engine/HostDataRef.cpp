/*
 * Gives the engine one holder type over the host's data interfaces: video, music, timed series,
 * slices, audio points and the object factory. A holder shares one host reference among its copies
 * and releases it through ReleaseHostObject when the last copy goes. Non-const members reach the
 * object through Get, which for the four factory-made kinds creates one on first use from the
 * module-wide factory, and through Require, which throws if there is still none. Const list
 * readers instead answer an empty holder with empty or default values. For a non-empty holder they
 * ask the host for a count, size a bounded buffer from it, and let the host fill the buffer.
 */
#include "engine/HostDataRef.h"

#include <stdexcept>
#include <typeinfo>

#include "engine/Exceptions.h"

namespace {

// Released when the module unloads, as static objects are.
HostDataRef<IZRInterfaceObjectFactory>& FactorySlot() {
  // A function-local static is built on first use, so the factory slot exists no matter when
  // another static object calls HostFactory.
  static HostDataRef<IZRInterfaceObjectFactory> factory;
  return factory;
}

// The kinds Get may create on demand; an empty IAudioInfo or factory holder stays empty.
template <class I>
constexpr bool kMadeByFactory = std::is_same_v<I, IVideoData> || std::is_same_v<I, IMusicData> ||
                                std::is_same_v<I, ISlice> || std::is_same_v<I, ITimedData>;

// What the factory makes for an empty holder of kind I.
template <class I>
I* CreateFromFactory(IZRInterfaceObjectFactory& factory) {
  // Only instantiated for the kinds in kMadeByFactory, because Get guards the call with the same
  // test, so one branch always returns.
  if constexpr (std::is_same_v<I, IVideoData>) return factory.CreateVideoData();
  if constexpr (std::is_same_v<I, IMusicData>) return factory.CreateMusicData();
  if constexpr (std::is_same_v<I, ISlice>) return factory.CreateSlice();
  if constexpr (std::is_same_v<I, ITimedData>) return factory.CreateTimedData();
}

// A buffer for `count` entries of `perEntry` values each, as the host's count
// operation sized it; a negative count is no entries.
template <class T>
std::vector<T> Buffer(std::int32_t count, int perEntry = 1) {
  // A count above kMostHostEntries throws before anything is allocated. A zero or negative count
  // gives an empty buffer. The size is computed in size_t: a count of 3 with perEntry 2 gives 6
  // floats.
  if (count > kMostHostEntries)
    throw InvalidHostDataError("the host announced " + std::to_string(count) + " entries of a list");
  return std::vector<T>(count > 0 ? static_cast<std::size_t>(count) * perEntry : 0);
}

// A name of `length` characters that `fill` writes with its terminator; empty
// for a negative length. The length is the host's, so the terminator's place is
// counted without 32-bit arithmetic.
template <class Fill>
std::string ReadName(std::int32_t length, Fill fill) {
  // For a negative length the fill function is never called.
  if (length < 0) return {};
  // The length is widened before the 1 for the terminator is added, so even the largest int32
  // length cannot overflow.
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
  fill(buffer.data());
  // The last byte is forced to a terminator whatever the host wrote. The string then ends at the
  // first NUL, so a name shorter than announced is simply shorter.
  buffer.back() = '\0';
  return buffer.data();
}

// Groups a flat list two at a time: {a, b, c, d} becomes {(a, b), (c, d)}, and an odd last value
// is dropped.
std::vector<FloatPair> Pairs(const std::vector<float>& flat) {
  std::vector<FloatPair> pairs;
  pairs.reserve(flat.size() / 2);
  for (std::size_t i = 0; i + 1 < flat.size(); i += 2) pairs.emplace_back(flat[i], flat[i + 1]);
  return pairs;
}

}  // namespace

// Takes over the caller's reference; a null object leaves the holder empty.
template <HostDataKind I>
HostDataRef<I>::HostDataRef(I* object) {
  Attach(object);
}

template <HostDataKind I>
HostDataRef<I> HostDataRef<I>::Adopt(IZRDataProcessor* handle) {
  // A null handle gives an empty holder without throwing.
  if (!handle) return {};
  I* object = dynamic_cast<I*>(handle);
  // A handle of the wrong kind is released before throwing, so the reference handed in is not kept
  // by anyone.
  if (!object) {
    handle->Release();
    throw std::bad_cast();
  }
  return HostDataRef(object);
}

template <HostDataKind I>
void HostDataRef<I>::Attach(I* object) {
  // All copies of the holder share this pointer; the deleter runs once, when the last of them is
  // destroyed or reset.
  if (object)
    object_.reset(object, ReleaseHostObject{});
  else
    object_.reset();
}

template <HostDataKind I>
I* HostDataRef<I>::Get() {
  // The creation happens only while the holder is empty and a factory is set. If the factory
  // returns null, the holder stays empty and the next Get tries again.
  if constexpr (kMadeByFactory<I>) {
    if (!object_) {
      if (IZRInterfaceObjectFactory* factory = HostFactory()) Attach(CreateFromFactory<I>(*factory));
    }
  }
  return object_.get();
}

template <HostDataKind I>
I& HostDataRef<I>::Require() {
  // Lets the forwarding members below fail with logic_error instead of calling through a null
  // pointer.
  I* object = Get();
  if (!object) throw std::logic_error("no host data object");
  return *object;
}

// ---- IVideoData

template <HostDataKind I>
bool HostDataRef<I>::SelectItem(std::int32_t index) requires std::is_same_v<I, IVideoData> {
  return Require().SelectItem(index);
}

// This and the other one-line forwarders go through Require, so they may create the object from
// the factory and throw if none can be made. The requires clause limits each member to its own
// kind.
template <HostDataKind I>
std::int32_t HostDataRef<I>::GetItemCount() requires std::is_same_v<I, IVideoData> {
  return Require().GetItemCount();
}

template <HostDataKind I>
std::int32_t HostDataRef<I>::GetPictureCount() requires std::is_same_v<I, IVideoData> {
  return Require().GetPictureCount();
}

// Const and without Get: an empty holder yields an empty name and never triggers creation.
template <HostDataKind I>
std::string HostDataRef<I>::GetName() const requires std::is_same_v<I, IVideoData> {
  if (!object_) return {};
  return ReadName(object_->GetNameLength(), [this](char* name) { object_->GetName(name); });
}

// Each returned slice gets its own holder, so every slice reference the host handed out is
// released on its own.
template <HostDataKind I>
std::vector<HostDataRef<ISlice>> HostDataRef<I>::GetSlices() const requires std::is_same_v<I, IVideoData> {
  if (!object_) return {};
  auto raw = Buffer<ISlice*>(object_->GetSliceCount());
  if (raw.empty()) return {};
  object_->GetSlices(raw.data());
  std::vector<HostDataRef<ISlice>> slices(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) slices[i].Attach(raw[i]);
  return slices;
}

// The host is asked to fill the buffer only when its count announced at least one entry.
template <HostDataKind I>
std::vector<float> HostDataRef<I>::GetShotBoundaries() const requires std::is_same_v<I, IVideoData> {
  if (!object_) return {};
  auto times = Buffer<float>(object_->GetShotBoundaryCount());
  if (!times.empty()) object_->GetShotBoundaries(times.data());
  return times;
}

template <HostDataKind I>
float HostDataRef<I>::GetTotalVideoDuration() requires std::is_same_v<I, IVideoData> {
  return Require().GetTotalVideoDuration();
}

template <HostDataKind I>
std::int32_t HostDataRef<I>::GetItemId() requires std::is_same_v<I, IVideoData> {
  return Require().GetItemId();
}

template <HostDataKind I>
bool HostDataRef<I>::IsVideoItem(std::int32_t index) requires std::is_same_v<I, IVideoData> {
  return Require().IsVideoItem(index);
}

// The host's count is of pairs, so the buffer holds two floats per highlight before Pairs groups
// them.
template <HostDataKind I>
std::vector<FloatPair> HostDataRef<I>::GetHighlights() const requires std::is_same_v<I, IVideoData> {
  if (!object_) return {};
  auto flat = Buffer<float>(object_->GetHighlightCount(), 2);
  if (!flat.empty()) object_->GetHighlights(flat.data());
  return Pairs(flat);
}

template <HostDataKind I>
std::vector<FloatPair> HostDataRef<I>::GetRanges() const requires std::is_same_v<I, IVideoData> {
  if (!object_) return {};
  auto flat = Buffer<float>(object_->GetRangeCount(), 2);
  if (!flat.empty()) object_->GetRanges(flat.data());
  return Pairs(flat);
}

template <HostDataKind I>
float HostDataRef<I>::GetClipStart() requires std::is_same_v<I, IVideoData> {
  return Require().GetClipStart();
}

template <HostDataKind I>
float HostDataRef<I>::GetClipEnd() requires std::is_same_v<I, IVideoData> {
  return Require().GetClipEnd();
}

template <HostDataKind I>
void HostDataRef<I>::Prepare() requires std::is_same_v<I, IVideoData> {
  Require().Prepare();
}

// ---- IMusicData

template <HostDataKind I>
float HostDataRef<I>::GetDuration() requires std::is_same_v<I, IMusicData> {
  return Require().GetDuration();
}

// The music forwarders, GetDuration above included, act on the held music object through Require.
template <HostDataKind I>
void HostDataRef<I>::SetTargetDuration(float seconds) requires std::is_same_v<I, IMusicData> {
  Require().SetTargetDuration(seconds);
}

template <HostDataKind I>
void HostDataRef<I>::SelectSection(std::int32_t index) requires std::is_same_v<I, IMusicData> {
  Require().SelectSection(index);
}

template <HostDataKind I>
std::int32_t HostDataRef<I>::GetSectionCount() requires std::is_same_v<I, IMusicData> {
  return Require().GetSectionCount();
}

template <HostDataKind I>
std::int32_t HostDataRef<I>::GetClipUserId() requires std::is_same_v<I, IMusicData> {
  return Require().GetClipUserId();
}

template <HostDataKind I>
std::string HostDataRef<I>::GetName(std::int32_t section) const requires std::is_same_v<I, IMusicData> {
  if (!object_) return {};
  return ReadName(object_->GetNameLength(section), [&](char* name) { object_->GetName(section, name); });
}

// GetTempo, GetOnsets, GetEvents and GetIntensity all pass through here with the IMusicData member
// to call. A null series from the host, or an empty music holder, gives an empty holder.
template <HostDataKind I>
HostDataRef<ITimedData> HostDataRef<I>::Series(void (IMusicData::*get)(float, float, ITimedData**), float from,
                                               float to) const requires std::is_same_v<I, IMusicData> {
  HostDataRef<ITimedData> series;
  if (!object_) return series;
  ITimedData* raw = nullptr;
  (object_.get()->*get)(from, to, &raw);
  series.Attach(raw);
  return series;
}

template <HostDataKind I>
HostDataRef<ITimedData> HostDataRef<I>::GetTempo(float from, float to) const requires std::is_same_v<I, IMusicData> {
  return Series(&IMusicData::GetTempo, from, to);
}

template <HostDataKind I>
float HostDataRef<I>::GetMusicTempo() requires std::is_same_v<I, IMusicData> {
  return Require().GetMusicTempo();
}

template <HostDataKind I>
HostDataRef<ITimedData> HostDataRef<I>::GetOnsets(float from, float to) const requires std::is_same_v<I, IMusicData> {
  return Series(&IMusicData::GetOnsets, from, to);
}

template <HostDataKind I>
HostDataRef<ITimedData> HostDataRef<I>::GetEvents(float from, float to) const requires std::is_same_v<I, IMusicData> {
  return Series(&IMusicData::GetEvents, from, to);
}

template <HostDataKind I>
HostDataRef<ITimedData> HostDataRef<I>::GetIntensity(float from, float to) const
    requires std::is_same_v<I, IMusicData> {
  return Series(&IMusicData::GetIntensity, from, to);
}

// The returned holder owns the reference the host wrote into `raw`; IAudioInfo is not
// factory-made, so it stays empty if the host wrote null.
template <HostDataKind I>
HostDataRef<IAudioInfo> HostDataRef<I>::GetAudioInfo() const requires std::is_same_v<I, IMusicData> {
  HostDataRef<IAudioInfo> section;
  if (!object_) return section;
  IAudioInfo* raw = nullptr;
  object_->GetAudioInfo(&raw);
  section.Attach(raw);
  return section;
}

// Both peaks are 0 for an empty holder, as the host is not called.
template <HostDataKind I>
std::pair<std::int16_t, std::int16_t> HostDataRef<I>::GetPeaks(std::int32_t section) const
    requires std::is_same_v<I, IMusicData> {
  std::int16_t lowest = 0, highest = 0;
  if (object_) object_->GetPeaks(section, &lowest, &highest);
  return {lowest, highest};
}

template <HostDataKind I>
void HostDataRef<I>::SetTempo(float bpm) requires std::is_same_v<I, IMusicData> {
  Require().SetTempo(bpm);
}

template <HostDataKind I>
void HostDataRef<I>::PrepareSections10() requires std::is_same_v<I, IMusicData> {
  Require().PrepareSections10();
}

template <HostDataKind I>
void HostDataRef<I>::PrepareSections20() requires std::is_same_v<I, IMusicData> {
  Require().PrepareSections20();
}

template <HostDataKind I>
void HostDataRef<I>::PrepareSections100() requires std::is_same_v<I, IMusicData> {
  Require().PrepareSections100();
}

template <HostDataKind I>
void HostDataRef<I>::SetTargetDurationNoMusic(float seconds) requires std::is_same_v<I, IMusicData> {
  Require().SetTargetDurationNoMusic(seconds);
}

// ---- ITimedData

template <HostDataKind I>
float HostDataRef<I>::ValueAt(float time) requires std::is_same_v<I, ITimedData> {
  ITimedData* series = Get();
  return series ? series->ValueAt(time) : 0.0f;
}

// The event stays {0, 0} for an empty holder. ValueAt above differs: it goes through Get, so it
// may create a series from the factory, and it returns 0 when none exists.
template <HostDataKind I>
FloatPair HostDataRef<I>::GetEvent(std::int32_t index) const requires std::is_same_v<I, ITimedData> {
  FloatPair event{0.0f, 0.0f};
  if (object_) object_->GetEvent(index, &event.first, &event.second);
  return event;
}

template <HostDataKind I>
std::int32_t HostDataRef<I>::GetEventCount() const requires std::is_same_v<I, ITimedData> {
  return object_ ? object_->GetEventCount() : 0;
}

// Times and values each ask for the event count again, so the two buffers can differ in size if
// the host's count changes between calls.
template <HostDataKind I>
std::vector<float> HostDataRef<I>::GetEventTimes() const requires std::is_same_v<I, ITimedData> {
  if (!object_) return {};
  auto times = Buffer<float>(object_->GetEventCount());
  if (!times.empty()) object_->GetEventTimes(times.data());
  return times;
}

template <HostDataKind I>
std::vector<float> HostDataRef<I>::GetEventValues() const requires std::is_same_v<I, ITimedData> {
  if (!object_) return {};
  auto values = Buffer<float>(object_->GetEventCount());
  if (!values.empty()) object_->GetEventValues(values.data());
  return values;
}

// ---- ISlice

template <HostDataKind I>
float HostDataRef<I>::GetStart() const requires std::is_same_v<I, ISlice> {
  return object_ ? object_->GetStart() : -1.0f;
}

// Like GetStart, gives -1 for an empty slice holder instead of asking the host.
template <HostDataKind I>
float HostDataRef<I>::GetEnd() const requires std::is_same_v<I, ISlice> {
  return object_ ? object_->GetEnd() : -1.0f;
}

// A negative or zero count gives an empty signature without a host call.
template <HostDataKind I>
std::vector<std::uint16_t> HostDataRef<I>::GetSignature() const requires std::is_same_v<I, ISlice> {
  if (!object_) return {};
  auto signature = Buffer<std::uint16_t>(object_->GetSignatureCount());
  if (!signature.empty()) object_->GetSignature(signature.data());
  return signature;
}

// The count is asked per channel, so each channel can have its own length.
template <HostDataKind I>
std::vector<float> HostDataRef<I>::GetValues(std::int32_t channel) const requires std::is_same_v<I, ISlice> {
  if (!object_) return {};
  auto values = Buffer<float>(object_->GetValueCount(channel));
  if (!values.empty()) object_->GetValues(channel, values.data());
  return values;
}

template <HostDataKind I>
std::vector<float> HostDataRef<I>::GetDescriptor() const requires std::is_same_v<I, ISlice> {
  if (!object_) return {};
  auto descriptor = Buffer<float>(object_->GetDescriptorSize());
  if (!descriptor.empty()) object_->GetDescriptor(descriptor.data());
  return descriptor;
}

// The slice setters use Require, so an empty holder may get a new slice from the factory before
// the value is set.
template <HostDataKind I>
void HostDataRef<I>::SetValue1(float value) requires std::is_same_v<I, ISlice> {
  Require().SetValue1(value);
}

template <HostDataKind I>
void HostDataRef<I>::SetValue2(float value) requires std::is_same_v<I, ISlice> {
  Require().SetValue2(value);
}

template <HostDataKind I>
void HostDataRef<I>::SetValue3(float value) requires std::is_same_v<I, ISlice> {
  Require().SetValue3(value);
}

template <HostDataKind I>
void HostDataRef<I>::SetValuePair(float first, float second) requires std::is_same_v<I, ISlice> {
  Require().SetValuePair(first, second);
}

// ---- IAudioInfo

template <HostDataKind I>
FloatPair HostDataRef<I>::AudioPoint(void (IAudioInfo::*point)(float*, float*)) const
    requires std::is_same_v<I, IAudioInfo> {
  FloatPair times{0.0f, 0.0f};
  if (object_) (object_.get()->*point)(&times.first, &times.second);
  return times;
}

// All six audio points go through AudioPoint, which calls the given IAudioInfo member to fill a
// time pair and returns {0, 0} for an empty holder.
template <HostDataKind I>
FloatPair HostDataRef<I>::GetStart() const requires std::is_same_v<I, IAudioInfo> {
  return AudioPoint(&IAudioInfo::GetStart);
}

template <HostDataKind I>
FloatPair HostDataRef<I>::GetFadeInStart() const requires std::is_same_v<I, IAudioInfo> {
  return AudioPoint(&IAudioInfo::GetFadeInStart);
}

template <HostDataKind I>
FloatPair HostDataRef<I>::GetFadeInEnd() const requires std::is_same_v<I, IAudioInfo> {
  return AudioPoint(&IAudioInfo::GetFadeInEnd);
}

template <HostDataKind I>
FloatPair HostDataRef<I>::GetFadeOutStart() const requires std::is_same_v<I, IAudioInfo> {
  return AudioPoint(&IAudioInfo::GetFadeOutStart);
}

template <HostDataKind I>
FloatPair HostDataRef<I>::GetFadeOutEnd() const requires std::is_same_v<I, IAudioInfo> {
  return AudioPoint(&IAudioInfo::GetFadeOutEnd);
}

template <HostDataKind I>
FloatPair HostDataRef<I>::GetEnd() const requires std::is_same_v<I, IAudioInfo> {
  return AudioPoint(&IAudioInfo::GetEnd);
}

// ---- the module-wide factory

void SetHostFactory(HostDataRef<IZRInterfaceObjectFactory> factory) { FactorySlot() = std::move(factory); }

// SetHostFactory above replaces the slot, and the old factory is released when its last copy goes.
// The factory kind is not made on demand, so this returns null until a factory is set.
IZRInterfaceObjectFactory* HostFactory() { return FactorySlot().Get(); }

// Each kind instantiates its own members one by one: clang (14) would also
// instantiate, for `template class`, the members whose constraints exclude the
// kind, and fail on them.
#define ZORAL_HOLDER_MEMBERS(I)                                       \
  template HostDataRef<I> HostDataRef<I>::Adopt(IZRDataProcessor*);   \
  template void HostDataRef<I>::Attach(I*);                           \
  template I* HostDataRef<I>::Get();

// Every IVideoData member is named one by one, and only those whose requires clause admits the
// kind.
ZORAL_HOLDER_MEMBERS(IVideoData)
template bool HostDataRef<IVideoData>::SelectItem(std::int32_t);
template std::int32_t HostDataRef<IVideoData>::GetItemCount();
template std::int32_t HostDataRef<IVideoData>::GetPictureCount();
template std::string HostDataRef<IVideoData>::GetName() const;
template std::vector<HostDataRef<ISlice>> HostDataRef<IVideoData>::GetSlices() const;
template std::vector<float> HostDataRef<IVideoData>::GetShotBoundaries() const;
template float HostDataRef<IVideoData>::GetTotalVideoDuration();
template std::int32_t HostDataRef<IVideoData>::GetItemId();
template bool HostDataRef<IVideoData>::IsVideoItem(std::int32_t);
template std::vector<FloatPair> HostDataRef<IVideoData>::GetHighlights() const;
template std::vector<FloatPair> HostDataRef<IVideoData>::GetRanges() const;
template float HostDataRef<IVideoData>::GetClipStart();
template float HostDataRef<IVideoData>::GetClipEnd();
template void HostDataRef<IVideoData>::Prepare();

ZORAL_HOLDER_MEMBERS(IMusicData)
template float HostDataRef<IMusicData>::GetDuration();
template void HostDataRef<IMusicData>::SetTargetDuration(float);
template void HostDataRef<IMusicData>::SelectSection(std::int32_t);
template std::int32_t HostDataRef<IMusicData>::GetSectionCount();
template std::int32_t HostDataRef<IMusicData>::GetClipUserId();
template std::string HostDataRef<IMusicData>::GetName(std::int32_t) const;
template HostDataRef<ITimedData> HostDataRef<IMusicData>::GetTempo(float, float) const;
template float HostDataRef<IMusicData>::GetMusicTempo();
template HostDataRef<ITimedData> HostDataRef<IMusicData>::GetOnsets(float, float) const;
template HostDataRef<ITimedData> HostDataRef<IMusicData>::GetEvents(float, float) const;
template HostDataRef<ITimedData> HostDataRef<IMusicData>::GetIntensity(float, float) const;
template HostDataRef<IAudioInfo> HostDataRef<IMusicData>::GetAudioInfo() const;
template std::pair<std::int16_t, std::int16_t> HostDataRef<IMusicData>::GetPeaks(std::int32_t) const;
template void HostDataRef<IMusicData>::SetTempo(float);
template void HostDataRef<IMusicData>::PrepareSections10();
template void HostDataRef<IMusicData>::PrepareSections20();
template void HostDataRef<IMusicData>::PrepareSections100();
template void HostDataRef<IMusicData>::SetTargetDurationNoMusic(float);

ZORAL_HOLDER_MEMBERS(ITimedData)
template float HostDataRef<ITimedData>::ValueAt(float);
template FloatPair HostDataRef<ITimedData>::GetEvent(std::int32_t) const;
template std::int32_t HostDataRef<ITimedData>::GetEventCount() const;
template std::vector<float> HostDataRef<ITimedData>::GetEventTimes() const;
template std::vector<float> HostDataRef<ITimedData>::GetEventValues() const;

ZORAL_HOLDER_MEMBERS(ISlice)
template float HostDataRef<ISlice>::GetStart() const;
template float HostDataRef<ISlice>::GetEnd() const;
template std::vector<std::uint16_t> HostDataRef<ISlice>::GetSignature() const;
template std::vector<float> HostDataRef<ISlice>::GetValues(std::int32_t) const;
template std::vector<float> HostDataRef<ISlice>::GetDescriptor() const;
template void HostDataRef<ISlice>::SetValue1(float);
template void HostDataRef<ISlice>::SetValue2(float);
template void HostDataRef<ISlice>::SetValue3(float);
template void HostDataRef<ISlice>::SetValuePair(float, float);

ZORAL_HOLDER_MEMBERS(IAudioInfo)
template FloatPair HostDataRef<IAudioInfo>::GetStart() const;
template FloatPair HostDataRef<IAudioInfo>::GetFadeInStart() const;
template FloatPair HostDataRef<IAudioInfo>::GetFadeInEnd() const;
template FloatPair HostDataRef<IAudioInfo>::GetFadeOutStart() const;
template FloatPair HostDataRef<IAudioInfo>::GetFadeOutEnd() const;
template FloatPair HostDataRef<IAudioInfo>::GetEnd() const;

// The factory holder gets only the three members common to every kind.
ZORAL_HOLDER_MEMBERS(IZRInterfaceObjectFactory)
#undef ZORAL_HOLDER_MEMBERS
