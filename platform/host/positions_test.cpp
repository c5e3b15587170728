// Every operation of the host's interfaces sits at the position the modules call
// it by. A virtual destructor or a missing placeholder would shift them.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/host/host.h"
#include "platform/host/text.h"

namespace {

// Itanium C++ ABI: a pointer to a virtual member function holds 1 + the byte
// offset of the function's entry in the table of operations.
template <class C, class F>
std::size_t Position(F C::*member) {
  // The Itanium layout of a pointer to member function is two words: the pointer word, which for a
  // virtual function holds the encoded table offset, and an adjustment applied to the object
  // pointer, which the position does not use.
  struct Representation {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  } r;
  // The copy below reads exactly the member pointer's bytes; on a layout of another size the test
  // fails to compile instead of reading past the pointer or leaving part of the record unset.
  static_assert(sizeof(member) == sizeof(r));
  // A member pointer cannot be cast to an integer, so its bytes are copied into the plain record
  // to reach the pointer word.
  std::memcpy(&r, &member, sizeof(r));
  // Removing the 1 leaves the byte offset, and dividing by the size of an entry gives the
  // position. For example, IZRDataProcessor::Release on a 64-bit build: offset 8, pointer word 9,
  // (9 - 1) / 8 = 1.
  return (r.pointer - 1) / sizeof(void*);
}

// One check: the operation's name for the failure message, the position measured from the class,
// and the position the modules call it by.
struct Case {
  const char* operation;
  std::size_t position;
  std::size_t expected;
};
// The stringized "Interface::member" names the failing operation. The position is taken from
// &I::m, so the member must be declared or inherited in I.
#define AT(I, m, n) Case{#I "::" #m, Position(&I::m), n}

TEST(HostInterfaces, OperationsSitAtTheirPositions) {
  // Positions count from the start of each table. The COM interfaces begin their own operations at
  // 3, after IUnknown's 0 to 2, and the data processors at 2, after Reserved0 and Release. A
  // derived interface continues its base's count: IZRMediaSource2 starts at 33, IZRPictureInfo at
  // 38.
  const Case cases[] = {
      AT(IZRDataProcessor, Release, 1),
      AT(IZRInterfaceObjectFactory, CreateVideoData, 4), AT(IZRInterfaceObjectFactory, CreateMusicData, 5),
      AT(IZRInterfaceObjectFactory, CreateSlice, 6), AT(IZRInterfaceObjectFactory, CreateTimedData, 7),
      AT(IVideoData, SelectItem, 3), AT(IVideoData, GetItemCount, 5), AT(IVideoData, GetPictureCount, 7),
      AT(IVideoData, GetNameLength, 8), AT(IVideoData, GetName, 9), AT(IVideoData, GetSliceCount, 12),
      AT(IVideoData, GetSlices, 13), AT(IVideoData, GetShotBoundaryCount, 14), AT(IVideoData, GetShotBoundaries, 15),
      AT(IVideoData, GetTotalVideoDuration, 16), AT(IVideoData, GetItemId, 19), AT(IVideoData, IsVideoItem, 20),
      AT(IVideoData, GetHighlightCount, 21), AT(IVideoData, GetHighlights, 22), AT(IVideoData, GetRangeCount, 23),
      AT(IVideoData, GetRanges, 24), AT(IVideoData, GetClipStart, 25), AT(IVideoData, GetClipEnd, 26),
      AT(IVideoData, Prepare, 28),
      AT(IMusicData, GetDuration, 4), AT(IMusicData, SetTargetDuration, 6), AT(IMusicData, SelectSection, 8),
      AT(IMusicData, GetSectionCount, 10), AT(IMusicData, GetClipUserId, 11), AT(IMusicData, GetNameLength, 12),
      AT(IMusicData, GetName, 13), AT(IMusicData, GetTempo, 16), AT(IMusicData, GetMusicTempo, 17),
      AT(IMusicData, GetOnsets, 18), AT(IMusicData, GetEvents, 20), AT(IMusicData, GetIntensity, 26),
      AT(IMusicData, GetAudioInfo, 28), AT(IMusicData, GetPeaks, 29), AT(IMusicData, SetTempo, 32),
      AT(IMusicData, PrepareSections10, 33), AT(IMusicData, PrepareSections20, 34),
      AT(IMusicData, PrepareSections100, 35), AT(IMusicData, SetTargetDurationNoMusic, 36),
      AT(ITimedData, ValueAt, 4), AT(ITimedData, GetEvent, 5), AT(ITimedData, GetEventCount, 6),
      AT(ITimedData, GetEventTimes, 7), AT(ITimedData, GetEventValues, 8),
      AT(ISlice, GetStart, 3), AT(ISlice, GetEnd, 5), AT(ISlice, GetSignatureCount, 9), AT(ISlice, GetSignature, 10),
      AT(ISlice, GetValueCount, 11), AT(ISlice, GetDescriptorSize, 12), AT(ISlice, GetValues, 13),
      AT(ISlice, GetDescriptor, 14), AT(ISlice, SetValue1, 18), AT(ISlice, SetValue2, 19), AT(ISlice, SetValue3, 20),
      AT(ISlice, SetValuePair, 21),
      AT(IAudioInfo, GetStart, 3), AT(IAudioInfo, GetFadeInStart, 4), AT(IAudioInfo, GetFadeInEnd, 5),
      AT(IAudioInfo, GetFadeOutStart, 6), AT(IAudioInfo, GetFadeOutEnd, 7), AT(IAudioInfo, GetEnd, 8),
      AT(IZRAppInfo, GetRefMusicDuration, 6), AT(IZRAppInfo, GetRefVideoDuration, 7), AT(IZRAppInfo, GetMediaData, 8),
      AT(IZRMediaData, GetVideoDPHandle, 10), AT(IZRMediaData, GetMusicDPHandle, 11),
      AT(IZRMediaData, GetInterfaceObjectFactory, 12),
      AT(IZRUserPrefs, GetUserDuration, 6), AT(IZRUserPrefs, GetShuffleLevel, 10), AT(IZRUserPrefs, GetRandomSeed, 12),
      AT(IZRUserPrefs, GetUserFlags, 17),
      AT(IZRSourceList, GetSourceCount, 3), AT(IZRSourceList, GetSource, 4),
      AT(IZRMediaSource, GetType, 4), AT(IZRMediaSource, GetName, 8), AT(IZRMediaSource, GetCountExclusions, 18),
      AT(IZRMediaSource, GetHasSync, 26), AT(IZRMediaSource2, GetRotation, 33),
      AT(IZRPictureInfo, GetRegionCount, 38), AT(IZRPictureInfo, GetRegion, 39), AT(IZRPictureInfo, GetRegionKind, 42),
      AT(IZRStyleEvent, Fire, 3),
      AT(IZRText, SetTextDurations, 3), AT(IZRText, GetInfo, 4), AT(IZRText, SetString, 5),
      AT(IZRText, GetString, 6), AT(IZRText, SetFont, 7), AT(IZRText, GetFont, 8), AT(IZRText, SetColor, 9),
      AT(IZRText, GetColor, 10), AT(IZRText, SetBkColor, 11), AT(IZRText, GetBkColor, 12),
      AT(IZRText, SetImage, 13), AT(IZRText, SetVideo, 14), AT(IZRText, SetParamType, 15),
      AT(IZRText, GetParamType, 16), AT(IZRText, GetDuration, 17), AT(IZRText, ConstructText, 18),
      AT(IZRText, SetTimelineFormat, 19), AT(IZRText, RenderText, 20),
      AT(IZRText2, SetLocale, 21), AT(IZRText2, GetLocale, 22), AT(IZRText2, GetLocaleList, 23),
  };
  // EXPECT rather than ASSERT, so one run reports every operation that has moved, each under its
  // own name.
  for (const auto& c : cases) EXPECT_EQ(c.position, c.expected) << c.operation;
}

TEST(HostInterfaces, CapabilityBitsAddUpToTheStylesValue) {
  // The OR of the seven flags must equal 1629 exactly. A change to any flag's value that alters
  // their union makes the check fail.
  EXPECT_EQ(ZR_STYLE_CAN_RANDOMIZE | ZR_STYLE_CAN_USE_ALL_SHOTS | ZR_STYLE_CAN_DO_SMART_JOIN |
                ZR_STYLE_CAN_SCALE_MUSIC | ZR_STYLE_CAN_INTERLEAVE_IMAGES | ZR_STYLE_CAN_REPEAT_VIDPIX |
                ZR_STYLE_CAN_REPEAT_MUSIC,
            1629u);
}

}  // namespace
