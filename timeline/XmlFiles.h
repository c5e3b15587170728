#pragma once
// Style-folder files as bytes: plain XML or scrambled with the key table
// (UnscrambleKey.h). A scrambled file is any file whose first five bytes are
// not "<?xml"; byte i of its plain text is byte i of the file XOR key[i mod
// the key's length], with no header, length or checksum.
//
// Paths are wide Windows paths ('\' or '/'), opened through the layer's
// stream calls. Nothing here throws.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Each unit up to the first zero narrowed on its own as the C runtime's "C"
// locale does: units 0-255 become the same byte, any other `unmapped`.
std::string NarrowEachUnit(std::u16string_view text, char unmapped);

// The path with every character that has no single-byte form as '-'.
std::string NarrowPath(std::u16string_view path);

// +1 when the file begins with "<?xml", 0 when it does not (a file shorter
// than five bytes included), -1 when it cannot be opened.
int IsPlainXml(std::u16string_view path);

// The whole file followed by two zero bytes, with `length` the file's length;
// empty, with `length` 0, when the file cannot be opened, is empty, reads
// short or does not fit in memory.
std::vector<std::uint8_t> ReadWholeFile(std::u16string_view path, std::size_t& length);

// ReadWholeFile with the file's bytes XORed with `key`; empty, with `length`
// left as it was, when ReadWholeFile gives nothing.
std::vector<std::uint8_t> ReadAndUnscramble(std::u16string_view path, std::size_t& length,
                                            std::span<const std::uint8_t> key);

// IsPlainXml and, for a file that is not plain, ReadAndUnscramble, on one
// opening of the file: the result is IsPlainXml's; only when it is 0 are
// `plain` and `length` what ReadAndUnscramble gives (`plain` empty and
// `length` left as it was when the file cannot be read whole).
int ReadUnlessPlainXml(std::u16string_view path, std::vector<std::uint8_t>& plain, std::size_t& length,
                       std::span<const std::uint8_t> key);

// destination[i] = key[i mod key length] XOR source[i] for every byte of
// `destination` (the two may be the same bytes; `source` is at least as long).
// An empty key copies.
void XorWithKey(std::span<std::uint8_t> destination, std::span<const std::uint8_t> source,
                std::span<const std::uint8_t> key);
