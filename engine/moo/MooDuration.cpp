/*
 * Answers a .moo file's duration in two ways that must agree. MooDuration uses a reader that skips
 * pictures and keeps only the root span. MooDurationFullRead runs a full read inside a GDI+
 * session it opens itself. Both reduce the movie to root end minus begin, or -1.
 */
#include "engine/moo/MooDuration.h"

#include <new>

#include "engine/moo/MooReader.h"
#include "platform/gdiplus/gdiplus.h"

namespace {

float DurationOf(const std::unique_ptr<MooMovie>& movie) {
  if (!movie || !movie->root) return -1;
  return static_cast<float>(movie->root->end - movie->root->begin);
}

}  // namespace

float MooDuration(const std::u16string& folder, const std::u16string& fileName) {
  try {
    MooReader reader(MooReader::ElementPictures::Skip, MooReader::Content::RootSpan);
    return DurationOf(reader.Load(folder, fileName));
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

float MooDurationFullRead(const std::u16string& folder, const std::u16string& fileName) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  const bool started = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  float result = -1;
  {
    // The reader and the movie, whose images hold GDI+ bitmaps and graphics, are both freed inside
    // this scope, before GdiplusShutdown runs.
    MooReader reader;
    result = DurationOf(reader.Load(folder, fileName));
  }
  if (started) Gdiplus::GdiplusShutdown(token);
  return result;
}
