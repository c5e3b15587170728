#pragma once
// Writes a style folder from its manifest: overlay animations (.moo files with
// their element pictures), MP3 sounds, pictures, sample movies, scrambled text
// styles and DDS textures. Every file is written whole (a temporary name beside
// it, then a rename), and the same manifest gives the same bytes on every run:
// whatever a file's content varies by is seeded from its name.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "styles/tools/FolderManifest.h"

namespace style_folder {

// Writes every file into `folder`, making the folders it needs. Throws
// std::runtime_error naming the file that could not be written; files written
// before it stay.
void WriteStyleFolder(const FolderManifest& manifest, const std::filesystem::path& folder);

// The seed of a generated file's content: FNV-1a of its name.
std::uint32_t NameSeed(std::string_view name);

}  // namespace style_folder
