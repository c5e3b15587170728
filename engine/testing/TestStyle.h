#pragma once
// A style for tests of StyleBase: the construction operations that
// style::GenericStyle supplies are trivial here and record what they were given,
// so that a test sees what StyleBase hands them.
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/StyleBase.h"
#include "engine/frame/StyleModule.h"
#include "platform/atl/CComObjectRoot.h"

class TestStyle : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>, public StyleBase {
 public:
  ZORAL_STYLE_COM_MAP(TestStyle)

  STDMETHOD(Initialize)() override {
    MarkInitialized();
    SetShuffleLevel(static_cast<float>(styleShuffleLevel_));
    return S_OK;
  }

  void SetShuffleLevel(float level) override { shuffleLevels.push_back(level); }

  // Narrows the bounds to `lengths` (minimum, maximum, default).
  void ComputeDurations(IZRAppInfo*, float& minimum, float& maximum, float& defaultLength) override {
    boundsGiven = {minimum, maximum};
    minimum = lengths[0];
    maximum = lengths[1];
    defaultLength = lengths[2];
  }

  void ConstructFromMedia(IZRAppInfo* appInfo, HostDataRef<IMusicData>& musicData, HostDataRef<IVideoData>& videoData,
                          DWORD* userFlags, DWORD* makeStatus, destl::TimeLine&) override {
    Construction seen;
    seen.appInfo = appInfo;
    seen.hasMusic = !musicData.IsEmpty();
    seen.hasVideo = !videoData.IsEmpty();
    seen.userFlags = *userFlags;
    seen.firstDraw = std::rand();
    constructions.push_back(seen);
    *makeStatus = ZR_MAKE_HAD2REPEAT;
    effectCount_ = 3;
    transitionCount_ = 2;
    if (construct) construct();
  }

  // What a style class may set before Initialize.
  void SetStyleShuffleLevel(double level) { styleShuffleLevel_ = level; }
  LocalizedStringTable& NameTable() { return nameTable_; }
  LocalizedStringTable& DescriptionTable() { return descriptionTable_; }

  struct Construction {
    IZRAppInfo* appInfo = nullptr;
    bool hasMusic = false;
    bool hasVideo = false;
    DWORD userFlags = 0;
    int firstDraw = 0;  // the generator's first draw after seeding
  };

  float lengths[3] = {5.0f, 100.0f, 30.0f};
  std::function<void()> construct;  // runs at the end of each construction (may throw)
  std::vector<float> shuffleLevels;
  std::optional<std::pair<float, float>> boundsGiven;  // the last bounds handed to ComputeDurations
  std::vector<Construction> constructions;
};
