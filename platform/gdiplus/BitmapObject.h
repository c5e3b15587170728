#pragma once
// The layer's bitmap behind GpBitmap: pixels over memory, or a picture file
// whose header has been read and whose pixels are decoded on first use.
#include <memory>
#include <optional>
#include <string>

#include "platform/gdiplus/PictureFile.h"
#include "platform/gdiplus/Surface.h"

namespace platform::gdiplus {

class BitmapObject : public Gdiplus::GpBitmap {
 public:
  // Reads the picture's header; throws PictureError.
  static std::unique_ptr<BitmapObject> FromFile(const std::string& nativePath);
  static std::unique_ptr<BitmapObject> On(std::shared_ptr<Surface> pixels);

  static BitmapObject& Of(Gdiplus::GpImage* image) {
    return static_cast<BitmapObject&>(static_cast<Gdiplus::GpBitmap&>(*image));
  }

  int width() const { return width_; }
  int height() const { return height_; }
  // The pixels, a file's picture decoded the first time (throws PictureError,
  // again on every later call once decoding failed).
  const std::shared_ptr<Surface>& Pixels();
  // The pixels for drawing on them: from now on they may differ from the file.
  const std::shared_ptr<Surface>& PixelsToDrawOn();
  // A bitmap of exactly this size with pixels of its own, the area average of
  // the picture. A JPEG file's picture that nothing has drawn on is decoded
  // for it at the smallest scale that keeps that size (1/2, 1/4, 1/8), so
  // the thumbnail depends only on the file.
  std::unique_ptr<BitmapObject> Thumbnail(int width, int height);

  BitmapObject(int width, int height, std::shared_ptr<Surface> pixels) : width_(width), height_(height), pixels_(std::move(pixels)) {}

 private:
  int width_;
  int height_;
  std::shared_ptr<Surface> pixels_;  // null until a file's picture is decoded
  std::string path_;
  picture::PictureFormat format_ = picture::PictureFormat::Png;
  std::optional<picture::PictureError> failure_;
  bool drawnOn_ = false;
};

}  // namespace platform::gdiplus
