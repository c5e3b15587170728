// The test host's media descriptions, against a folder that holds the media
// files the seeds name (a.avi, p.png, s.wav; a folder d; a link l.avi to
// a.avi). A description either loads or is refused with MediaDescriptionError,
// nothing else. A refusal names a proper JSON pointer, one that reaches into
// the document wherever the document is JSON. What loads holds what the schema
// promises.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/MediaDescription.h"
#include "host/StrictJson.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The folder of media files, made once for the run in the process's own folder.
class MediaFolder {
 public:
  MediaFolder() {
    const auto& files = testing_support::FuzzFolder::Get();
    for (const char* name : {"a.avi", "p.png", "s.wav"}) files.Write(std::string("media/") + name, nullptr, 0);
    std::filesystem::create_directory(path_ / "d");
    std::filesystem::create_symlink("a.avi", path_ / "l.avi");
  }
  static const std::filesystem::path& Path() {
    static const MediaFolder folder;
    return folder.path_;
  }

 private:
  std::filesystem::path path_ = testing_support::FuzzFolder::Get().Folder("media");
};

// "/" for the document, else a JSON pointer: tokens after '/', "~" only in
// "~0" and "~1".
bool IsPointer(const std::string& place) {
  if (place.empty() || place[0] != '/') return false;
  for (std::size_t i = 0; i < place.size(); ++i)
    if (place[i] == '~' && (i + 1 == place.size() || (place[i + 1] != '0' && place[i + 1] != '1'))) return false;
  return true;
}

bool Ascending(const std::vector<host::TimeRange>& ranges) {
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (!(ranges[i].start < ranges[i].end)) return false;
    if (i > 0 && ranges[i].start < ranges[i - 1].end) return false;
  }
  return true;
}

void CheckLoaded(const host::MediaDescription& d) {
  for (const host::MediaItem& item : d.items) {
    Check(item.file.is_absolute() && std::filesystem::is_regular_file(item.file));
    if (!item.isVideo) continue;
    Check(item.clip.start < item.clip.end);
    Check(Ascending(item.excluded) && Ascending(item.usable));
    for (const auto& r : item.usable) Check(r.start >= item.clip.start && r.end <= item.clip.end);
    for (const auto& r : item.highlights) Check(r.start < r.end && r.start >= item.clip.start && r.end <= item.clip.end);
    for (std::size_t i = 1; i < item.shotBoundaries.size(); ++i)
      Check(item.shotBoundaries[i - 1] < item.shotBoundaries[i]);
    for (const auto& slice : item.slices) Check(slice.range.start < slice.range.end);
  }
  if (d.music) {
    Check(d.music->duration > 0 && d.music->tempo > 0 && !d.music->tempoCurve.empty());
    Check(std::filesystem::is_regular_file(d.music->file));
    for (std::size_t i = 1; i < d.music->sections.size(); ++i)
      Check(d.music->sections[i].points[0].timeline >= d.music->sections[i - 1].points[0].timeline);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MediaFolder::Path();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  try {
    CheckLoaded(host::ParseMediaDescription(json, MediaFolder::Path()));
  } catch (const host::MediaDescriptionError& error) {
    Check(IsPointer(error.place()));
    if (error.place() == "/") return 0;
    try {
      const nlohmann::json doc = host::ParseStrictJson(json);
      Check(doc.contains(nlohmann::json::json_pointer(error.place())));
    } catch (const host::MediaDescriptionError&) {
      // A duplicate key: its place is in the text, not in a document.
    }
  }
  return 0;
}
