// JPEG through libjpeg. Colour, grey and CMYK pictures become 8-bit B, G, R,
// A with opaque alpha. Scan data that ends early, runs into a marker or does
// not decode is an error (libjpeg would pad the picture with grey, and a
// header that claims more than the data holds would be padded to its full
// size); warnings about harmless extras (stray bytes between markers, a
// damaged colour profile) are passed over, as viewers do.
#include <csetjmp>
#include <cstdio>
#include <string>

#include "platform/gdiplus/PictureCodecs.h"

// After the layer's headers: libjpeg defines TRUE and FALSE as macros, with the
// values the layer's constants have. It needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

namespace platform::picture {
namespace {

// Progressive pictures may carry any number of scans; real ones have a dozen.
constexpr int kMaxScans = 1000;
// libjpeg's whole-picture buffers (progressive coefficients) per allowed pixel.
constexpr std::uint64_t kWorkBytesPerPixel = 16;

[[noreturn]] void Corrupt(const std::string& what) { throw PictureError(PictureFault::Corrupt, "JPEG: " + what); }

bool IsFrameMarker(std::uint8_t marker) {
  // SOF0..SOF15, leaving out DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

struct ErrorManager {
  jpeg_error_mgr base;
  jpeg_progress_mgr progress;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
  cinfo->err->format_message(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings of missing or corrupt scan data: libjpeg goes on with grey.
bool IsDamagedData(int code) {
  switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC: return true;
    default: return false;
  }
}

void OnMessage(j_common_ptr cinfo, int level) {
  if (level == -1 && IsDamagedData(cinfo->err->msg_code)) OnError(cinfo);
}

void OnOutput(j_common_ptr) {}

void OnProgress(j_common_ptr cinfo) {
  auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (dinfo->input_scan_number > kMaxScans) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxScans);
    std::longjmp(errors->jump, 1);
  }
}

struct Decompressor {
  jpeg_decompress_struct cinfo{};
  ErrorManager errors{};
  Decompressor() {
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    errors.base.output_message = OnOutput;
    errors.progress.progress_monitor = OnProgress;
  }
  ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
};

// The largest reduction (1/8, 1/4, 1/2) whose size is still at least the size
// asked for.
unsigned ScaleDenominator(std::uint32_t width, std::uint32_t height, const DecodeOptions& options) {
  if (options.atLeastWidth == 0 || options.atLeastHeight == 0) return 1;
  for (unsigned d : {8u, 4u, 2u}) {
    if ((width + d - 1) / d >= options.atLeastWidth && (height + d - 1) / d >= options.atLeastHeight) return d;
  }
  return 1;
}

// CMYK as Adobe writes it (inverted), or plain.
void CmykRowToBgra(const std::uint8_t* cmyk, std::uint8_t* bgra, std::uint32_t width, bool inverted) {
  for (std::uint32_t x = 0; x < width; ++x, cmyk += 4, bgra += 4) {
    int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    bgra[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
    bgra[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    bgra[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
    bgra[3] = 255;
  }
}

// libjpeg reports errors by a jump back here: everything with a destructor
// lives in the caller, so the jump skips no object's end. False with the
// message set on failure.
bool DecodeInto(Decompressor& d, std::span<const std::uint8_t> bytes, const DecodeOptions& options,
                DecodedPicture& picture, std::vector<std::uint8_t>& cmykRow) {
  jpeg_decompress_struct& cinfo = d.cinfo;
  if (setjmp(d.errors.jump)) return false;
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &d.errors.progress;
  cinfo.mem->max_memory_to_use = static_cast<long>(options.limits.maxPixels * kWorkBytesPerPixel);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);

  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_RGB:
    case JCS_YCbCr: cinfo.out_color_space = JCS_EXT_BGRA; break;
    case JCS_CMYK:
    case JCS_YCCK: cinfo.out_color_space = JCS_CMYK; break;
    default: std::snprintf(d.errors.message, sizeof d.errors.message, "unsupported colour space"); return false;
  }
  cinfo.scale_num = 1;
  cinfo.scale_denom = ScaleDenominator(cinfo.image_width, cinfo.image_height, options);
  jpeg_start_decompress(&cinfo);

  picture.width = cinfo.output_width;
  picture.height = cinfo.output_height;
  const std::size_t stride = std::size_t{picture.width} * 4;
  // Rows are added as they decode: a picture that fails early has not had
  // the whole size it claims written.
  picture.bgra.reserve(stride * picture.height);
  if (cmyk) cmykRow.resize(stride);
  while (cinfo.output_scanline < cinfo.output_height) {
    picture.bgra.resize(stride * (cinfo.output_scanline + 1));
    std::uint8_t* row = picture.bgra.data() + stride * cinfo.output_scanline;
    JSAMPROW target = cmyk ? cmykRow.data() : row;
    jpeg_read_scanlines(&cinfo, &target, 1);
    if (cmyk) CmykRowToBgra(cmykRow.data(), row, picture.width, cinfo.saw_Adobe_marker);
  }
  // The rest of the file (its end marker included) is not needed.
  jpeg_abort_decompress(&cinfo);
  return true;
}

}  // namespace

PictureHeader ReadJpegHeader(ByteSource& source, const PictureLimits& limits) {
  // Walks the markers after the start marker up to the frame header, skipping
  // stray bytes between markers as libjpeg does.
  SourceCursor cursor(source, 2);
  for (;;) {
    std::uint8_t byte = 0;
    do {
      if (!cursor.Next(byte)) Corrupt("no frame header before the end of the file");
    } while (byte != 0xFF);
    do {
      if (!cursor.Next(byte)) Corrupt("no frame header before the end of the file");
    } while (byte == 0xFF);
    const std::uint8_t marker = byte;
    if (marker == 0x00) continue;  // a stuffed byte, no marker
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // markers without a length
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) Corrupt("no frame header before the data");

    std::uint8_t field[8];
    source.ReadExact(cursor.position(), {field, 2}, "JPEG marker");
    const unsigned length = (unsigned{field[0]} << 8) | field[1];
    if (length < 2) Corrupt("invalid marker length");
    if (IsFrameMarker(marker)) {
      if (length < 8) Corrupt("short frame header");
      source.ReadExact(cursor.position() + 2, {field, 6}, "JPEG frame header");
      const std::uint32_t height = (std::uint32_t{field[1]} << 8) | field[2];
      const std::uint32_t width = (std::uint32_t{field[3]} << 8) | field[4];
      if (height == 0) throw PictureError(PictureFault::Unsupported, "JPEG: height given after the data");
      if (width == 0) Corrupt("width 0");
      CheckDimensions(width, height, limits, "JPEG");
      return {PictureFormat::Jpeg, width, height};
    }
    cursor.Skip(length);
  }
}

DecodedPicture DecodeJpeg(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
  MemorySource source(bytes);
  ReadJpegHeader(source, options.limits);
  Decompressor d;
  DecodedPicture picture{PictureFormat::Jpeg, 0, 0, {}};
  std::vector<std::uint8_t> cmykRow;
  if (!DecodeInto(d, bytes, options, picture, cmykRow)) Corrupt(d.errors.message);
  return picture;
}

}  // namespace platform::picture
