// The readable text-style sources of the six styles: each title has a
// foreground stack with sound effects, and no two styles' titles or credits
// look alike.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "host/mediawriters/testing/ComTest.h"
#include "platform/gdiplus/testing/StartedGdiplus.h"
#include "styles/tools/testing/StyleManifests.h"
#include "timeline/XmlDocument.h"

namespace style_folder {
namespace {

// What sets a text style's look apart: its background kind, font, animations,
// shadow and layout.
using Look = std::tuple<std::string, std::string, std::string, std::string, std::string>;

std::string Attribute(const XmlNode& root, const char16_t* query) { return root.Child(query).TextA(); }

// Animation types are joined in document order with a trailing space each, so "fade slide " and
// "slide fade " count as different looks; the layout joins x0, y0 and the two alignments with
// commas.
Look LookOf(const XmlNode& root) {
  std::string animations;
  // SelectNodes turns this copy into the selection, which Count and Item then read; root itself is
  // const and is not changed.
  XmlNode anims = root;
  anims.SelectNodes(u"text/anim/@type");
  for (LONG i = 0, n = anims.Count(); i < n; ++i) animations += anims.Item(i).TextA() + " ";
  return {Attribute(root, u"background/@type"), Attribute(root, u"text/font/@value"), animations,
          Attribute(root, u"text/effect/@type"),
          Attribute(root, u"text/layout/@x0") + "," + Attribute(root, u"text/layout/@y0") + "," +
              Attribute(root, u"text/alignment/@horizontal") + "," + Attribute(root, u"text/alignment/@vertical")};
}

class TextStyleSources : public host::media::testing::ComTest {};

TEST_F(TextStyleSources, EveryTitleHasAForegroundStackWithSoundEffects) {
  for (int module = 1; module <= testing::kStyleModules; ++module) {
    // Each module's readable Title.xml sits in text/ beside its manifest.
    XmlDocument title(platform::testing::WidePath(testing::ManifestPath(module).parent_path() / "text/Title.xml"),
                      u"/textstyle");
    ASSERT_TRUE(title.Root().IsValid()) << module;
    // The title needs a foreground of type fx holding a stack, a soundfx child in that stack with
    // a file attribute, and an audioclip value.
    const XmlNode stack = title.Root().Child(u"foreground[@type='fx']/stack");
    EXPECT_TRUE(stack.IsValid()) << module;
    EXPECT_TRUE(stack.Child(u"soundfx/*[@file]").IsValid()) << module;
    EXPECT_TRUE(title.Root().Child(u"audioclip/@value").IsValid()) << module;
  }
}

TEST_F(TextStyleSources, NoTwoStylesLookAlike) {
  std::set<Look> titles, credits;
  std::set<std::string> titleBackgrounds;
  for (int module = 1; module <= testing::kStyleModules; ++module) {
    const FolderManifest manifest = ReadFolderManifest(testing::ManifestPath(module));
    for (const TextStyleRow& row : manifest.textStyles) {
      XmlDocument style(platform::testing::WidePath(row.source), u"/textstyle");
      ASSERT_TRUE(style.Root().IsValid()) << row.source;
      const Look look = LookOf(style.Root());
      const bool title = row.file.ends_with("_Title.xml");
      // insert reports false when the same Look was already seen; titles and credits are kept in
      // separate sets, so a title may match a credit.
      EXPECT_TRUE((title ? titles : credits).insert(look).second) << row.source << " looks like another style's";
      if (title) titleBackgrounds.insert(std::get<0>(look));
    }
  }
  // Six modules with one title and one credits each give six distinct looks of each kind; any
  // duplicate would also lower these counts.
  EXPECT_EQ(titles.size(), 6u);
  EXPECT_EQ(credits.size(), 6u);
  // Six titles share five background kinds, so one kind appears twice, and the set must match
  // exactly, allowing no other kind.
  EXPECT_EQ(titleBackgrounds, (std::set<std::string>{"color", "fx", "image", "moo", "video"}))
      << "the titles show every kind of background between them";
}

}  // namespace
}  // namespace style_folder
