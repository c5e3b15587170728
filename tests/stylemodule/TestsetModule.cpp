// The test module: the scripted test style as its style class and the engine's
// text class, on the engine's module frame. Its style lays cuts of 2 s,
// each running half a second into the next, with a fade at every other
// boundary, an effect on every other segment and one over the whole movie.
#include <memory>

#include "StyleModuleIds.h"
#include "engine/frame/StyleModule.h"
#include "engine/testing/ScriptedStyle.h"
#include "timeline/testing/LevelParam.h"

namespace {

constexpr LocalizedStringRow kNames[] = {{1033, "Test set"}, {1031, "Testsatz"}, {0, ""}};
constexpr LocalizedStringRow kDescriptions[] = {{1033, "A style for tests"}, {0, ""}};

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
  }
};

using KidsTestText = style::frame::TextClass<&CLSID_KidsTestText>;

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
  OBJECT_ENTRY(CLSID_KidsTest, KidsTest)
  OBJECT_ENTRY(CLSID_KidsTestText, KidsTestText)
END_OBJECT_MAP()

ZORAL_STYLE_MODULE_EXPORTS(_Module, ObjectMap, LIBID_TESTSETLib)
