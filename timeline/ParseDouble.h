#pragma once
// Numbers in style-folder files, read as the Windows C runtime's atof reads
// them, whatever this process's C library would do.
#include <string_view>

// The text in the multibyte code page (_getmbcp), cut to its first 255 bytes,
// read as: leading white space, an optional sign, digits with at most one
// point, an optional exponent ("e", "E", "d" or "D", a sign, digits); the
// rest is ignored, and a text without digits there is 0. "nan", "inf" and
// hexadecimal forms are not numbers (0). Too large a number is infinite, too
// small 0.
double ParseDouble(std::u16string_view text);
