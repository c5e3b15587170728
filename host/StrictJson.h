#pragma once
// JSON as the test host reads descriptions: strictly. Beyond the JSON grammar,
// an object must not name a key twice, and nothing may follow the value (a NUL
// byte included, which other readers take as the end of the text). Errors are
// MediaDescriptionError naming the place: the duplicate key's JSON pointer, or
// "/" for the text as a whole.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace host {

nlohmann::json ParseStrictJson(std::string_view text);

// One reference token of a JSON pointer: "~" written "~0" and "/" written "~1".
std::string JsonPointerToken(std::string_view key);

}  // namespace host
