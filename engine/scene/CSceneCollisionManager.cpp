/*
 * Answers geometric queries on the scene: where a segment hits triangles, how a moving ellipsoid
 * slides along them, which node's box a ray picks, and how screen and world positions map to each
 * other. The triangle queries pull candidates from a selector into one member buffer that the next
 * fetch overwrites, so each result must be used up before another fetch. Ellipsoid movement runs
 * in a space divided by the radii, where the body is a unit sphere, and is scaled back at the end.
 * Picking from the screen or a camera first builds a segment and then hands it to the recursive
 * box search.
 */
#include "engine/scene/CSceneCollisionManager.h"

#include "engine/scene/CSceneManager.h"
#include "engine/scene/SViewFrustum.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/scene/ISceneNode.h"
#include "engine/scene/ITriangleSelector.h"
#include "engine/video/IRenderTarget.h"
#include "engine/video/IVideoDriver.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace vitrel
{
namespace scene
{

namespace
{

/// half + offset as a 32-bit integer. A point close to the camera's plane (W near 0) gives offsets far
/// outside the integer range, and a non-finite point none at all: those saturate, and NaN lands off
/// screen, rather than overflowing the conversion or the sum.
int screenCoordinate(int half, float offset)
{
    // NaN fails both range comparisons below and would reach the integer conversion, so it is
    // caught first.
    if (std::isnan(offset))
        return -10000;
    // The sum is taken in double, which holds both integer limits exactly; a float would round
    // INT_MAX up and let an out-of-range value through to the cast.
    const double sum = static_cast<double>(half) + static_cast<double>(offset);
    if (sum >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (sum <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(sum);
}

/// `v` scaled to unit length; a zero vector stays zero.
core::vector3d<float> normalised(core::vector3d<float> v)
{
    return v.normalize();
}

/// The normal the collision tests use for triangle (A, B, C): (C − A) × (B − A), normalised.
core::vector3d<float> collisionNormal(const core::triangle3d<float>& t)
{
    // The operand order sets which side is the front. A = (0,0,0), B = (1,0,0), C = (0,1,0) gives
    // (0,0,−1). A triangle without area gives the zero vector.
    return normalised((t.pointC - t.pointA).crossProduct(t.pointB - t.pointA));
}

/// True when `point`, in the plane of triangle (a, b, c), lies inside it: the barycentric sign test,
/// which counts points on the border as outside.
bool isPointInsideByBarycentricSigns(const core::vector3d<float>& point, const core::vector3d<float>& a,
                                     const core::vector3d<float>& b, const core::vector3d<float>& c)
{
    const core::vector3d<float> f = b - a;
    const core::vector3d<float> g = c - a;
    const float ff = f.dotProduct(f);
    const float fg = f.dotProduct(g);
    const float gg = g.dotProduct(g);
    const core::vector3d<float> p = point - a;
    const float pf = p.dotProduct(f);
    const float pg = p.dotProduct(g);
    // x and y are the barycentric weights of b and c multiplied by the determinant ff·gg − fg²,
    // which saves a division; z is negative while their sum stays below that determinant. With a =
    // (0,0,0), b = (4,0,0), c = (0,4,0), the point (1,1,0) gives x = y = 64 and z = 128 − 256 =
    // −128, inside; (3,3,0) gives x = y = 192 and z = 128, outside.
    const float x = pf * gg - pg * fg;
    const float y = pg * ff - pf * fg;
    const float z = x + y - (ff * gg - fg * fg);
    return std::signbit(z) && !std::signbit(x) && !std::signbit(y);
}

} // namespace

// The driver is grabbed here and dropped in the destructor, so it outlives this object. No
// reference is taken on the manager.
CSceneCollisionManager::CSceneCollisionManager(CSceneManager* manager, video::IVideoDriver* driver)
    : IReferenceCounted(1), m_sceneManager(manager), m_driver(driver)
{
    if (m_driver)
        m_driver->grab();
}

CSceneCollisionManager::~CSceneCollisionManager()
{
    if (m_driver)
        m_driver->drop();
}

// Fills m_triangles from the selector and returns how many entries are valid. Entries past that
// count may be left over from earlier calls, and a reference into the buffer must not be kept
// across another fetch, since resizing can move it.
std::int32_t CSceneCollisionManager::fetchTriangles(ITriangleSelector* selector,
                                                    const core::aabbox3d<float>& box,
                                                    const core::CMatrix4<float>* transform)
{
    // Resizing keeps the capacity, so the buffer is reallocated only when a selector holds more
    // triangles than any before it.
    const std::int32_t room = std::max<std::int32_t>(0, selector->getTriangleCount());
    m_triangles.resize(static_cast<std::size_t>(room));
    std::int32_t written = 0;
    selector->getTriangles(m_triangles.data(), room, written, box, transform);
    // A selector that claims more than the room it had must not make us read past the buffer.
    return std::clamp<std::int32_t>(written, 0, room);
}

// Tests each fetched triangle against the segment and keeps the hit nearest to its start. Both
// outputs are written only on a hit, so after a false return they hold whatever the caller put
// there.
bool CSceneCollisionManager::getCollisionPoint(const core::line3d<float>& ray, ITriangleSelector* selector,
                                               core::vector3d<float>& outCollisionPoint,
                                               core::triangle3d<float>& outTriangle)
{
    if (!selector)
        return false;
    // The box around the segment serves twice: it tells the selector which region matters, and its
    // edges drive the per-axis rejection in the loop.
    core::aabbox3d<float> box(ray.start);
    box.addInternalPoint(ray.end);
    const std::int32_t count = fetchTriangles(selector, box, nullptr);

    const core::vector3d<float> direction = normalised(ray.getVector());
    const float rayLengthSQ = ray.getLengthSQ();
    const core::vector3d<float>& minimum = box.MinEdge;
    const core::vector3d<float>& maximum = box.MaxEdge;
    float nearest = FLT_MAX;
    bool found = false;

    for (std::int32_t i = 0; i < count; ++i)
    {
        const core::triangle3d<float>& t = m_triangles[static_cast<std::size_t>(i)];
        const core::vector3d<float>& a = t.pointA;
        const core::vector3d<float>& b = t.pointB;
        const core::vector3d<float>& c = t.pointC;
        // Cheap rejections first: the triangle lies beyond the segment's range on one axis, or
        // every corner is farther than the nearest hit so far.
        if ((a.X < minimum.X && b.X < minimum.X && c.X < minimum.X) ||
            (a.X > maximum.X && b.X > maximum.X && c.X > maximum.X) ||
            (a.Y < minimum.Y && b.Y < minimum.Y && c.Y < minimum.Y) ||
            (a.Y > maximum.Y && b.Y > maximum.Y && c.Y > maximum.Y) ||
            (a.Z < minimum.Z && b.Z < minimum.Z && c.Z < minimum.Z) ||
            (a.Z > maximum.Z && b.Z > maximum.Z && c.Z > maximum.Z))
            continue;
        if (a.getDistanceFromSQ(ray.start) >= nearest && b.getDistanceFromSQ(ray.start) >= nearest &&
            c.getDistanceFromSQ(ray.start) >= nearest)
            continue;

        const core::vector3d<float> normal = collisionNormal(t);
        const float t2 = normal.dotProduct(direction);
        // Skips triangles parallel to the segment, before the division by t2. Triangles without
        // area and segments without length also end here, as their zero vectors make the product
        // 0. The sign of t2 is not tested, so triangles are hit from both sides.
        if (std::fabs(t2) <= 0.000001f)
            continue;
        const float d = normal.dotProduct(a);
        // Solves the plane equation for the distance along the segment. From (0,0,0) towards
        // (0,0,10), a triangle in the plane z = 4 gives 4 and the point (0,0,4).
        const core::vector3d<float> point = ray.start + direction * ((d - normal.dotProduct(ray.start)) / t2);
        if (!t.isPointInside(point))
            continue;

        const float toStart = point.getDistanceFromSQ(ray.start);
        // The point lies on the segment's line, so being closer to each end than the full length
        // places it strictly between them. For a length of 10, a point at 4 gives 16 and 36, both
        // below 100; a point at −1 gives 121 to the end and is refused. A hit exactly on either
        // end does not count.
        if (toStart < rayLengthSQ && point.getDistanceFromSQ(ray.end) < rayLengthSQ && toStart < nearest)
        {
            nearest = toStart;
            outCollisionPoint = point;
            outTriangle = t;
            found = true;
        }
    }
    return found;
}

// A null selector or a zero radius returns the position unchanged and leaves both outputs
// untouched. The radius test guards the divisions that follow.
core::vector3d<float> CSceneCollisionManager::getCollisionResultPosition(
    ITriangleSelector* selector, const core::vector3d<float>& position, const core::vector3d<float>& radius,
    const core::vector3d<float>& velocity, core::triangle3d<float>& outTriangle, bool& outFalling,
    float slidingSpeed, const core::vector3d<float>& gravity)
{
    if (!selector || radius.X == 0.0f || radius.Y == 0.0f || radius.Z == 0.0f)
        return position;
    return collideEllipsoidWithWorld(selector, position, radius, velocity, slidingSpeed, gravity, outTriangle,
                                     outFalling);
}

core::vector3d<float> CSceneCollisionManager::collideEllipsoidWithWorld(
    ITriangleSelector* selector, const core::vector3d<float>& position, const core::vector3d<float>& radius,
    const core::vector3d<float>& velocity, float slidingSpeed, const core::vector3d<float>& gravity,
    core::triangle3d<float>& outTriangle, bool& outFalling)
{
    if (!selector || radius.X == 0.0f || radius.Y == 0.0f || radius.Z == 0.0f)
        return position;

    // The R3 fields stay in world units, while the positions handed to collideWithWorld are
    // divided by the radii. With radii (2,4,2), the world position (10,8,0) becomes (5,2,0), and
    // the ellipsoid becomes a sphere of radius 1.
    SCollisionData colData;
    colData.R3Position = position;
    colData.R3Velocity = velocity;
    colData.eRadius = radius;
    colData.nearestDistance = FLT_MAX;
    colData.selector = selector;
    colData.slidingSpeed = slidingSpeed;
    colData.triangleHits = 0;

    // The movement pass.
    core::vector3d<float> finalPos = collideWithWorld(0, colData, position / radius, velocity / radius);
    outFalling = false;

    // The gravity pass: its hits alone decide whether there is ground.
    if (gravity != core::vector3d<float>(0.0f, 0.0f, 0.0f))
    {
        // The box of triangles is built from the R3 fields, so they have to follow the body to
        // where the movement pass left it. Clearing the hit count keeps walls touched while moving
        // from passing as ground.
        colData.R3Position = finalPos * radius;
        colData.R3Velocity = gravity;
        colData.triangleHits = 0;
        finalPos = collideWithWorld(0, colData, finalPos, gravity / radius);
        outFalling = colData.triangleHits == 0;
    }

    // The count belongs to the last pass that ran. When gravity was applied and met nothing,
    // outTriangle stays unwritten even if the movement pass hit something.
    if (colData.triangleHits != 0)
    {
        // The stored triangle is in ellipsoid space, so each corner is multiplied by the radii to
        // return it to world units.
        outTriangle = colData.intersectionTriangle;
        outTriangle.pointA *= radius;
        outTriangle.pointB *= radius;
        outTriangle.pointC *= radius;
    }
    return finalPos * radius;
}

// Sweeps the unit sphere from pos along vel, stops it at the nearest contact, then calls itself
// with the part of the movement that remains along the contact plane. It returns the final centre,
// still in ellipsoid space.
core::vector3d<float> CSceneCollisionManager::collideWithWorld(int recursionDepth, SCollisionData& colData,
                                                               core::vector3d<float> pos,
                                                               core::vector3d<float> vel)
{
    // Depths 0 to 5 give at most six sweeps; in a tight corner the movement still left after that
    // is dropped.
    if (recursionDepth > 5)
        return pos;

    // These fields describe a single sweep and are reset for each one. triangleHits is left alone,
    // so it adds up over all slides of a pass.
    colData.velocity = vel;
    colData.normalizedVelocity = normalised(vel);
    colData.basePoint = pos;
    colData.foundCollision = false;
    colData.nearestDistance = FLT_MAX;

    // The triangles near the whole pass, brought into ellipsoid space by the selector.
    core::aabbox3d<float> box(colData.R3Position);
    box.addInternalPoint(colData.R3Position + colData.R3Velocity);
    // Padding by the radii takes in triangles that only the body's surface reaches, not its
    // centre. The R3 fields do not change between slides, so each sweep of a pass asks for the
    // same box.
    box.MinEdge -= colData.eRadius;
    box.MaxEdge += colData.eRadius;
    core::CMatrix4<float> scale;
    // The box is in world units but the tests need ellipsoid space, so the selector gets the
    // inverse radii as a scale: a radius of 2 gives a factor of 0.5.
    scale.setScale(
        core::vector3d<float>(1.0f / colData.eRadius.X, 1.0f / colData.eRadius.Y, 1.0f / colData.eRadius.Z));
    const std::int32_t count = fetchTriangles(colData.selector, box, &scale);
    for (std::int32_t i = 0; i < count; ++i)
        testTriangleIntersection(&colData, m_triangles[static_cast<std::size_t>(i)]);

    if (!colData.foundCollision)
        return pos + vel;

    // Stop just short of the contact, then slide along the plane through the contact point.
    const core::vector3d<float> destinationPoint = pos + vel;
    core::vector3d<float> newBasePoint = pos;
    const float veryCloseDistance = colData.slidingSpeed;
    if (colData.nearestDistance >= veryCloseDistance)
    {
        // The centre halts slidingSpeed short of the contact: with a contact at distance 5 and a
        // slidingSpeed of 0.5 it advances 4.5. The contact point is pulled back by the same 0.5,
        // so the direction from it to the centre, which becomes the plane's normal, is unaffected
        // by the gap.
        core::vector3d<float> v = colData.normalizedVelocity * (colData.nearestDistance - veryCloseDistance);
        newBasePoint = colData.basePoint + v;
        v.normalize();
        colData.intersectionPoint -= v * veryCloseDistance;
    }

    const core::vector3d<float> slidePlaneOrigin = colData.intersectionPoint;
    const core::vector3d<float> slidePlaneNormal = normalised(newBasePoint - colData.intersectionPoint);
    // Drops the destination perpendicularly onto the sliding plane. For a plane through (1,0,0)
    // with normal (0,1,0), the destination (3,−2,0) becomes (3,0,0), which leaves (2,0,0) as the
    // movement for the next sweep.
    const core::vector3d<float> newDestinationPoint =
        destinationPoint - slidePlaneNormal * (slidePlaneNormal.dotProduct(destinationPoint) -
                                               slidePlaneNormal.dotProduct(slidePlaneOrigin));
    const core::vector3d<float> newVelocityVector = newDestinationPoint - colData.intersectionPoint;
    // A remainder shorter than the gap kept to surfaces isn't worth another sweep and ends the
    // recursion.
    if (newVelocityVector.getLength() < veryCloseDistance)
        return newBasePoint;
    return collideWithWorld(recursionDepth + 1, colData, newBasePoint, newVelocityVector);
}

// Finds when the unit sphere, moving by velocity over t = 0 to 1, first touches the triangle, and
// records the contact in colData if it is nearer than the one already there. The inside of the
// triangle is tried first, then its corners and edges.
void CSceneCollisionManager::testTriangleIntersection(SCollisionData* colData,
                                                      const core::triangle3d<float>& triangle)
{
    const core::vector3d<float>& a = triangle.pointA;
    const core::vector3d<float>& b = triangle.pointB;
    const core::vector3d<float>& c = triangle.pointC;
    const core::vector3d<float> normal = collisionNormal(triangle);
    // Only triangles facing the movement stop it.
    if (normal.dotProduct(colData->normalizedVelocity) > 0.0f)
        return;

    const core::vector3d<float>& base = colData->basePoint;
    const core::vector3d<float>& velocity = colData->velocity;
    const float signedDistance = normal.dotProduct(base) - normal.dotProduct(a);
    const float normalDotVelocity = normal.dotProduct(velocity);
    bool embeddedInPlane = false;
    float t0 = 0.0f;
    if (std::fabs(normalDotVelocity) <= 0.000001f)
    {
        // Moving parallel to the plane: either always touching it or never.
        if (std::fabs(signedDistance) >= 1.0f)
            return;
        embeddedInPlane = true;
    }
    else
    {
        // t0 and t1 are the times when the centre is one radius from the plane on either side. A
        // signed distance of 3 and a normal speed of −4 give 1 and 0.5, swapped to 0.5 and 1: at
        // 0.5 the centre is 1 above the plane. If that interval misses 0 to 1, the plane is not
        // reached in this step.
        t0 = (-1.0f - signedDistance) / normalDotVelocity;
        float t1 = (1.0f - signedDistance) / normalDotVelocity;
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > 1.0f || t1 < 0.0f)
            return;
        if (t0 < 0.0f)
            t0 = 0.0f;
    }

    core::vector3d<float> collisionPoint;
    bool foundCollision = false;
    // The largest time still of interest. It starts at the end of the step and shrinks with every
    // accepted hit, so later root searches return earlier contacts only.
    float t = 1.0f;

    // The sphere meets the inside of the triangle.
    if (!embeddedInPlane)
    {
        // base − normal is the point of the unit sphere that faces the plane, so moving it by t0
        // gives the place of first touch.
        const core::vector3d<float> planeIntersectionPoint = base - normal + velocity * t0;
        if (isPointInsideByBarycentricSigns(planeIntersectionPoint, a, b, c))
        {
            foundCollision = true;
            t = t0;
            collisionPoint = planeIntersectionPoint;
        }
    }

    // The sphere cannot reach a corner or an edge before it reaches the plane, so these tests are
    // needed only when the first touch falls outside the triangle or the movement is parallel to
    // it.
    if (!foundCollision)
    {
        const float velocitySquaredLength = velocity.getLengthSQ();
        float newT;

        // Against the corners; the first corner hit ends this sweep.
        for (const core::vector3d<float>* corner : {&a, &b, &c})
        {
            if (foundCollision)
                break;
            // The quadratic states that the centre is exactly 1 away from the corner at time t.
            // With base (0,0,0), velocity (4,0,0) and a corner at (3,0,0) it is 16t² − 24t + 8 =
            // 0, with roots 0.5 and 1; at 0.5 the centre stands at x = 2, one radius from the
            // corner.
            const float qa = velocitySquaredLength;
            const float qb = 2.0f * velocity.dotProduct(base - *corner);
            const float qc = (*corner - base).getLengthSQ() - 1.0f;
            if (getLowestRoot(qa, qb, qc, t, &newT))
            {
                t = newT;
                foundCollision = true;
                collisionPoint = *corner;
            }
        }

        // Against the edges; each only replaces a strictly earlier hit.
        const core::vector3d<float>* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
        for (const auto& edge : edges)
        {
            const core::vector3d<float>& p = *edge[0];
            const core::vector3d<float> e = *edge[1] - p;
            const core::vector3d<float> baseToVertex = p - base;
            const float edgeSquaredLength = e.getLengthSQ();
            const float edgeDotVelocity = e.dotProduct(velocity);
            const float edgeDotBaseToVertex = e.dotProduct(baseToVertex);
            // The same condition for the distance to the infinite line through the edge. qa is
            // zero or negative here, so the two roots can come out in reverse order, which
            // getLowestRoot allows for.
            const float qa = edgeDotVelocity * edgeDotVelocity - edgeSquaredLength * velocitySquaredLength;
            const float qb = 2.0f * edgeSquaredLength * velocity.dotProduct(baseToVertex) -
                             2.0f * edgeDotVelocity * edgeDotBaseToVertex;
            const float qc = edgeSquaredLength * (1.0f - baseToVertex.getLengthSQ()) +
                             edgeDotBaseToVertex * edgeDotBaseToVertex;
            if (getLowestRoot(qa, qb, qc, t, &newT))
            {
                // f places the contact along the edge, 0 at its first corner and 1 at its second;
                // values outside belong to the line but not to the edge. An edge without length
                // never gets here, because its coefficients are all zero and yield no root.
                const float f = (edgeDotVelocity * newT - edgeDotBaseToVertex) / edgeSquaredLength;
                if (f >= 0.0f && f <= 1.0f)
                {
                    t = newT;
                    foundCollision = true;
                    collisionPoint = p + e * f;
                }
            }
        }
    }

    if (!foundCollision)
        return;
    // Turns the fraction of the step into a length in ellipsoid space, the unit in which
    // collideWithWorld compares it with slidingSpeed.
    const float distanceToCollision =
        static_cast<float>(t * std::sqrt(static_cast<double>(velocity.getLengthSQ())));
    // The first contact of a sweep is taken whatever its distance, later ones only when strictly
    // nearer. The counter therefore counts replacements of the nearest contact rather than
    // triangles touched; its callers only ask whether it is zero.
    if (!colData->foundCollision || distanceToCollision < colData->nearestDistance)
    {
        colData->nearestDistance = distanceToCollision;
        colData->intersectionPoint = collisionPoint;
        colData->intersectionTriangle = triangle;
        colData->foundCollision = true;
        ++colData->triangleHits;
    }
}

// Returns the smallest root of qa·t² + qb·t + qc strictly between 0 and maxR, and leaves *root
// alone when there is none. For 1, −3, 2 the roots are 1 and 2: a maxR of 1.5 gives 1, and a maxR
// of 1 gives false.
bool CSceneCollisionManager::getLowestRoot(float qa, float qb, float qc, float maxR, float* root)
{
    const float determinant = qb * qb - 4.0f * qa * qc;
    if (determinant < 0.0f)
        return false;
    const float sqrtD = std::sqrt(determinant);
    // A qa of zero, from a body at rest or one moving parallel to an edge, turns these into
    // infinities or NaN. Neither passes the range tests below, so the result is false.
    float r1 = (-qb - sqrtD) / (2.0f * qa);
    float r2 = (-qb + sqrtD) / (2.0f * qa);
    // With a negative qa the first formula gives the larger root: −1, 3, −2 yields 2 and then 1.
    if (r1 > r2)
        std::swap(r1, r2);
    if (r1 > 0.0f && r1 < maxR)
    {
        *root = r1;
        return true;
    }
    if (r2 > 0.0f && r2 < maxR)
    {
        *root = r2;
        return true;
    }
    return false;
}

ISceneNode* CSceneCollisionManager::getSceneNodeFromScreenCoordinatesBB(core::position2d<int> position,
                                                                        int idBitMask, bool noDebugObjects)
{
    const core::line3d<float> ray = getRayFromScreenCoordinates(position, nullptr);
    // getRayFromScreenCoordinates reports failure, such as no camera or no viewport, as a segment
    // of zero length.
    if (ray.start == ray.end)
        return nullptr;
    return getSceneNodeFromRayBB(ray, idBitMask, noDebugObjects, nullptr);
}

// A null root means the scene's root node. The search starts with the children, so the starting
// node itself is never returned.
ISceneNode* CSceneCollisionManager::getSceneNodeFromRayBB(const core::line3d<float>& ray, int idBitMask,
                                                          bool noDebugObjects, ISceneNode* root)
{
    float bestDistance = FLT_MAX;
    ISceneNode* bestNode = nullptr;
    if (!root && m_sceneManager)
        root = m_sceneManager->getRootSceneNode();
    if (root)
        getPickedNodeBB(root, ray, idBitMask, noDebugObjects, bestDistance, bestNode);
    return bestNode;
}

// Casts from the camera's position towards its target, as far as its far value.
ISceneNode* CSceneCollisionManager::getSceneNodeFromCameraBB(ICameraSceneNode* camera, int idBitMask,
                                                             bool noDebugObjects)
{
    if (!camera)
        return nullptr;
    const core::vector3d<float> start = camera->getAbsolutePosition();
    const core::vector3d<float> direction = normalised(camera->getTarget() - start);
    const core::vector3d<float> end = start + direction * camera->getFarValue();
    return getSceneNodeFromRayBB(core::line3d<float>(start, end), idBitMask, noDebugObjects, nullptr);
}

// Walks the tree depth first, carrying the best distance and node through the recursion by
// reference. An invisible node cuts off its whole subtree, while one refused by the mask or as a
// debug object is only passed over and its children are still tried.
void CSceneCollisionManager::getPickedNodeBB(ISceneNode* root, const core::line3d<float>& ray, int idBitMask,
                                             bool noDebugObjects, float& outBestDistance,
                                             ISceneNode*& outBestNode)
{
    for (auto it = root->getChildren().begin(); it != root->getChildren().end(); ++it)
    {
        ISceneNode* current = const_cast<ISceneNode*>(&*it);
        if (!current->isVisible())
            continue;
        const bool candidate = (idBitMask == 0 || (current->getID() & idBitMask) != 0) &&
                               !(noDebugObjects && current->isDebugObject());
        if (candidate)
        {
            core::CMatrix4<float> inverse(core::CMatrix4<float>::EM4CONST_NOTHING);
            // A node that cannot be inverted (scaled to nothing) hides itself and its subtree.
            if (!current->getAbsoluteTransformation().getInverse(inverse))
                continue;
            // The segment is moved into the node's own space so that it can be tested against the
            // untransformed box, which turns and scales with the node.
            core::line3d<float> objectRay;
            inverse.transformVect(objectRay.start, ray.start);
            inverse.transformVect(objectRay.end, ray.end);
            const core::aabbox3d<float>& box = current->getBoundingBox();
            if (box.intersectsWithLine(objectRay))
            {
                core::vector3d<float> edges[8];
                box.getEdges(edges);
                float distance = 0.0f;
                // A box is ranked by the squared distance from the segment's start to its farthest
                // corner, not by where the segment enters. Of two nested boxes in the same space
                // the inner one has the nearer farthest corner, so a small object inside a large
                // one can be picked.
                for (const core::vector3d<float>& edge : edges)
                    distance = std::max(distance, edge.getDistanceFromSQ(objectRay.start));
                if (distance < outBestDistance)
                {
                    outBestDistance = distance;
                    outBestNode = current;
                }
            }
        }
        getPickedNodeBB(current, ray, idBitMask, noDebugObjects, outBestDistance, outBestNode);
    }
}

// Projects a world position to pixels of the current render target. Without a manager, driver or
// camera the answer is (−1000, −1000), and for a point behind the camera (−10000, −10000).
core::position2d<int>
CSceneCollisionManager::getScreenCoordinatesFrom3DPosition(const core::vector3d<float>& position,
                                                           ICameraSceneNode* camera)
{
    if (!m_sceneManager || !m_driver)
        return core::position2d<int>(-1000, -1000);
    if (!camera)
        camera = m_sceneManager->getActiveCamera();
    if (!camera)
        return core::position2d<int>(-1000, -1000);

    core::rect<int> viewport(0, 0, 0, 0);
    if (const video::IRenderTarget* target = m_driver->getCurrentRenderTarget())
        viewport = target->getViewport();
    const int halfWidth = (viewport.LowerRightCorner.X - viewport.UpperLeftCorner.X) / 2;
    const int halfHeight = (viewport.LowerRightCorner.Y - viewport.UpperLeftCorner.Y) / 2;

    const core::CMatrix4<float> transform = camera->getProjectionMatrix() * camera->getViewMatrix();
    const float x = position.X, y = position.Y, z = position.Z;
    // Only X, Y and W of the product are worked out, as depth plays no part in the result.
    const float X = transform[0] * x + transform[4] * y + transform[8] * z + transform[12];
    const float Y = transform[1] * x + transform[5] * y + transform[9] * z + transform[13];
    const float W = transform[3] * x + transform[7] * y + transform[11] * z + transform[15];
    if (W < 0.0f)
        return core::position2d<int>(-10000, -10000);
    // A point exactly in the camera's plane has W = 0 and is left undivided.
    const float divisor = W == 0.0f ? 1.0f : 1.0f / W;
    const float fx = static_cast<float>(halfWidth);
    const float fy = static_cast<float>(halfHeight);
    // Screen Y grows downwards, hence the minus sign. In an 800 by 600 viewport, X/W = Y/W = 0.5
    // gives 400 + 200 = 600 across and 300 − 150 = 150 down.
    return core::position2d<int>(screenCoordinate(halfWidth, std::floor(X * divisor * fx + 0.5f)),
                                 screenCoordinate(halfHeight, -std::floor(Y * divisor * fy + 0.5f)));
}

// Builds the world segment under a pixel, ending on the frustum's far plane. Each failure returns
// start and end both at the origin, which callers can recognise by comparing the two.
core::line3d<float> CSceneCollisionManager::getRayFromScreenCoordinates(core::position2d<int> position,
                                                                        ICameraSceneNode* camera)
{
    core::line3d<float> ray(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    if (!m_sceneManager)
        return ray;
    if (!camera)
        camera = m_sceneManager->getActiveCamera();
    if (!camera)
        return ray;

    core::rect<int> viewport(0, 0, 0, 0);
    if (m_driver)
        if (const video::IRenderTarget* target = m_driver->getCurrentRenderTarget())
            viewport = target->getViewport();
    const int width = viewport.LowerRightCorner.X - viewport.UpperLeftCorner.X;
    const int height = viewport.LowerRightCorner.Y - viewport.UpperLeftCorner.Y;
    // Without a viewport there is no screen to pick from; dividing by its size would give a
    // segment of infinities or NaNs.
    if (width == 0 || height == 0)
        return ray;

    const SViewFrustum* frustum = camera->getViewFrustum();
    const core::vector3d<float> cameraPosition = frustum->CameraPosition;
    // Three corners of the far rectangle are enough: one origin and the two edges leaving it span
    // every point on the rectangle.
    const core::vector3d<float> farLeftUp =
        frustum->getFarCorner(SViewFrustum::VF_TOP_PLANE, SViewFrustum::VF_LEFT_PLANE);
    const core::vector3d<float> leftToRight =
        frustum->getFarCorner(SViewFrustum::VF_TOP_PLANE, SViewFrustum::VF_RIGHT_PLANE) - farLeftUp;
    const core::vector3d<float> upToDown =
        frustum->getFarCorner(SViewFrustum::VF_BOTTOM_PLANE, SViewFrustum::VF_LEFT_PLANE) - farLeftUp;
    // The pixel as a fraction of the viewport, measured from the top left: x = 200 in a width of
    // 800 gives 0.25.
    const float dx = static_cast<float>(position.X) / static_cast<float>(width);
    const float dy = static_cast<float>(position.Y) / static_cast<float>(height);
    // An orthogonal view needs parallel rays, so the start moves by the same offset from the
    // centre as the end does, and end minus start is equal for every pixel. In a perspective view
    // all rays leave from the camera's position.
    if (camera->isOrthogonal())
        ray.start = cameraPosition + leftToRight * (dx - 0.5f) + upToDown * (dy - 0.5f);
    else
        ray.start = cameraPosition;
    ray.end = farLeftUp + leftToRight * dx + upToDown * dy;
    return ray;
}

} // namespace scene
} // namespace vitrel
