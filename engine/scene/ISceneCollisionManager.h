#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/line3d.h"
#include "engine/core/position2d.h"
#include "engine/core/triangle3d.h"
#include "engine/core/vector3d.h"

namespace vitrel
{
namespace scene
{

class ICameraSceneNode;
class ISceneNode;
class ITriangleSelector;

/// Geometric questions about a scene, answered from the scene graph, camera and driver as they
/// are at the time of the call. One per scene manager, which owns it. Where a camera argument is
/// null the manager's active camera is used, unless an operation says otherwise.
class ISceneCollisionManager : public virtual IReferenceCounted
{
public:
    /// The hit of `ray` nearest to its start among the selector's triangles: true with the point
    /// and the triangle written; false, outputs untouched, without a selector or a hit. Hits at
    /// either end of the segment do not count.
    virtual bool getCollisionPoint(const core::line3d<float>& ray, ITriangleSelector* selector,
                                   core::vector3d<float>& outCollisionPoint,
                                   core::triangle3d<float>& outTriangle) = 0;

    /// Where an ellipsoid with radii `radius` centred at `position` comes to rest after moving by
    /// `velocity`, then by `gravity`, sliding along the selector's triangles. `outFalling` tells
    /// whether the gravity step found nothing to stand on; `outTriangle` is the last triangle hit.
    /// Without a selector, or with a radius component of 0, the position comes back unchanged and
    /// neither output is touched.
    virtual core::vector3d<float> getCollisionResultPosition(
        ITriangleSelector* selector, const core::vector3d<float>& position,
        const core::vector3d<float>& radius, const core::vector3d<float>& velocity,
        core::triangle3d<float>& outTriangle, bool& outFalling, float slidingSpeed = 0.0005f,
        const core::vector3d<float>& gravity = core::vector3d<float>(0.0f, 0.0f, 0.0f)) = 0;

    /// The picking segment through a screen position, from the camera to its far plane; the zero
    /// segment without scene manager, camera, or a viewport of any size.
    virtual core::line3d<float> getRayFromScreenCoordinates(core::position2d<int> position,
                                                            ICameraSceneNode* camera = nullptr) = 0;

    /// The pixel where world point `position` lands, relative to the viewport's own origin, seen
    /// through `camera` (the active camera when null). (−1000, −1000) without scene manager,
    /// driver or camera; (−10000, −10000) for a point behind the camera.
    virtual core::position2d<int> getScreenCoordinatesFrom3DPosition(const core::vector3d<float>& position,
                                                                     ICameraSceneNode* camera = nullptr) = 0;

    /// The node whose bounding box the ray through a screen position meets first, in the whole
    /// scene. An id mask of 0 takes every node, else only nodes sharing a bit with it; with
    /// `noDebugObjects` debug nodes are passed over (their children are still searched).
    virtual ISceneNode* getSceneNodeFromScreenCoordinatesBB(core::position2d<int> position, int idBitMask = 0,
                                                            bool noDebugObjects = false) = 0;

    /// The same for a ray among the descendants of `root` (the scene's root when null); the root
    /// itself is never the answer. Null when the ray meets no box.
    virtual ISceneNode* getSceneNodeFromRayBB(const core::line3d<float>& ray, int idBitMask = 0,
                                              bool noDebugObjects = false, ISceneNode* root = nullptr) = 0;

    /// The same for the line of sight of `camera` up to its far plane; null for a null camera.
    virtual ISceneNode* getSceneNodeFromCameraBB(ICameraSceneNode* camera, int idBitMask = 0,
                                                 bool noDebugObjects = false) = 0;
};

} // namespace scene
} // namespace vitrel
