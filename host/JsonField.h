#pragma once
// A value of a parsed JSON document together with its place (a JSON pointer), so
// that every rejection names where the fault is. Typed reads throw
// MediaDescriptionError.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class JsonField {
 public:
  JsonField(const nlohmann::json& value, std::string place) : value_(value), place_(std::move(place)) {}

  const std::string& place() const { return place_; }
  [[noreturn]] void Fail(const std::string& message) const;

  // Objects. Keys outside `allowed` are rejected.
  void RequireObject(std::initializer_list<std::string_view> allowed) const;
  bool Has(std::string_view key) const;
  JsonField operator[](std::string_view key) const;  // the member; missing ones are rejected

  // Arrays.
  std::size_t Size() const;  // rejects a non-array
  JsonField operator[](std::size_t index) const;
  void ForEach(const std::function<void(const JsonField&)>& visit) const;

  // Scalars.
  std::string Text() const;
  bool Truth() const;
  double Number() const;     // finite
  float Float() const;       // finite in single precision
  float Time() const;        // seconds, finite and not negative
  std::int64_t Whole(std::int64_t low, std::int64_t high) const;

 private:
  const nlohmann::json& value_;
  std::string place_;
};

}  // namespace host
