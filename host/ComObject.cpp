/*
 * Gives an interface ID a readable name for call records and fault subjects. It scans a fixed
 * table of the host's interfaces and otherwise falls back to the platform's text form of the GUID.
 */
#include "host/ComObject.h"

#include "platform/host/hostcom.h"

namespace host {

std::string InterfaceName(REFIID riid) {
  struct Known {
    const IID& iid;
    const char* name;
  };
  static const Known kKnown[] = {
      {IID_IUnknown, "IUnknown"},           {IID_IZRAppInfo, "IZRAppInfo"},
      {IID_IZRMediaData, "IZRMediaData"},   {IID_IZRUserPrefs, "IZRUserPrefs"},
      {IID_IZRSourceList, "IZRSourceList"}, {IID_IZRMediaSource, "IZRMediaSource"},
      {IID_IZRMediaSource2, "IZRMediaSource2"}, {IID_IZRPictureInfo, "IZRPictureInfo"},
      {IID_IZRStyleEvent, "IZRStyleEvent"},
  };
  for (const auto& k : kKnown)
    if (k.iid == riid) return k.name;
  return platform::GuidToString(riid);
}

}  // namespace host
