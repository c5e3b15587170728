/*
 * Builds the dictionary that turns text-style effect elements into MPEffectParam sets. Built-ins
 * live in two maps: the instance's own, which depend on the folder and on what can be created, and
 * a static set made once on first use. FindEffect searches the own map first and hands out copies.
 * ParseElement dispatches on the element name to a class-id effect, a stack or a built-in, sets
 * the relative range and passes each child to ParseParam. ParseParam reads or infers the value
 * type, records a size mapping, and stores either keyframes or a single value. ParseStack and
 * ParseSoundFX recurse through ParseElement for nested stacks and sound lists.
 */
#include "timeline/XMLEffectSpecs.h"

#include <variant>

#include "timeline/ComHelpers.h"
#include "timeline/EffectClsids.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/StringUtil.h"
#include "timeline/XmlFiles.h"

namespace {

using destl::outside::ArtisticFilter;

// Colours as 0xRRGGBB.
struct NamedColour {
  const char* name;
  LONG value;
};
// Keys of NamedConstants, matched exactly against an untyped or "long" parameter's text, so
// value="Red" stores 0xFF0000.
constexpr NamedColour kColours[] = {
    {"Aqua", 0x00FFFF}, {"Navy", 0x000080},   {"Black", 0x000000},   {"Olive", 0x808000},
    {"Blue", 0x0000FF}, {"Purple", 0x800080}, {"Fuchsia", 0xFF00FF}, {"Red", 0xFF0000},
    {"Gray", 0x808080}, {"Silver", 0xC0C0C0}, {"Green", 0x008000},   {"Teal", 0x008080},
    {"Lime", 0x00FF00}, {"White", 0xFFFFFF},  {"Maroon", 0x800000},  {"Yellow", 0xFFFF00},
};

// Built-ins on the artistic filters; a second name shares the set.
struct FilterRow {
  const char* name;
  const char* alias;
  const CLSID* clsid;
};
// An alias is added with the same shared object as its name; FindEffect returns copies, so
// changing one found set leaves the other name's set as it was made.
constexpr FilterRow kFilters[] = {
    {"Cartoon", nullptr, &ArtisticFilter::kCartoon},
    {"Neon", nullptr, &ArtisticFilter::kNeon},
    {"FilmNoir", nullptr, &ArtisticFilter::kFilmNoir},
    {"PencilDrawing", nullptr, &ArtisticFilter::kPencilDrawing},
    {"WaterColor", "WaterColour", &ArtisticFilter::kWaterColor},
};

// Built-ins on the image-effect transform by "EffectType" number; a second
// name shares the set. Each name is also a constant for its number.
struct ImageEffectRow {
  const char* name;
  const char* alias;
  LONG number;
};
// Each number becomes the "EffectType" integer of an image-effect set; as an element name "Gray"
// is effect 3, even though as a constant it stays the colour.
constexpr ImageEffectRow kImageEffects[] = {
    {"Flash", nullptr, 0},       {"MChrome", nullptr, 1},       {"Posterize", nullptr, 2},
    {"Gray", "Grey", 3},         {"OldMovie", nullptr, 4},      {"PhotoFrame", nullptr, 5},
    {"Zoom", nullptr, 6},        {"XOR", nullptr, 7},           {"Cinema", nullptr, 8},
    {"Fire", nullptr, 9},        {"Enrich", nullptr, 10},       {"Acid", "Acid0", 11},
    {"Acid1", nullptr, 12},      {"Acid2", nullptr, 13},        {"Fragment", nullptr, 14},
    {"Grainy", nullptr, 15},     {"GrainyGray", nullptr, 16},   {"Deinterlace", nullptr, 17},
    {"Desaturate", nullptr, 18}, {"MoreContrast", nullptr, 19},
};

// How a parameter's value is read and stored.
enum class ValueKind { kLong, kFloat, kDouble, kAscii, kText, kPath };
// Links a "type" name to how ParseParam reads the value and to its keyframe block's code; "text"
// and "path" share the wide-string code, and "path" also gets the folder prepended.
struct ValueTypeRow {
  std::string_view name;
  ValueKind kind;
  char code;  // the keyframe block's type code
};
constexpr ValueTypeRow kValueTypes[] = {
    {"long", ValueKind::kLong, ParamKeyframes::kInt},        {"float", ValueKind::kFloat, ParamKeyframes::kFloat},
    {"double", ValueKind::kDouble, ParamKeyframes::kDouble}, {"ascii", ValueKind::kAscii, ParamKeyframes::kString},
    {"text", ValueKind::kText, ParamKeyframes::kWideString}, {"path", ValueKind::kPath, ParamKeyframes::kWideString},
};

// Any other type name reads as "long".
const ValueTypeRow& ValueTypeOf(std::string_view name) {
  for (const ValueTypeRow& row : kValueTypes)
    if (row.name == name) return row;
  // The first row is the fallback, so reordering kValueTypes changes the default type.
  return kValueTypes[0];
}

// "map" values: the size that scales the value.
struct MapRow {
  std::string_view name;
  LONG type;
};
// Only an exact "x", "y" or "xy" adds a mapping; any other "map" text adds none.
constexpr MapRow kMaps[] = {
    {"x", ParamMapping::kByWidth}, {"y", ParamMapping::kByHeight}, {"xy", ParamMapping::kByArea}};

using Value = std::variant<LONG, float, double, std::string, std::u16string>;

// Nodes that never stand for a parameter, keyframe, sound or effect.
bool IsSkipped(const XmlNode& node) { return node.IsComment() || node.Type() == NODE_PROCESSING_INSTRUCTION; }

// A parameter is keyframed when it holds elements; text alone is its value.
bool HasElementChild(XmlNode node) {
  // Text and other non-element children do not count, so <param name="Color">Red</param> is a
  // plain value.
  for (LONG i = 0; i < node.Count(); ++i)
    if (node.Item(i).Type() == NODE_ELEMENT) return true;
  return false;
}

// Space, or one of tab, newline, vertical tab, form feed and carriage return (9 to 13).
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

XMLEffectSpecs::XMLEffectSpecs(std::u16string_view folder) : folder_(folder) {
  using destl::outside::MooPlayer;
  // One Moo player set per kind, named "Moo" for the effect and "MooTrans" for the transition;
  // both point at this dictionary's folder, which is why they sit in ownBuiltins_.
  for (LONG kind : {MPEffectParam::kEffect, MPEffectParam::kTransition}) {
    auto moo = std::make_shared<MPEffectParam>(MooPlayer::kClsid, kind);
    moo->SetWideString("MooPath", folder_);
    moo->SetInt("UseDXTDuration", 1);
    AddBuiltin(ownBuiltins_, kind == MPEffectParam::kEffect ? "Moo" : "MooTrans", moo);
  }
  // Where the GPU transform cannot be created there is simply no "Charcoal", so such an element
  // gives an empty pointer.
  if (IsCreatable(destl::clsids::kGPUDrivenEffects)) {
    auto charcoal = std::make_shared<MPEffectParam>(destl::clsids::kGPUDrivenEffects, MPEffectParam::kPlainEffect);
    charcoal->SetWideString("FxType", u"edge_detect");
    AddBuiltin(ownBuiltins_, "Charcoal", charcoal);
  }
}

const XMLEffectSpecs::Builtins& XMLEffectSpecs::SharedBuiltins() {
  // A function-local static, built on the first call only and shared by every dictionary
  // afterwards.
  static const Builtins builtins = [] {
    using destl::outside::TextRenderer;
    Builtins made;
    auto text = std::make_shared<MPEffectParam>(TextRenderer::kClsid, MPEffectParam::kEffect);
    text->SetInt("AutoResize", 0);
    AddBuiltin(made, "Text", text);
    for (const FilterRow& row : kFilters) {
      auto filter = std::make_shared<MPEffectParam>(*row.clsid, MPEffectParam::kEffect);
      AddBuiltin(made, row.name, filter);
      if (row.alias) AddBuiltin(made, row.alias, filter);
    }
    for (const ImageEffectRow& row : kImageEffects) {
      auto effect = MakeEffectTypeEffect(row.number);
      AddBuiltin(made, row.name, effect);
      if (row.alias) AddBuiltin(made, row.alias, effect);
    }
    return made;
  }();
  return builtins;
}

const std::map<std::string, LONG, std::less<>>& XMLEffectSpecs::NamedConstants() {
  static const std::map<std::string, LONG, std::less<>> constants = [] {
    std::map<std::string, LONG, std::less<>> made;
    // emplace never replaces, so the first entry of a name wins; colours go in first.
    for (const NamedColour& colour : kColours) made.emplace(colour.name, colour.value);
    // "Gray" stays the colour.
    for (const ImageEffectRow& row : kImageEffects) {
      made.emplace(row.name, row.number);
      // Aliases add constants for the same numbers, e.g. "Grey" is 3 and "Acid0" is 11.
      if (row.alias) made.emplace(row.alias, row.number);
    }
    return made;
  }();
  return constants;
}

void XMLEffectSpecs::AddBuiltin(Builtins& builtins, std::string_view name, std::shared_ptr<const MPEffectParam> effect) {
  std::u16string wide;
  // Names are stored in UTF-16 to match the element names FindEffect is given; emplace keeps an
  // earlier set of the same name.
  NarrowToWide(wide, name);
  builtins.emplace(std::move(wide), std::move(effect));
}

std::shared_ptr<MPEffectParam> XMLEffectSpecs::FindEffect(std::u16string_view name) const {
  // The own map is searched first, so one of its names would shadow a shared built-in of the same
  // name.
  for (const Builtins* builtins : {&ownBuiltins_, &SharedBuiltins()}) {
    const auto found = builtins->find(name);
    // A copy, so callers may change range and parameters without touching the stored built-in.
    if (found != builtins->end()) return std::make_shared<MPEffectParam>(*found->second);
  }
  return {};
}

std::shared_ptr<MPEffectParam> XMLEffectSpecs::MakeEffectTypeEffect(LONG number) {
  using destl::outside::ImageEffect;
  // Unlike the other built-ins, no kind is passed to the constructor.
  auto effect = std::make_shared<MPEffectParam>(ImageEffect::kClsid);
  effect->SetInt("EffectType", number);
  return effect;
}

std::shared_ptr<MPEffectParam> XMLEffectSpecs::ParseElement(XmlNode element) const {
  if (IsSkipped(element)) return {};
  const std::u16string name = element.Name();
  std::shared_ptr<MPEffectParam> param;
  if (name == u"effect" || name == u"transition") {
    // A class id that names nothing could never be created when the timeline
    // renders: the element gives no effect.
    const CLSID clsid = StringToCLSID(element.Child(u"@clsid").TextA().c_str());
    if (clsid == GUID_NULL) return {};
    param =
        std::make_shared<MPEffectParam>(clsid, name == u"effect" ? MPEffectParam::kEffect : MPEffectParam::kTransition);
  } else if (name == u"stack") {
    // A stack's own "start" and "stop" are not read; its base child's range and parameters stand.
    return ParseStack(element);
  } else if (name == u"blank") {
    return {};
  } else {
    // Any other name must be a built-in; an unknown name gives no effect.
    param = FindEffect(name);
    if (!param) return {};
  }
  const double stop = element.Child(u"@stop").DoubleValue(1);
  const double start = element.Child(u"@start").DoubleValue(0);
  // Every non-skipped child of the element then becomes a parameter, whatever its element name.
  param->SetRelativeRange(start, stop);
  ParseParams(element, *param);
  return param;
}

void XMLEffectSpecs::ParseParams(XmlNode element, MPEffectParam& param) const {
  for (LONG i = 0; i < element.Count(); ++i) {
    XmlNode child = element.Item(i);
    if (!IsSkipped(child)) ParseParam(child, param);
  }
}

void XMLEffectSpecs::ParseParam(XmlNode child, MPEffectParam& param) const {
  // The parameter's name is its "name" attribute, else its element name, so <Size value="2"/> sets
  // "Size".
  const std::string name = child.Child(u"@name").TextA(child.Name().c_str());
  const XmlNode valueNode = child.Child(u"@value");
  const XmlNode typeNode = child.Child(u"@type");
  // Without a "type" attribute, the type is inferred from the "value" attribute or, failing that,
  // from the element's own text.
  const bool inferred = !typeNode.IsValid();
  const ValueTypeRow& type =
      ValueTypeOf(inferred ? InferValueType((valueNode.IsValid() ? valueNode : child).TextA()) : typeNode.TextA());

  const std::string map = child.Child(u"@map").TextA();
  for (const MapRow& row : kMaps) {
    // A name that is already mapped keeps its first mapping; a later "map" on the same name is
    // ignored.
    if (row.name != map || param.GetMappings().contains(name)) continue;
    ParamMappings mappings = param.GetMappings();
    mappings[name].Set(row.type, 0, 1, 0, 1);
    param.SetMappings(std::move(mappings));
  }

  const auto read = [&](const XmlNode& node) -> Value {
    switch (type.kind) {
      case ValueKind::kLong:
        return node.IntValue(0);
      case ValueKind::kFloat:
        return node.FloatValue(0);
      case ValueKind::kDouble:
        return node.DoubleValue(0);
      case ValueKind::kAscii:
        return node.TextA();
      case ValueKind::kText:
        return node.Text();
      case ValueKind::kPath:
        return folder_ + node.Text();
    }
    // Not reached for the six kinds; it gives the lambda a return value on every path.
    return LONG{0};
  };
  const auto keyframeValue = [](Value value) {
    // Moves whichever of the five alternatives the read produced into the keyframe value type.
    return std::visit([](auto&& v) { return ParamKeyframes::Value(std::move(v)); }, std::move(value));
  };

  // A keyframed parameter returns after its block, so named constants below apply only to plain
  // values.
  if (HasElementChild(child)) {
    ParamKeyframes block(type.code, {name});
    // Only the exact text "secs" marks the times as seconds.
    block.SetTimesInSeconds(child.Child(u"@timeunit").TextA() == "secs");
    // The parameter's own "value" is a jump keyframe at time 0, read even when absent, so the
    // block starts from that read's default.
    block.AddJumpKeyframe(0, {keyframeValue(read(valueNode))});
    // Any child other than "at" ramps, but only for numeric types; a string ramp is dropped rather
    // than turned into a jump.
    const bool numeric = type.code != ParamKeyframes::kString && type.code != ParamKeyframes::kWideString;
    for (LONG j = 0; j < child.Count(); ++j) {
      const XmlNode key = child.Item(j);
      if (IsSkipped(key)) continue;
      // Keyframe times default to 0 and are added in document order as written.
      const float time = key.Child(u"@time").FloatValue(0);
      const Value value = read(key.Child(u"@value"));
      // String values only jump.
      if (key.Name() == u"at")
        block.AddJumpKeyframe(time, {keyframeValue(value)});
      else if (numeric)
        block.AddInterpolatedKeyframe(time, {keyframeValue(value)});
    }
    param.AddKeyframes(block);
    return;
  }

  const XmlNode& source = valueNode.IsValid() ? valueNode : child;
  // An untyped "Red" infers as text yet still stores 0xFF0000 as an integer; type="text" keeps the
  // word.
  if (inferred || type.kind == ValueKind::kLong) {
    const auto constant = NamedConstants().find(source.TextA());
    if (constant != NamedConstants().end()) {
      param.SetInt(name, constant->second);
      return;
    }
  }
  // Stores the value with the setter matching the variant alternative that `read` chose from the
  // type kind.
  std::visit(
      [&](auto&& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, LONG>)
          param.SetInt(name, v);
        else if constexpr (std::is_same_v<T, float>)
          param.SetFloat(name, v);
        else if constexpr (std::is_same_v<T, double>)
          param.SetDouble(name, v);
        else if constexpr (std::is_same_v<T, std::string>)
          param.SetString(name, v);
        else
          param.SetWideString(name, v);
      },
      read(source));
}

std::shared_ptr<MPEffectParam> XMLEffectSpecs::ParseStack(XmlNode stack) const {
  if (IsSkipped(stack)) return {};
  const LONG count = stack.Count();
  LONG i = 0;
  while (i < count && IsSkipped(stack.Item(i))) ++i;
  // A stack holding only comments and processing instructions gives nothing.
  if (i == count) return {};
  // Without a base the later children have nothing to ride on.
  auto base = ParseElement(stack.Item(i));
  if (!base) return {};
  // Later children that give no effect are dropped while the rest still attach; a nested stack
  // becomes one child built the same way.
  for (++i; i < count; ++i) {
    const XmlNode child = stack.Item(i);
    if (IsSkipped(child)) continue;
    // A "soundfx" child attaches sounds to the base instead of becoming a child effect, passing
    // whatever ParseSoundFX returns, an empty pointer included.
    if (child.Name() == u"soundfx")
      base->AttachSoundFX(ParseSoundFX(child));
    else if (auto effect = ParseElement(child))
      base->AddChild(*effect);
  }
  return base;
}

std::shared_ptr<SoundFX> XMLEffectSpecs::ParseSoundFX(XmlNode soundfx) const {
  if (IsSkipped(soundfx)) return {};
  const double timescale = soundfx.Child(u"@timescale").DoubleValue(1);
  const std::string unit = soundfx.Child(u"@unit").TextA("secs");
  // Only "SMPTE", "smpte" and "secs" are known units; "Secs" or any other text gives no sound
  // list.
  const bool smpte = unit == "SMPTE" || unit == "smpte";
  if (!smpte && unit != "secs") return {};
  // Seconds and frames ("s.ff") become seconds.
  const auto seconds = [smpte](float value) { return smpte ? static_cast<float>(SmpteToSeconds(value)) : value; };
  // The list's timescale is converted like the times: unit "secs" with timescale 4 gives 4.
  auto sounds = std::make_shared<SoundFX>(folder_, static_cast<float>(smpte ? SmpteToSeconds(timescale) : timescale));
  // The raw timescale is the default for "stop" and "mstop" and is then converted by `seconds`
  // like a written value, so the defaults equal the list's converted length.
  const float span = static_cast<float>(timescale);
  for (LONG i = 0; i < soundfx.Count(); ++i) {
    const XmlNode item = soundfx.Item(i);
    if (IsSkipped(item)) continue;
    // `file` must outlive `row`, which holds its pointer; it lives until Load returns within this
    // iteration.
    const std::u16string file = item.Child(u"@file").Text();
    // Pitch is passed as written; "volumedb" 0 gives a power ratio of 1.
    const SoundFX::Row row{
        file.c_str(),
        seconds(item.Child(u"@start").FloatValue(0)),
        seconds(item.Child(u"@fadein").FloatValue(0)),
        seconds(item.Child(u"@fadeout").FloatValue(0)),
        seconds(item.Child(u"@stop").FloatValue(span)),
        seconds(item.Child(u"@mstart").FloatValue(0)),
        seconds(item.Child(u"@mstop").FloatValue(span)),
        item.Child(u"@pitch").FloatValue(0),
        static_cast<float>(DecibelToPowerRatio(item.Child(u"@volumedb").FloatValue(0))),
    };
    // Each sound is loaded as a one-row span, one at a time in document order.
    sounds->Load({&row, 1});
  }
  return sounds;
}

std::string_view XMLEffectSpecs::InferValueType(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  if (i == text.size()) return "text";
  // A leading "#" switches digit counting to hexadecimal, and the "#" itself is counted among the
  // hashes.
  const bool hexadecimal = text[i] == '#';
  const std::size_t first = i;
  int digits = 0, points = 0, hashes = 0;
  bool blankSeen = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsSpace(c)) {
      blankSeen = true;
      continue;
    }
    // Only a trailing run of white space is allowed.
    if (blankSeen) return "text";
    if (hexadecimal ? IsHexDigit(c) : IsDigit(c))
      ++digits;
    else if (c == '.')
      ++points;
    else if (c == '#')
      ++hashes;
    else
      return "text";
  }
  // E.g. " 42 " and "#FF00" are long and "3.5" and ".5" are double, while "1.2.3", "12#", "##1",
  // "#1.5" and "#" are text.
  if (digits == 0) return "text";
  if (points == 1 && hashes == 0) return "double";
  if (points == 0 && (hashes == 0 || (hashes == 1 && text[first] == '#'))) return "long";
  return "text";
}
