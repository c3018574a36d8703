#pragma once

#include "engine/core/dimension2d.h"
#include "engine/core/vector3d.h"
#include "engine/core/vitrelTypes.h"
#include "engine/video/SColor.h"

/// One game particle, kept in a slot of the shared pool (`CParticleArray`). Times are in ms,
/// velocities per ms, spin angles in radians, rotation angles and the quad rotation in degrees.
struct SFpsParticle
{
    /// World space when the system's particles are global, else node space.
    vitrel::core::vector3d<vitrel::f32> position;
    /// `position` before the current step's motion; kept only while directional rotation is on.
    vitrel::core::vector3d<vitrel::f32> lastPosition;
    vitrel::core::vector3d<vitrel::f32> velocity;
    /// Emission time.
    vitrel::u32 startTime = 0;
    /// The particle dies once the time passes this.
    vitrel::u32 endTime = 0;
    /// The current colour, used as the vertex colour.
    vitrel::video::SColor color;
    /// The colour at emission; recaptured when a fade-out window starts.
    vitrel::video::SColor startColor;
    /// The velocity at emission; recaptured when a gravity window starts.
    vitrel::core::vector3d<vitrel::f32> startVelocity;
    /// Spin of the quad about the view axis.
    vitrel::f32 spinAngle = 0.0f;
    /// Spin added over the spin window.
    vitrel::f32 spinRange = 0.0f;
    /// `spinAngle` when the spin window started.
    vitrel::f32 spinStartAngle = 0.0f;
    /// Degrees about X, Y and Z reached at the end of the rotation window.
    vitrel::core::vector3d<vitrel::f32> rotationSpeed;
    /// Degrees about X, Y and Z applied so far in the rotation window.
    vitrel::core::vector3d<vitrel::f32> rotationAngle;
    /// Quad width and height.
    vitrel::core::dimension2d<vitrel::f32> size;
    /// Change of width and height over the size window.
    vitrel::core::dimension2d<vitrel::f32> sizeRange;
    /// `size` when the size window started.
    vitrel::core::dimension2d<vitrel::f32> startSize;
    /// Fixed rotation of the quad, degrees.
    vitrel::f32 initialRotation = 0.0f;
};
