#pragma once
// Points the registry at a private file in a private folder for the lifetime of
// the object (tests), then back to the environment's choice.
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/registry/registry.h"
#include "tests/support/TempDir.h"

namespace testing_support {

class PrivateRegistry {
 public:
  PrivateRegistry() { platform::registry::UseFile(path()); }
  ~PrivateRegistry() { platform::registry::UseFile(""); }
  PrivateRegistry(const PrivateRegistry&) = delete;
  PrivateRegistry& operator=(const PrivateRegistry&) = delete;

  std::string path() const { return (dir_.path() / "registry.reg").string(); }
  const TempDir& dir() const { return dir_; }

  // The file's bytes ("" when there is no file yet).
  std::string Text() const { return ReadFile(path()); }
  static std::string ReadFile(const std::filesystem::path& file) {
    // Plain reads, not a stream: fuzz harnesses read the file on every input.
    std::string text;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[16384];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
      if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
  }

 private:
  TempDir dir_;
};

// Whether the key can be opened.
inline bool KeyExists(HKEY root, const std::string& path) {
  platform::registry::ScopedKey key;
  return RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.out()) == ERROR_SUCCESS;
}

// A REG_SZ value's text (name null: the default value); "<missing>" when the
// key or value is missing or holds another type.
inline std::string StringValue(HKEY root, const std::string& path, const char* name) {
  platform::registry::ScopedKey key;
  char text[512];
  DWORD bytes = sizeof text, type = 0;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.out()) != ERROR_SUCCESS ||
      RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes) != ERROR_SUCCESS ||
      type != REG_SZ)
    return "<missing>";
  return std::string(text);
}

}  // namespace testing_support
