/*
 * Turns table rows into items whose four times are fractions of an effect span, then lays each
 * item out as a sound-effect clip over a given span. Load scales the times once. Place reads the
 * items without changing them, so one shared set can be placed over many spans.
 */
#include "timeline/SoundFX.h"

#include <cmath>

SoundFX::SoundFX(std::u16string_view folder, float unit) : folder_(folder), scale_(1.0f / unit) {}

SoundFX::~SoundFX() = default;

void SoundFX::Load(std::span<const Row> rows) {
  items_.reserve(items_.size() + rows.size());
  for (const Row& row : rows) {
    // Only the four times are scaled: with unit 100, a start of 50 becomes 0.5. Media times, rate
    // exponent and level are kept as given, and a null name becomes empty.
    items_.push_back({row.name ? std::u16string(row.name) : std::u16string(), row.start * scale_, row.fadeIn * scale_,
                      row.fadeOut * scale_, row.end * scale_, row.mediaStart, row.mediaStop, row.rateExponent,
                      row.level});
  }
}

std::shared_ptr<SoundFX> SoundFX::Create(std::u16string_view folder, float unit, std::span<const Row> rows) {
  auto sounds = std::make_shared<SoundFX>(folder, unit);
  sounds->Load(rows);
  return sounds;
}

void SoundFX::Place(std::vector<destl::SrcClip>& clips, float a, float b, float limit) const {
  clips.reserve(clips.size() + items_.size());
  const float span = b - a;
  for (const Item& item : items_) {
    const float mediaLength = item.mediaStop - item.mediaStart;
    const float start = a + span * item.start;
    // Over 10..14 with start 0 and end -1, the clip starts at 10 and runs for its 0.29 s media
    // range, to 10.29.
    float stop = item.end >= item.start ? a + span * item.end : start + mediaLength;
    // A media stop of 0 or more caps the clip at the media range: media 2..3 over 0..4 with end 1
    // cuts stop 4 down to 1.
    if (item.mediaStop >= 0 && stop - start > mediaLength) stop = start + mediaLength;
    if (stop > limit) stop = limit;
    const float length = stop - start;
    // A clip ending before it starts (or at no time at all) has no place on
    // the timeline, and its fades would come out negative.
    if (!(length >= 0)) continue;

    destl::SrcClip clip(CComBSTR(std::u16string_view(folder_ + item.name)), item.mediaStart,
                        item.mediaStart + std::exp2(item.rateExponent) * length, start, stop);
    clip.SetSourceType(destl::SrcClip::kSoundEffect);
    clip.SetVolume(item.level);

    float fadeIn = span * item.fadeIn;
    float fadeOut = span * item.fadeOut;
    // Overlapping fades shrink by one factor and keep their ratio: 0.4 and 0.4 in a 0.29 s clip
    // both become 0.145.
    if (fadeIn + fadeOut > length) {
      const float shrink = length / (fadeIn + fadeOut);
      fadeIn *= shrink;
      fadeOut *= shrink;
    }
    clip.SetEnvelopeTimes(0, fadeIn, length - fadeOut, length);
    clips.push_back(std::move(clip));
  }
}
