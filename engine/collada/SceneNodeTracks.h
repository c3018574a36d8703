/*
 * Composes the tracks that animate scene nodes purely as alias templates, with no code of their
 * own. A mixin written for the key type K is wrapped in CApplyValueEx together with the value type
 * it works on, and that in CVirtualEx. Rotations use core::quaternion as the value type, positions
 * and scales core::vector3d<float>.
 */
#pragma once

#include "engine/collada/CVirtualEx.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector3d.h"

// The members of the track family that animate scene nodes: rotations (quaternion and axis-angle
// keys), whole and per-component positions and scales, each for float, 16-bit and 8-bit keys.

namespace vitrel
{
namespace collada
{
namespace animation_track
{

template <class K>
using SceneNodeQuaternionTrack = CVirtualEx<CApplyValueEx<core::quaternion, CSceneNodeQuaternionMixin<K>>>;
// The value is a quaternion here too, although the keys are axis-angle; only the mixin differs
// from the track above.
template <class K>
using SceneNodeQuaternionAngleTrack =
    CVirtualEx<CApplyValueEx<core::quaternion, CSceneNodeQuaternionAngleMixin<K>>>;
template <class K>
using SceneNodePositionTrack = CVirtualEx<CApplyValueEx<core::vector3d<float>, CSceneNodePositionMixin<K>>>;
// The axis index passed beside the component type must match it: 0 for X, 1 for Y, 2 for Z.
template <class K>
using SceneNodePositionXTrack = CVirtualEx<
    CApplyValueEx<core::vector3d<float>, CSceneNodePositionComponentMixin<CSceneNodePositionXEx<K>, 0, K>>>;
template <class K>
using SceneNodePositionYTrack = CVirtualEx<
    CApplyValueEx<core::vector3d<float>, CSceneNodePositionComponentMixin<CSceneNodePositionYEx<K>, 1, K>>>;
template <class K>
using SceneNodePositionZTrack = CVirtualEx<
    CApplyValueEx<core::vector3d<float>, CSceneNodePositionComponentMixin<CSceneNodePositionZEx<K>, 2, K>>>;
template <class K>
using SceneNodeScaleTrack = CVirtualEx<CApplyValueEx<core::vector3d<float>, CSceneNodeScaleMixin<K>>>;
// Follows the numbering of the position components, 0 to 2.
template <class K>
using SceneNodeScaleXTrack = CVirtualEx<
    CApplyValueEx<core::vector3d<float>, CSceneNodeScaleComponentMixin<CSceneNodeScaleXEx<K>, 0, K>>>;
template <class K>
using SceneNodeScaleYTrack = CVirtualEx<
    CApplyValueEx<core::vector3d<float>, CSceneNodeScaleComponentMixin<CSceneNodeScaleYEx<K>, 1, K>>>;
template <class K>
using SceneNodeScaleZTrack = CVirtualEx<
    CApplyValueEx<core::vector3d<float>, CSceneNodeScaleComponentMixin<CSceneNodeScaleZEx<K>, 2, K>>>;

} // namespace animation_track
} // namespace collada
} // namespace vitrel
