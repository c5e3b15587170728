#pragma once
// Two reads of the host's application info that the picture compositor makes
// on its own: the video data and the user's random seed. Nothing here throws;
// whatever the host cannot give reads as empty or 0.
#include "engine/HostDataRef.h"
#include "platform/host/hostcom.h"

// The host's video data, in a holder that gives it back when its last copy
// goes. Empty when the host gives no media data, no video data or data of
// another kind.
HostDataRef<IVideoData> GetVideoData(IZRAppInfo* appInfo);

// The random seed of the user's preferences as the host gives it (not reduced
// as the construction reduces it); 0 when the host offers no preferences or
// cannot read the seed.
DWORD GetPreferencesSeed(IZRAppInfo* appInfo);
