#include "host/StrictJson.h"

#include <vector>

#include "host/MediaDescription.h"

namespace host {
namespace {

using Json = nlohmann::json;

// Builds the document as the parser reads it, refusing a key that its object
// already holds. Each open container keeps only its own token, so a document
// nested deep costs no more than its size; the pointer is put together when a
// fault is found.
class StrictBuilder : public nlohmann::json_sax<Json> {
 public:
  explicit StrictBuilder(Json& root) : root_(root) {}

  bool null() override { return Add(nullptr) != nullptr; }
  bool boolean(bool value) override { return Add(value) != nullptr; }
  bool number_integer(number_integer_t value) override { return Add(value) != nullptr; }
  bool number_unsigned(number_unsigned_t value) override { return Add(value) != nullptr; }
  bool number_float(number_float_t value, const string_t&) override { return Add(value) != nullptr; }
  bool string(string_t& value) override { return Add(std::move(value)) != nullptr; }
  bool binary(binary_t& value) override { return Add(Json::binary(std::move(value))) != nullptr; }

  bool start_object(std::size_t) override { return OpenContainer(Json::object()); }
  bool key(string_t& key) override {
    Frame& object = open_.back();
    if (object.container->contains(key)) Fail(Place() + "/" + JsonPointerToken(key), "key \"" + key + "\" appears twice");
    object.key = std::move(key);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return OpenContainer(Json::array()); }
  bool end_array() override { return Close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error) override {
    Fail("/", std::string("not valid JSON: ") + error.what());
  }

 private:
  struct Frame {
    Json* container;
    std::string token;  // the container's own place in its parent
    std::string key;    // an object's member being read
  };

  [[noreturn]] static void Fail(const std::string& place, const std::string& message) {
    throw MediaDescriptionError(place, message);
  }

  // The pointer of the innermost open container.
  std::string Place() const {
    std::string place;
    for (const Frame& frame : open_) place += frame.token;
    return place;
  }

  // Puts a value where the parser is: the root, an object's member or the next
  // element. Returns where it went.
  Json* Add(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Frame& parent = open_.back();
    if (parent.container->is_object()) return &((*parent.container)[parent.key] = std::move(value));
    parent.container->push_back(std::move(value));
    return &parent.container->back();
  }

  bool OpenContainer(Json empty) {
    std::string token;
    if (!open_.empty()) {
      const Frame& parent = open_.back();
      token = "/" + (parent.container->is_object() ? JsonPointerToken(parent.key)
                                                   : std::to_string(parent.container->size()));
    }
    Json* container = Add(std::move(empty));
    open_.push_back({container, std::move(token), {}});
    return true;
  }

  bool Close() {
    open_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Frame> open_;
};

}  // namespace

std::string JsonPointerToken(std::string_view key) {
  std::string token;
  for (char c : key) {
    if (c == '~') token += "~0";
    else if (c == '/') token += "~1";
    else token += c;
  }
  return token;
}

Json ParseStrictJson(std::string_view text) {
  // A NUL byte ends the text for the parser: what follows it would be ignored.
  if (auto nul = text.find('\0'); nul != std::string_view::npos)
    throw MediaDescriptionError("/", "not valid JSON: a NUL byte at byte " + std::to_string(nul));
  Json root;
  StrictBuilder builder(root);
  Json::sax_parse(text, &builder);
  return root;
}

}  // namespace host
