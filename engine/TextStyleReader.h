#pragma once
// Reads a style folder's text-style file (plain or scrambled) into the record
// of a title or credits. The format, each element the first child of its name
// of its parent, each attribute by name; a missing element leaves what it
// would set unchanged, a missing attribute gives its default:
//
//   <textstyle>
//     <durations total="4.5" dissolve="1"/>           always applied, also when absent
//     <audioclip value="sfx\intro.wav" gaindb="-3" fadein="0.5" fadeout="1"/>
//     <background type="color|image|video|moo|fx" value="..." color="#RRGGBB"
//                 red="255" green="255" blue="255"/>
//     <foreground type="moo|fx" value="..."/>
//     <text>
//       <color red="255" green="255" blue="255"/>
//       <font value="-29,0,0,0,400,0,0,0,0,3,2,1,34,Arial"/>
//       <layout x0="0.1" y0="0.1" x1="0.9" y1="0.9"/>
//       <anim type="fadein|fadeout|zoomin|zoomout|typewriter|colorreverse"
//             duration="1.5" initial="0" final="1"/>  any number; the bits are always replaced
//       <effect type="hardshadow|softshadow|innershadow" dx="3" dy="3" size="2"/>
//       <alignment horizontal="left|center|right" vertical="top|center|bottom"/>
//       <param name="..." value="..."/>                the text effect's own parameters
//     </text>
//   </textstyle>
//
// A video or overlay animation named in the background or foreground sets the
// length to its own (-1 when it cannot be read). Effect backgrounds,
// foregrounds and the text element with parameters are kept for the effect
// dictionary. A file that does not parse reads as an empty document. Nothing
// here throws beyond running out of memory.
#include <string>
#include <string_view>

#include "engine/TextParams.h"
#include "timeline/XmlNode.h"

// Elements of the last file read, which the next render hands to the effect
// dictionary and drops.
struct KeptElements {
  XmlNode text;        // its "param" children belong to the text effect
  XmlNode background;  // an effect background ("fx")
  XmlNode foreground;  // a foreground effect, or a foreground animation
};

class TextStyleReader {
 public:
  // `folder` ends with a separator; names in the files are appended to it.
  // `title` chooses the default length: a title's, else the credits'.
  TextStyleReader(std::u16string folder, bool title);

  // False, with nothing changed, when folder + `fileName` is not an existing
  // file; otherwise reads the file into `record` and `kept` and returns true.
  bool Read(std::u16string_view fileName, TextParams& record, KeptElements& kept) const;

 private:
  void ReadDurations(const XmlNode& durations, TextParams& record) const;
  void ReadAudioClip(const XmlNode& clip, TextParams& record) const;
  void ReadBackground(const XmlNode& background, TextParams& record, KeptElements& kept) const;
  void ReadForeground(const XmlNode& foreground, TextParams& record, KeptElements& kept) const;
  void ReadText(const XmlNode& text, TextParams& record, KeptElements& kept) const;
  static void ReadAnimations(XmlNode text, TextParams& record);
  static void ReadShadow(const XmlNode& effect, TextParams& record);
  static void ReadAlignment(const XmlNode& alignment, TextParams& record);
  // The length of an overlay animation or video of the folder; -1 when unreadable.
  float AnimationLength(const std::u16string& name) const;
  float VideoLength(const std::u16string& name) const;

  std::u16string folder_;
  bool title_;
};
