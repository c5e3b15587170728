#pragma once
// What the text object asks of the files its style folder names: whether they
// are there, and how long a video runs. Paths are wide Windows paths.
#include <string_view>

// Whether `path`, narrowed in the process's multibyte code page, names an
// existing file: not a folder, nor anything that opens as a missing file (a
// named pipe, a device).
bool IsExistingFile(std::u16string_view path);

// Whether `path` (narrowed alike; a trailing separator is allowed) names an
// existing folder: where it does not, no file below it exists either.
bool IsExistingFolder(std::u16string_view path);

// The length in seconds of the first video stream of the file, as the media
// detector reports it; -1 when the detector cannot be created, cannot read
// the file or finds no video stream.
double VideoStreamLength(std::u16string_view path);
