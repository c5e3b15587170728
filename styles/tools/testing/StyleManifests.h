#pragma once
// The manifests of the six style modules in the source tree, and their folders
// as the build writes them beside the modules. The test executable defines
// ZORAL_STYLES_SOURCE_DIR (the source tree's styles/) and ZORAL_PLAYSET1_FOLDER
// .. ZORAL_PLAYSET6_FOLDER (each module's folder).
#include <filesystem>
#include <string>

#include "platform/win32/codepage.h"
#include "styles/tools/FolderManifest.h"
#include "styles/tools/StyleFolderWriter.h"

namespace style_folder::testing {

inline constexpr int kStyleModules = 6;

// styles/PlaysetN/folder.json, N from 1 to 6.
inline std::filesystem::path ManifestPath(int module) {
  return std::filesystem::path(ZORAL_STYLES_SOURCE_DIR) / ("Playset" + std::to_string(module)) / "folder.json";
}

// "S0000N_PlaysetN", the module's file and folder name.
inline std::string ModuleName(int module) {
  return "S0000" + std::to_string(module) + "_Playset" + std::to_string(module);
}

// The module's folder as the build wrote it beside the module.
inline std::filesystem::path BuiltFolder(int module) {
  static constexpr const char* kFolders[kStyleModules] = {ZORAL_PLAYSET1_FOLDER, ZORAL_PLAYSET2_FOLDER,
                                                          ZORAL_PLAYSET3_FOLDER, ZORAL_PLAYSET4_FOLDER,
                                                          ZORAL_PLAYSET5_FOLDER, ZORAL_PLAYSET6_FOLDER};
  return kFolders[module - 1];
}

// The module's built folder as its style names it: the path, then '\'.
inline std::u16string BuiltStylePath(int module) {
  return platform::Utf8ToWide(BuiltFolder(module).string()) + u"\\";
}

// Writes the module's folder below `parent`, named like the module, and gives
// its path.
inline std::filesystem::path GenerateFolder(const FolderManifest& manifest, const std::filesystem::path& parent) {
  const std::filesystem::path folder = parent / manifest.module;
  WriteStyleFolder(manifest, folder);
  return folder;
}

}  // namespace style_folder::testing
