// Writes the DDS reader's seed files into the folder named on the command
// line: small images in both kinds the writer makes, and spoilt copies.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/d3dx9/DdsFile.h"

using namespace platform::d3dx9;

namespace {

// Any existing file of that name is replaced, and the temporary stream closes at the end of the
// statement.
void Save(const std::filesystem::path& folder, const char* name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(folder / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    // Exit code 2 marks a usage error.
    return 2;
  }
  std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  // A 3 × 2 image with alpha, four bytes per pixel, needs 24 bytes. They are filled with 0, 11, …,
  // 253.
  TextureImage image{3, 2, true, {}};
  for (int i = 0; i < 3 * 2 * 4; ++i) image.pixels.push_back(static_cast<std::uint8_t>(i * 11));
  auto alpha = WriteDds(image);
  Save(folder, "alpha.dds", alpha);
  image.hasAlpha = false;
  // Every fourth byte from index 3 is an alpha byte. It is set to 255 so the opaque copy carries
  // no real alpha.
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  Save(folder, "opaque.dds", WriteDds(image));
  auto truncated = alpha;
  // Dropping the last 5 bytes leaves the pixel data short of what the header promises.
  truncated.resize(truncated.size() - 5);
  Save(folder, "truncated.dds", truncated);
  auto compressed = alpha;
  const std::uint32_t fourCC = 0x4, dxt1 = 0x31545844;
  // In a DDS file, offset 80 holds the pixel-format flags and 84 the four-character code. The
  // header then claims a compressed format while the pixel bytes stay uncompressed.
  std::memcpy(&compressed[80], &fourCC, 4);
  std::memcpy(&compressed[84], &dxt1, 4);
  Save(folder, "compressed.dds", compressed);
  return 0;
}
