/*
 * Reads a sound's length from its file name. Folders are dropped. The text between the stem's last
 * '-' and the last '.' must be whole seconds, a point and exactly two frame digits below 30. That
 * text is then read as one number and passed to SmpteToSeconds.
 */
#include "host/mediawriters/SoundName.h"

#include <charconv>

#include "timeline/StringUtil.h"

namespace host::media {
namespace {

// The emptiness test rejects names such as "beep-.10", where find_first_not_of alone would pass.
bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::optional<double> SoundNameSeconds(std::string_view name) {
  // Stripping folders first keeps a dash or point in a folder name, such as "sfx-1.10/beep.mp3",
  // from being read.
  if (auto folder = name.find_last_of("/\\"); folder != std::string_view::npos) name.remove_prefix(folder + 1);
  const auto extension = name.rfind('.');
  const auto dash = name.rfind('-');
  // The dash must come before the extension's point, so a dash inside the extension yields
  // nothing.
  if (extension == std::string_view::npos || dash == std::string_view::npos || dash > extension) return std::nullopt;
  const std::string_view stem = name.substr(0, extension);
  const std::string_view length = stem.substr(dash + 1);

  const auto point = length.find('.');
  if (point == std::string_view::npos) return std::nullopt;
  const std::string_view seconds = length.substr(0, point);
  const std::string_view frames = length.substr(point + 1);
  // Exactly two digits, so comparing the text with "30" orders as numbers: "29" passes and "30"
  // fails.
  if (!AllDigits(seconds) || frames.size() != 2 || !AllDigits(frames) || frames >= "30") return std::nullopt;

  double value = 0;
  // Reads "7.23" as the single value 7.23. The end check makes sure nothing is left over.
  auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), value);
  if (error != std::errc() || end != length.data() + length.size()) return std::nullopt;
  return SmpteToSeconds(value);
}

}  // namespace host::media
