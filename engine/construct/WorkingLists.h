#pragma once
// The lists one construction passes down the chain of style::GenericStyle.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/construct/MusicSectionRecord.h"
#include "engine/construct/ShotRecord.h"

namespace destl {
class EffectParam;
}

// Segments of the movie, or the media chosen for them (one record per segment).
using ShotList = std::vector<ShotRecord>;
// Effects laid by the compositors; also the transition list (one entry per
// boundary between segments, empty for a plain cut).
using EffectList = std::vector<std::shared_ptr<destl::EffectParam>>;
// (start, stop) of each effect, seconds on the movie's timeline.
using SpanList = std::vector<std::pair<float, float>>;
// The segment each effect belongs to; negative for the whole movie.
using SegmentIndexList = std::vector<std::int32_t>;
using MusicSectionList = std::vector<MusicSectionRecord>;
