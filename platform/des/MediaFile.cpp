#include "platform/des/MediaFile.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

namespace platform::des {
namespace {

using ReadFn = HRESULT (*)(const std::string&, std::vector<MediaStream>&);

// The reader lives in its own library beside this one: the media libraries it
// needs are many and slow to load, and most processes never read media.
ReadFn Reader() {
  static std::once_flag once;
  static ReadFn reader = nullptr;
  std::call_once(once, [] {
    Dl_info self{};
    if (!dladdr(reinterpret_cast<const void*>(&Reader), &self) || !self.dli_fname) return;
    auto path = std::filesystem::path(self.dli_fname).parent_path() / "libzoralmedia.so";
    // Kept loaded for the rest of the process.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    reader = reinterpret_cast<ReadFn>(dlsym(library, "ZoralReadMediaStreams"));
  });
  return reader;
}

}  // namespace

HRESULT ReadMediaStreams(const std::string& nativePath, std::vector<MediaStream>& streams) {
  streams.clear();
  ReadFn reader = Reader();
  if (!reader) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
  return reader(nativePath, streams);
}

}  // namespace platform::des
