// The effect dictionary over a file of effect definitions from outside: the
// bytes are loaded as a style-folder file, every child of its root element is
// read as an effect (and its "param" children as the text effect's
// parameters), looked up among the built-ins, and all of it is written as
// timed effects, with their sound effects, into an editing timeline of the
// layer's editing services. Invariants checked:
// - a comment never gives an effect; an element named after a built-in (but
//   "effect", "transition", "stack" and "blank") always does;
// - the timeline is written, with at least one effect node per effect (on a
//   sample of the inputs also read back whole, giving the same count), unless
//   a transition whose relative range begins before its span covers the
//   track's start, where the timeline refuses the later transitions that
//   would overlap it (every transition is added at the start, then timed);
// - reading and writing the same bytes again, with a dictionary of its own,
//   gives the same timeline text (on a sample of the inputs,
//   tests/fuzz/FuzzSample.h).
// The dictionary's built-ins and constants do not depend on the file and its
// readers never change it, so every input is read with one dictionary made
// once; the sampled repeat makes a fresh one, which also holds that reading
// left the shared one as it was made.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/ComRef.h"
#include "platform/com/com.h"
#include "platform/des/TimelineView.h"
#include "platform/des/Xtl.h"
#include "platform/registry/registry.h"
#include "platform/win32/codepage.h"
#include "tests/fuzz/FuzzFolder.h"
#include "tests/fuzz/FuzzSample.h"
#include "timeline/TimeLine.h"
#include "timeline/XMLEffectSpecs.h"
#include "timeline/XmlDocument.h"

namespace {

constexpr LONG kMaxElements = 64;  // per input, so one input stays fast
constexpr float kLength = 4;
constexpr std::uint64_t kAgainEvery = 8;  // inputs per repeated read and write
constexpr std::u16string_view kStyleFolder = u"C:\\style\\";

void Check(bool condition) {
  if (!condition) std::abort();
}

testing_support::FuzzFolder& Folder() { return testing_support::FuzzFolder::Get(); }

// Made at the first input, after LLVMFuzzerInitialize has set up COM and the
// registry that its "Charcoal" check reads.
const XMLEffectSpecs& SharedDictionary() {
  static const XMLEffectSpecs dictionary(kStyleFolder);
  return dictionary;
}

bool IsReservedName(const std::u16string& name) {
  return name == u"effect" || name == u"transition" || name == u"stack" || name == u"blank";
}

destl::VideoEffect Timed(const destl::EffectParam& param) {
  destl::VideoEffect effect;
  effect.SetParam(param);
  effect.SetStart(0);
  effect.SetStop(kLength);
  return effect;
}

// Effects and transitions at and below `node`.
std::size_t EffectNodes(const platform::des::NodeView& node) {
  std::size_t count = node.effects.size() + node.transitions.size();
  for (const auto& layer : node.layers) count += EffectNodes(layer);
  for (const auto& source : node.sources) count += EffectNodes(source);
  return count;
}

// Whether a transition at or below `node` begins before 0 and ends after it,
// so that a transition added at 0 overlaps it.
bool TransitionAcrossTheStart(const platform::des::NodeView& node) {
  for (const auto& transition : node.transitions)
    if (transition.start < 0 && transition.stop > 0) return true;
  for (const auto& layer : node.layers)
    if (TransitionAcrossTheStart(layer)) return true;
  for (const auto& source : node.sources)
    if (TransitionAcrossTheStart(source)) return true;
  return false;
}

// The same count as the first group answers it, without reading every node
// and property back.
std::size_t CountedEffectNodes(IAMTimeline* timeline) {
  platform::com::ComRef<IAMTimelineObj> group;
  platform::com::ComRef<IAMTimelineComp> composition;
  Check(SUCCEEDED(timeline->GetGroup(group.put(), 0)) && group &&
        SUCCEEDED(group->QueryInterface(IID_PPV_ARGS(composition.put()))));
  LONG effects = 0, transitions = 0, withCompositions = 0;
  Check(SUCCEEDED(composition->GetCountOfType(&effects, &withCompositions, TIMELINE_MAJOR_TYPE_EFFECT)) &&
        SUCCEEDED(composition->GetCountOfType(&transitions, &withCompositions, TIMELINE_MAJOR_TYPE_TRANSITION)));
  return static_cast<std::size_t>(effects) + static_cast<std::size_t>(transitions);
}

// The timeline text of everything the file's elements give (empty unless
// `text`: the timeline is built and its effect nodes counted all the same;
// with `text` the whole timeline is also read back and counted again).
std::string ReadAndWrite(const XMLEffectSpecs& dictionary, const std::u16string& path, bool text) {
  XmlDocument document(path, u"/*");
  XmlNode root = document.Root();

  std::vector<std::shared_ptr<MPEffectParam>> effects;
  const LONG count = std::min(root.Count(), kMaxElements);
  for (LONG i = 0; i < count; ++i) {
    XmlNode child = root.Item(i);
    auto effect = dictionary.ParseElement(child);
    if (child.IsComment()) Check(!effect);
    const std::u16string name = child.Name();
    if (!effect && child.Type() == NODE_ELEMENT && !IsReservedName(name)) Check(!dictionary.FindEffect(name));
    if (effect) effects.push_back(effect);
    if (name == u"soundfx") {
      if (auto sounds = dictionary.ParseSoundFX(child)) {
        auto carrier = dictionary.FindEffect(u"Flash");
        carrier->AttachSoundFX(sounds);
        effects.push_back(carrier);
      }
    }
    auto text = dictionary.FindEffect(u"Text");
    child.SelectNodes(u"param");
    dictionary.ParseParams(child, *text);
    effects.push_back(text);
  }

  destl::SrcClip background(std::string("Color"), 0, kLength, 0, kLength);
  background.SetSourceType(destl::SrcClip::kPictureSlot);
  destl::Composition video;
  destl::Track* track = video.NewTrack(destl::Track::kVideo);
  track->AddClip(background);
  std::vector<destl::SrcClip> sounds;
  for (const auto& effect : effects) {
    track->AddEffect(Timed(*effect));
    effect->PlaceSoundFX(sounds, 0, kLength, kLength);
  }
  destl::TimeLine timeline;
  timeline.AddVideoComposition(std::move(video));
  if (!sounds.empty()) {
    destl::Composition audio;
    audio.PackClips(sounds, destl::Track::kSoundEffects);
    timeline.AddAudioComposition(std::move(audio));
  }
  timeline.Prepare();

  platform::com::ComRef<IAMTimeline> written;
  Check(SUCCEEDED(timeline.Build(written.put(), false)) && written);
  const std::size_t nodes = CountedEffectNodes(written.get());
  Check(nodes >= effects.size() ||
        TransitionAcrossTheStart(platform::des::ReadTimeline(written.get()).groups.at(0)));
  if (!text) return std::string();
  Check(EffectNodes(platform::des::ReadTimeline(written.get()).groups.at(0)) == nodes);
  return platform::des::WriteXtl(written.get());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::registry::UseFile((Folder().files() / "registry.reg").string());
  CoInitialize(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = Folder().Write("effects.xml", data, size);
  const std::u16string windowsPath = platform::Utf8ToWide(path.string());
  const bool again = testing_support::FuzzSample(data, size, kAgainEvery);
  const std::string written = ReadAndWrite(SharedDictionary(), windowsPath, again);
  if (again) Check(ReadAndWrite(XMLEffectSpecs(kStyleFolder), windowsPath, true) == written);
  return 0;
}
