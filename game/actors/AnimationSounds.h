#pragma once

#include "engine/core/vector3d.h"

/// Plays the sound an animation event names, at `position`: a name beginning "SFX_" or "sfx_" is a
/// sound and one beginning "ENV_" or "env_" a sound-pack event, each played under the whole name in
/// lower case through the sound services. Other names (and null) play nothing. Returns whether a
/// sound was asked for.
bool PlayAnimationEventSound(const char* name, const vitrel::core::vector3d<float>& position);
