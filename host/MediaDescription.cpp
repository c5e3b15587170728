/*
 * Turns a JSON media description into a MediaDescription and refuses any value that breaks the
 * schema. ParseMediaDescription parses the text strictly and hands the root to Reader. Reader
 * reads preferences, then videos and pictures, then the order, then music, and it checks every
 * value as it reads it. Faults are reported through JsonField::Fail or MediaDescriptionError with
 * the JSON pointer of the offending value. Each media path is made absolute against the media
 * folder and must name an existing regular file whose path the ANSI code page can hold.
 */
#include "host/MediaDescription.h"

#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "host/JsonField.h"
#include "host/StrictJson.h"
#include "platform/win32/codepage.h"

namespace host {

MediaDescriptionError::MediaDescriptionError(std::string place, const std::string& message)
    : std::runtime_error(place + ": " + message), place_(std::move(place)) {}

std::uint32_t MediaItem::ExclusionCount() const {
  // For example, a video with three excluded ranges gives 3, an excluded picture gives 1, and a
  // kept picture gives 0.
  return isVideo ? static_cast<std::uint32_t>(excluded.size()) : (excludedPicture ? 1u : 0u);
}

std::int32_t MediaDescription::PictureCount() const {
  std::int32_t n = 0;
  // Videos add nothing, so only pictures are counted.
  for (const auto& item : items) n += item.isVideo ? 0 : 1;
  return n;
}

float MediaDescription::UsableVideoSeconds() const {
  float total = 0;
  // Adds up the usable pieces, which are the clip minus its exclusions. Clip [0,10] with exclusion
  // [2,3] gives [0,2] and [3,10], so 9 s.
  for (const auto& item : items)
    for (const auto& r : item.usable) total += r.Length();
  return total;
}

namespace {

// These are the bounds handed to Whole, so the int32 casts below never narrow an out-of-range
// value.
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Formats times for fault messages with the stream's default precision of six significant digits.
std::string Seconds(float t) {
  std::ostringstream s;
  s << t;
  return s.str();
}

class Reader {
 public:
  // The folder is made absolute once, against the current directory at construction, and all
  // relative media names resolve against it.
  explicit Reader(const std::filesystem::path& folder) : folder_(std::filesystem::absolute(folder)) {}

  MediaDescription Read(const JsonField& root) {
    // The root may hold only these keys, and each of them is optional.
    root.RequireObject({"preferences", "videos", "pictures", "order", "music"});
    MediaDescription d;
    if (root.Has("preferences")) d.preferences = ReadPreferences(root["preferences"]);
    // Each item keeps its place, so Order can name both holders of a duplicate id and any item
    // missing from "order".
    std::vector<std::pair<MediaItem, std::string>> items;  // with their places
    // Videos are gathered before pictures, which gives the default order when "order" is absent.
    if (root.Has("videos")) root["videos"].ForEach([&](const JsonField& f) { items.emplace_back(ReadVideo(f), f.place()); });
    if (root.Has("pictures"))
      root["pictures"].ForEach([&](const JsonField& f) { items.emplace_back(ReadPicture(f), f.place()); });
    // Order runs only after both lists are read, because it needs every id.
    d.items = Order(items, root);
    if (root.Has("music")) d.music = ReadMusic(root["music"]);
    return d;
  }

 private:
  Preferences ReadPreferences(const JsonField& f) {
    f.RequireObject({"flags", "seed", "duration", "shuffle"});
    Preferences p;
    // The range 0 to 0xFFFFFFFF keeps the value exact in the uint32 cast, and the same holds for
    // seed.
    if (f.Has("flags")) p.flags = static_cast<std::uint32_t>(f["flags"].Whole(0, 0xFFFFFFFF));
    if (f.Has("seed")) p.seed = static_cast<std::uint32_t>(f["seed"].Whole(0, 0xFFFFFFFF));
    // When "duration" is absent, the optional stays empty.
    if (f.Has("duration")) p.duration = f["duration"].Time();
    // When "shuffle" is absent, it keeps the default -1.
    if (f.Has("shuffle")) p.shuffle = f["shuffle"].Number();
    return p;
  }

  MediaItem ReadVideo(const JsonField& f) {
    // Only "id", "file" and "clip" are required, because they are read without a Has check.
    f.RequireObject({"id", "file", "clip", "excluded", "highlights", "shots", "slices", "hasSync", "rotation"});
    MediaItem v;
    v.isVideo = true;
    ReadCommon(f, v);
    // The clip is read first, because the excluded ranges, highlights, shots and slices are all
    // checked against it.
    v.clip = Range(f["clip"]);
    if (f.Has("excluded")) {
      f["excluded"].ForEach([&](const JsonField& e) {
        TimeRange r = Inside(e, Range(e), v.clip);
        // Each excluded range must start at or after the end of the previous one, so touching is
        // allowed. [1,2] then [2,4] passes, and [1,3] then [2,4] fails.
        if (!v.excluded.empty() && r.start < v.excluded.back().end)
          e.Fail("excluded range overlaps or comes before the previous one");
        v.excluded.push_back(r);
      });
    }
    // Subtract relies on the ascending, non-overlapping order enforced just above.
    v.usable = Subtract(v.clip, v.excluded);
    if (f.Has("highlights"))
      f["highlights"].ForEach([&](const JsonField& h) { v.highlights.push_back(Inside(h, Range(h), v.clip)); });
    if (f.Has("shots")) {
      f["shots"].ForEach([&](const JsonField& s) {
        float t = s.Time();
        // The clip's own ends are allowed as boundaries, and boundaries must rise strictly.
        if (t < v.clip.start || t > v.clip.end) s.Fail("shot boundary " + Seconds(t) + " lies outside the clip");
        if (!v.shotBoundaries.empty() && t <= v.shotBoundaries.back())
          s.Fail("shot boundary " + Seconds(t) + " does not follow the previous one");
        v.shotBoundaries.push_back(t);
      });
    }
    if (f.Has("slices")) f["slices"].ForEach([&](const JsonField& s) { v.slices.push_back(ReadSlice(s, v.clip)); });
    if (f.Has("hasSync")) v.hasSync = f["hasSync"].Truth();
    return v;
  }

  MediaItem ReadPicture(const JsonField& f) {
    // The video-only fields of a picture keep their defaults.
    f.RequireObject({"id", "file", "rotation", "excluded", "regionKind", "regions"});
    MediaItem p;
    p.isVideo = false;
    ReadCommon(f, p);
    if (f.Has("excluded")) p.excludedPicture = f["excluded"].Truth();
    // When "regionKind" is absent, it stays -1.
    if (f.Has("regionKind")) p.regionKind = static_cast<std::int32_t>(f["regionKind"].Whole(kInt32Min, kInt32Max));
    if (f.Has("regions")) {
      f["regions"].ForEach([&](const JsonField& r) {
        r.RequireObject({"kind", "rect"});
        Region region;
        region.kind = static_cast<std::int32_t>(r["kind"].Whole(kInt32Min, kInt32Max));
        JsonField rect = r["rect"];
        // The rectangle is four numbers in picture-relative coordinates.
        if (rect.Size() != 4) rect.Fail("expected [left, top, right, bottom]");
        region.left = rect[0].Float();
        region.top = rect[1].Float();
        region.right = rect[2].Float();
        region.bottom = rect[3].Float();
        if (region.left < 0 || region.top < 0 || region.right > 1 || region.bottom > 1)
          rect.Fail("rectangle lies outside the picture (0 to 1)");
        // Width and height must both be above 0, so [0.2, 0.1, 0.2, 0.5] fails.
        if (region.left >= region.right || region.top >= region.bottom) rect.Fail("rectangle is empty or reversed");
        p.regions.push_back(region);
      });
    }
    return p;
  }

  void ReadCommon(const JsonField& f, MediaItem& item) {
    item.id = static_cast<std::int32_t>(f["id"].Whole(kInt32Min, kInt32Max));
    // File resolves the name and insists that it exists.
    item.file = File(f["file"]);
    if (f.Has("rotation")) item.rotation = f["rotation"].Number();
  }

  SceneSlice ReadSlice(const JsonField& f, TimeRange clip) {
    f.RequireObject({"start", "end", "descriptor", "signature", "values"});
    SceneSlice s;
    // Slices give "start" and "end" as separate keys, not as a pair.
    s.range = Ordered(f, f["start"], f["end"]);
    // Here Inside is called only for its check against the clip.
    Inside(f, s.range, clip);
    JsonField d = f["descriptor"];
    // The descriptor must have exactly kDescriptorSize elements, each in 0 to 1.
    if (d.Size() != kDescriptorSize) d.Fail("expected " + std::to_string(kDescriptorSize) + " descriptor elements");
    for (std::size_t i = 0; i < kDescriptorSize; ++i) {
      float e = d[i].Float();
      if (e < 0 || e > 1) d[i].Fail("descriptor element outside 0 to 1");
      s.descriptor[i] = e;
    }
    if (f.Has("signature"))
      f["signature"].ForEach([&](const JsonField& v) { s.signature.push_back(static_cast<std::uint16_t>(v.Whole(0, 65535))); });
    if (f.Has("values")) {
      // "values" is an array of arrays, and each inner array becomes one channel. Because
      // emplace_back comes first, an empty inner array still yields an empty channel.
      f["values"].ForEach([&](const JsonField& channel) {
        auto& out = s.channels.emplace_back();
        channel.ForEach([&](const JsonField& v) { out.push_back(v.Float()); });
      });
    }
    return s;
  }

  Music ReadMusic(const JsonField& f) {
    f.RequireObject({"file", "duration", "userId", "tempo", "tempoCurve", "onsets", "events", "intensity", "sections"});
    Music m;
    m.file = File(f["file"]);
    m.duration = f["duration"].Time();
    // Duration is checked before the series, because Points bounds their times by it.
    if (m.duration <= 0) f["duration"].Fail("the music must last longer than 0 s");
    if (f.Has("userId")) m.userId = static_cast<std::int32_t>(f["userId"].Whole(kInt32Min, kInt32Max));
    m.tempo = f["tempo"].Float();
    if (m.tempo <= 0) f["tempo"].Fail("tempo must be above 0");
    auto positive = [](float v) { return v > 0; };
    auto unit = [](float v) { return v >= 0 && v <= 1; };
    auto notNegative = [](float v) { return v >= 0; };
    if (f.Has("tempoCurve")) m.tempoCurve = Points(f["tempoCurve"], m.duration, positive, "tempo must be above 0");
    // When the curve is absent or empty, the single tempo stands in for it. Tempo 120 gives {(0,
    // 120)}.
    if (m.tempoCurve.empty()) m.tempoCurve.push_back({0, m.tempo});
    if (f.Has("onsets")) m.onsets = Points(f["onsets"], m.duration, notNegative, "strength must not be negative");
    if (f.Has("events")) m.events = Points(f["events"], m.duration, notNegative, "strength must not be negative");
    if (f.Has("intensity")) m.intensity = Points(f["intensity"], m.duration, unit, "intensity outside 0 to 1");
    if (f.Has("sections")) {
      f["sections"].ForEach([&](const JsonField& s) {
        m.sections.push_back(ReadSection(s, m));
        // Sections must not start earlier on the timeline than the previous one, and equal starts
        // are allowed.
        if (m.sections.size() > 1) {
          const auto& prev = m.sections[m.sections.size() - 2].points[MusicSection::kStart];
          if (m.sections.back().points[MusicSection::kStart].timeline < prev.timeline)
            s["start"].Fail("section starts on the timeline before the previous section");
        }
      });
    }
    return m;
  }

  MusicSection ReadSection(const JsonField& f, const Music& music) {
    // The order of these names must match MusicSection::Point, because points[i] is read from
    // kPointNames[i].
    static constexpr const char* kPointNames[] = {"start", "fadeInStart", "fadeInEnd", "fadeOutStart", "fadeOutEnd", "end"};
    f.RequireObject({"file", "start", "fadeInStart", "fadeInEnd", "fadeOutStart", "fadeOutEnd", "end", "peaks"});
    MusicSection s;
    // A section without "file" plays from the song's own file.
    s.file = f.Has("file") ? File(f["file"]) : music.file;
    for (int i = 0; i < MusicSection::kPointCount; ++i) {
      JsonField p = f[kPointNames[i]];
      if (p.Size() != 2) p.Fail("expected [music time, timeline time]");
      // Each point is a pair: [music time, timeline time].
      s.points[i] = {p[0].Time(), p[1].Time()};
      if (s.points[i].music > music.duration) p[0].Fail("music time lies beyond the music's duration");
      // Both times may stay equal from one point to the next, for example a fade of zero length,
      // but neither may go back.
      if (i > 0 && (s.points[i].music < s.points[i - 1].music || s.points[i].timeline < s.points[i - 1].timeline))
        p.Fail(std::string("point comes before \"") + kPointNames[i - 1] + "\"");
    }
    if (f.Has("peaks")) {
      JsonField p = f["peaks"];
      if (p.Size() != 2) p.Fail("expected [lowest, highest]");
      // The peaks take the int16 range, so the casts are exact.
      s.lowest = static_cast<std::int16_t>(p[0].Whole(-32768, 32767));
      s.highest = static_cast<std::int16_t>(p[1].Whole(-32768, 32767));
      if (s.lowest > s.highest) p.Fail("lowest sample is above the highest");
    }
    return s;
  }

  template <class ValueTest>
  std::vector<TimedPoint> Points(const JsonField& f, float duration, ValueTest valid, const char* invalid) {
    std::vector<TimedPoint> out;
    f.ForEach([&](const JsonField& p) {
      if (p.Size() != 2) p.Fail("expected [time, value]");
      TimedPoint point{p[0].Time(), p[1].Float()};
      if (point.time > duration) p[0].Fail("time " + Seconds(point.time) + " lies beyond the music's duration");
      // Equal times pass, so two points may share an instant.
      if (!out.empty() && point.time < out.back().time)
        p[0].Fail("time " + Seconds(point.time) + " comes before the previous " + Seconds(out.back().time));
      if (!valid(point.value)) p[1].Fail(invalid);
      out.push_back(point);
    });
    return out;
  }

  static TimeRange Range(const JsonField& f) {
    if (f.Size() != 2) f.Fail("expected [start, end]");
    return Ordered(f, f[0], f[1]);
  }

  // The range from `start` to `end`, which must come first also once they are
  // single-precision times; `f` is where a fault is reported.
  static TimeRange Ordered(const JsonField& f, const JsonField& start, const JsonField& end) {
    // The comparison is made after conversion to float. Start 1.00000001 and end 1.00000002 both
    // become 1.0f and are refused.
    const TimeRange r{start.Time(), end.Time()};
    if (r.start < r.end) return r;
    // When the JSON numbers differ but their floats coincide, the first message explains this;
    // otherwise the range is truly reversed.
    if (start.Number() < end.Number()) f.Fail("start and end are the same in single precision");
    f.Fail("reversed range: start " + Seconds(r.start) + " is not before end " + Seconds(r.end));
  }

  static TimeRange Inside(const JsonField& f, TimeRange r, TimeRange clip) {
    // The range may touch the clip's ends.
    if (r.start < clip.start || r.end > clip.end) f.Fail("range lies outside the clip");
    return r;
  }

  static std::vector<TimeRange> Subtract(TimeRange clip, const std::vector<TimeRange>& excluded) {
    std::vector<TimeRange> usable;
    float from = clip.start;
    // Clip [0,10] with exclusions [2,3] and [3,5] gives [0,2] and [5,10]. Because the comparison
    // is strict, touching exclusions leave no zero-length piece.
    for (const auto& e : excluded) {
      if (e.start > from) usable.push_back({from, e.start});
      from = e.end;
    }
    // An exclusion that ends at the clip's end leaves no final piece.
    if (clip.end > from) usable.push_back({from, clip.end});
    return usable;
  }

  std::filesystem::path File(const JsonField& f) {
    std::string name = f.Text();
    if (name.empty()) f.Fail("empty file name");
    // The name would end at the NUL for the file system: another file.
    if (name.find('\0') != std::string::npos) f.Fail("file name holds a NUL character");
    std::filesystem::path p(name);
    if (p.is_relative()) p = folder_ / p;
    // Only "." and ".." are folded; links are not resolved.
    p = p.lexically_normal();
    // The styles are handed the path in the ANSI code page: one that it cannot
    // hold would reach them with '?' in place of its characters, another file.
    const std::u16string wide = platform::Utf8ToWide(p.string());
    // Round-trips the path through the ANSI code page and requires that it comes back unchanged.
    if (platform::ToWide(platform::ToNarrow(wide, CP_ACP), CP_ACP) != wide)
      f.Fail("the path holds characters that the ANSI code page " + std::to_string(GetACP()) +
             " cannot hold: " + p.string());
    std::error_code ec;
    // The error_code form keeps a failing lookup from throwing. Its status then does not exist,
    // and it is reported as not found. status follows links, so a link to a regular file passes.
    const auto status = std::filesystem::status(p, ec);
    if (!std::filesystem::exists(status)) f.Fail("file not found: " + p.string());
    // Directories and other non-regular files are refused.
    if (!std::filesystem::is_regular_file(status)) f.Fail("not a regular file: " + p.string());
    return p;
  }

  // The items in the order the description asks for; without "order", videos then pictures.
  static std::vector<MediaItem> Order(std::vector<std::pair<MediaItem, std::string>>& items, const JsonField& root) {
    std::map<std::int32_t, std::size_t> byId;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // A second item with the same id is refused, and the message names both places.
      auto [it, added] = byId.emplace(items[i].first.id, i);
      if (!added)
        throw MediaDescriptionError(items[i].second + "/id", "id " + std::to_string(items[i].first.id) +
                                                                 " is already used by " + items[it->second].second);
    }
    std::vector<MediaItem> ordered;
    if (!root.Has("order")) {
      // Without "order", videos come first, then pictures, each in document order.
      for (auto& [item, place] : items) ordered.push_back(std::move(item));
      return ordered;
    }
    JsonField order = root["order"];
    std::vector<std::size_t> sequence;
    // Marks listed items, so a repeated id is refused.
    std::vector<bool> placed(items.size(), false);
    order.ForEach([&](const JsonField& f) {
      auto id = static_cast<std::int32_t>(f.Whole(kInt32Min, kInt32Max));
      auto it = byId.find(id);
      if (it == byId.end()) f.Fail("no video or picture has id " + std::to_string(id));
      if (placed[it->second]) f.Fail("id " + std::to_string(id) + " is listed twice");
      placed[it->second] = true;
      sequence.push_back(it->second);
    });
    // "order" must list every item exactly once, which makes it a permutation.
    for (std::size_t i = 0; i < items.size(); ++i)
      if (!placed[i]) order.Fail("item " + std::to_string(items[i].first.id) + " (" + items[i].second + ") is missing");
    // Moves out of `items`, which is left holding moved-from values.
    for (std::size_t i : sequence) ordered.push_back(std::move(items[i].first));
    return ordered;
  }

  std::filesystem::path folder_;
};

}  // namespace

MediaDescription ParseMediaDescription(std::string_view json, const std::filesystem::path& mediaFolder) {
  const nlohmann::json doc = ParseStrictJson(json);
  // The root's place is "", so child places read like "/videos/0".
  return Reader(mediaFolder).Read(JsonField(doc, ""));
}

MediaDescription LoadMediaDescription(const std::filesystem::path& file, const std::filesystem::path& mediaFolder) {
  // Binary mode hands the bytes to the parser untranslated.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw MediaDescriptionError("/", "cannot read " + file.string());
  std::stringstream text;
  text << in.rdbuf();
  // Without a media folder, names resolve against the description's own folder.
  return ParseMediaDescription(text.str(), mediaFolder.empty() ? std::filesystem::absolute(file).parent_path() : mediaFolder);
}

}  // namespace host
