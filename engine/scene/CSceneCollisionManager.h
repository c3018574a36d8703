#pragma once

#include "engine/core/aabbox3d.h"
#include "engine/core/matrix4.h"
#include "engine/scene/ISceneCollisionManager.h"

#include <cstdint>
#include <vector>

namespace vitrel
{
namespace video
{
class IVideoDriver;
}
namespace scene
{

class CSceneManager;

/// The scene manager's collision manager: picking by bounding boxes, screen projection, segment
/// tests against triangles and ellipsoid collide-and-slide. Ellipsoid collisions are computed in
/// ellipsoid space, world coordinates divided component-wise by the radii, where the ellipsoid is
/// a unit sphere. Starts with one reference, the manager's. One shared triangle buffer serves every
/// query, so a manager answers one query at a time (main thread).
class CSceneCollisionManager : public ISceneCollisionManager
{
public:
    /// What one ellipsoid collision carries through its steps.
    struct SCollisionData
    {
        /// The ellipsoid's radii, world units.
        core::vector3d<float> eRadius;
        /// Movement and start of the current pass, world units.
        core::vector3d<float> R3Velocity;
        core::vector3d<float> R3Position;
        /// Movement, its direction (zero stays zero) and start of the current step, ellipsoid space.
        core::vector3d<float> velocity;
        core::vector3d<float> normalizedVelocity;
        core::vector3d<float> basePoint;
        /// A hit was accepted in the current step.
        bool foundCollision = false;
        /// Distance travelled to the accepted hit, ellipsoid space.
        float nearestDistance = 0.0f;
        /// Contact point and triangle of the accepted hit, ellipsoid space.
        core::vector3d<float> intersectionPoint;
        core::triangle3d<float> intersectionTriangle;
        /// How many nearer hits were accepted since the count was last cleared.
        std::int32_t triangleHits = 0;
        /// The very-close distance of the slide, ellipsoid space.
        float slidingSpeed = 0.0f;
        /// The world's triangles (not held).
        ITriangleSelector* selector = nullptr;
    };

    /// `manager` is not held (it owns this object); `driver` is grabbed.
    CSceneCollisionManager(CSceneManager* manager, video::IVideoDriver* driver);
    ~CSceneCollisionManager() override;

    bool getCollisionPoint(const core::line3d<float>& ray, ITriangleSelector* selector,
                           core::vector3d<float>& outCollisionPoint,
                           core::triangle3d<float>& outTriangle) override;
    core::vector3d<float> getCollisionResultPosition(
        ITriangleSelector* selector, const core::vector3d<float>& position,
        const core::vector3d<float>& radius, const core::vector3d<float>& velocity,
        core::triangle3d<float>& outTriangle, bool& outFalling, float slidingSpeed = 0.0005f,
        const core::vector3d<float>& gravity = core::vector3d<float>(0.0f, 0.0f, 0.0f)) override;
    core::line3d<float> getRayFromScreenCoordinates(core::position2d<int> position,
                                                    ICameraSceneNode* camera = nullptr) override;
    core::position2d<int> getScreenCoordinatesFrom3DPosition(const core::vector3d<float>& position,
                                                             ICameraSceneNode* camera = nullptr) override;
    ISceneNode* getSceneNodeFromScreenCoordinatesBB(core::position2d<int> position, int idBitMask = 0,
                                                    bool noDebugObjects = false) override;
    ISceneNode* getSceneNodeFromRayBB(const core::line3d<float>& ray, int idBitMask = 0,
                                      bool noDebugObjects = false, ISceneNode* root = nullptr) override;
    ISceneNode* getSceneNodeFromCameraBB(ICameraSceneNode* camera, int idBitMask = 0,
                                         bool noDebugObjects = false) override;

    /// Solves qa·t² + qb·t + qc = 0 for the smallest root strictly between 0 and `maxR`; false,
    /// `root` untouched, when there is none.
    static bool getLowestRoot(float qa, float qb, float qc, float maxR, float* root);

private:
    /// Depth-first walk of `root`'s descendants in child order, a node before its children,
    /// keeping the candidate whose box the ray meets with the smallest distance (measured in the
    /// node's object space; the first met wins a tie).
    void getPickedNodeBB(ISceneNode* root, const core::line3d<float>& ray, int idBitMask, bool noDebugObjects,
                         float& outBestDistance, ISceneNode*& outBestNode);
    core::vector3d<float> collideEllipsoidWithWorld(ITriangleSelector* selector,
                                                    const core::vector3d<float>& position,
                                                    const core::vector3d<float>& radius,
                                                    const core::vector3d<float>& velocity, float slidingSpeed,
                                                    const core::vector3d<float>& gravity,
                                                    core::triangle3d<float>& outTriangle, bool& outFalling);
    /// One pass of at most six steps (depths 0 to 5), in ellipsoid space.
    core::vector3d<float> collideWithWorld(int recursionDepth, SCollisionData& colData,
                                           core::vector3d<float> pos, core::vector3d<float> vel);
    /// Sweeps the record's unit sphere along its velocity against one triangle (ellipsoid space)
    /// and keeps the hit when it is the nearest of the step.
    static void testTriangleIntersection(SCollisionData* colData, const core::triangle3d<float>& triangle);
    /// Sizes the triangle buffer for `selector` and lets it fill the buffer for `box`; returns how
    /// many triangles may be read, never more than the room it was given.
    std::int32_t fetchTriangles(ITriangleSelector* selector, const core::aabbox3d<float>& box,
                                const core::CMatrix4<float>* transform);

    CSceneManager* m_sceneManager;
    video::IVideoDriver* m_driver;
    std::vector<core::triangle3d<float>> m_triangles;
};

} // namespace scene
} // namespace vitrel
