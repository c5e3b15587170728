// A module built like the style modules (hidden visibility, symbols bound inside)
// that tells which kind of data processor it was given, with the checked casts
// the engine uses on the host's objects.
#include <typeinfo>

#include "platform/host/dataprocessors.h"

extern "C" __attribute__((visibility("default"))) int KindCheckOf(IZRDataProcessor* object) {
  try {
    (void)dynamic_cast<IVideoData&>(*object);
    return 1;
  } catch (const std::bad_cast&) {
  }
  if (dynamic_cast<IMusicData*>(object)) return 2;
  if (dynamic_cast<IZRInterfaceObjectFactory*>(object)) return 3;
  return 0;
}
