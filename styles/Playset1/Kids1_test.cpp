// Kids1: the engine as its setup hook leaves it, the transition list at each
// level of the graphics-card probe and the order its random draws fall in, and
// its ripple masks, watery dissolves and colour flashes as they are written,
// and the masks' waves and the dissolves as Shadework renders them.
// The transitions are read back the way a construction meets them: the
// transition selector hands them out in turn at boundaries that all take one.
#include "styles/Playset1/Kids1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "engine/ThisModule.h"
#include "engine/construct/testing/HostedMedia.h"
#include "engine/construct/testing/MediaItems.h"
#include "engine/construct/testing/TransitionsInTurn.h"
#include "engine/testing/HostedStyle.h"
#include "platform/base/fault.h"
#include "platform/d3d9/D3DControl.h"
#include "platform/dxtrans/TransformDriver.h"
#include "platform/registry/testing/PrivateRegistry.h"
#include "platform/win32/codepage.h"
#include "platform/win32/module.h"
#include "styles/Playset1/testing/ShadeworkSwitch.h"
#include "tests/support/ServerModule.h"
#include "timeline/EffectClsids.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/StringUtil.h"
#include "timeline/TransParam.h"
#include "timeline/VideoEffect.h"
#include "timeline/testing/WriterFixture.h"

namespace {

using destl::clsids::kGPUDrivenEffects;
using destl::clsids::kGPUDrivenTransitions;
using destl::outside::ColourMix;
using destl::outside::SmpteWipe;
using platform::d3d9::AdapterSettings;
using platform::des::NodeView;
using platform::des::Property;
using platform::dxtrans::Picture;
using platform::dxtrans::TransformDriver;

constexpr CLSID kFade = platform::Guid("{16B280C5-EE70-11D1-9066-00C04FD9189D}");
// Draws the media selector's random source takes when Initialize creates it,
// before the setup hook draws.
constexpr int kMediaSelectorDraws = 50;
constexpr int kWidth = 720, kHeight = 576;
constexpr double kUnitsPerSecond = 1e7;

// Adapters that the probe rates 4 and 2.
AdapterSettings LevelFour() { return AdapterSettings{}; }
AdapterSettings LevelTwo() {
  AdapterSettings adapter;
  adapter.pixelShaderVersion = D3DPS_VERSION(1, 4);
  return adapter;
}

// Two pictures of one size for Shadework to render: a ramp in red and green,
// and stripes.
constexpr LONG kPictureWidth = 160, kPictureHeight = 120;
Picture Ramp() {
  Picture ramp{kPictureWidth, kPictureHeight, {}};
  for (LONG y = 0; y < kPictureHeight; ++y)
    for (LONG x = 0; x < kPictureWidth; ++x)
      ramp.samples.push_back({96, static_cast<BYTE>(y * 2), static_cast<BYTE>(x * 3 / 2), 255});
  return ramp;
}
Picture Stripes() {
  Picture stripes{kPictureWidth, kPictureHeight, {}};
  for (LONG y = 0; y < kPictureHeight; ++y)
    for (LONG x = 0; x < kPictureWidth; ++x)
      stripes.samples.push_back((x + y) / 8 % 2 ? DXSAMPLE{255, 255, 255, 255} : DXSAMPLE{40, 20, 200, 255});
  return stripes;
}

// The mean difference of two pictures of one size, per colour channel of a
// pixel.
double MeanDifference(const Picture& a, const Picture& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.samples.size(); ++i)
    sum += std::abs(a.samples[i].Red - b.samples[i].Red) + std::abs(a.samples[i].Green - b.samples[i].Green) +
           std::abs(a.samples[i].Blue - b.samples[i].Blue);
  return sum / (3.0 * static_cast<double>(a.samples.size()));
}

// The mean of each colour channel of a picture: red, green and blue.
std::vector<double> MeanColour(const Picture& picture) {
  std::vector<double> mean(3);
  for (const DXSAMPLE& s : picture.samples) {
    mean[0] += s.Red;
    mean[1] += s.Green;
    mean[2] += s.Blue;
  }
  for (double& m : mean) m /= static_cast<double>(picture.samples.size());
  return mean;
}

// ---- one transition as it is written

enum class Kind { kDissolve, kFade, kFlash, kRipple, kOther };

struct Described {
  Kind kind = Kind::kOther;
  // Dissolve: bumpiness, ripple start, middle and end, sound level.
  // Ripple: offset x and y in pixels, tint, splash pitch and level.
  // Flash: width, peak.
  std::vector<double> values;
  bool waves = false;  // a ripple that carries Shadework's waves
};

bool operator==(const Described& a, const Described& b) {
  if (a.kind != b.kind || a.waves != b.waves || a.values.size() != b.values.size()) return false;
  for (std::size_t i = 0; i < a.values.size(); ++i)
    if (std::fabs(a.values[i] - b.values[i]) > 1e-5) return false;
  return true;
}

std::ostream& operator<<(std::ostream& out, const Described& d) {
  constexpr const char* kNames[] = {"dissolve", "fade", "flash", "ripple", "other"};
  out << kNames[static_cast<int>(d.kind)] << (d.waves ? " with waves" : "");
  for (double v : d.values) out << " " << v;
  return out;
}

const Property* Find(const std::vector<Property>& properties, std::u16string_view name) {
  for (const Property& p : properties)
    if (p.name == name) return &p;
  return nullptr;
}

std::vector<std::u16string> Names(const std::vector<Property>& properties) {
  std::vector<std::u16string> names;
  for (const Property& p : properties) names.push_back(p.name);
  return names;
}

// The values of a property's keyframes, and their times as fractions of 1 s.
std::vector<double> Reals(const Property& p) {
  std::vector<double> values;
  for (const auto& v : p.values)
    values.push_back(v.vt == VT_BSTR ? 0 : v.vt == VT_R4 || v.vt == VT_R8 ? v.real : v.integer);
  return values;
}
std::vector<double> Times(const Property& p) {
  std::vector<double> times;
  for (const auto& v : p.values) times.push_back(static_cast<double>(v.time) / kUnitsPerSecond);
  return times;
}
std::vector<bool> Ramps(const Property& p) {
  std::vector<bool> ramps;
  for (const auto& v : p.values) ramps.push_back(v.interpolate);
  return ramps;
}

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << what << " [" << i << "]";
}

// ---- the transitions as the style's text lays them out

constexpr int kRunLengths[] = {3, 4, 5};
constexpr int kGroupSizes[] = {2, 3};

float In(float low, float high) { return low + static_cast<float>(std::rand() & 0xFF) * (high - low) / 256.0f; }
float SplashLevel() { return static_cast<float>(std::pow(10.0, In(-8.5f, -6.5f) / 10.0)); }

// The list drawn from the generator as Initialize leaves it to the setup hook
// after seeding with `seed`, at the probe's `level`: one statement per draw,
// in the order the text gives them.
std::vector<Described> Expected(unsigned seed, int level) {
  std::srand(seed);
  for (int i = 0; i < kMediaSelectorDraws; ++i) std::rand();
  const bool gpu = level >= 3;
  std::vector<Described> list;
  for (int run = 0; run < 6; ++run) {
    const float c = In(0.4f, 0.6f);
    const float b = In(0.7f, 0.9f);
    const float a = In(0.4f, 0.6f);
    const float bumpiness = In(0.0f, 0.1f);
    if (gpu) {
      In(-1.0f, 1.0f);  // the pitch, unused
      const float level = SplashLevel();
      list.push_back({Kind::kDissolve, {bumpiness, a, b, c, 0.7f * level}});
    } else {
      list.push_back({Kind::kFade, {}});
    }
    const int slots = kRunLengths[std::rand() % 3];
    for (int filled = 0; filled < slots;) {
      const int group = std::min(kGroupSizes[std::rand() & 1], slots - filled);
      for (int m = 0; m < group; ++m) {
        const int r = std::rand();
        const float mix = In(0.15f, 0.3f);
        const float pitch = In(-1.0f, 1.0f) / 12.0f;
        const float level = SplashLevel();
        const float edge = (r & 2) ? -0.5f : 0.5f;
        const float free = In(-0.5f, 0.5f);
        const float x = (r & 1) ? edge : free, y = (r & 1) ? free : edge;
        list.push_back(
            {Kind::kRipple, {std::trunc(x * double{kWidth}), std::trunc(y * double{kHeight}), mix, pitch, level}, gpu});
      }
      filled += group;
      if (filled >= slots) break;
      if (std::rand() % 5 < 2) {
        list.push_back({Kind::kFade, {}});
      } else {
        const float width = In(0.4f, 0.55f);
        const float peak = In(0.8f, 1.0f);
        list.push_back({Kind::kFlash, {width, peak}});
      }
      ++filled;
    }
  }
  return list;
}

// ---- fixture

// Kids1 with the engine objects its setup hook configured in reach.
class Kids1Probe : public Kids1 {
 public:
  float Tempo() const { return defaultTempo_; }
  constr::CutPointSelector& CutPoints() { return *cutPointSelector_; }
  constr::TransitionSelector& Transitions() { return *transitionSelector_; }
  constr::MediaSelector& Media() { return *mediaSelector_; }
  // Starts an empty transition list.
  void FreshTransitions() { transitionSelector_ = std::make_unique<constr::TransitionSelector>(); }
};

// A written transition: its node, the node's property setter and the effects
// its children left in the composition of its track.
struct Written {
  NodeView node;
  CComPtr<IPropertySetter> setter;
  std::vector<NodeView> children;
};

// A Kids1 made as its class factory makes it, the test host serving a
// picture and five minutes of calm music at 110 beats a minute, a private
// registry and the Direct3D stand-in's adapter, and an editing timeline to
// write its parameter sets into.
class Kids1Test : public destl::testing::WriterFixture {
 protected:
  void SetUp() override {
    WriterFixture::SetUp();
    host::MediaDescription media;
    media.items = {testmedia::Picture(1)};
    media.music = testmedia::Song(300, 110);
    hosted_.emplace(media);
    kids1_ = MakeStyle<Kids1Probe>(style_);
    ASSERT_NE(kids1_, nullptr);
  }
  void TearDown() override {
    style_.Release();
    hosted_.reset();
    if (playset1_) FreeLibrary(playset1_);
    WriterFixture::TearDown();
  }

  // Makes the Kids1 again as the module the build made, so that its style
  // folder is the one the build wrote beside that module.
  void RemakeInTheBuiltModule() {
    style_.Release();
    playset1_ = LoadLibraryA(ZORAL_PLAYSET1);
    ASSERT_NE(playset1_, nullptr);
    ScopedThisModule scope(playset1_);
    kids1_ = MakeStyle<Kids1Probe>(style_);
    ASSERT_NE(kids1_, nullptr);
  }

  void Initialize(unsigned seed, const AdapterSettings& adapter) {
    platform::d3d9::SetAdapter(adapter);
    std::srand(seed);
    ASSERT_EQ(style_->Initialize(), S_OK);
  }

  // `param` written over (0, 1) s as a transition on a track of a 720x576
  // output, in a timeline of its own.
  Written Write(const destl::EffectParam& param) {
    NewTimeline();
    const auto track = VideoTrack(kWidth, kHeight);
    destl::VideoEffect transition;
    transition.SetParam(param);
    transition.SetStart(0);
    transition.SetStop(1);
    const WriteOptions options{0, -1};
    EXPECT_EQ(transition.Write(timeline.get(), track, &options), S_OK);
    const NodeView composition = platform::des::ReadTimeline(timeline.get()).groups.at(0).layers.at(0);
    Written written;
    if (!composition.layers.empty() && !composition.layers[0].transitions.empty())
      written.node = composition.layers[0].transitions[0];
    platform::des::testing::ComPtr<IAMTimelineObj> node;
    REFERENCE_TIME from = 0;
    if (platform::des::testing::QueryAs<IAMTimelineTransable>(track.p)->GetNextTrans(node.put(), &from) == S_OK) {
      EXPECT_EQ(node->GetPropertySetter(&written.setter), S_OK);
    }
    written.children = composition.effects;
    return written;
  }

  Described Describe(const destl::EffectParam& param) {
    const Written written = Write(param);
    const std::vector<Property>& p = written.node.properties;
    const auto value = [&](std::u16string_view name, std::size_t k = 0) {
      const Property* found = Find(p, name);
      return found ? Reals(*found).at(k) : -1.0;
    };
    const auto* mp = dynamic_cast<const MPEffectParam*>(&param);
    const SoundFX::Item* sound = mp && mp->GetSoundFX() ? &mp->GetSoundFX()->Items().at(0) : nullptr;
    Described d;
    const CLSID clsid = written.node.subObject;
    if (clsid == kFade) {
      d.kind = Kind::kFade;
    } else if (clsid == kGPUDrivenTransitions) {
      d.kind = Kind::kDissolve;
      d.values = {value(u"Bumpiness"), value(u"RippleAmount", 0), value(u"RippleAmount", 1), value(u"RippleAmount", 2),
                  sound ? sound->level : -1};
    } else if (clsid == ColourMix::kClsid) {
      d.kind = Kind::kFlash;
      const Property* mix = Find(p, u"VideoColorMix");
      d.values = {mix ? 1 - 2 * Times(*mix).at(1) : -1, value(u"VideoColorMix", 3)};
    } else if (clsid == SmpteWipe::kClsid) {
      d.kind = Kind::kRipple;
      const Property* tint =
          written.children.empty() ? nullptr : Find(written.children[0].properties, u"VideoColorMix");
      d.values = {value(u"OffsetX"), value(u"OffsetY"), tint ? Reals(*tint).at(3) : -1,
                  sound ? sound->rateExponent : -1, sound ? sound->level : -1};
      d.waves = written.children.size() == 2 && written.children[1].subObject == kGPUDrivenEffects;
    }
    return d;
  }

  // The registered transitions in order, once round: the selector hands them
  // out in turn at boundaries that all take a transition (calm music, long
  // pictures), and the list starts again at its first watery dissolve.
  EffectList RegisteredTransitions() {
    const EffectList transitions = TransitionsInTurn(kids1_->Transitions(), *hosted_, 80);
    for (std::size_t k = 1; k < transitions.size(); ++k)
      if (transitions[k] == transitions[0]) return EffectList(transitions.begin(), transitions.begin() + k);
    ADD_FAILURE() << "the list does not come round within " << transitions.size() << " boundaries";
    return transitions;
  }

  std::vector<Described> ListAfterInitialize(unsigned seed, const AdapterSettings& adapter) {
    Initialize(seed, adapter);
    std::vector<Described> all;
    for (const auto& t : RegisteredTransitions()) {
      EXPECT_NE(t, nullptr);
      if (t) all.push_back(Describe(*t));
    }
    return all;
  }

  // The one transition AddRippleMask adds to a fresh list.
  std::shared_ptr<destl::EffectParam> OneRippleMask() {
    kids1_->FreshTransitions();
    kids1_->AddRippleMask(119, 0.0f, 0.1f);
    return TransitionsInTurn(kids1_->Transitions(), *hosted_, 1).at(0);
  }

  // Runs `body` on a driver of the Shadework transform of `progId`, made as the
  // editing services make it: the module registered (in the private
  // registry), the class found by its ProgID and created through COM.
  void WithShadework(const char16_t* progId, const CLSID& expected,
                     const std::function<void(TransformDriver&)>& body) {
    testing_support::ServerModule shadework(ZORAL_SHADEWORK);
    ASSERT_EQ(shadework.CallExport("DllRegisterServer"), S_OK);
    {
      CLSID clsid{};
      ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
      ASSERT_EQ(clsid, expected);
      CComPtr<IUnknown> transform;
      ASSERT_EQ(transform.CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER), S_OK);
      TransformDriver driver(transform);
      body(driver);
    }
    CoFreeUnusedLibraries();
    EXPECT_EQ(shadework.CallExport("DllUnregisterServer"), S_OK);
  }

  testing_support::PrivateRegistry registry_;
  platform::d3d9::ControlScope adapter_;
  std::optional<HostedMedia> hosted_;
  CComPtr<IZRStyle> style_;
  Kids1Probe* kids1_ = nullptr;
  HMODULE playset1_ = nullptr;
};

// ---- the setup hook

TEST_F(Kids1Test, SetupKeepsTheTempoAndGivesTheEngineItsCutsAndTargets) {
  Initialize(5, LevelFour());
  EXPECT_EQ(kids1_->Tempo(), 99.0f) << "the engine's own tempo";
  EXPECT_EQ(gpuEffectLevel, 4);

  // Cut lengths at 60 beats a minute are the pattern's beats times the length
  // factor at the intensity.
  const float pattern[] = {2.0f, 2.5f, 2.0f, 1.5f, 1.5f, 4.0f};
  struct Factor {
    float intensity, factor;
  };
  for (const Factor f :
       {Factor{0.0f, 3.0f}, Factor{0.325f, 2.5f}, Factor{0.65f, 2.0f}, Factor{0.825f, 1.5f}, Factor{1.0f, 1.0f}}) {
    for (int i = 0; i < 8; ++i)
      EXPECT_FLOAT_EQ(kids1_->CutPoints().CutLength(f.intensity, i, 60.0f), pattern[i % 6] * f.factor)
          << f.intensity << " " << i;
  }

  for (int i = 0; i < 20; ++i) {
    HostDataRef<ISlice> target;
    kids1_->Media().SectionTarget(target, 0.5f, i);
    const std::vector<float> d = target.GetDescriptor();
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[1], 0.5f) << "the second target value";
    EXPECT_GE(d[3], 0.8f);
    EXPECT_LE(d[3], 1.0f);
    EXPECT_EQ(d[4], -1.0f) << "the second range is not set";
  }
}

TEST_F(Kids1Test, SetupGivesTransitionsBelowIntensityPoint65) {
  // Pictures at 120 beats a minute (a beat is 0.5 s); each boundary is decided
  // at the intensity where the segment before it starts.
  struct Boundary {
    float intensity;
    float nextLength;
    float overlap;  // seconds of transition, 0 for a cut
  };
  const Boundary boundaries[] = {
      {0.0f, 4.0f, 1.0f},    // 2 beats
      {0.5f, 4.0f, 0.875f},  // 1.75 beats
      {0.64f, 4.0f, 0.84f},  // 1.68 beats
      {0.65f, 4.0f, 0.0f},  {1.0f, 4.0f, 0.0f},
      {0.0f, 0.3f, 0.0f},  // 0.6 beats: not more than the 0.6 beats a transition needs
  };
  host::MediaDescription media;
  media.items = {testmedia::Picture(1)};
  media.music = testmedia::Song(300, 120);
  ShotList segments = {ShotRecord(0.0f, 4.0f, -1)};
  for (const Boundary& b : boundaries) {
    const ShotRecord& previous = segments.back();
    media.music->intensity.push_back({previous.start, b.intensity});
    media.music->intensity.push_back({previous.end, b.intensity});
    segments.emplace_back(previous.end, b.nextLength, -1);
  }
  ShotList pieces;
  for (const ShotRecord& segment : segments) pieces.emplace_back(0.0f, segment.end - segment.start, 0).picture = 1;

  style_.Release();
  hosted_.reset();
  hosted_.emplace(media);
  kids1_ = MakeStyle<Kids1Probe>(style_);
  Initialize(5, LevelFour());
  constr::TransitionSelector& selector = kids1_->Transitions();
  selector.SetSources(hosted_->Music(), hosted_->Video());
  EffectList transitions;
  selector.AssignTransitions(segments, pieces, transitions);
  ASSERT_EQ(transitions.size(), std::size(boundaries));
  for (std::size_t j = 0; j < std::size(boundaries); ++j) {
    EXPECT_NEAR(segments[j].end - segments[j + 1].start, boundaries[j].overlap, 1e-4) << "boundary " << j;
    EXPECT_EQ(transitions[j] != nullptr, boundaries[j].overlap > 0) << "boundary " << j;
  }
}

// ---- the transition list

TEST_F(Kids1Test, RunsOfRippleMasksFollowEachDissolveAtLevelFour) {
  for (const unsigned seed : {0u, 1u, 42u, 1234u, 65534u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<Described> list = ListAfterInitialize(seed, LevelFour());
    ASSERT_EQ(gpuEffectLevel, 4);
    EXPECT_GE(list.size(), 24u);
    EXPECT_LE(list.size(), 36u);
    // Six runs, each a dissolve and 3 to 5 slots: groups of at most 3
    // masks, each group but the last followed by one separator (the last
    // slot of a run may be one).
    std::vector<std::size_t> dissolves;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].kind == Kind::kDissolve) dissolves.push_back(i);
    ASSERT_EQ(dissolves.size(), 6u);
    EXPECT_EQ(dissolves[0], 0u);
    dissolves.push_back(list.size());
    for (std::size_t run = 0; run < 6; ++run) {
      const std::size_t first = dissolves[run] + 1, end = dissolves[run + 1];
      EXPECT_GE(end - first, 3u) << "run " << run;
      EXPECT_LE(end - first, 5u) << "run " << run;
      std::size_t group = 0;
      for (std::size_t i = first; i < end; ++i) {
        if (list[i].kind == Kind::kRipple) {
          EXPECT_TRUE(list[i].waves) << i;
          EXPECT_LE(++group, 3u) << i;
          continue;
        }
        EXPECT_TRUE(list[i].kind == Kind::kFade || list[i].kind == Kind::kFlash) << list[i];
        EXPECT_GT(group, 0u) << "a separator follows a group of masks: " << i;
        group = 0;
      }
    }
    const std::vector<Described> expected = Expected(seed, 4);
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], expected[i]) << "transition " << i;
  }
}

TEST_F(Kids1Test, BelowLevelThreeTheDissolvesAreFadesAndNoMaskRipples) {
  for (const unsigned seed : {0u, 7u, 1234u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<Described> list = ListAfterInitialize(seed, LevelTwo());
    ASSERT_EQ(gpuEffectLevel, 2);
    const std::vector<Described> expected = Expected(seed, 2);
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i], expected[i]) << "transition " << i;
      EXPECT_NE(list[i].kind, Kind::kDissolve) << i;
      EXPECT_FALSE(list[i].waves) << i;
    }
    // Without the dissolve's two draws every later draw falls elsewhere.
    EXPECT_NE(expected, Expected(seed, 4));
  }
}

TEST_F(Kids1Test, TheSwitchGivesPlainTransitionsThatNameNoShadeworkClass) {
  testing_support::SetShadeworkSwitch();
  const unsigned seed = 99;
  const std::vector<Described> list = ListAfterInitialize(seed, LevelFour());
  EXPECT_EQ(gpuEffectLevel, 0);
  EXPECT_EQ(list, Expected(seed, 0));
  for (const auto& t : RegisteredTransitions()) {
    const Written written = Write(*t);
    EXPECT_NE(written.node.subObject, kGPUDrivenTransitions);
    for (const NodeView& child : written.children) EXPECT_NE(child.subObject, kGPUDrivenEffects);
  }
}

TEST_F(Kids1Test, EachInitializeProbesAgainAndBuildsTheListAfresh) {
  const std::vector<Described> four = ListAfterInitialize(3, LevelFour());
  EXPECT_EQ(ListAfterInitialize(3, LevelTwo()), Expected(3, 2));
  EXPECT_EQ(ListAfterInitialize(3, LevelFour()), four) << "the generator and the card put back";
}

// ---- ripple masks

TEST_F(Kids1Test, ARippleMaskWrittenAt720x576) {
  Initialize(1, LevelFour());
  const auto mask = kids1_->MakeRippleMaskEffect(119, 0.0f, 0.1f, 0.5f, -0.2f, 0.3f, 0.05f, 0.4f);
  ASSERT_TRUE(mask->IsTransition());
  const Written written = Write(*mask);
  EXPECT_EQ(written.node.subObject, SmpteWipe::kClsid);
  const std::vector<Property>& p = written.node.properties;
  EXPECT_EQ(Names(p),
            (std::vector<std::u16string>{u"BorderSoftness", u"BorderWidth", u"MaskNum", u"OffsetX", u"OffsetY"}))
      << "no standard properties";
  ExpectNear({Reals(*Find(p, u"BorderSoftness"))[0], Reals(*Find(p, u"BorderWidth"))[0], Reals(*Find(p, u"MaskNum"))[0],
              Reals(*Find(p, u"OffsetX"))[0], Reals(*Find(p, u"OffsetY"))[0]},
             {25, 0, 119, 360, -115}, "0.1 x 256 and the offsets in whole pixels");
  EXPECT_EQ(Find(p, u"OffsetX")->values[0].vt, VT_I4);

  // The tint, then the waves.
  ASSERT_EQ(written.children.size(), 2u);
  const NodeView& tint = written.children[0];
  EXPECT_EQ(tint.subObject, ColourMix::kClsid);
  EXPECT_EQ(Reals(*Find(tint.properties, u"Color")), std::vector<double>{0x6EAAF0});
  ASSERT_NE(Find(tint.properties, u"Copyright"), nullptr) << "an own effect with the standard properties";
  const Property& mix = *Find(tint.properties, u"VideoColorMix");
  ExpectNear(Times(mix), {0, 0.15, 0.35, 0.5, 1}, "tint times");
  ExpectNear(Reals(mix), {0, 0, 0.15, 0.3, 0}, "tint values");
  EXPECT_EQ(Ramps(mix), (std::vector<bool>{false, true, true, true, true}));

  const NodeView& waves = written.children[1];
  EXPECT_EQ(waves.subObject, kGPUDrivenEffects);
  EXPECT_EQ(Names(waves.properties), (std::vector<std::u16string>{u"Randomize", u"CenterX", u"CenterY",
                                                                  u"WavesAmplitude", u"FxType", u"Progress"}));
  EXPECT_EQ(Find(waves.properties, u"FxType")->values[0].text, u"many_ripple_waves");
  ExpectNear({Reals(*Find(waves.properties, u"Randomize"))[0], Reals(*Find(waves.properties, u"CenterX"))[0],
              Reals(*Find(waves.properties, u"CenterY"))[0], Reals(*Find(waves.properties, u"WavesAmplitude"))[0]},
             {0, 0.5, -0.2, 2.0}, "the waves start where the wipe does, as fractions");
  const Property& progress = *Find(waves.properties, u"Progress");
  ExpectNear(Times(progress), {0, 1}, "progress times");
  ExpectNear(Reals(progress), {0, 1}, "progress values");
  EXPECT_EQ(Ramps(progress), (std::vector<bool>{false, true}));

  // The splash, over a 3.08 s.ff unit.
  const auto& sound = dynamic_cast<const MPEffectParam&>(*mask).GetSoundFX();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->Folder(), kids1_->StylePath(nullptr) + u"sfx\\");
  ASSERT_EQ(sound->Items().size(), 1u);
  const SoundFX::Item& splash = sound->Items()[0];
  const double unit = 3 + 8 / 30.0;  // 3.08 s.ff
  EXPECT_EQ(splash.name, u"wave-splwoosh1-3.08.mp3");
  ExpectNear({splash.start, splash.fadeIn, splash.fadeOut, splash.end, splash.mediaStart, splash.mediaStop,
              splash.rateExponent, splash.level},
             {0, 0, 2 / unit, (6 + 8 / 30.0) / unit, 0, unit, 0.05, 0.4}, "the splash");
}

TEST_F(Kids1Test, RippleOffsetsAreWholePixelsOfTheOutputAndZeroWithoutOne) {
  Initialize(1, LevelTwo());
  struct Case {
    float x, y;
    double wantX, wantY;
  };
  for (const Case c : {Case{0.5f, 0.1f, 360, 57}, Case{-0.5f, -0.1f, -360, -57}, Case{0.123f, 0.5f, 88, 288},
                       Case{-0.4961f, -0.5f, -357, -288}}) {
    const Written written = Write(*kids1_->MakeRippleMaskEffect(119, 0.0f, 0.1f, c.x, c.y, 0.2f, 0, 1));
    ExpectNear(
        {Reals(*Find(written.node.properties, u"OffsetX"))[0], Reals(*Find(written.node.properties, u"OffsetY"))[0]},
        {c.wantX, c.wantY}, std::to_string(c.x) + ", " + std::to_string(c.y));
    ASSERT_EQ(written.children.size(), 1u) << "no waves below level 3";
    EXPECT_EQ(written.children[0].subObject, ColourMix::kClsid);
  }

  // A timeline without an output group has no frame size: the offsets are 0.
  const auto mask = kids1_->MakeRippleMaskEffect(119, 0.0f, 0.1f, 0.5f, -0.5f, 0.2f, 0, 1);
  NewTimeline();
  auto node = Node(TIMELINE_MAJOR_TYPE_TRANSITION, 0, destl::testing::kSecond);
  const WriteOptions options{0, -1};
  EXPECT_EQ(mask->Clone()->ApplyWithOptions(timeline.get(), nullptr, node.get(), &options), S_OK);
  const std::vector<Property> p = platform::des::ReadNode(node.get()).properties;
  ExpectNear({Reals(*Find(p, u"OffsetX"))[0], Reals(*Find(p, u"OffsetY"))[0]}, {0, 0}, "no frame size");
}

TEST_F(Kids1Test, AddRippleMaskDrawsThePointAfterTheTintAndTheSplash) {
  Initialize(1, LevelFour());
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    std::srand(seed);
    const int r = std::rand();
    const float mix = In(0.15f, 0.3f);
    const float pitch = In(-1.0f, 1.0f) / 12.0f;
    const float level = SplashLevel();
    const float free = In(-0.5f, 0.5f);
    const float edge = (r & 2) ? -0.5f : 0.5f;
    const float x = (r & 1) ? edge : free, y = (r & 1) ? free : edge;
    const int next = std::rand();

    std::srand(seed);
    const Described d = Describe(*OneRippleMask());
    EXPECT_EQ(std::rand(), next) << "five draws";
    EXPECT_EQ(d, (Described{Kind::kRipple,
                            {std::trunc(x * double{kWidth}), std::trunc(y * double{kHeight}), mix, pitch, level},
                            true}))
        << "seed " << seed << ", r " << r;
  }
}

// A ripple mask's waves, as the written timeline gives them to Shadework's
// effect transform, render on two pictures from start to end.
TEST_F(Kids1Test, ARippleMasksWavesRenderWithShadework) {
  Initialize(1, LevelFour());
  const Written written = Write(*kids1_->MakeRippleMaskEffect(119, 0.0f, 0.1f, -0.5f, 0.3f, 0.25f, 0, 1));
  ASSERT_EQ(written.children.size(), 2u);
  const NodeView& waves = written.children[1];
  ASSERT_EQ(waves.subObject, kGPUDrivenEffects);

  const Picture ramp = Ramp(), stripes = Stripes();
  WithShadework(u"Shadework.GPUDrivenEffects", kGPUDrivenEffects, [&](TransformDriver& driver) {
    for (const Picture* input : {&ramp, &stripes}) {
      ASSERT_EQ(driver.Setup(std::span(input, 1), DXPF_ARGB32), S_OK);
      // Every value as written at the node's start; the driver puts the progress.
      for (const Property& p : waves.properties) {
        if (p.name == u"Progress") continue;
        const platform::des::PropertyValue& v = p.values.at(0);
        const CComVariant value = v.vt == VT_BSTR ? CComVariant(v.text.c_str())
                                  : v.vt == VT_R4 ? CComVariant(static_cast<float>(v.real))
                                                  : CComVariant(static_cast<LONG>(v.integer));
        EXPECT_EQ(driver.PutProperty(p.name, value), S_OK) << platform::WideToUtf8(p.name);
      }
      int changed = 0;
      for (const float progress : {0.0f, 0.5f, 1.0f}) {
        Picture output;
        ASSERT_EQ(driver.RenderFrame(progress, &output), S_OK) << progress;
        ASSERT_EQ(output.width, input->width);
        ASSERT_EQ(output.height, input->height);
        changed += output != *input;
      }
      EXPECT_GT(changed, 0) << "the waves move the picture";
    }
  });
}

// ---- watery dissolves

TEST_F(Kids1Test, AWateryDissolveDrawsItsSoundAndNamesTheBumpMap) {
  Initialize(1, LevelFour());
  std::srand(77);
  In(-1.0f, 1.0f);
  const float level = SplashLevel();
  const int next = std::rand();

  std::srand(77);
  const auto dissolve = kids1_->MakeWateryDissolve(0.05f, 0.45f, 0.8f, 0.55f);
  EXPECT_EQ(std::rand(), next) << "two draws, the pitch unused";
  ASSERT_TRUE(dissolve->IsTransition());
  const Written written = Write(*dissolve);
  EXPECT_EQ(written.node.subObject, kGPUDrivenTransitions);
  EXPECT_TRUE(written.children.empty());
  const std::vector<Property>& p = written.node.properties;
  EXPECT_EQ(Names(p),
            (std::vector<std::u16string>{u"Bumpiness", u"BumpFileName", u"TxType", u"Progress", u"RippleAmount"}));
  EXPECT_EQ(Find(p, u"TxType")->values[0].text, u"watery_dissolve");
  EXPECT_EQ(Find(p, u"BumpFileName")->values[0].text,
            kids1_->StylePath(nullptr) + u"Playset1_wateryDissolveBumpMap.dds");
  ExpectNear(Reals(*Find(p, u"Bumpiness")), {0.05}, "bumpiness");
  const Property& ripple = *Find(p, u"RippleAmount");
  ExpectNear(Times(ripple), {0, 0.5, 1}, "ripple times");
  ExpectNear(Reals(ripple), {0.45, 0.8, 0.55}, "ripple values");
  EXPECT_EQ(Ramps(ripple), (std::vector<bool>{false, true, true}));
  ExpectNear(Reals(*Find(p, u"Progress")), {0, 1}, "progress");

  const SoundFX& sound = *dynamic_cast<const MPEffectParam&>(*dissolve).GetSoundFX();
  EXPECT_EQ(sound.Folder(), kids1_->StylePath(nullptr) + u"sfx\\");
  ASSERT_EQ(sound.Items().size(), 1u);
  const SoundFX::Item& item = sound.Items()[0];
  EXPECT_EQ(item.name, u"ripple-effect-dissolve-2.19.mp3");
  ExpectNear({item.start, item.fadeIn, item.fadeOut, item.mediaStart, item.mediaStop, item.rateExponent, item.level},
             {0, 0, 0.5, 0, 2 + 19 / 30.0, 0, 0.7f * level}, "2 s of fade-out in 4, a 2.19 s.ff file");
  EXPECT_LT(item.end, item.start) << "-1 stays before the start";

  Initialize(1, LevelTwo());
  std::srand(77);
  const int first = std::rand();
  std::srand(77);
  const auto fade = kids1_->MakeWateryDissolve(0.05f, 0.45f, 0.8f, 0.55f);
  EXPECT_EQ(std::rand(), first) << "no draw below level 3";
  EXPECT_EQ(Write(*fade).node.subObject, kFade);
  EXPECT_EQ(dynamic_cast<const destl::TransParam&>(*fade).GetTransKind(), destl::TransParam::kFade);
}

// A watery dissolve, as the written timeline's property setter gives it to
// Shadework's transition transform, renders A into B seen through rippled
// glass whose bumps are the bump map of the style folder the build wrote.
TEST_F(Kids1Test, AWateryDissolveRendersWithShadeworkThroughTheFoldersBumpMap) {
  RemakeInTheBuiltModule();
  Initialize(1, LevelFour());
  const Written written = Write(*kids1_->MakeWateryDissolve(0.09f, 0.45f, 0.8f, 0.55f));
  ASSERT_EQ(written.node.subObject, kGPUDrivenTransitions);
  ASSERT_NE(written.setter, nullptr);
  const std::string module = ZORAL_PLAYSET1;
  const std::string bumpMap = module.substr(0, module.rfind('.')) + "\\Playset1_wateryDissolveBumpMap.dds";
  EXPECT_EQ(Find(written.node.properties, u"BumpFileName")->values.at(0).text, platform::Utf8ToWide(bumpMap))
      << "the folder beside the module";

  const Picture a = Ramp(), b = Stripes();
  WithShadework(u"Shadework.GPUDrivenTransitions", kGPUDrivenTransitions, [&](TransformDriver& driver) {
    // The frame at `progress` of the 1 s transition from `from` into `to`: the
    // setter's values at that time, then the progress.
    const auto frame = [&](float progress, const Picture& from, const Picture& to) {
      const Picture inputs[] = {from, to};
      EXPECT_EQ(driver.Setup(inputs, DXPF_ARGB32), S_OK);
      EXPECT_EQ(driver.ApplyProperties(written.setter, static_cast<REFERENCE_TIME>(progress * kUnitsPerSecond)), S_OK);
      Picture output;
      EXPECT_EQ(driver.RenderFrame(progress, &output), S_OK) << progress;
      EXPECT_EQ(output.width, a.width);
      EXPECT_EQ(output.height, a.height);
      return output;
    };
    platform::d3d9::StartCallLog();
    const Picture start = frame(0.0f, a, b), middle = frame(0.5f, a, b), end = frame(1.0f, a, b);
    std::vector<std::string> loads;
    for (const std::string& call : platform::d3d9::TakeCallLog())
      if (call.rfind("D3DXCreateTextureFromFileA(", 0) == 0) loads.push_back(call);
    platform::d3d9::StopCallLog();
    const std::string load = "D3DXCreateTextureFromFileA(ptr, \"" + bumpMap + "\", ptr)";
    EXPECT_EQ(loads, std::vector<std::string>(3, load)) << "each frame puts the name, and the next frame loads it";

    // A and B through the glass: the start is near A but no copy of it, and
    // the colours go over to B's.
    EXPECT_NE(start, a) << "the ripples show";
    EXPECT_LT(MeanDifference(start, a), 8.0);
    EXPECT_NE(end, b) << "the ripples show";
    const std::vector<double> meanA = MeanColour(a), meanB = MeanColour(b);
    const std::vector<double> meanStart = MeanColour(start), meanMiddle = MeanColour(middle), meanEnd = MeanColour(end);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(meanStart[c], meanA[c], 8.0) << "channel " << c;
      EXPECT_NEAR(meanMiddle[c], (meanA[c] + meanB[c]) / 2, 8.0) << "channel " << c;
      EXPECT_NEAR(meanEnd[c], meanB[c], 8.0) << "channel " << c;
    }
    EXPECT_EQ(frame(0.0f, a, a), start) << "B has no part at the start";
    EXPECT_NE(frame(0.5f, a, a), middle) << "both have a part half way";
    EXPECT_EQ(frame(1.0f, b, b), end) << "A has no part at the end";

    // The frames rest on that file: a frame whose load of it fails is another,
    // and the next frame loads it again.
    platform::fault::FailNext("D3DXCreateTextureFromFileA", E_FAIL, bumpMap);
    EXPECT_GT(MeanDifference(frame(0.5f, a, b), middle), 8.0) << "without the bump map";
    EXPECT_EQ(frame(0.5f, a, b), middle);
  });
}

// ---- colour flashes

TEST_F(Kids1Test, AColourFlashSwitchesAtItsMiddleUnderAFlashAtLeast005Wide) {
  Initialize(1, LevelFour());
  struct Case {
    float width;
    std::vector<double> times;
  };
  const Case cases[] = {
      {0.01f, {0, 0.475, 0.4875, 0.5, 0.5125, 0.525, 1}},  // raised to 0.05
      {0.4f, {0, 0.3, 0.4, 0.5, 0.6, 0.7, 1}},
      {0.55f, {0, 0.225, 0.3625, 0.5, 0.6375, 0.775, 1}},
  };
  for (const Case& c : cases) {
    const std::string what = "width " + std::to_string(c.width);
    const auto flash = kids1_->MakeColourFlash(0x123456, 0.8f, c.width);
    ASSERT_TRUE(flash->IsTransition());
    const Written written = Write(*flash);
    EXPECT_EQ(written.node.subObject, ColourMix::kClsid);
    const std::vector<Property>& p = written.node.properties;
    EXPECT_EQ(Names(p), (std::vector<std::u16string>{u"Copyright", u"Duration", u"Progress", u"Color", u"InputMix",
                                                     u"VideoColorMix"}))
        << what << ": an own transition with the standard properties";
    EXPECT_EQ(Reals(*Find(p, u"Color")), std::vector<double>{0x123456}) << what;
    const Property& input = *Find(p, u"InputMix");
    ExpectNear(Times(input), {0, 0.5, 1}, what);
    ExpectNear(Reals(input), {0, 1, 1}, what);
    EXPECT_EQ(Ramps(input), (std::vector<bool>{false, false, false})) << what;
    const Property& mix = *Find(p, u"VideoColorMix");
    ExpectNear(Times(mix), c.times, what);
    ExpectNear(Reals(mix), {0, 0, 0.2, 0.8, 0.2, 0, 0}, what);
    EXPECT_EQ(Ramps(mix), (std::vector<bool>{false, false, true, true, true, true, true})) << what;
  }
}

TEST_F(Kids1Test, AWhiteFlashDrawsItsWidthBeforeItsPeak) {
  Initialize(1, LevelFour());
  for (const unsigned seed : {3u, 4u, 5u}) {
    std::srand(seed);
    const float width = In(0.4f, 0.55f);
    const float peak = In(0.8f, 1.0f);
    std::srand(seed);
    const auto flash = kids1_->MakeWhiteFlash();
    EXPECT_EQ(Describe(*flash), (Described{Kind::kFlash, {width, peak}})) << "seed " << seed;
    EXPECT_EQ(Reals(*Find(Write(*flash).node.properties, u"Color")), std::vector<double>{0xFFFFFF});
  }
}

TEST_F(Kids1Test, RandomInTakesTheLowByteOfOneDraw) {
  for (const unsigned seed : {1u, 2u}) {
    std::srand(seed);
    const int draw = std::rand();
    std::srand(seed);
    EXPECT_EQ(Kids1::RandomIn(-1.0f, 1.0f), -1.0f + static_cast<float>(draw & 0xFF) * 2.0f / 256.0f);
  }
  std::srand(11);
  const float pitch = In(-1.0f, 1.0f) / 12.0f;
  const float level = SplashLevel();
  std::srand(11);
  float gotPitch = 0, gotLevel = 0;
  Kids1::RandomSoundVariation(gotPitch, gotLevel);
  EXPECT_EQ(gotPitch, pitch);
  EXPECT_FLOAT_EQ(gotLevel, level);
  EXPECT_GE(gotLevel, 0.1412);  // -8.5 dB
  EXPECT_LT(gotLevel, 0.2239);  // -6.5 dB
}

}  // namespace
