// The text-style reader: small files and the record each leaves, plain and
// scrambled, with the media they name generated beside them.
#include "engine/TextStyleReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/fault.h"
#include "platform/win32/codepage.h"
#include "tests/fixtures/MediaFiles.h"
#include "tests/fixtures/MooFiles.h"
#include "tests/support/Fifo.h"
#include "timeline/testing/XmlFixture.h"

namespace {

// Every generated document starts with this declaration, and a byte-order mark placed before it
// makes the file count as scrambled, as the parse-failure test shows.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Every field, in a form a failing comparison shows whole.
std::string Describe(const TextParams& p) {
  char text[1024];
  const ZR_TEXT_DURATION& d = p.durations;
  // Layout prints as x0,x1,y0,y1 and colours print in hexadecimal, so a wrong channel shows as a
  // wrong byte, e.g. 0xFFFF0010 for alpha 255, red 255, green 0, blue 16.
  std::snprintf(text, sizeof text,
                "font=%s colour=%06X anim=%X layout=%g,%g,%g,%g align=%d,%d shadow=%d:%g,%g,%g bg=%d:%08X "
                "picture=%s video=%s bganim=%s fganim=%s durations=%g,%g,%g,%g,%g,%g,%g,%g,%g fades=%g,%g,%g,%g "
                "sound=%s:%g,%g,%g",
                platform::WideToUtf8(p.font).c_str(), p.textColor, p.animation, p.x0, p.x1, p.y0, p.y1,
                p.horizontalAlignment, p.verticalAlignment, p.shadowType, p.shadowDx, p.shadowDy, p.shadowSize,
                p.backgroundType, p.backgroundColor, platform::WideToUtf8(p.backgroundPicture).c_str(),
                platform::WideToUtf8(p.backgroundVideo).c_str(), platform::WideToUtf8(p.backgroundAnimation).c_str(),
                platform::WideToUtf8(p.foregroundAnimation).c_str(), d.ctIntroStart, d.ctIntroDuration,
                d.ctIntroLogoDuration, d.ctLogoFadeIn, d.ctIntroDissolveDuration, d.ctClosingDuration, d.ctLogoFadeOut,
                d.ctClosingLogoDuration, d.ctClosingDissolveDuration, p.fadeInInitial, p.fadeInFinal, p.fadeOutInitial,
                p.fadeOutFinal, platform::WideToUtf8(p.soundFile).c_str(), p.soundGain, p.soundFadeIn,
                p.soundFadeOut);
  return p.text.empty() ? text : std::string(text) + " text=" + platform::WideToUtf8(p.text);
}

// A record that no rule of the format would leave, so that every field a file
// does not touch shows.
TextParams Earlier() {
  // Each value differs from the default the cases expect (dissolve 9 against 1, sound gain 3
  // against 1), so a field the reader resets to its default still shows as a change.
  TextParams p;
  p.font = u"-10,0,0,0,700,0,0,0,0,3,2,1,34,Courier";
  p.textColor = 0x123456;
  p.animation = 0x3F;
  p.x0 = 0.2f, p.x1 = 0.7f, p.y0 = 0.3f, p.y1 = 0.6f;
  p.horizontalAlignment = 0, p.verticalAlignment = 2;
  p.shadowType = 3, p.shadowDx = 0.5f, p.shadowDy = 0.25f, p.shadowSize = 0.125f;
  p.backgroundType = 400;
  p.backgroundColor = 0x80102030;
  p.backgroundPicture = u"old.png", p.backgroundVideo = u"old.avi";
  p.backgroundAnimation = u"old.moo", p.foregroundAnimation = u"older.moo";
  p.durations = {9, 9, 9, 9, 9, 9, 9, 9, 9};
  p.fadeInInitial = 0.5f, p.fadeInFinal = 0.5f, p.fadeOutInitial = 0.5f, p.fadeOutFinal = 0.5f;
  p.soundFile = u"old.wav", p.soundGain = 3, p.soundFadeIn = 2, p.soundFadeOut = 2;
  return p;
}

// What every file does to the record, whatever it holds.
void AlwaysApplied(TextParams& p, float total) {
  // The durations rule holds even without a durations element: start 0, the given total, logo
  // fades of 1.5 and a dissolve of 1. The animation bits are cleared because every read replaces
  // them.
  p.durations.ctIntroStart = 0;
  p.durations.ctIntroDuration = total;
  p.durations.ctLogoFadeIn = 1.5f;
  p.durations.ctLogoFadeOut = 1.5f;
  p.durations.ctIntroDissolveDuration = 1.0f;
  p.animation = 0;
}

// The fixture supplies the files and temp folders and the plain and scrambled writers used below.
class TextStyleReaderTest : public xml_testing::XmlFixture {
 protected:
  // The folder as the text object names it: its Windows path and a separator.
  std::u16string Folder() const { return platform::Utf8ToWide(files.str()) + u"\\"; }

  // Reads `name` as a title (or credits) into `record`.
  bool Read(const std::string& name, TextParams& record, bool title = true) {
    // Each read makes a new reader, so only `kept` carries over between reads within one test.
    return TextStyleReader(Folder(), title).Read(platform::Utf8ToWide(name), record, kept);
  }

  KeptElements kept;
};

TEST_F(TextStyleReaderTest, EachFileLeavesItsRecord) {
  // The animation the moo cases name; the length the reader takes from it, 3.25, is the total
  // those cases expect.
  testing_support::moo::Write(files.path() / "fly.moo", testing_support::moo::Minimal(1, 4.25));
  struct Case {
    const char* what;
    std::string body;  // inside <textstyle>
    std::function<void(TextParams&)> change;
    bool title = true;
  };
  // Each case lists its changes from Earlier. The total is 4.5 for a title and 7 for credits
  // unless the file or its media sets another. In the last case the capitalised elements are
  // skipped and 1e999 overflows to infinity.
  const std::vector<Case> cases = {
      {"an empty text style, as a title", "", [](TextParams& p) { AlwaysApplied(p, 4.5f); }},
      {"an empty text style, as credits", "", [](TextParams& p) { AlwaysApplied(p, 7.0f); }, false},
      {"the durations", R"(<durations total="6" dissolve="0.5"/>)",
       [](TextParams& p) {
         AlwaysApplied(p, 6);
         p.durations.ctIntroDissolveDuration = 0.5f;
       }},
      {"a colour background without a colour is opaque white", R"(<background type="color"/>)",
       [](TextParams& p) {
         AlwaysApplied(p, 4.5f);
         p.backgroundType = 100;
         // With no colour attribute and no channels, alpha and all three channels are 255.
         p.backgroundColor = 0xFFFFFFFF;
       }},
      {"colour channels are kept to a byte", R"(<background type="color" red="300" green="-5" blue="#10"/>)",
       [](TextParams& p) {
         AlwaysApplied(p, 4.5f);
         p.backgroundType = 100;
         // Red 300 is clamped to 255 and green -5 to 0, "#10" is read as hexadecimal 16, and alpha
         // stays 255.
         p.backgroundColor = 0xFFFF0010;
       }},
      {"a picture background over a colour in hexadecimal",
       R"(<background type="image" value="sky.png" color="#00FF00"/>)",
       [](TextParams& p) {
         AlwaysApplied(p, 4.5f);
         p.backgroundType = 200;
         // "#00FF00" fills the low three bytes and alpha is 255.
         p.backgroundColor = 0xFF00FF00;
         p.backgroundPicture = u"sky.png";
       }},
      {"an unknown background type sets only the colour", R"(<background type="sparkle" color="255"/>)",
       [](TextParams& p) {
         AlwaysApplied(p, 4.5f);
         // The decimal colour 255 lands in the lowest byte, while the type keeps Earlier's 400.
         p.backgroundColor = 0xFF0000FF;
       }},
      {"an animation background sets the length", R"(<background type="moo" value="fly.moo"/>)",
       [](TextParams& p) {
         // The moo background's length replaces the total.
         AlwaysApplied(p, 3.25f);
         p.backgroundType = 400;
         p.backgroundAnimation = u"fly.moo";
       }},
      {"a missing animation gives the length -1", R"(<foreground type="moo" value="gone.moo"/>)",
       [](TextParams& p) {
         // gone.moo does not exist, so the length is -1, yet the foreground name is still stored.
         AlwaysApplied(p, -1);
         p.foregroundAnimation = u"gone.moo";
       }},
      {"a video background that cannot be read gives the length -1", R"(<background type="video" value="gone.avi"/>)",
       [](TextParams& p) {
         // An unreadable video likewise gives -1 while the type and name are still set.
         AlwaysApplied(p, -1);
         p.backgroundType = 300;
         p.backgroundVideo = u"gone.avi";
       }},
      {"the sound", R"(<audioclip value="sfx\hum.wav" gaindb="10" fadein="0.5" fadeout="2"/>)",
       [](TextParams& p) {
         AlwaysApplied(p, 4.5f);
         // The value is stored as written, backslash included, and is not joined to the folder.
         p.soundFile = u"sfx\\hum.wav";
         p.soundGain = 10;
         p.soundFadeIn = 0.5f;
         p.soundFadeOut = 2;
       }},
      {"a sound without attributes", R"(<audioclip/>)",
       [](TextParams& p) {
         AlwaysApplied(p, 4.5f);
         // Missing attributes give an empty name, gain 1 and no fades, overwriting Earlier's
         // values.
         p.soundFile.clear();
         p.soundGain = 1;
         p.soundFadeIn = 0;
         p.soundFadeOut = 0;
       }},
      {"two animations: a short fade-in and the typewriter",
       R"(<text><anim type="fadein" duration="0.5"/><anim type="typewriter"/></text>)",
       [](TextParams& p) {
         AlwaysApplied(p, 4.5f);
         // Two animation bits replace Earlier's 0x3F. The fade-in's duration of 0.5 replaces the
         // logo fade-in, and its opacities default to 0 and 1.
         p.animation = 0x11;
         p.durations.ctLogoFadeIn = 0.5f;
         p.fadeInInitial = 0;
         p.fadeInFinal = 1;
       }},
      {"the other animations", R"(<text><anim type="fadeout" initial="0.8" final="0.1"/><anim type="zoomin"/>
           <anim type="zoomout"/><anim type="colorreverse"/><anim type="spin"/></text>)",
       [](TextParams& p) {
         AlwaysApplied(p, 4.5f);
         // The four known types set four bits and "spin" is ignored. A fade-out without a duration
         // leaves the logo fade-out at 1.5.
         p.animation = 0x2E;
         p.fadeOutInitial = 0.8f;
         p.fadeOutFinal = 0.1f;
       }},
      {"a soft shadow in pixels of a 320 x 240 frame",
       R"(<text><effect type="softshadow" dx="3" dy="3" size="2"/></text>)",
       [](TextParams& p) {
         AlwaysApplied(p, 4.5f);
         p.shadowType = 2;
         // Offsets and size are divided by the frame: 3 / 320 = 0.009375 across, 3 / 240 = 0.0125
         // down, and 2 / 320 = 0.00625 for the size.
         p.shadowDx = 0.009375f;
         p.shadowDy = 0.0125f;
         p.shadowSize = 0.00625f;
       }},
      {"an unknown effect changes nothing", R"(<text><effect type="glow" dx="3"/></text>)",
       [](TextParams& p) { AlwaysApplied(p, 4.5f); }},
      {"colour, font, a layout with defaults and an alignment",
       R"(<text><color red="16" blue="0"/><font value="-20,0,0,0,400,0,0,0,0,3,2,1,34,Serif"/>
           <layout x1="0.5"/><alignment horizontal="right" vertical="middle"/></text>)",
       [](TextParams& p) {
         AlwaysApplied(p, 4.5f);
         // Red 16 lands in the high byte and the missing green defaults to 255. Absent layout
         // edges take 0.1 and 0.9.
         p.textColor = 0x10FF00;
         p.font = u"-20,0,0,0,400,0,0,0,0,3,2,1,34,Serif";
         p.x0 = 0.1f, p.x1 = 0.5f, p.y0 = 0.1f, p.y1 = 0.9f;
         // Only the horizontal alignment is expected to change; the vertical one stays at
         // Earlier's 2.
         p.horizontalAlignment = 2;
       }},
      {"names are case-sensitive; unknown elements and comments are ignored",
       R"(<!-- a style --><Durations total="2"/><durations total="1e999"/><Background type="color"/><extra/>)",
       [](TextParams& p) { AlwaysApplied(p, INFINITY); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same document is written plain and then scrambled, and both must leave the same record.
    for (bool scrambled : {false, true}) {
      const std::string document = kDeclaration + ("<textstyle>" + c.body + "</textstyle>");
      if (scrambled)
        WriteScrambled("style.xml", document);
      else
        WriteFile("style.xml", document);
      // Starting from Earlier makes visible which fields a file leaves alone.
      TextParams record = Earlier();
      ASSERT_TRUE(Read("style.xml", record, c.title));
      TextParams expected = Earlier();
      c.change(expected);
      // Comparing the descriptions shows the whole record on a mismatch, not just the first
      // differing field.
      EXPECT_EQ(Describe(record), Describe(expected)) << (scrambled ? "scrambled" : "plain");
    }
  }
  EXPECT_EQ(temp.Names(), std::vector<std::string>{}) << "no unscrambled copy is left";
}

TEST_F(TextStyleReaderTest, AMissingFileLeavesTheRecordAlone) {
  TextParams record = Earlier();
  // A missing name gives false and leaves the record as Earlier made it.
  EXPECT_FALSE(Read("absent.xml", record));
  EXPECT_EQ(Describe(record), Describe(Earlier()));
  // A directory named like a style file must be refused, not read.
  std::filesystem::create_directory(files.path() / "folder.xml");
  EXPECT_FALSE(Read("folder.xml", record)) << "a folder is no file";
  // A named pipe would block the read until a writer came.
  const testing_support::Fifo pipe(files.path() / "pipe.xml");
  // The link points at the pipe, so the reader must judge a name by the type of its target.
  std::filesystem::create_symlink(pipe.path(), files.path() / "link.xml");
  EXPECT_FALSE(Read("pipe.xml", record)) << "a named pipe is no file";
  EXPECT_FALSE(Read("link.xml", record)) << "nor a link to one";
  // Had the reader opened the pipe for reading, it would still be waiting here.
  EXPECT_FALSE(pipe.Blocked());
  EXPECT_EQ(Describe(record), Describe(Earlier()));
}

// A file that exists but yields no document is read as an empty one: only the
// durations and animation rules apply.
TEST_F(TextStyleReaderTest, AFileThatDoesNotParseReadsAsEmpty) {
  // A valid document setting the total to 2. None of the broken forms below may yield that 2; each
  // must give the credits default of 7 instead.
  const std::string good = std::string(kDeclaration) + R"(<textstyle><durations total="2"/></textstyle>)";
  std::string otherKey = good;
  // Each byte is XORed with 0x5A, and the reader must not recover a document from the result.
  for (char& c : otherKey) c = static_cast<char>(c ^ 0x5A);
  const std::vector<std::pair<const char*, std::string>> files = {
      {"empty", ""},
      {"three bytes", "<?x"},
      {"not XML", "total=2"},
      {"cut short", good.substr(0, good.size() - 5)},
      {"scrambled with another key", otherKey},
      {"another root", std::string(kDeclaration) + "<style><durations total=\"2\"/></style>"},
      {"a byte-order mark counts as scrambled", "\xEF\xBB\xBF" + good},
      {"an entity from outside the file",
       std::string(kDeclaration) +
           "<!DOCTYPE textstyle [<!ENTITY e SYSTEM \"secret.xml\">]><textstyle>&e;</textstyle>"},
  };
  // What the entity would name, were it read.
  WriteFile("secret.xml", R"(<durations total="2"/>)");
  for (const auto& [what, bytes] : files) {
    SCOPED_TRACE(what);
    WriteFile("style.xml", bytes);
    TextParams record = Earlier();
    // Read still returns true: the file exists, and a parse failure is not reported.
    ASSERT_TRUE(Read("style.xml", record, false));
    TextParams expected = Earlier();
    // Only the element-free rules show: the credits total of 7 and cleared animation bits. The
    // total of 2 held by the entity's target never appears, so the entity is not resolved.
    AlwaysApplied(expected, 7.0f);
    EXPECT_EQ(Describe(record), Describe(expected));
  }
  // Failed parses leave no temporary copy either.
  EXPECT_EQ(temp.Names(), std::vector<std::string>{});
}

TEST_F(TextStyleReaderTest, KeepsEffectElementsForTheDictionary) {
  WriteFile("style.xml", std::string(kDeclaration) + R"(<textstyle>
      <background type="fx"><Gray/></background>
      <foreground type="fx"><Zoom/></foreground>
      <text><param name="Outline" value="1"/></text>
    </textstyle>)");
  TextParams record;
  ASSERT_TRUE(Read("style.xml", record));
  // The fx type gives background type 500 and keeps the whole background element.
  EXPECT_EQ(record.backgroundType, 500);
  EXPECT_EQ(kept.background.Name(), u"background");
  // The foreground is kept whole, so its first child is the effect itself.
  EXPECT_EQ(kept.foreground.Child(u"*").Name(), u"Zoom");
  EXPECT_EQ(kept.text.Name(), u"text");

  // A later file keeps what it names and leaves the rest kept.
  kept = {};
  // The record is not reset, so this read starts from the first read's fields; only `kept` was
  // cleared.
  WriteFile("style.xml", std::string(kDeclaration) + R"(<textstyle>
      <foreground type="moo" value="fly.moo"/><text><color/></text>
    </textstyle>)");
  ASSERT_TRUE(Read("style.xml", record));
  // This file has no background, so the kept background stays as the reset left it.
  EXPECT_FALSE(kept.background.IsValid());
  EXPECT_EQ(kept.foreground.Name(), u"foreground") << "an animation foreground is kept too";
  // A text element is kept only with param children; a colour child alone does not count.
  EXPECT_FALSE(kept.text.IsValid()) << "a text without parameters";
}

TEST_F(TextStyleReaderTest, AVideoBackgroundRunsAsLongAsItsVideoStream) {
  // 50 frames at 25 per second make 2 seconds; the audio samples do not change the length.
  testing_support::WriteRawAvi(files.path() / "sea_30.avi", {.framesPerSecond = 25, .frames = 50, .audioSamples = 800});
  WriteFile("style.xml", std::string(kDeclaration) + R"(<textstyle><background type="video" value="sea_30.avi"/></textstyle>)");
  TextParams record;
  ASSERT_TRUE(Read("style.xml", record));
  EXPECT_FLOAT_EQ(record.durations.ctIntroDuration, 2.0f);

  // The detector that cannot be made leaves the length unknown.
  platform::fault::FailNext("CoCreateInstance", E_OUTOFMEMORY, "{65BD0711-24D2-4FF7-9324-ED2E5D3ABAFA}");
  ASSERT_TRUE(Read("style.xml", record));
  EXPECT_EQ(record.durations.ctIntroDuration, -1.0f);

  // A file with sound only has no video stream.
  testing_support::WriteWav(files.path() / "sea_30.avi", {});
  ASSERT_TRUE(Read("style.xml", record));
  EXPECT_EQ(record.durations.ctIntroDuration, -1.0f);
}

}  // namespace
