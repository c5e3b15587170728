#pragma once
// The picture of one .moo element, drawn at 1:1 into a zero-filled 32-bit ARGB
// buffer of its own (stride 4 x width), with the GDI+ bitmap and graphics that
// stay on that buffer. Everything is freed with the object, graphics first and
// the buffer last. The buffer comes zeroed from calloc: a large one is memory
// the system maps only where the picture is drawn, so a header that promises
// a large picture with data that does not decode costs no time to fill.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "engine/moo/PlaceholderKind.h"
#include "platform/gdiplus/gdiplus.h"

class MooElementImage {
 public:
  // Loads the picture with GDI+ (which the caller has started). A picture GDI+
  // cannot open, or one too large to hold, gives an image of 0 x 0; one that
  // opens but cannot be decoded keeps its size and stays transparent black.
  static MooElementImage Load(const std::u16string& path);

  MooElementImage(MooElementImage&& other) noexcept
      : buffer_(std::move(other.buffer_)),
        size_(std::exchange(other.size_, 0)),
        bitmap_(std::move(other.bitmap_)),
        graphics_(std::move(other.graphics_)),
        width_(other.width_),
        height_(other.height_) {}
  // The bitmap points into the buffer, so the two never change owners apart.
  MooElementImage& operator=(MooElementImage&&) = delete;

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  // Rows of B, G, R, A bytes, top row first.
  std::span<const std::uint8_t> pixels() const { return {buffer_.get(), size_}; }
  PlaceholderKind Classify() const { return ClassifyPlaceholder(pixels()); }

 private:
  MooElementImage() = default;

  struct Free {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<std::uint8_t[], Free> buffer_;
  std::size_t size_ = 0;
  std::unique_ptr<Gdiplus::Bitmap> bitmap_;
  std::unique_ptr<Gdiplus::Graphics> graphics_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
};
