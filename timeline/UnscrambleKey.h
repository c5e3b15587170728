#pragma once
// The key table of scrambled style-folder files.
#include <cstdint>
#include <span>

// The 1024 bytes with which the style folders' scrambled files are XORed
// (XorWithKey, XmlFiles.h), byte i of a file with byte i mod 1024 of the key.
std::span<const std::uint8_t> UnscrambleKey();
