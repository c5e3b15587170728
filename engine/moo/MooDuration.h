#pragma once
// The length of an overlay animation: the root track's end minus its begin, in
// seconds, or -1 when the file cannot be opened, does not start with the
// signature or holds no track. Callers name the file with its ".moo".
#include <string>

// Reads only the records' structure and keeps only the root track's span: no
// keyframe, track or symbol is kept, no element picture is opened or decoded,
// and GDI+ is not needed. Never throws.
float MooDuration(const std::u16string& folder, const std::u16string& fileName);

// The straightforward read that MooDuration must always agree with: GDI+
// started for the call, the whole file read with every element picture loaded,
// drawn and classified, and everything freed again. A start-up of GDI+ that
// fails leaves the pictures unloadable and the duration answered. Kept as the
// oracle of the tests and the benchmark.
float MooDurationFullRead(const std::u16string& folder, const std::u16string& fileName);
