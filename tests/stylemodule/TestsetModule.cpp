// The test module: the scripted test style as its style class and the engine's
// text class, on the engine's module frame. Its style lays cuts of 2 s,
// each running half a second into the next, with a fade at every other
// boundary, an effect on every other segment and one over the whole movie.
//
// With ZORAL_TESTSET_HOLD naming a step of the construction, the style holds at
// the start of that step until the construction is cancelled (a minute at most),
// having said so on standard error, so that a test can interrupt a construction
// that is sure to be running.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "StyleModuleIds.h"
#include "engine/ProgressState.h"
#include "engine/frame/StyleModule.h"
#include "engine/testing/ScriptedStyle.h"
#include "timeline/testing/LevelParam.h"

namespace {

constexpr LocalizedStringRow kNames[] = {{1033, "Test set"}, {1031, "Testsatz"}, {0, ""}};
constexpr LocalizedStringRow kDescriptions[] = {{1033, "A style for tests"}, {0, ""}};

// Holds the step named `held` at its start until a cancel request ends it.
void HoldUntilCancelled(const std::string& held, const std::string& step) {
  if (step != held) return;
  std::fprintf(stderr, "Testset: holding in %s until the construction is cancelled\n", step.c_str());
  std::fflush(stderr);
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < end) {
    ProgressState::Module().TestCancel();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

class KidsTest : public CComObjectRootEx<CComSingleThreadModel>,
                 public CComCoClass<KidsTest, &CLSID_KidsTest>,
                 public ScriptedStyle {
 public:
  ZORAL_STYLE_CLASS_SCRIPT()
  ZORAL_STYLE_COM_MAP(KidsTest)

  KidsTest() {
    nameTable_.SetTable(kNames);
    descriptionTable_.SetTable(kDescriptions);
    using destl::testing::LevelParam;
    script.overlap = 0.5f;
    script.transitionCycle = {std::make_shared<LevelParam>(destl::testing::kFadeClsid, true, 1), nullptr};
    script.flatCandidates = {std::make_shared<LevelParam>(u"", false, 2), nullptr};
    script.globalCandidates = {std::make_shared<LevelParam>(u"", false, 3)};
    if (const char* held = std::getenv("ZORAL_TESTSET_HOLD"))
      script.during = [held = std::string(held)](const std::string& step) { HoldUntilCancelled(held, step); };
  }
};

using KidsTestText = style::frame::TextClass<&CLSID_KidsTestText>;

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
  OBJECT_ENTRY(CLSID_KidsTest, KidsTest)
  OBJECT_ENTRY(CLSID_KidsTestText, KidsTestText)
END_OBJECT_MAP()

ZORAL_STYLE_MODULE_EXPORTS(_Module, ObjectMap, LIBID_TESTSETLib)
