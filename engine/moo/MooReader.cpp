#include "engine/moo/MooReader.h"

#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/StyleMedia.h"
#include "engine/moo/MooInput.h"
#include "platform/win32/paths.h"

namespace {

constexpr std::uint32_t kSignature = 0xBABEB00B;

enum RecordId : std::uint32_t { kTrack = 1, kSymbol = 5, kColour = 6, kPair = 7 };
enum SubRecordId : std::uint32_t { kMatrix = 3, kColourTransform = 4 };

// A keyframe's fixed fields after its id and length: time, symbol, two flags.
constexpr std::uint64_t kKeyframeFields = 8 + 4 + 1 + 1;
// The smallest encoding of what a count counts, to tell whether it can fit.
constexpr std::uint64_t kSmallestKeyframe = 4 + 4 + kKeyframeFields;
constexpr std::uint64_t kSmallestTrack = 4 + 8 + 8 + 4 + 4;
constexpr std::uint64_t kMatrixBytes = 6 * 8;
constexpr std::uint64_t kSmallestElement = 4 + kMatrixBytes;
constexpr std::uint64_t kSymbolHead = 4 + 4 * 8;
constexpr std::uint64_t kColourTransformBytes = 4 * 4 + 4 * 4;
constexpr std::uint64_t kSubRecordHeader = 8;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenedFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

// Reads the records of one file into a movie; throws MooReadStop where
// reading must stop.
class MooRecordReader {
 public:
  MooRecordReader(MooReader& reader, MooInput& in, MooMovie& movie, const std::u16string& picturePrefix)
      : reader_(reader),
        in_(in),
        movie_(movie),
        picturePrefix_(picturePrefix),
        keep_(reader.content_ == MooReader::Content::Everything) {}

  void Records() {
    while (in_.position() < in_.size()) {
      const std::uint32_t id = in_.U32("a record id");
      const std::uint32_t length = in_.U32("a record length");
      switch (id) {
        case kTrack:
          // The root changes only once the new track has its span.
          movie_.root = TrackHead();
          TrackBody(keep_ ? &*movie_.root : nullptr, 1);
          break;
        case kSymbol:
          if (keep_) Symbol();
          else PassSymbol();
          break;
        case kColour: {
          std::uint32_t colour = 0;
          for (int i = 0; i < 4; ++i) colour = colour << 8 | in_.U8("the colour");
          if (keep_) movie_.colour = colour;
          break;
        }
        case kPair:
          in_.U8("a two-byte record");
          in_.U8("a two-byte record");
          break;
        default: in_.Skip(length, "a record of id " + std::to_string(id)); break;
      }
    }
  }

 private:
  MooTrack TrackHead() {
    MooTrack track;
    track.depth = in_.U32("a track's depth");
    track.begin = in_.F64("a track's begin");
    track.end = in_.F64("a track's end");
    return track;
  }

  // The keyframes and child tracks of `track`; passed over without a track.
  void TrackBody(MooTrack* track, int level) {
    const std::uint32_t keyframes = Count("a keyframe count", "keyframes", kSmallestKeyframe);
    for (std::uint32_t i = 0; i < keyframes; ++i) Keyframe(track);
    const std::uint32_t children = Count("a child track count", "child tracks", kSmallestTrack);
    if (children > 0 && level >= MooReader::kMaxNesting)
      MooInput::Stop("a track nested deeper than " + std::to_string(MooReader::kMaxNesting) + " levels",
                     in_.position());
    for (std::uint32_t i = 0; i < children; ++i) {
      MooTrack head = TrackHead();
      MooTrack* child = track ? &track->children.emplace_back(std::move(head)) : nullptr;
      TrackBody(child, level + 1);
    }
  }

  // A count of `items` that must fit in the rest of the file, each item at
  // its smallest.
  std::uint32_t Count(const char* what, const char* items, std::uint64_t smallest) {
    const std::uint64_t at = in_.position();
    const std::uint32_t count = in_.U32(what);
    if (count > in_.left() / smallest)
      MooInput::Stop(
          std::to_string(count) + " " + items + " cannot fit in the " + std::to_string(in_.left()) + " bytes left", at);
    return count;
  }

  // A keyframe of `track`; passed over without a track.
  void Keyframe(MooTrack* track) {
    in_.U32("a keyframe id");
    const std::uint64_t lengthAt = in_.position();
    const std::uint32_t length = in_.U32("a keyframe length");
    if (length > in_.left()) MooInput::Stop("a keyframe length past the end of the file", lengthAt);
    const std::uint64_t start = in_.position();

    MooKeyframe* kept = nullptr;
    if (track) {
      MooKeyframe keyframe;
      keyframe.time = in_.F64("a keyframe's time");
      keyframe.symbol = in_.U32("a keyframe's symbol");
      keyframe.interpolate = in_.U8("a keyframe's interpolate flag") != 0;
      keyframe.last = in_.U8("a keyframe's last flag") != 0;
      keyframe.reserved = reader_.reserved_;
      kept = &track->keyframes.emplace_back(keyframe);
    } else {
      in_.Skip(kKeyframeFields, "a keyframe's fields");
    }

    while (in_.position() - start < length) {
      const std::uint64_t at = in_.position();
      const std::uint64_t room = length - (at - start);
      if (room < kSubRecordHeader) MooInput::Stop("a sub-record runs past its keyframe's length", at);
      const std::uint32_t id = in_.U32("a sub-record id");
      const std::uint32_t subLength = in_.U32("a sub-record length");
      const std::uint64_t body = id == kMatrix            ? kMatrixBytes
                                 : id == kColourTransform ? kColourTransformBytes
                                                          : subLength;
      if (body > room - kSubRecordHeader)
        MooInput::Stop("a sub-record of id " + std::to_string(id) + " runs past its keyframe's length", at);
      if (!kept) {
        in_.Skip(body, "a sub-record of id " + std::to_string(id));
      } else if (id == kMatrix) {
        kept->matrix = Matrix("a keyframe's matrix");
      } else if (id == kColourTransform) {
        MooColourTransform transform;
        for (float& m : transform.multiply) m = in_.F32("a colour transform");
        for (std::int32_t& a : transform.add) a = in_.I32("a colour transform");
        kept->colourTransform = transform;
      } else {
        in_.Skip(body, "a sub-record of id " + std::to_string(id));
      }
    }
  }

  MooMatrix Matrix(const char* what) {
    MooMatrix m;
    for (double* v : {&m.scaleX, &m.scaleY, &m.rotate0, &m.rotate1, &m.translateX, &m.translateY}) *v = in_.F64(what);
    return m;
  }

  void Symbol() {
    MooSymbol head;
    head.id = in_.U32("a symbol id");
    for (double& b : head.bounds) b = in_.F64("a symbol's bounds");
    // A later symbol of the same id replaces the earlier one.
    MooSymbol& symbol = movie_.symbols[head.id];
    symbol = std::move(head);
    const std::uint32_t elements = Count("an element count", "elements", kSmallestElement);
    for (std::uint32_t i = 0; i < elements; ++i) {
      MooElement element;
      element.id = in_.U32("an element id");
      element.matrix = Matrix("an element's matrix");
      if (reader_.pictures_ == MooReader::ElementPictures::Load) LoadPicture(element);
      symbol.elements.push_back(element);
    }
  }

  // A symbol's structure only: its elements have a fixed size.
  void PassSymbol() {
    in_.Skip(kSymbolHead, "a symbol's bounds");
    const std::uint32_t elements = Count("an element count", "elements", kSmallestElement);
    in_.Skip(elements * kSmallestElement, "elements");
  }

  // Each id's picture is looked for and drawn once a file: the first image of
  // an id stays, and later elements of the id take its kind (or none, when it
  // has no picture). Once a picture is missing, the pictures' folder is looked
  // for: without it no later element has one either.
  void LoadPicture(MooElement& element) {
    if (pictureFolder_ == false) return;
    const auto [seen, first] = pictureKinds_.try_emplace(element.id);
    if (!first) {
      element.kind = seen->second;
      return;
    }
    std::u16string path = picturePrefix_;
    std::u16string number;
    NarrowToWide(number, std::to_string(element.id));
    path += number + u".png";
    if (!IsExistingFile(path)) {
      if (!pictureFolder_) pictureFolder_ = IsExistingFolder(picturePrefix_);
      return;
    }
    MooElementImage image = MooElementImage::Load(path);
    element.kind = seen->second = image.Classify();
    if (element.kind != PlaceholderKind::None) reader_.placeholders_ = true;
    movie_.images.emplace(element.id, std::move(image));
  }

  MooReader& reader_;
  MooInput& in_;
  MooMovie& movie_;
  const std::u16string& picturePrefix_;
  const bool keep_;  // false: only the root's span is kept
  std::optional<bool> pictureFolder_;  // whether picturePrefix_ is a folder, once asked
  std::unordered_map<std::uint32_t, std::optional<PlaceholderKind>> pictureKinds_;  // by element id
};

std::unique_ptr<MooMovie> MooReader::Load(const std::u16string& folder, const std::u16string& fileName) {
  placeholders_ = false;
  const OpenedFile file(platform::FOpen(strings_.ToNarrow(folder + fileName), "rb"));
  if (!file) return nullptr;
  if (fseeko(file.get(), 0, SEEK_END) != 0) return nullptr;
  const off_t size = ftello(file.get());
  if (size < 0 || fseeko(file.get(), 0, SEEK_SET) != 0) return nullptr;

  MooInput in(file.get(), 0, static_cast<std::uint64_t>(size));
  try {
    if (in.U32("the signature") != kSignature) return nullptr;
  } catch (const MooReadStop&) {
    return nullptr;
  }

  auto movie = std::make_unique<MooMovie>();
  const std::u16string picturePrefix = folder + fileName.substr(0, fileName.rfind(u'.')) + u"\\";
  MooRecordReader records(*this, in, *movie, picturePrefix);
  try {
    in.U32("the header's length");
    records.Records();
  } catch (const MooReadStop& stop) {
    movie->problem = stop.problem();
  }
  return movie;
}
