#pragma once
// The effect dictionary of the title and credits text styles: built-in effects
// by name, named integer constants (colours, image-effect numbers), and the
// reader that turns effect elements of a text-style file into parameter sets.
//
//   <stack>
//     <Zoom start="0" stop="0.5"/>                       a built-in, over the first half
//     <soundfx unit="secs" timescale="4"><s file="sfx\whoosh.wav" start="1"/></soundfx>
//     <effect clsid="{...}">                             any transform by class id
//       <param name="Color" value="Red"/>                a named constant: 0xFF0000
//       <param name="Size" type="float" value="0.5" map="y"/>
//       <param name="Alpha" type="double" value="0"><at time="0.5" value="1"/><ramp time="1" value="0"/></param>
//     </effect>
//   </stack>
//
// Element and attribute names are matched exactly. Every child of an effect
// element is one parameter, every child of a keyframed parameter one
// keyframe, every child of a "soundfx" one sound; comments and processing
// instructions are skipped wherever children are walked. A parameter whose
// children are only text takes that text as its value.
//
// Nothing throws: an unusable element (a comment, "blank", an unknown name, a
// "clsid" that names no class, a stack without a base, an unknown sound unit)
// gives an empty pointer, a missing attribute its default.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "timeline/MPEffectParam.h"
#include "timeline/SoundFX.h"
#include "timeline/XmlNode.h"

class XMLEffectSpecs {
 public:
  // The built-ins and constants for effects of the style folder `folder`
  // (file names are appended to it as they stand). Offers "Charcoal" only when
  // the GPU effect transform can be created, which this finds out by making
  // one (and so loads its module).
  explicit XMLEffectSpecs(std::u16string_view folder);

  // A fresh copy of the built-in of that name, or empty.
  std::shared_ptr<MPEffectParam> FindEffect(std::u16string_view name) const;
  // The parameter set an "effect", "transition", "stack" or built-in element
  // describes, over its relative range ("start" 0 and "stop" 1 by default).
  std::shared_ptr<MPEffectParam> ParseElement(XmlNode element) const;
  // Adds one parameter per child of `element` (or per node of the list it
  // holds, see XmlNode::SelectNodes) to `param`.
  void ParseParams(XmlNode element, MPEffectParam& param) const;
  // The first child's parameter set, with the later children as its child
  // effects and its sound effects.
  std::shared_ptr<MPEffectParam> ParseStack(XmlNode stack) const;
  std::shared_ptr<SoundFX> ParseSoundFX(XmlNode soundfx) const;

  // "long" for an integer or "#" and hexadecimal digits, "double" for digits
  // with one point, "text" for anything else ("-1" and "1e5" included); white
  // space around the value is allowed.
  static std::string_view InferValueType(std::string_view text);
  // An image-effect transform set of that effect number.
  static std::shared_ptr<MPEffectParam> MakeEffectTypeEffect(LONG number);

  // The named constants, the same for every dictionary.
  static const std::map<std::string, LONG, std::less<>>& NamedConstants();
  const std::u16string& Folder() const { return folder_; }

 private:
  // Built-ins by name; FindEffect hands out copies, never these.
  using Builtins = std::map<std::u16string, std::shared_ptr<const MPEffectParam>, std::less<>>;
  // The built-ins that depend neither on the folder nor on what can be
  // created, made once for every dictionary.
  static const Builtins& SharedBuiltins();
  static void AddBuiltin(Builtins& builtins, std::string_view name, std::shared_ptr<const MPEffectParam> effect);
  void ParseParam(XmlNode child, MPEffectParam& param) const;

  Builtins ownBuiltins_;  // the overlay animations of the folder and "Charcoal"
  std::u16string folder_;
};
