#pragma once
// What a timeline build hands to every writer and effect parameter set below it.
#include "platform/base/types.h"

struct WriteOptions {
  LONG preview = 0;      // only the low byte is read, as a flag
  LONG aspectCode = -1;  // 1: a 16:9 picture, anything else 4:3; -1 in preview

  bool IsPreview() const { return (preview & 0xFF) != 0; }
};
