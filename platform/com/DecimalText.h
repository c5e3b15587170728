#pragma once
// Whole numbers from decimal number texts, rounded from the text's exact value.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::com {

// The number that `text` writes ("-12.5e3": a sign, digits with an optional
// fraction, an optional exponent; the form NumberText checks) rounded to a
// whole number, half to even, from its exact decimal value: no binary
// rounding comes first, so "2.50000000000000000001" gives 3. nullopt when the
// result lies beyond 64 bits either way (the largest integer target).
std::optional<__int128> RoundDecimalText(std::string_view text);

}  // namespace platform::com
