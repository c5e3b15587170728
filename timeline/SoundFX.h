#pragma once
// Sound files timed relative to the span of a visual effect, so that a whoosh or
// chime follows the effect wherever it lands in the movie. Filled once, shared
// by every parameter set that refers to it, and placed as audio clips once the
// effect's span is known.
//
//   constexpr SoundFX::Row kSplash[] = {
//       // file, start, fade-in, fade-out, end (table units), media start, media stop (s), rate exponent, level
//       {u"splash.wav", 0, 0.1f, 0.1f, -1, 0, 0.29f, 0, 1},
//   };
//   param.AttachSoundFX(SoundFX::Create(folder, 1.0f, kSplash));
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"
#include "timeline/SrcClip.h"

class SoundFX {
 public:
  // One row of a static item table, in the form styles and the effect
  // dictionary hand items over. The four times are in table units (`unit` of
  // them make one effect span); a null name is an empty one.
  struct Row {
    const WCHAR* name;
    float start;
    float fadeIn;
    float fadeOut;
    float end;  // before `start`: the clip is as long as its media range
    float mediaStart;
    float mediaStop;     // seconds; negative: the file has no stop limit
    float rateExponent;  // the media plays 2^rateExponent times as fast
    float level;         // linear volume
  };

  // One loaded item: the four times as fractions of the effect span.
  struct Item {
    std::u16string name;
    float start;
    float fadeIn;
    float fadeOut;
    float end;
    float mediaStart;
    float mediaStop;
    float rateExponent;
    float level;
  };

  // `folder` prefixes every file name (a folder path ending in a separator,
  // or empty).
  SoundFX(std::u16string_view folder, float unit);
  virtual ~SoundFX();

  // Appends one item per row, in table order.
  void Load(std::span<const Row> rows);
  // A new set with `rows` loaded, in the shared form parameter sets hold.
  static std::shared_ptr<SoundFX> Create(std::u16string_view folder, float unit, std::span<const Row> rows);

  // Appends one sound-effect clip per item, in item order, for an effect over
  // (start, stop); no clip runs past `limit`. Seconds on the movie's timeline.
  // An item whose clip would end before it starts (a limit before its start,
  // say) gives no clip.
  void Place(std::vector<destl::SrcClip>& clips, float start, float stop, float limit) const;

  const std::u16string& Folder() const { return folder_; }
  const std::vector<Item>& Items() const { return items_; }

 private:
  std::u16string folder_;
  float scale_;  // 1 / unit
  std::vector<Item> items_;
};
