/*
 * A fixed table of transform class ids, each row saying which standard properties to send. Every
 * row has all three switches off. Every row carries kCopyright except two that carry -1.
 * LookupEffectClass scans the rows in order and returns the first match, or kNoRow.
 */
#include "timeline/EffectClassTable.h"

#include "timeline/EffectClsids.h"
#include "timeline/OutsideTransforms.h"

namespace {

using namespace destl::clsids;
using namespace destl::outside;

// Every switch is off for every class; all but two get the fixed number.
constexpr EffectClassRow Row(const CLSID& clsid, LONG copyright = kCopyright) {
  return {&clsid, false, false, false, copyright};
}

constexpr EffectClassRow kRows[] = {
    Row(kTransform63D853E0),
    Row(Blur::kClsid),
    Row(kTransform640080A7),
    Row(kTransformD28431CA),
    Row(ArtisticFilter::kNeon),
    Row(ColourMix::kClsid),
    Row(ImageEffect::kClsid),
    Row(kTransformC6152B27),
    Row(kTransform7B8AD727),
    Row(kTransform9C5A57C9),
    Row(kTransformAA478761),
    Row(kTransformF87DFE9D),
    Row(ArtisticFilter::kFilmNoir),
    Row(PicturePaste::kClsid, -1),
    Row(PictureRenderer::kClsid),
    Row(kTransform0E50C9F8),
    Row(kTransformBD5F415C),
    Row(kTransformE678BDEE),
    Row(TextRenderer::kClsid),
    Row(kTransform03D389AE),
    Row(kTransform41BFE477, -1),
};

constexpr EffectClassRow kNoRow{nullptr, false, false, false, -1};

}  // namespace

std::span<const EffectClassRow> EffectClassTable() { return kRows; }

EffectClassRow LookupEffectClass(REFCLSID clsid) {
  // A linear scan where the first match wins, so a repeated id would hide its later rows.
  for (const EffectClassRow& row : kRows)
    if (*row.clsid == clsid) return row;
  return kNoRow;
}
