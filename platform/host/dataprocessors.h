#pragma once
// The host's data processors: plain tables of operations (not COM) through which
// the host hands out its analysed media. Operations return their results directly
// or fill buffers that the caller sizes with the matching count operation.
//
// Only the position of each operation in the table is fixed. The declarations
// below keep every operation at its position: the interfaces have no virtual
// destructor (g++ would spend two positions on it), and the positions the
// system never calls are filled by named placeholders that do nothing.
//
// Every object is released through position 1. Objects that the host hands out
// (through IZRMediaData, IVideoData::GetSlices, the music getters and the
// factory) carry one reference each, which that single release balances.
#include "platform/base/types.h"

// The common base of every data processor. IZRMediaData hands its objects out as
// this type, so that the receiver can tell an object of the wrong kind with a
// checked cast (the types' information is visible across modules).
struct ZORAL_API IZRDataProcessor {
  virtual void Reserved0() {}
  virtual void Release() = 0;  // 1
};

struct IVideoData;
struct IMusicData;
struct ISlice;
struct ITimedData;
struct IAudioInfo;

// Process-wide maker of empty objects of each kind.
struct ZORAL_API IZRInterfaceObjectFactory : IZRDataProcessor {
  virtual void Reserved2() {}
  virtual void Reserved3() {}
  virtual IVideoData* CreateVideoData() = 0;  // 4
  virtual IMusicData* CreateMusicData() = 0;  // 5
  virtual ISlice* CreateSlice() = 0;          // 6
  virtual ITimedData* CreateTimedData() = 0;  // 7
};

// The user's videos and pictures, in the host's order. Most operations answer for
// the current item, which SelectItem chooses.
struct ZORAL_API IVideoData : IZRDataProcessor {
  virtual void Reserved2() {}
  virtual bool SelectItem(std::int32_t index) = 0;  // 3
  virtual void Reserved4() {}
  virtual std::int32_t GetItemCount() = 0;  // 5
  virtual void Reserved6() {}
  virtual std::int32_t GetPictureCount() = 0;  // 7
  virtual std::int32_t GetNameLength() = 0;    // 8: without the terminator
  virtual void GetName(char* path) = 0;        // 9: NameLength + 1 chars
  virtual void Reserved10() {}
  virtual void Reserved11() {}
  virtual std::int32_t GetSliceCount() = 0;         // 12
  virtual void GetSlices(ISlice** slices) = 0;      // 13: each handed over with one reference
  virtual std::int32_t GetShotBoundaryCount() = 0;  // 14
  virtual void GetShotBoundaries(float* times) = 0; // 15: seconds, ascending
  virtual float GetTotalVideoDuration() = 0;        // 16: usable seconds over all items
  virtual void Reserved17() {}
  virtual void Reserved18() {}
  virtual std::int32_t GetItemId() = 0;                 // 19
  virtual bool IsVideoItem(std::int32_t index) = 0;     // 20
  virtual std::int32_t GetHighlightCount() = 0;         // 21
  virtual void GetHighlights(float* startEndPairs) = 0; // 22
  virtual std::int32_t GetRangeCount() = 0;             // 23
  virtual void GetRanges(float* startEndPairs) = 0;     // 24: usable ranges
  virtual float GetClipStart() = 0;                     // 25
  virtual float GetClipEnd() = 0;                       // 26
  virtual void Reserved27() {}
  virtual void Prepare() = 0;  // 28: once per construction, before anything else
};

// The music of the movie: its sections, tempo and analysed events.
struct ZORAL_API IMusicData : IZRDataProcessor {
  virtual void Reserved2() {}
  virtual void Reserved3() {}
  virtual float GetDuration() = 0;  // 4: seconds as the music plays in the movie
  virtual void Reserved5() {}
  virtual void SetTargetDuration(float seconds) = 0;  // 6
  virtual void Reserved7() {}
  virtual void SelectSection(std::int32_t index) = 0;  // 8
  virtual void Reserved9() {}
  virtual std::int32_t GetSectionCount() = 0;                   // 10
  virtual std::int32_t GetClipUserId() = 0;                     // 11
  virtual std::int32_t GetNameLength(std::int32_t section) = 0; // 12
  virtual void GetName(std::int32_t section, char* path) = 0;   // 13
  virtual void Reserved14() {}
  virtual void Reserved15() {}
  virtual void GetTempo(float from, float to, ITimedData** tempo) = 0;  // 16: beats per minute
  virtual float GetMusicTempo() = 0;                                    // 17
  virtual void GetOnsets(float from, float to, ITimedData** onsets) = 0; // 18
  virtual void Reserved19() {}
  virtual void GetEvents(float from, float to, ITimedData** events) = 0;  // 20
  virtual void Reserved21() {}
  virtual void Reserved22() {}
  virtual void Reserved23() {}
  virtual void Reserved24() {}
  virtual void Reserved25() {}
  virtual void GetIntensity(float from, float to, ITimedData** intensity) = 0;  // 26: 0..1
  virtual void Reserved27() {}
  virtual void GetAudioInfo(IAudioInfo** section) = 0;  // 28: the current section
  virtual void GetPeaks(std::int32_t section, std::int16_t* lowest, std::int16_t* highest) = 0;  // 29
  virtual void Reserved30() {}
  virtual void Reserved31() {}
  virtual void SetTempo(float bpm) = 0;  // 32
  // 33 to 35 prepare the sections; named after the user flag that asks for each.
  virtual void PrepareSections10() = 0;                     // 33
  virtual void PrepareSections20() = 0;                     // 34
  virtual void PrepareSections100() = 0;                    // 35
  virtual void SetTargetDurationNoMusic(float seconds) = 0; // 36
};

// A series of (time, value) points: events, or samples of a curve.
struct ZORAL_API ITimedData : IZRDataProcessor {
  virtual void Reserved2() {}
  virtual void Reserved3() {}
  virtual float ValueAt(float time) = 0;                                 // 4
  virtual void GetEvent(std::int32_t index, float* time, float* value) = 0; // 5
  virtual std::int32_t GetEventCount() = 0;                              // 6
  virtual void GetEventTimes(float* times) = 0;                          // 7
  virtual void GetEventValues(float* values) = 0;                        // 8
};

// A scene slice of a video item, or (made by the factory) a target descriptor.
struct ZORAL_API ISlice : IZRDataProcessor {
  virtual void Reserved2() {}
  virtual float GetStart() = 0;  // 3
  virtual void Reserved4() {}
  virtual float GetEnd() = 0;  // 5
  virtual void Reserved6() {}
  virtual void Reserved7() {}
  virtual void Reserved8() {}
  virtual std::int32_t GetSignatureCount() = 0;                         // 9
  virtual void GetSignature(std::uint16_t* signature) = 0;              // 10
  virtual std::int32_t GetValueCount(std::int32_t channel) = 0;         // 11
  virtual std::int32_t GetDescriptorSize() = 0;                         // 12
  virtual void GetValues(std::int32_t channel, float* values) = 0;      // 13
  virtual void GetDescriptor(float* descriptor) = 0;                    // 14
  virtual void Reserved15() {}
  virtual void Reserved16() {}
  virtual void Reserved17() {}
  virtual void SetValue1(float value) = 0;               // 18
  virtual void SetValue2(float value) = 0;               // 19
  virtual void SetValue3(float value) = 0;               // 20
  virtual void SetValuePair(float first, float second) = 0; // 21
};

// One music section: each operation gives a point (music time, timeline time).
struct ZORAL_API IAudioInfo : IZRDataProcessor {
  virtual void Reserved2() {}
  virtual void GetStart(float* musicTime, float* timelineTime) = 0;        // 3
  virtual void GetFadeInStart(float* musicTime, float* timelineTime) = 0;  // 4
  virtual void GetFadeInEnd(float* musicTime, float* timelineTime) = 0;    // 5
  virtual void GetFadeOutStart(float* musicTime, float* timelineTime) = 0; // 6
  virtual void GetFadeOutEnd(float* musicTime, float* timelineTime) = 0;   // 7
  virtual void GetEnd(float* musicTime, float* timelineTime) = 0;          // 8
};
