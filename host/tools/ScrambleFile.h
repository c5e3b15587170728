#pragma once
// Scrambles a plain XML file for a style folder with the key table the style
// modules unscramble with.
#include <filesystem>
#include <string>

// Writes `plain` (which must begin with "<?xml") XORed with the key table to
// `scrambled`, whole or not at all: the bytes go to a new file beside it,
// which then replaces `scrambled`. On failure nothing is left behind and
// `error` says why.
bool ScrambleFile(const std::filesystem::path& plain, const std::filesystem::path& scrambled, std::string& error);
