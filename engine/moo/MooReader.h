#pragma once
// Reads an overlay-animation (.moo) file into a MooMovie.
//
// The file: a signature (0xBABEB00B) and a length, then records (id, length,
// contents) to the end of the file. Tracks (1), symbols (5), the colour (6) and
// a two-byte record (7) are read by their structure, whatever their length
// says; records of any other id are passed over by their length. When several
// tracks are read the last one is the root.
//
// Element pictures: for a file F in folder D, element e's picture is the PNG
// D + (F up to its last '.') + "\" + e + ".png". A missing one is allowed; one
// that exists is drawn into an element image (the first image of an id stays),
// and its placeholder kind is stored in the element.
//
// Damaged files never throw. Reading stops at the first of: a value the file
// ends inside; a count of keyframes, child tracks or elements that cannot fit
// in the bytes left, each at its smallest size; tracks nested deeper than
// kMaxNesting; a keyframe sub-record that runs past its keyframe's length; a
// record length (or keyframe length) past the end of the file. The movie then
// keeps what was read before that point and says why it stopped (`problem`). A
// track stays once its begin and end are read, its missing counts reading as
// 0, so a file cut inside its root track's keyframes still has its duration. A
// keyframe stays once its fixed fields are read, a symbol once its bounds are,
// an element once its matrix is.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/moo/MooMovie.h"
#include "timeline/StringUtil.h"

class MooReader {
 public:
  enum class ElementPictures {
    Load,  // needs GDI+ started by the caller
    Skip,  // no element gets an image or a kind: reads only the records
  };
  // What the movie keeps. RootSpan walks the records just as Everything does,
  // stopping where it stops, but keeps only the root track's depth, begin and
  // end and why reading stopped: keyframes, child tracks, symbols and the
  // colour are passed over (no element picture is loaded), so the read holds
  // no memory that grows with the file.
  enum class Content { Everything, RootSpan };

  static constexpr int kMaxNesting = 64;

  explicit MooReader(ElementPictures pictures = ElementPictures::Load, Content content = Content::Everything)
      : pictures_(pictures), content_(content) {}

  // The movie of folder + fileName (the path narrowed in the process code page;
  // '\' and '/' both separate folders), or null when the file cannot be opened
  // or does not start with the signature. The file is closed before it returns.
  std::unique_ptr<MooMovie> Load(const std::u16string& folder, const std::u16string& fileName);

  // Whether an element picture of the last file read carries placeholder text.
  bool HasPlaceholders() const { return placeholders_; }
  // Copied into every keyframe.
  std::uint32_t Reserved() const { return reserved_; }

 private:
  friend class MooRecordReader;

  ElementPictures pictures_;
  Content content_;
  std::uint32_t reserved_ = 0;
  bool placeholders_ = false;
  StringUtil strings_;
};
