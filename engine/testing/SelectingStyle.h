#pragma once
// A style for whole constructions through the engine's own selection: the cut
// points on a cut pattern, the media selection with its picture choice,
// virtual source and partition. Transitions and compositors stay as
// ScriptedStyle scripts them (cuts by default), so the construction depends on
// nothing the engine has not built yet. Used by the engine's tests.
#include <functional>
#include <memory>
#include <vector>

#include "engine/testing/ScriptedStyle.h"

class SelectingStyle : public ScriptedStyle {
 public:
  // Cut lengths in beats, used in turn.
  std::vector<float> cutPattern = {2.0f, 2.0f, 4.0f};
  // Runs at the end of the setup hook on the fresh media selector.
  std::function<void(constr::MediaSelector&)> configureSelector;
  // The lists as the media selection left them.
  ShotList selectedSegments;
  ShotList selectedMedia;

  const constr::MediaSelector& MediaSelector() const { return *mediaSelector_; }

  void SetupStyle() override {
    ScriptedStyle::SetupStyle();
    auto cutPoints = std::make_unique<constr::CutPointSelector>();
    cutPoints->SetCutPattern(cutPattern);
    cutPointSelector_ = std::move(cutPoints);
    if (configureSelector) configureSelector(*mediaSelector_);
  }

  void SelectCutPoints(IZRAppInfo* appInfo, HostDataRef<IMusicData>& musicData, HostDataRef<IVideoData>& videoData,
                       ShotList& segments, ShotList& media) override {
    Step("SelectCutPoints");
    GenericStyle::SelectCutPoints(appInfo, musicData, videoData, segments, media);
  }

  void SelectMedia(ShotList& segments, ShotList& media, double materialFactor, DWORD* userFlags) override {
    Step("SelectMedia");
    GenericStyle::SelectMedia(segments, media, materialFactor, userFlags);
    selectedSegments = segments;
    selectedMedia = media;
  }
};
