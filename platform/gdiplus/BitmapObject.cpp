/*
 * Loads a file-backed bitmap's pixels lazily. FromFile reads only the header and leaves pixels_
 * null. Pixels decodes on its first call and caches either the surface or the PictureError.
 * PixelsToDrawOn additionally marks the pixels as no longer matching the file. Thumbnail either
 * decodes a JPEG at reduced scale or uses Pixels, then area-resamples into a new bitmap that owns
 * its own pixels.
 */
#include "platform/gdiplus/BitmapObject.h"

#include "platform/gdiplus/DecodeCount.h"
#include "platform/gdiplus/Resample.h"

namespace platform::gdiplus {
namespace {

std::shared_ptr<Surface> SurfaceOf(picture::DecodedPicture picture) {
  return Surface::Adopt(static_cast<int>(picture.width), static_cast<int>(picture.height), std::move(picture.bgra));
}

}  // namespace

std::unique_ptr<BitmapObject> BitmapObject::FromFile(const std::string& nativePath) {
  const picture::PictureHeader header = picture::ReadPictureFileHeader(nativePath);
  // A null surface marks the undecoded state that Pixels resolves later.
  auto bitmap = std::make_unique<BitmapObject>(static_cast<int>(header.width), static_cast<int>(header.height), nullptr);
  bitmap->path_ = nativePath;
  bitmap->format_ = header.format;
  return bitmap;
}

std::unique_ptr<BitmapObject> BitmapObject::On(std::shared_ptr<Surface> pixels) {
  const int width = pixels->width(), height = pixels->height();
  return std::make_unique<BitmapObject>(width, height, std::move(pixels));
}

const std::shared_ptr<Surface>& BitmapObject::Pixels() {
  if (pixels_) return pixels_;
  // The stored error is rethrown, so a failed file is neither decoded nor counted a second time.
  if (failure_) throw *failure_;
  try {
    // The count rises before decoding, so a decode that fails still counts once.
    CountDecode();
    picture::DecodedPicture picture = picture::DecodePictureFile(path_);
    // The file is checked against the size read at open, since callers have already been given
    // that size.
    if (picture.width != static_cast<std::uint32_t>(width_) || picture.height != static_cast<std::uint32_t>(height_))
      throw picture::PictureError(picture::PictureFault::Corrupt, path_ + ": the picture changed since it was opened");
    pixels_ = SurfaceOf(std::move(picture));
  } catch (const picture::PictureError& e) {
    failure_ = e;
    throw;
  }
  return pixels_;
}

const std::shared_ptr<Surface>& BitmapObject::PixelsToDrawOn() {
  const std::shared_ptr<Surface>& pixels = Pixels();
  // The flag is set only after Pixels succeeds; if Pixels throws, the bitmap stays unmarked.
  drawnOn_ = true;
  return pixels;
}

std::unique_ptr<BitmapObject> BitmapObject::Thumbnail(int width, int height) {
  std::shared_ptr<Surface> source;
  const bool sameSize = width == width_ && height == height_;
  // Drawn-on pixels would differ from the file, and a same-size request resamples the full picture
  // exactly. So only an untouched, undamaged JPEG file takes the reduced decode.
  if (!path_.empty() && !drawnOn_ && !failure_ && format_ == picture::PictureFormat::Jpeg && !sameSize) {
    picture::DecodeOptions options;
    options.atLeastWidth = static_cast<std::uint32_t>(width);
    options.atLeastHeight = static_cast<std::uint32_t>(height);
    CountDecode();
    source = SurfaceOf(picture::DecodePictureFile(path_, options));
  }
  // This fallback may throw PictureError, which becomes the thumbnail's failure status.
  if (!source) source = Pixels();
  return On(Surface::Adopt(width, height, ResampleArea(*source, width, height)));
}

}  // namespace platform::gdiplus
