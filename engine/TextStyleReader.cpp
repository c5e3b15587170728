/*
 * Reads one text style XML file from the style folder into a TextParams record, and puts the
 * elements that must be kept whole into KeptElements. Read runs the readers in a fixed order:
 * durations, audio clip, background, foreground, text. A video or animation background, or an
 * animation foreground, replaces the total length that the durations step set, and the last of
 * them to run wins. An element that is missing leaves its record fields as they were, except the
 * durations and animation bits, which every read rewrites.
 */
#include "engine/TextStyleReader.h"

#include <algorithm>
#include <utility>

#include "engine/StyleMedia.h"
#include "engine/moo/MooDuration.h"
#include "timeline/StringUtil.h"
#include "timeline/XmlDocument.h"

namespace {

// The default total length when title_ is set; credits fall back to kCreditsLength.
constexpr float kTitleLength = 4.5f;
// What the durations element sets whatever it holds.
constexpr float kTextFadeLength = 1.5f;
constexpr float kDissolveLength = 1.0f;

// A shadow's offsets and size are written in pixels of a 320 x 240 frame.
constexpr float kPerPixelOfWidth = 0.003125f;
// Each is one pixel's share of the frame, 1/320 of its width and 1/240 of its height, so a dx of 4
// pixels becomes 0.0125 of the width.
constexpr float kPerPixelOfHeight = 0.004166667f;

// Used for a missing colour attribute and as the upper clamp.
constexpr LONG kFullChannel = 255;

// Background types by their names in the file; "fx" keeps the element.
struct NamedValue {
  std::u16string_view name;
  LONG value;
};
// Find needs an exact, case-sensitive match, so an unknown or absent type finds no row.
constexpr NamedValue kBackgroundTypes[] = {
    {u"color", text_background::kColour}, {u"video", text_background::kVideo},
    {u"image", text_background::kPicture}, {u"moo", text_background::kAnimation},
    {u"fx", text_background::kEffect},
};

// Animation bits; "fadein" and "fadeout" also set their fade.
constexpr NamedValue kAnimations[] = {
    {u"fadein", text_anim::kFadeIn},     {u"fadeout", text_anim::kFadeOut},
    {u"zoomin", text_anim::kZoomIn},     {u"zoomout", text_anim::kZoomOut},
    {u"typewriter", text_anim::kTypewriter}, {u"colorreverse", text_anim::kColourReverse},
};

// The values are TextParams' shadow codes; "none" has no row, so it leaves the shadow as it was.
constexpr NamedValue kShadows[] = {{u"hardshadow", 1}, {u"softshadow", 2}, {u"innershadow", 3}};
constexpr NamedValue kHorizontalAlignments[] = {{u"left", 0}, {u"center", 1}, {u"right", 2}};
constexpr NamedValue kVerticalAlignments[] = {{u"top", 0}, {u"center", 1}, {u"bottom", 2}};

// The row named `name`, or null.
template <std::size_t N>
const NamedValue* Find(const NamedValue (&table)[N], std::u16string_view name) {
  // A linear scan that returns the first matching row.
  for (const NamedValue& row : table)
    if (row.name == name) return &row;
  return nullptr;
}

std::u16string Attribute(const XmlNode& node, std::u16string_view name) {
  return node.Child(u"@" + std::u16string(name)).Text();
}
float FloatAttribute(const XmlNode& node, std::u16string_view name, float defaultValue) {
  return node.Child(u"@" + std::u16string(name)).FloatValue(defaultValue);
}
LONG IntAttribute(const XmlNode& node, std::u16string_view name, LONG defaultValue) {
  return node.Child(u"@" + std::u16string(name)).IntValue(defaultValue);
}

// 0xRRGGBB from the element's "red", "green" and "blue", each 255 when
// missing and kept to 0..255.
DWORD ColourTriple(const XmlNode& node) {
  auto channel = [&](std::u16string_view name) {
    // A channel of 300 becomes 255 and one of -5 becomes 0.
    return static_cast<DWORD>(std::clamp<LONG>(IntAttribute(node, name, kFullChannel), 0, kFullChannel));
  };
  // For example, red 255, green 128 and blue 0 give 0xFF8000.
  return channel(u"red") << 16 | channel(u"green") << 8 | channel(u"blue");
}

// Sets the alpha byte on every background colour this file reads.
constexpr DWORD kOpaque = 0xFF000000;

}  // namespace

// title only chooses the default total length.
TextStyleReader::TextStyleReader(std::u16string folder, bool title) : folder_(std::move(folder)), title_(title) {}

bool TextStyleReader::Read(std::u16string_view fileName, TextParams& record, KeptElements& kept) const {
  const std::u16string path = folder_ + std::u16string(fileName);
  // A missing file returns false and leaves record and kept untouched.
  if (!IsExistingFile(path)) return false;
  // A file that does not parse has no root: every element below is missing.
  XmlDocument document(path, u"/textstyle");
  const XmlNode& root = document.Root();
  // Runs even without a durations element, so the defaults below still apply.
  ReadDurations(root.Child(u"durations"), record);
  if (XmlNode clip = root.Child(u"audioclip"); clip.IsValid()) ReadAudioClip(clip, record);
  if (XmlNode background = root.Child(u"background"); background.IsValid()) ReadBackground(background, record, kept);
  if (XmlNode foreground = root.Child(u"foreground"); foreground.IsValid()) ReadForeground(foreground, record, kept);
  ReadText(root.Child(u"text"), record, kept);
  return true;
}

void TextStyleReader::ReadDurations(const XmlNode& durations, TextParams& record) const {
  // The fade lengths are reset on every read whatever the file holds. Only a fadein or fadeout
  // anim under text, read later, changes them.
  record.durations.ctLogoFadeIn = kTextFadeLength;
  record.durations.ctLogoFadeOut = kTextFadeLength;
  record.durations.ctIntroStart = 0;
  record.durations.ctIntroDissolveDuration = FloatAttribute(durations, u"dissolve", kDissolveLength);
  // A video or animation background, or an animation foreground, can overwrite this later in Read.
  record.durations.ctIntroDuration = FloatAttribute(durations, u"total", title_ ? kTitleLength : kCreditsLength);
}

void TextStyleReader::ReadAudioClip(const XmlNode& clip, TextParams& record) const {
  record.soundFile = Attribute(clip, u"value");
  record.soundGain = static_cast<float>(DecibelToPowerRatio(FloatAttribute(clip, u"gaindb", 0)));
  record.soundFadeIn = FloatAttribute(clip, u"fadein", 0);
  record.soundFadeOut = FloatAttribute(clip, u"fadeout", 0);
}

void TextStyleReader::ReadBackground(const XmlNode& background, TextParams& record, KeptElements& kept) const {
  // Applies before the type is looked up, so it holds even for an unknown type. A "color" type
  // then replaces it with the red, green and blue triple.
  if (XmlNode colour = background.Child(u"@color"); colour.IsValid())
    record.backgroundColor = static_cast<DWORD>(colour.IntValue(0)) | kOpaque;
  const NamedValue* type = Find(kBackgroundTypes, Attribute(background, u"type"));
  // An unknown or absent type keeps the previous type and file names.
  if (!type) return;
  record.backgroundType = type->value;
  switch (type->value) {
    case text_background::kColour:
      record.backgroundColor = kOpaque | ColourTriple(background);
      break;
    case text_background::kPicture:
      record.backgroundPicture = Attribute(background, u"value");
      break;
    case text_background::kVideo:
      record.backgroundVideo = Attribute(background, u"value");
      // The video's own length becomes the total length.
      record.durations.ctIntroDuration = VideoLength(record.backgroundVideo);
      break;
    case text_background::kAnimation:
      record.backgroundAnimation = Attribute(background, u"value");
      record.durations.ctIntroDuration = AnimationLength(record.backgroundAnimation);
      break;
    case text_background::kEffect:
      // Only the type reaches the record; the effect element itself is kept for later use.
      kept.background = background;
      break;
  }
}

void TextStyleReader::ReadForeground(const XmlNode& foreground, TextParams& record, KeptElements& kept) const {
  const std::u16string type = Attribute(foreground, u"type");
  // Types other than "moo" and "fx" are ignored.
  if (type == u"moo") {
    record.foregroundAnimation = Attribute(foreground, u"value");
    // ReadForeground runs after ReadBackground, so this length beats a background animation's or
    // video's.
    record.durations.ctIntroDuration = AnimationLength(record.foregroundAnimation);
    kept.foreground = foreground;
  } else if (type == u"fx") {
    kept.foreground = foreground;
  }
}

void TextStyleReader::ReadText(const XmlNode& text, TextParams& record, KeptElements& kept) const {
  // Unlike the background colour, the text colour gets no alpha byte.
  if (XmlNode colour = text.Child(u"color"); colour.IsValid()) record.textColor = ColourTriple(colour);
  if (XmlNode font = text.Child(u"font"); font.IsValid()) record.font = Attribute(font, u"value");
  if (XmlNode layout = text.Child(u"layout"); layout.IsValid()) {
    // Each missing coordinate takes TextParams' default box value, even if an earlier value had
    // been set.
    record.x0 = FloatAttribute(layout, u"x0", 0.1f);
    record.y0 = FloatAttribute(layout, u"y0", 0.1f);
    record.x1 = FloatAttribute(layout, u"x1", 0.9f);
    record.y1 = FloatAttribute(layout, u"y1", 0.9f);
  }
  ReadAnimations(text, record);
  if (XmlNode effect = text.Child(u"effect"); effect.IsValid()) ReadShadow(effect, record);
  if (XmlNode alignment = text.Child(u"alignment"); alignment.IsValid()) ReadAlignment(alignment, record);
  // The text element is kept only when it has a param child.
  if (text.Child(u"param").IsValid()) kept.text = text;
}

// Replaces the animation bits, also without a text element (then 0).
void TextStyleReader::ReadAnimations(XmlNode text, TextParams& record) {
  // Clears bits from defaults or an earlier read before the anim children are merged in.
  record.animation = 0;
  // SelectNodes makes this node the list of anim children that Count and Item walk.
  text.SelectNodes(u"anim");
  for (LONG i = 0; i < text.Count(); ++i) {
    const XmlNode anim = text.Item(i);
    const NamedValue* type = Find(kAnimations, Attribute(anim, u"type"));
    if (!type) continue;
    record.animation |= static_cast<DWORD>(type->value);
    // Only the two fades carry a duration and opacities; a repeated fade element overwrites the
    // values of an earlier one.
    if (type->value == text_anim::kFadeIn) {
      record.durations.ctLogoFadeIn = FloatAttribute(anim, u"duration", kTextFadeLength);
      record.fadeInInitial = FloatAttribute(anim, u"initial", 0);
      record.fadeInFinal = FloatAttribute(anim, u"final", 1);
    } else if (type->value == text_anim::kFadeOut) {
      record.durations.ctLogoFadeOut = FloatAttribute(anim, u"duration", kTextFadeLength);
      record.fadeOutInitial = FloatAttribute(anim, u"initial", 1);
      record.fadeOutFinal = FloatAttribute(anim, u"final", 0);
    }
  }
}

void TextStyleReader::ReadShadow(const XmlNode& effect, TextParams& record) {
  const NamedValue* type = Find(kShadows, Attribute(effect, u"type"));
  // An unknown type leaves the shadow's type and offsets as they were.
  if (!type) return;
  record.shadowType = type->value;
  record.shadowDx = FloatAttribute(effect, u"dx", 0) * kPerPixelOfWidth;
  record.shadowDy = FloatAttribute(effect, u"dy", 0) * kPerPixelOfHeight;
  // The size is scaled by the frame's width, like dx.
  record.shadowSize = FloatAttribute(effect, u"size", 0) * kPerPixelOfWidth;
}

void TextStyleReader::ReadAlignment(const XmlNode& alignment, TextParams& record) {
  // Each axis is set on its own; an unknown name keeps that axis as it was.
  if (const NamedValue* h = Find(kHorizontalAlignments, Attribute(alignment, u"horizontal")))
    record.horizontalAlignment = h->value;
  if (const NamedValue* v = Find(kVerticalAlignments, Attribute(alignment, u"vertical")))
    record.verticalAlignment = v->value;
}

float TextStyleReader::AnimationLength(const std::u16string& name) const { return MooDuration(folder_, name); }

float TextStyleReader::VideoLength(const std::u16string& name) const {
  // The folder and name are joined with no separator added, so folder_ must already end in one, as
  // in Read.
  return static_cast<float>(VideoStreamLength(folder_ + name));
}
