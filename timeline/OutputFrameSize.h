#pragma once
// The output picture size, as parameter sets scale their values by it.
#include "platform/des/des.h"

// The frame size of group 0's video format. A group 0 without a full video
// format block (an audio-only timeline) has no size: E_POINTER.
HRESULT GetOutputFrameSize(IAMTimeline* timeline, int* width, int* height);
