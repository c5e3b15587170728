/*
 * Keyframes are the only kind the files hold; their kind code is 2.
 */
#include "engine/moo/MooKeyframe.h"

std::int32_t MooKeyframe::Kind() const { return 2; }
