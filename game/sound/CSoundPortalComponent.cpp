/*
 * Switches interactive music states when the player walks through a rectangular opening. `Init`
 * derives the portal's plane from the owner's rotation and position; each `Update` intersects the
 * player's last movement with that plane, checks that the meeting point lies in the opening, and
 * sends the record's front or back list according to the side the player came from. The plane is
 * computed only in `Init`, so an owner moved or turned later needs `Init` again.
 */
#include "game/sound/CSoundPortalComponent.h"

#include "engine/core/quaternion.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/level/CLevel.h"
#include "game/objects/CComponentSoundPortal.h"
#include "game/objects/CGameObject.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/OwnedComponentRecord.h"

#include <cmath>

namespace
{

/// Half the portal's side for a scale of 1.
constexpr float kHalfExtent = 50.0f;
/// How far the previous position must lie off the plane to count as on one side.
constexpr float kSideEpsilon = 0.000001f;

template <class Pairs>
void SetStates(const Pairs& pairs)
{
    ISoundServices* sound = ISoundServices::Get();
    if (sound == nullptr)
        return;
    for (const auto& pair : pairs)
        sound->SetInteractiveMusicState(pair.m_music.c_str(), pair.m_state.c_str());
}

} // namespace

CSoundPortalComponent::~CSoundPortalComponent()
{
    if (ownsRecord)
        delete record;
}

void CSoundPortalComponent::Load(CMemoryStream* stream)
{
    if (!LoadOwnedComponentRecord(stream, m_template, record, ownsRecord))
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "sound portal %d: the record does not read",
                                  m_owner != nullptr ? m_owner->GetId() : -1);
}

void CSoundPortalComponent::Init()
{
    if (m_owner == nullptr)
        return;
    // Without a scene node the portal stands unrotated.
    vitrel::core::quaternion rotation;
    if (const vitrel::scene::ISceneNode* node = m_owner->GetSceneNode())
        rotation = node->getRotation();
    // An unrotated node (0, 0, 0, 1) gives the normal (0, 0, 1).
    const float x = rotation.X;
    const float y = rotation.Y;
    const float z = rotation.Z;
    const float w = rotation.W;
    // The node's local z axis under the rotation.
    vitrel::core::vector3d<float> n(2.0f * (x * z - w * y), 2.0f * (y * z + w * x),
                                    1.0f - 2.0f * (x * x + y * y));
    const float lengthSq = n.X * n.X + n.Y * n.Y + n.Z * n.Z;
    if (lengthSq != 0.0f)
    {
        const float length = std::sqrt(lengthSq);
        n = vitrel::core::vector3d<float>(n.X / length, n.Y / length, n.Z / length);
    }
    planeNormal = n;
    const vitrel::core::vector3d<float>& p = m_owner->GetPosition();
    // Chosen so that normal · point + distance is 0 on the plane and positive on the side the
    // normal points to. With normal (0, 0, 1) and the owner at z = 200 it is −200.
    planeDistance = -(n.X * p.X + n.Y * p.Y + n.Z * p.Z);
}

int CSoundPortalComponent::PlayerHasPassedThrough() const
{
    const CLevel* level = CLevel::GetLevel();
    const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (player == nullptr || m_owner == nullptr)
        return kNotCrossed;
    using vector3df = vitrel::core::vector3d<float>;
    const vector3df& p = player->GetPosition();
    const vector3df& q = player->GetPreviousPosition();
    const vector3df& n = planeNormal;
    const vector3df d(p.X - q.X, p.Y - q.Y, p.Z - q.Z);
    const float t0 = d.X * n.X + d.Y * n.Y + d.Z * n.Z;
    // The player stood still or moved parallel to the plane; leaving here also avoids dividing by
    // zero below.
    if (t0 == 0.0f)
        return kNotCrossed;
    // Signed distance of the previous position from the plane. For the plane at z = 200 and a step
    // from z = 190 to 215, s is −10, t0 is 25, t is 0.4 and the meeting point is at z = 200.
    const float s = q.X * n.X + q.Y * n.Y + q.Z * n.Z + planeDistance;
    const float t = -s / t0;
    const vector3df cross(q.X + t * d.X, q.Y + t * d.Y, q.Z + t * d.Z);
    const auto lengthSq = [](float x, float y, float z) { return x * x + y * y + z * z; };
    // The point is within the step if it is no farther from either end than the step is long. From
    // z = 150 to 190 the line meets the plane 50 away, more than the step's 40, so nothing was
    // crossed.
    const float stepSq = lengthSq(d.X, d.Y, d.Z);
    // The meeting point of the line through both positions lies outside the step.
    if (stepSq < lengthSq(cross.X - q.X, cross.Y - q.Y, cross.Z - q.Z) ||
        stepSq < lengthSq(cross.X - p.X, cross.Y - p.Y, cross.Z - p.Z))
        return kNotCrossed;
    const vector3df& a = m_owner->GetPosition();
    const vector3df& scale = m_owner->GetScale();
    // At scale 2 and a centre of X = 300 the opening runs from 200 to 400, edges excluded.
    const float halfX = kHalfExtent * scale.X;
    const float halfY = kHalfExtent * scale.Y;
    if (!(a.X - halfX < cross.X && cross.X < a.X + halfX && a.Y - halfY < cross.Y && cross.Y < a.Y + halfY))
        return kNotCrossed;
    // The starting side decides the direction. A step ending on the plane already counts, while
    // the next one, starting on it, has no side and does not, so one passage is not reported
    // twice.
    if (s < -kSideEpsilon)
        return kFromBack;
    if (s > kSideEpsilon)
        return kFromFront;
    return kNotCrossed;
}

void CSoundPortalComponent::Update(int /*elapsedMs*/)
{
    // Nothing remembers a reported passage: the player's two positions must advance between
    // updates, or the same states are sent again.
    const int passage = PlayerHasPassedThrough();
    if (record == nullptr || passage == kNotCrossed)
        return;
    if (passage == kFromFront)
        SetStates(record->m_front);
    else
        SetStates(record->m_back);
}
