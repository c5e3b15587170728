// The text-style reader over a style folder's file from outside: the bytes
// become the title and the credits file of a private style folder (which also
// holds an overlay animation, a video, a picture and a sound the file may
// name), and a text object renders them into the editing-timeline stand-in, as
// a title and then, for every other input (picked by a hash of the input,
// tests/fuzz/FuzzSample.h), as credits too, one object for both as a host
// uses it; the effect dictionary and the document stand-in run below it.
// Invariants checked:
// - RenderText gives S_OK with a timeline or E_FAIL without one, never
//   anything else (the default texts are never empty);
// - E_FAIL exactly when the in-memory timeline holds no composition;
// - a written title holds the text effect, with the font of a full parameter
//   build made before the render (GetFont, which reads the file again: on a
//   sample of the inputs);
// - a second object renders the same bytes to the same timeline texts (on a
//   sample of the inputs);
// - the temporary folder is empty after every render.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/testing/TextObject.h"
#include "platform/com/com.h"
#include "platform/des/TimelineView.h"
#include "platform/des/Xtl.h"
#include "platform/registry/registry.h"
#include "platform/win32/codepage.h"
#include "tests/fixtures/MediaFiles.h"
#include "tests/fixtures/MooFiles.h"
#include "tests/fuzz/FuzzFolder.h"
#include "tests/fuzz/FuzzSample.h"
#include "timeline/OutsideTransforms.h"

namespace {

constexpr const char* kBase = "S00002_Playset2";
constexpr std::uint64_t kAgainEvery = 8;    // inputs per second render
constexpr std::uint64_t kCreditsEvery = 2;  // inputs per render as credits
constexpr std::uint64_t kFontEvery = 3;     // inputs per parameter build before the render (odd: not
                                            // only inputs that are rendered as credits too)

void Check(bool condition) {
  if (!condition) std::abort();
}

testing_support::FuzzFolder& Files() { return testing_support::FuzzFolder::Get(); }

std::filesystem::path Folder() { return Files().files() / kBase; }

void WriteBytes(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  testing_support::FuzzFolder::WriteFile(path, data, size);
}

// Whether a text effect at or below `node` has the font, or any font when
// none is given (the file's own effects may name the text transform too).
bool HasTextEffectWithFont(const platform::des::NodeView& node, const std::optional<std::u16string_view>& font) {
  for (const auto& effect : node.effects) {
    if (effect.subObject != destl::outside::TextRenderer::kClsid) continue;
    for (const auto& property : effect.properties)
      if (property.name == u"FontSetting" && !property.values.empty() && (!font || property.values[0].text == *font))
        return true;
  }
  for (const auto& layer : node.layers)
    if (HasTextEffectWithFont(layer, font)) return true;
  return false;
}

// What an object makes of the files: the result and, when asked for, the
// timeline's text.
struct Rendered {
  HRESULT result;
  std::string xtl;
  bool operator==(const Rendered&) const = default;
};

Rendered Render(IZRText2& text, const TestTextObject& object, DWORD bits, bool withText, bool withFont) {
  Check(text.SetParamType(bits) == S_OK);
  CComBSTR font;
  if (withFont) Check(text.GetFont(&font) == S_OK);

  CComPtr<IAMTimeline> timeline;
  const HRESULT result = text.RenderText(&timeline, 0);
  Check(result == S_OK || result == E_FAIL);
  Check((result == S_OK) == (timeline != nullptr));
  Check((result == S_OK) == !object.Timeline()->VideoCompositions().empty());
  Check(Files().TempIsEmpty());
  if (!timeline) return {result, {}};
  Check(HasTextEffectWithFont(platform::des::ReadTimeline(timeline).groups.at(0),
                              withFont ? std::optional(font.View()) : std::nullopt));
  return {result, withText ? platform::des::WriteXtl(timeline) : std::string()};
}

// A new object renders the title and, with `credits`, then the credits.
std::vector<Rendered> RenderAll(bool credits, bool withText, bool withFont) {
  TestTextObject* object = nullptr;
  CComPtr<IZRText2> text = TestTextObject::Make(Files().files().string() + "/", kBase, &object);
  std::vector<Rendered> rendered{Render(*text, *object, text_type::kTitle, withText, withFont)};
  if (credits) rendered.push_back(Render(*text, *object, 0, withText, withFont));  // no kTitle: credits
  return rendered;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::registry::UseFile((Files().files() / "registry.reg").string());
  CoInitialize(nullptr);
  std::filesystem::create_directory(Folder());
  testing_support::moo::Write(Folder() / "a.moo", testing_support::moo::Minimal(0, 2));
  testing_support::WriteRawAvi(Folder() / "v.avi", {.frames = 25});
  testing_support::WriteRawAvi(Folder() / "v_25.avi", {.frames = 20});
  testing_support::WriteWav(Folder() / "s.wav", {});
  std::ofstream(Folder() / "p.png") << "named only";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bool again = testing_support::FuzzSample(data, size, kAgainEvery);
  const bool credits = testing_support::FuzzSample(data, size, kCreditsEvery);
  const bool font = testing_support::FuzzSample(data, size, kFontEvery);
  WriteBytes(Folder() / (kBase + std::string("_Title.xml")), data, size);
  if (credits) WriteBytes(Folder() / (kBase + std::string("_Credits.xml")), data, size);
  const std::vector<Rendered> first = RenderAll(credits, again, font);
  if (again) Check(RenderAll(credits, true, font) == first);
  return 0;
}
