/*
 * Makes a game object something that can be aimed at and hit, by keeping spheres and capsules that
 * follow it and testing rays and view frustums against them. Load supplies the record, Init builds
 * the bodies and subscribes to events, and Update moves the bodies, so a query sees them where the
 * last update left them. A record flag sends rays to the collision mesh instead; frustums are
 * tested against bodies only. The `targetable` flag comes from the record, can be flipped by
 * script events and gates both queries, which write the target only when they return true.
 * IsTargetableBy is a separate question about the shooter that the queries don't ask.
 */
#include "game/combat/CTargetableComponent.h"

#include "engine/core/line3d.h"
#include "engine/core/triangle3d.h"
#include "engine/scene/ISceneNode.h"
#include "engine/scene/SViewFrustum.h"
#include "game/combat/CCollisionBody.h"
#include "game/objects/TTarget.h"
#include "game/fx/CFpsParticleSizeAffector.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CLevel.h"
#include "game/level/Capsule.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/objects/CComponentTargetable.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvBulletTravel.h"
#include "game/objects/EvGeneric.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IHealthListeners.h"
#include "game/objects/OwnedComponentRecord.h"
#include "game/objects/SceneSearch.h"
#include "game/objects/ScriptEventData.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

using vector3df = vitrel::core::vector3d<float>;

namespace
{

constexpr int kDeathEvent = 10;
/// Bounds the walk up a chain of carrying objects.
constexpr int kMaxCarryDepth = 64;

float Axis(const vector3df& v, int axis)
{
    return axis == 0 ? v.X : (axis == 1 ? v.Y : v.Z);
}

} // namespace

CTargetableComponent::CTargetableComponent(CGameObject* owner) : IComponent(owner)
{
    // Room for a typical selection up front; the vector is a member so that CheckMesh can reuse
    // its storage from ray to ray.
    selectedTriangles.reserve(50);
}

CTargetableComponent::~CTargetableComponent()
{
    // The affectors are reference counted, so they are dropped and not deleted. The record is
    // deleted only when this component owns it.
    if (largeBloodAffector)
        largeBloodAffector->drop();
    if (goreBloodAffector)
        goreBloodAffector->drop();
    DeleteBodies();
    if (ownsSettings)
        delete settings;
}

void CTargetableComponent::DeleteBodies()
{
    for (CCollisionBody* body : bodies)
        delete body;
    // Clearing the list matters as much as the deletes: BuildBodies refills it, and no freed
    // pointer may stay behind for the queries.
    bodies.clear();
}

void CTargetableComponent::Load(CMemoryStream* stream)
{
    // A cut record was logged by the reader; the component then keeps no record and is never
    // targetable.
    LoadOwnedComponentRecord(stream, GetTemplate(), settings, ownsSettings);
    // Created only once, so a second Load keeps the affectors it already has.
    if (!largeBloodAffector)
        largeBloodAffector = new CFpsParticleSizeAffector(300.0f, 300.0f, 0, 0.0f, 1.0f);
    if (!goreBloodAffector)
        goreBloodAffector = new CFpsParticleSizeAffector(200.0f, 200.0f, 0, 0.0f, 1.0f);
}

void CTargetableComponent::Init()
{
    // Runs once per component. A second pass would register the same listeners and event handler
    // again; ReInit is the way to reset the state.
    if (initialised || !m_owner)
        return;
    // Without a record the component starts out not targetable, and both queries then return at
    // once.
    targetable = settings && settings->m_startEnabled;
    BuildBodies();
    initialised = true;
    m_owner->GetListeners().AddComponent(this);
    if (auto* health = dynamic_cast<IHealthListeners*>(m_owner->m_healthComponent))
        health->GetDeathListeners().AddComponent(this);
    // This value holds only until CommonInit, which sets it again from the record.
    targetVisible = true;
    Enable(true);
    m_owner->attach(EvBulletTravel::ID, this);
    CommonInit();
}

// Restores the starting flags but neither rebuilds the bodies nor subscribes again, since both
// last from Init. A script's change to `targetable` is lost here.
void CTargetableComponent::ReInit()
{
    targetable = settings && settings->m_startEnabled;
    Enable(true);
    CommonInit();
}

void CTargetableComponent::BuildBodies()
{
    DeleteBodies();
    if (!settings)
        return;
    vitrel::scene::ISceneNode* sceneNode = m_owner->GetSceneNode();
    for (const CContainerCapsule& description : settings->m_bodies)
    {
        // The record may describe several sets of bodies; only those of the set now chosen are
        // built.
        if (description.m_bodySet != bodySet)
            continue;
        // `named` records that a bone was asked for, even if the lookup then fails, so the sphere
        // case can tell a missing bone from none wanted.
        const bool named = sceneNode && !description.m_boneName.empty();
        vitrel::scene::ISceneNode* bone =
            named ? sceneNode->getSceneNodeFromName(description.m_boneName.c_str()) : nullptr;
        CCollisionBody* body = nullptr;
        // A capsule without length is just a ball, so length 0 selects the sphere.
        if (description.m_length == 0.0f)
        {
            auto* sphere = new CCollisionBodySphere(description.m_radius);
            if (bone)
                sphere->SetParentNode(bone);
            else if (!named)
                sphere->SetPosition(description.m_offset);
            // A named bone that is missing leaves the sphere at the owner's origin.
            body = sphere;
        }
        else
        {
            auto* capsule = new CCollisionBodyCapsule(description.m_radius);
            // The end points lie evenly about the local origin along Z: a length of 40 puts them
            // at -20 and 20.
            const float half = description.m_length * 0.5f;
            capsule->SetLocalPoints(vector3df(0.0f, 0.0f, -half), vector3df(0.0f, 0.0f, half));
            // Unlike the sphere, a capsule whose bone is missing falls back to the offset and
            // rotation of the description.
            if (bone)
                capsule->SetParentNode(bone);
            else
                capsule->SetTransform(description.m_offset, description.m_rotation);
            capsule->SetRadius(description.m_radius);
            body = capsule;
        }
        body->mpDamageFactor = description.m_mpDamageFactor;
        body->spDamageFactor = description.m_spDamageFactor;
        // Places the body at once, so a query made before the first Update doesn't meet it
        // unplaced.
        body->Update(m_owner);
        bodies.push_back(body);
    }
}

void CTargetableComponent::CommonInit()
{
    CLevel* level = CLevel::GetLevel();
    if (settings && !settings->m_hitBloodEffect.empty())
    {
        hasHitBlood = true;
        // Without a level there is no pool to ask, and the index is -1.
        hitBloodPool = level ? level->GetPoolIndexForEffect(settings->m_hitBloodEffect) : -1;
    }
    if (settings && !settings->m_deathBloodEffect.empty())
    {
        hasDeathBlood = true;
        deathBloodPool = level ? level->GetPoolIndexForEffect(settings->m_deathBloodEffect) : -1;
        vitrel::scene::ISceneNode* sceneNode = m_owner ? m_owner->GetSceneNode() : nullptr;
        deathBloodBone = sceneNode
                             ? GetColladaNodeFromVisualScene(settings->m_deathBloodNode.c_str(), sceneNode)
                             : nullptr;
    }
    targetVisible = IsTargetableForPlayer();
    // A negative timer means that it isn't running; Update leaves it alone from then on.
    deathBloodTimer = -1;
    largeBloodAttached = false;
}

void CTargetableComponent::OnEvent(int eventId, const void* data)
{
    // The owner's death is passed on as a global event, raised synchronously. `data` isn't looked
    // at in this case.
    if (eventId == kDeathEvent)
    {
        if (GlobalEventManager::Singleton)
            GlobalEventManager::Singleton->raiseSync(EvGeneric(kEventTargetDied));
        return;
    }
    if (eventId != SScriptEventData::Id || !data)
        return;
    const auto* script = static_cast<const SScriptEventData*>(data);
    if (!script->name || std::strcmp(script->name, "targetable") != 0)
        return;
    // The first argument must be present and be text before it can be compared as a string.
    if (script->argumentCount < 1 || !script->arguments || !script->arguments[0].isText ||
        !script->arguments[0].text)
        return;
    // Only these two words have an effect; any other leaves the flag as it was.
    if (std::strcmp(script->arguments[0].text, "enable") == 0)
        targetable = true;
    else if (std::strcmp(script->arguments[0].text, "disable") == 0)
        targetable = false;
}

void CTargetableComponent::Update(int elapsedMs)
{
    for (CCollisionBody* body : bodies)
        body->Update(m_owner);
    // Only the sign of the timer is read once it has run out; stopping there keeps it from
    // wrapping over a long level.
    if (deathBloodTimer >= 0)
        deathBloodTimer -= elapsedMs;
}

bool CTargetableComponent::IsFriendly() const
{
    return settings && settings->m_friendly;
}

bool CTargetableComponent::IsNonHumanEnemy() const
{
    return settings && settings->m_nonHumanEnemy;
}

bool CTargetableComponent::IsTargetableForPlayer() const
{
    // Without a record the answer is true, while IsFriendly and IsNonHumanEnemy answer false.
    return !settings || settings->m_targetableForPlayer;
}

bool CTargetableComponent::CheckCollisionWithRay(const Capsule& ray, TTarget& target, bool force,
                                                 bool evenIfDead)
{
    if (!targetable || !m_owner)
        return false;
    // Dead owners are passed over unless the caller asks for them. The frustum query has no such
    // test.
    if (!evenIfDead && m_owner->IsDead())
        return false;
    // Mesh and bodies exclude each other: when the mesh is chosen, a miss there isn't followed by
    // a test of the bodies, and `force` has no effect.
    if (settings && settings->m_useCollisionMesh)
        return CheckMesh(ray, target);
    return CheckBodies(ray, target, force);
}

bool CTargetableComponent::CheckBodies(const Capsule& ray, TTarget& target, bool force)
{
    // Picks the body with the highest damage factor, not the first along the ray: a head of factor
    // 4 wins over a torso of factor 1 even if the ray meets the torso earlier. Starting at 0 and
    // FLT_MAX lets a body of factor 0 still be chosen.
    float bestFactor = 0.0f;
    float bestDistance = FLT_MAX;
    bool found = false;
    for (std::size_t i = 0; i < bodies.size(); ++i)
    {
        CCollisionBody* body = bodies[i];
        vector3df rayPoint(0.0f, 0.0f, 0.0f);
        vector3df bodyPoint(0.0f, 0.0f, 0.0f);
        const bool hit = body->CheckCollisionWithRay(ray, rayPoint, bodyPoint);
        // With `force`, bodies the ray missed compete on the same terms as those it hit.
        if (!hit && !force)
            continue;
        // The multiplayer factor ranks the bodies in every game mode; the single player one is
        // only copied to the result.
        const float factor = body->mpDamageFactor;
        // This is the squared gap between the ray and the body, not the distance from the shooter,
        // so a tie goes to the body the ray passes closest to.
        const float distance = rayPoint.getDistanceFromSQ(bodyPoint);
        // A negative factor is below the starting best and never counts; equal factors go to the
        // nearer body, an exact tie to the earlier one.
        if (!(factor > bestFactor || (factor == bestFactor && distance < bestDistance)))
            continue;
        target.object = m_owner;
        // Squared, and measured from the start of the ray to the point on it.
        target.distanceSq = ray.m_a.getDistanceFromSQ(rayPoint);
        target.hitPoint = rayPoint;
        // Only the owner's position is subtracted, so the offset keeps world axes and doesn't turn
        // with the owner.
        target.localHit = rayPoint - m_owner->GetPosition();
        target.center = body->GetCenter();
        target.bodyPoint = bodyPoint;
        target.bodyIndex = static_cast<int>(i);
        target.mpDamageFactor = body->mpDamageFactor;
        target.spDamageFactor = body->spDamageFactor;
        vitrel::scene::ISceneNode* parent = body->GetParentSceneNode();
        // A head shot is known by the name of the bone the body hangs on; a body without a parent
        // node is never one.
        target.isHeadShot = parent && std::strcmp(parent->getName(), kHeadBoneName) == 0 ? 1 : 0;
        target.body = body;
        bestFactor = factor;
        bestDistance = distance;
        found = true;
    }
    return found;
}

bool CTargetableComponent::CheckMesh(const Capsule& ray, TTarget& target)
{
    auto* collision = dynamic_cast<CCollisionComponent*>(m_owner->GetComponent(CCollisionComponent::Id));
    if (!collision)
        return false;
    const vector3df start = ray.m_a;
    const vector3df end = ray.m_b;
    vector3df dir = end - start;
    const float lengthSq = dir.getLengthSQ();
    // A ray without length has no direction to normalise, so it can't hit.
    if (lengthSq == 0.0f)
        return false;
    dir.normalize();

    const vitrel::core::aabbox3d<float>& box = collision->GetWorldBox();
    // The range 0 to 1 covers the whole segment. The same pair goes through all three axis tests,
    // and failing one of them ends the search before any triangle is fetched.
    float tNear = 0.0f;
    float tFar = 1.0f;
    using Box = vitrel::core::aabbox3d<float>;
    if (!Box::intersectsWithLine_impl_1d(box.MinEdge.X, box.MaxEdge.X, start.X, end.X, tNear, tFar) ||
        !Box::intersectsWithLine_impl_1d(box.MinEdge.Y, box.MaxEdge.Y, start.Y, end.Y, tNear, tFar) ||
        !Box::intersectsWithLine_impl_1d(box.MinEdge.Z, box.MaxEdge.Z, start.Z, end.Z, tNear, tFar))
        return false;

    collision->SelectColTris(vitrel::core::line3d<float>(start, end), selectedTriangles, false);
    const auto& triangles = collision->GetWorldTriangles();
    vector3df currentEnd = end;
    float best = FLT_MAX;
    vector3df bestPoint(0.0f, 0.0f, 0.0f);
    bool found = false;
    using Triangle = vitrel::core::triangle3d<float>;
    for (int index : selectedTriangles)
    {
        // Indices that don't fit the triangle array are skipped rather than read.
        if (index < 0 || index >= static_cast<int>(triangles.size()))
            continue;
        const vector3df& p0 = triangles[index].pointA;
        const vector3df& p1 = triangles[index].pointB;
        const vector3df& p2 = triangles[index].pointC;
        bool outside = false;
        for (int axis = 0; axis < 3 && !outside; ++axis)
        {
            const float a = Axis(start, axis);
            const float b = Axis(currentEnd, axis);
            const float lo = a < b ? a : b;
            const float hi = a < b ? b : a;
            // A triangle wholly to one side of the segment on any axis can't be hit: for a segment
            // from 0 to 10 in X, corners at 12, 13 and 15 rule it out. This saves the costlier
            // plane test.
            outside = (Axis(p0, axis) < lo && Axis(p1, axis) < lo && Axis(p2, axis) < lo) ||
                      (Axis(p0, axis) > hi && Axis(p1, axis) > hi && Axis(p2, axis) > hi);
        }
        if (outside)
            continue;
        vector3df normal = (p1 - p0).crossProduct(p2 - p0);
        normal.normalize();
        const float facing = normal.dotProduct(dir);
        // A ray almost parallel to the triangle's plane has no usable crossing, and the division
        // below would blow up.
        if (std::fabs(facing) <= 0.000001f)
            continue;
        // Since `dir` has unit length, t is a distance: a plane at Z = 5 with normal (0, 0, 1),
        // met from Z = 1 straight up, gives t = 4. Flipping the normal flips both parts of the
        // fraction, so triangles are hit from either side.
        const float t = (normal.dotProduct(p0) - normal.dotProduct(start)) / facing;
        const vector3df point = start + dir * t;
        // The point is inside when, for each edge, it lies on the same side as the opposite
        // corner.
        if (!Triangle::isOnSameSide(point, p0, p1, p2) || !Triangle::isOnSameSide(point, p1, p0, p2) ||
            !Triangle::isOnSameSide(point, p2, p0, p1))
            continue;
        const float fromStart = point.getDistanceFromSQ(start);
        // The comparisons are strict, so a point exactly at the end of the ray is no hit, and of
        // two equally distant triangles the earlier one stays.
        if (fromStart < lengthSq && point.getDistanceFromSQ(currentEnd) < lengthSq && fromStart < best)
        {
            best = fromStart;
            // Pulling the end in to the hit shrinks the range of the axis test above, so triangles
            // farther away drop out early.
            currentEnd = point;
            bestPoint = point;
            found = true;
        }
    }
    if (!found)
        return false;
    target.object = m_owner;
    target.distanceSq = best;
    target.hitPoint = bestPoint;
    target.bodyPoint = bestPoint;
    target.localHit = bestPoint - m_owner->GetPosition();
    target.center = box.getCenter();
    // A mesh hit belongs to no body: the index is -1, `body` is null and both factors are 1. Users
    // of the target must allow for the null.
    target.bodyIndex = -1;
    target.mpDamageFactor = 1.0f;
    target.spDamageFactor = 1.0f;
    target.isHeadShot = 0;
    target.body = nullptr;
    return true;
}

bool CTargetableComponent::CheckCollisionWithFrustum(const vitrel::scene::SViewFrustum& frustum,
                                                     TTarget& target)
{
    if (!targetable || !m_owner)
        return false;
    // The first body in list order that meets the frustum is the answer; factors and distances
    // aren't compared as they are for rays.
    for (std::size_t i = 0; i < bodies.size(); ++i)
    {
        vector3df point(0.0f, 0.0f, 0.0f);
        if (!bodies[i]->CheckCollisionWithFrustum(frustum, point))
            continue;
        target.object = m_owner;
        // Squared distance from the camera, matching the squared distance of a ray hit.
        target.distanceSq = point.getDistanceFromSQ(frustum.CameraPosition);
        target.hitPoint = point;
        target.localHit = point - m_owner->GetPosition();
        target.center = bodies[i]->GetCenter();
        target.bodyPoint = bodies[i]->GetCenter();
        target.isHeadShot = 0;
        return true;
    }
    return false;
}

bool CTargetableComponent::IsTargetableBy(CGameObject* shooter) const
{
    if (shooter == m_owner)
        return false;
    int depth = 0;
    // Walks up from the shooter through whatever carries it: something attached to the owner,
    // directly or through other objects, can't target the owner. The depth limit ends the walk
    // even if the chain loops.
    for (CGameObject* carrier = shooter ? shooter->GetAttachParent() : nullptr;
         carrier && depth < kMaxCarryDepth; carrier = carrier->GetAttachParent(), ++depth)
    {
        if (carrier == m_owner)
            return false;
    }
    MpManager* mp = MpManager::Singleton;
    // Teams are compared only on the server of a multiplayer game; elsewhere the answer is true
    // once the carrying test has passed.
    if (mp && mp->IsMultiplayerGame() && mp->IsServer())
    {
        const MpPlayer* shooterPlayer = mp->GetMpPlayer(shooter);
        const MpPlayer* ownerPlayer = mp->GetMpPlayer(m_owner);
        // Team membership decides only when both sides are players, the game has teams and
        // friendly fire is off. An object that isn't a player can be targeted regardless of team.
        if (shooterPlayer && ownerPlayer && mp->IsTeamGame() && !mp->m_friendlyFire)
            return shooterPlayer->m_team != ownerPlayer->m_team;
    }
    return true;
}

int CTargetableComponent::GetRewindTime(int timestamp, int timeOffset)
{
    // In 64 bits: a hostile stamp near the ends of the int range must not wrap.
    const long long time = static_cast<long long>(timestamp) - timeOffset;
    // Results beyond the int range stop at its ends: the smallest int with an offset of 1 stays
    // the smallest int, where plain int arithmetic would overflow. An ordinary 5000 with offset
    // 200 gives 4800.
    return static_cast<int>(
        std::clamp<long long>(time, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
