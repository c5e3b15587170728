#pragma once
// Records and enumerations of the style modules' type library, shared by the
// host and the modules. Enumerators are bit values so that they can be OR-ed.
#include "platform/base/types.h"

struct ZR_VIDEO_FORMAT {
  DWORD bitRate;
  float frameRate;
  DWORD pixelDepth;
  DWORD width;
  DWORD height;
  LONG keyFrame;
  float quality;
  DWORD asfProfile;
  LONG compression;
};
static_assert(sizeof(ZR_VIDEO_FORMAT) == 36);

struct ZR_AUDIO_FORMAT {
  DWORD sampleRate;
  DWORD channel;
  DWORD sampleSize;
};
static_assert(sizeof(ZR_AUDIO_FORMAT) == 12);

// Durations of a title or credits, seconds.
struct _ZR_TEXT_DURATION {
  float ctIntroStart;
  float ctIntroDuration;
  float ctIntroLogoDuration;
  float ctLogoFadeIn;
  float ctIntroDissolveDuration;
  float ctClosingDuration;
  float ctLogoFadeOut;
  float ctClosingLogoDuration;
  float ctClosingDissolveDuration;
};
using ZR_TEXT_DURATION = _ZR_TEXT_DURATION;
static_assert(sizeof(_ZR_TEXT_DURATION) == 36);

struct _ZR_TIME_RANGE {
  float ctStart;
  float ctEnd;
};
using ZR_TIME_RANGE = _ZR_TIME_RANGE;
static_assert(sizeof(_ZR_TIME_RANGE) == 8);

enum _ZR_ZORAL_MAKE_STATUS : DWORD {
  ZR_MAKE_ALL_OK = 1,
  ZR_MAKE_NOT_ALL_IMAGES = 2,
  ZR_MAKE_NOT_ALL_HL = 4,
  ZR_MAKE_HAD2REPEAT = 8,
  ZR_MAKE_HAD2REPEATMUSIC = 16,
};
using ZR_ZORAL_MAKE_STATUS = _ZR_ZORAL_MAKE_STATUS;

enum _ZR_STYLE_CAPABILITY : DWORD {
  ZR_STYLE_CAN_RANDOMIZE = 1,
  ZR_STYLE_CAN_USE_ALL_SHOTS = 4,
  ZR_STYLE_CAN_DO_SMART_JOIN = 8,
  ZR_STYLE_CAN_SCALE_MUSIC = 16,
  ZR_STYLE_CAN_INTERLEAVE_IMAGES = 64,
  ZR_STYLE_CAN_REPEAT_VIDPIX = 512,
  ZR_STYLE_CAN_REPEAT_MUSIC = 1024,
};
using ZR_STYLE_CAPABILITY = _ZR_STYLE_CAPABILITY;

enum _ZR_SOURCE_TYPE : DWORD {
  ZR_SOURCE_TYPE_VIDEO = 1,
  ZR_SOURCE_TYPE_IMAGE = 2,
  ZR_SOURCE_TYPE_MUSIC = 4,
  ZR_SOURCE_TYPE_AUDIO = 8,
  ZR_SOURCE_TYPE_UNKNOWN = 16,
};
using ZR_SOURCE_TYPE = _ZR_SOURCE_TYPE;
static_assert(sizeof(_ZR_SOURCE_TYPE) == 4 && sizeof(_ZR_ZORAL_MAKE_STATUS) == 4);

// Construction flags of the user's preferences (IZRUserPrefs::GetUserFlags).
namespace zr_flags {
inline constexpr DWORD kHasMusic = 0x1;
inline constexpr DWORD kUserDuration = 0x2;
inline constexpr DWORD kPrepareSections10 = 0x10;  // with kHasMusic: IMusicData::PrepareSections10
inline constexpr DWORD kPrepareSections20 = 0x20;
inline constexpr DWORD kSpreadPictures = 0x40;  // read only with kUserPictureSpread
inline constexpr DWORD kPrepareSections100 = 0x100;  // also lets the movie outlast the music
inline constexpr DWORD kNoMaterialCap = 0x200;
inline constexpr DWORD kUserShuffle = 0x400;
inline constexpr DWORD kUserPictureSpread = 0x800;
inline constexpr DWORD kPeakNormalise = 0x1000;
}  // namespace zr_flags

// Kinds of picture regions (IZRPictureInfo::GetRegionKind and the kind argument).
namespace zr_region {
inline constexpr LONG kNone = -1;  // no analysis
inline constexpr LONG kInterest = 0;
inline constexpr LONG kPlannedPath = 3;
}  // namespace zr_region
