#pragma once
// The five compositors the engine owns, run in this order by the compositor
// step: pictures, flat effects over segments, decaying and one-off effects on
// musical events, effects over the whole movie.
#include "engine/effects/Compositor.h"
#include "engine/effects/DecayComp.h"
#include "engine/effects/FlatComp.h"
#include "engine/effects/GlobalComp.h"
#include "engine/effects/ImageComp.h"
#include "engine/effects/OneOffComp.h"
