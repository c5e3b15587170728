#pragma once
// The files a text style names, read from its document.
#include <string>
#include <vector>

#include "timeline/XmlNode.h"

namespace style_folder::testing {

// Every file the text style under `root` names, relative to its style folder:
// its sound, its background picture, video or animation, its foreground
// animation, the animations its effects play, the files of its "path"
// parameters and of its sound effects; in that order.
inline std::vector<std::string> NamedFiles(const XmlNode& root) {
  constexpr const char16_t* kQueries[] = {
      u"audioclip/@value",
      u"background[@type='image' or @type='video' or @type='moo']/@value",
      u"foreground[@type='moo']/@value",
      u".//*[@name='MooFile']/@value",
      u".//*[@type='path']/@value",
      u".//soundfx/*/@file",
  };
  std::vector<std::string> files;
  for (const char16_t* query : kQueries) {
    XmlNode found = root;
    found.SelectNodes(query);
    for (LONG i = 0, n = found.Count(); i < n; ++i) files.push_back(found.Item(i).TextA());
  }
  return files;
}

}  // namespace style_folder::testing
