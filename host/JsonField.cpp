/*
 * Checked, typed reads over one JSON value. Each read verifies type and range and, on mismatch,
 * throws `MediaDescriptionError` naming the value's JSON-pointer place. Child fields extend the
 * place by an escaped key token or an index, so a fault deep in the document names its full path,
 * such as "/a/0".
 */
#include "host/JsonField.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/MediaDescription.h"
#include "host/StrictJson.h"

namespace host {

void JsonField::Fail(const std::string& message) const {
  // An empty place is the document root, reported as "/".
  throw MediaDescriptionError(place_.empty() ? "/" : place_, message);
}

void JsonField::RequireObject(std::initializer_list<std::string_view> allowed) const {
  if (!value_.is_object()) Fail("expected an object");
  for (const auto& [key, member] : value_.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
      JsonField(member, place_ + "/" + JsonPointerToken(key)).Fail("unknown key \"" + key + "\"");
  }
}

// A non-object gives false here instead of failing.
bool JsonField::Has(std::string_view key) const { return value_.is_object() && value_.contains(key); }

JsonField JsonField::operator[](std::string_view key) const {
  if (!Has(key)) Fail("missing \"" + std::string(key) + "\"");
  return JsonField(value_.at(key), place_ + "/" + JsonPointerToken(key));
}

std::size_t JsonField::Size() const {
  if (!value_.is_array()) Fail("expected an array");
  return value_.size();
}

JsonField JsonField::operator[](std::size_t index) const {
  // `Size` rejects a non-array first. Index 2 on a two-element array fails with "expected at least
  // 3 elements".
  if (index >= Size()) Fail("expected at least " + std::to_string(index + 1) + " elements");
  return JsonField(value_[index], place_ + "/" + std::to_string(index));
}

void JsonField::ForEach(const std::function<void(const JsonField&)>& visit) const {
  for (std::size_t i = 0, n = Size(); i < n; ++i) visit((*this)[i]);
}

std::string JsonField::Text() const {
  if (!value_.is_string()) Fail("expected a text");
  return value_.get<std::string>();
}

bool JsonField::Truth() const {
  if (!value_.is_boolean()) Fail("expected true or false");
  return value_.get<bool>();
}

double JsonField::Number() const {
  if (!value_.is_number()) Fail("expected a number");
  double v = value_.get<double>();
  if (!std::isfinite(v)) Fail("expected a finite number");
  return v;
}

float JsonField::Float() const {
  double v = Number();
  // Only the magnitude is bounded; values too small for a float are narrowed without rejection.
  if (std::fabs(v) > std::numeric_limits<float>::max()) Fail("number out of range");
  return static_cast<float>(v);
}

float JsonField::Time() const {
  float t = Float();
  // Negative zero is not below 0 and passes.
  if (t < 0) Fail("negative time " + std::to_string(t));
  return t;
}

std::int64_t JsonField::Whole(std::int64_t low, std::int64_t high) const {
  // A JSON number with a fraction part or exponent is not an integer here, even when its value is
  // whole.
  if (!value_.is_number_integer()) Fail("expected a whole number");
  // Values beyond 64 bits do not parse as integers; compare as unsigned first.
  if (value_.is_number_unsigned() && value_.get<std::uint64_t>() > static_cast<std::uint64_t>(high))
    Fail("number out of range");
  // For example, `Whole(0, 10)` on 18446744073709551615 is rejected by the unsigned check before
  // this conversion could wrap it to -1.
  std::int64_t v = value_.get<std::int64_t>();
  if (v < low || v > high) Fail("number out of range");
  return v;
}

}  // namespace host
