#pragma once
// Sound names in the styles carry their length as "s.ff", seconds and frames at
// 30 frames a second, just before the extension: "bus3-leaves-7.23.mp3" lasts
// 7 + 23/30 seconds.
#include <optional>
#include <string_view>

namespace host::media {

// The length in seconds that a sound's name gives. The name may carry folders
// (either separator); the length is the text after the last '-' of the file
// name's stem and must be whole seconds, a point and two frame digits below 30.
// Empty when the name carries no such length.
std::optional<double> SoundNameSeconds(std::string_view name);

}  // namespace host::media
