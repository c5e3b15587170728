#pragma once
// The parameter set of an effect or transition done by any transform named by
// its class id: typed named values, value mappings scaled by the output size,
// keyframe blocks, child effects over the same span and the sound effects that
// follow the effect.
//
//   MPEffectParam picture(destl::outside::PictureRenderer::kClsid, MPEffectParam::kEffect);
//   picture.SetFileName(u"/style/mask.png");
//   picture.SetFloat("PosX", 0.5f);
//   picture.SetMappings({{"PosX", mappingByWidth}});
//   picture.AttachSoundFX(SoundFX::Create(folder, 1.0f, kWhoosh));
//
// Written (ApplyWithOptions) in this order on one property setter: the picture
// transform's own properties, "Copyright", "Duration", "Progress", then the
// integer, float, double and string values each in ascending byte order of
// their names, then the keyframe blocks in the order added. Writing moves the
// node to its relative range and never changes the set.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atl/atl.h"
#include "platform/des/des.h"
#include "timeline/FileEffectParam.h"
#include "timeline/ParamKeyframes.h"
#include "timeline/ParamMapping.h"
#include "timeline/ParamProperties.h"
#include "timeline/SoundFX.h"
#include "timeline/SrcClip.h"
#include "timeline/WriteOptions.h"

// Mappings by property name; a name without one is written as it stands.
using ParamMappings = std::map<std::string, ParamMapping>;

class MPEffectParam : public destl::FileEffectParam {
 public:
  // Kinds of the (class id, kind) constructor.
  static constexpr LONG kEffect = 0;           // with "Progress", "Duration" and the fixed "Copyright"
  static constexpr LONG kTransition = 1;       // the same, as a transition
  static constexpr LONG kPlainEffect = 2;      // none of the three
  static constexpr LONG kPlainTransition = 3;  // none of the three, as a transition

  // An effect whose standard properties and "Copyright" come from the effect
  // class table (none for a class without a row).
  explicit MPEffectParam(REFCLSID clsid);
  // One of the kinds above; any other throws std::invalid_argument.
  MPEffectParam(REFCLSID clsid, LONG kind);
  // Everything chosen; a copyright of 0 is the fixed value, -1 sends none.
  MPEffectParam(REFCLSID clsid, LONG transition, bool progress, bool duration, LONG copyright);
  // Copies share the sound effects and copy everything else.
  MPEffectParam(const MPEffectParam&) = default;
  MPEffectParam(MPEffectParam&&) = default;
  MPEffectParam& operator=(const MPEffectParam&) = default;
  ~MPEffectParam() override;

  std::unique_ptr<destl::EffectParam> Clone() const override;

  // Insert or replace one value.
  void SetInt(const std::string& name, LONG value);
  void SetLong(const std::string& name, LONG value) { SetInt(name, value); }
  void SetFloat(const std::string& name, float value);
  void SetDouble(const std::string& name, double value);
  // Narrow text in the ANSI code page.
  void SetString(const std::string& name, const std::string& text);
  void SetWideString(const std::string& name, std::u16string_view text);

  void AddKeyframes(const ParamKeyframes& block);
  // A child effect, added under the same target over the node's span.
  void AddChild(const MPEffectParam& child);
  void SetMappings(ParamMappings mappings);
  const ParamMappings& GetMappings() const { return mappings_; }
  // Where the effect starts and ends, as fractions of its node's span.
  void SetRelativeRange(double start, double end);
  // Shares `sounds` (replacing any earlier ones).
  void AttachSoundFX(std::shared_ptr<SoundFX> sounds);
  const std::shared_ptr<SoundFX>& GetSoundFX() const { return sounds_; }

  // Places the attached sound effects into `clips` for an effect over (start,
  // stop) seconds, within its relative range; then each child places its own
  // over the same (start, stop). Nothing is placed past `limit`.
  void PlaceSoundFX(std::vector<destl::SrcClip>& clips, float start, float stop, float limit) const;

  // Writes the node (see above) and adds the children under the host, or for
  // a transition under the composition that holds the host track, over the
  // node's span as it was before the relative range. Failures of the writes
  // are not reported: S_OK for any node.
  HRESULT ApplyWithOptions(IAMTimeline* timeline, IAMTimelineObj* host, IAMTimelineObj* node,
                           const WriteOptions* options) override;

  // The composition under `composition` (itself, or one nested at any depth)
  // that has `target` as one of its layers; empty when there is none or the
  // walk cannot be made.
  static CComPtr<IAMTimelineComp> FindEnclosingComposition(IAMTimelineComp* composition, IAMTimelineObj* target);

  const CLSID& GetClassId() const { return classId_; }

 private:
  void Init(REFCLSID clsid, LONG transition, bool progress, bool duration, LONG copyright);
  void WriteValues(destl::ParamProperties& properties, int width, int height, REFERENCE_TIME durationUnits) const;
  void WriteBlock(destl::ParamProperties& properties, const ParamKeyframes& block, REFERENCE_TIME scale, int width,
                  int height) const;
  void AddChildren(IAMTimeline* timeline, IAMTimelineObj* host, double start, double stop, const WriteOptions* options);
  // A copy of the name's mapping, prepared for the output size.
  ParamMapping PreparedMapping(const std::string& name, int width, int height) const;

  std::map<std::string, LONG> ints_;
  std::map<std::string, float> floats_;
  std::map<std::string, double> doubles_;
  std::map<std::string, CComBSTR> strings_;
  std::vector<ParamKeyframes> blocks_;
  std::vector<MPEffectParam> children_;
  double relativeStart_ = 0.0;
  double relativeEnd_ = 1.0;
  ParamMappings mappings_;
  bool progress_ = false;
  bool duration_ = false;
  LONG copyright_ = -1;
  std::shared_ptr<SoundFX> sounds_;
  CLSID classId_ = GUID_NULL;
};
