/*
 * Keeps an object's position, rotation in degrees, scale and direction axes, and passes changes on
 * to its scene node when it has one. The two Internal setters change only the object's own state,
 * and the public setters call them before they update the node. Each position change also tests
 * for a change of zone. An attached object stores its offset from a parent node, and
 * UpdateAttachToObject turns that offset back into position and rotation through the same setters,
 * so it has to be called again after the parent moves.
 */
#include "game/objects/CGameObject.h"

#include "engine/core/quaternion.h"
#include "engine/scene/ISceneNode.h"
#include "game/objects/ILevelServices.h"
#include "game/objects/IZone.h"
#include "engine/core/wrapDegrees.h"

#include <cmath>

using vitrel::core::CMatrix4;
using vitrel::core::quaternion;

namespace
{

CMatrix4<float> RotationMatrix(const vitrel::core::vector3d<float>& degrees)
{
    CMatrix4<float> rotation;
    rotation.setRotationDegrees(degrees);
    return rotation;
}

} // namespace

// The axes are the first three rows of the matrix: side, front and up. SetOrientation fills its
// matrix in the same layout, so the two must change together.
void CGameObject::SetAxesFrom(const CMatrix4<float>& rotation)
{
    m_side = vector3df(rotation.M[0], rotation.M[1], rotation.M[2]);
    m_front = vector3df(rotation.M[4], rotation.M[5], rotation.M[6]);
    m_up = vector3df(rotation.M[8], rotation.M[9], rotation.M[10]);
}

void CGameObject::SetPosition(const vector3df& position)
{
    SetPositionInternal(position);
    if (m_sceneNode != nullptr)
        m_sceneNode->setPosition(position);
}

void CGameObject::SetPositionInternal(const vector3df& position)
{
    // The old position is saved before it is overwritten, because the zone test needs both ends of
    // the move.
    m_previousPosition = m_position;
    m_position = position;
    // An object without a zone is not given one here; only a move out of a known zone is followed.
    if (m_zone == nullptr)
        return;
    // The test segment runs a little above the ground so that it crosses the portals.
    const vector3df raise(0.0f, 0.0f, 10.0f);
    IZone* reached = m_zone->CheckChangedZone(m_previousPosition + raise, m_position + raise);
    if (reached != nullptr && reached != m_zone)
        ChangeZone(reached);
}

void CGameObject::SetScale(const vector3df& scale)
{
    m_scale = scale;
    if (m_sceneNode != nullptr)
        m_sceneNode->setScale(scale);
}

void CGameObject::SetRotation(const vector3df& degrees)
{
    SetRotationInternal(degrees);
    if (m_sceneNode != nullptr)
        m_sceneNode->setRotation(quaternion(RotationMatrix(m_rotation)));
}

void CGameObject::SetRotationInternal(const vector3df& degrees)
{
    // The angles are stored as given, whereas the Rotate methods wrap the angle they change.
    m_rotation = degrees;
    SetAxesFrom(RotationMatrix(degrees));
}

void CGameObject::UpdateRotation()
{
    const CMatrix4<float> rotation = RotationMatrix(m_rotation);
    SetAxesFrom(rotation);
    if (m_sceneNode != nullptr)
        m_sceneNode->setRotation(quaternion(rotation));
}

void CGameObject::RotateYaw(float degrees)
{
    // Yaw is the Z angle, pitch X and roll Y.
    m_rotation.Z = vitrel::core::wrapDegreesSigned(m_rotation.Z + degrees);
    UpdateRotation();
}

void CGameObject::RotatePitch(float degrees)
{
    m_rotation.X = vitrel::core::wrapDegreesSigned(m_rotation.X + degrees);
    UpdateRotation();
}

void CGameObject::RotateRoll(float degrees)
{
    m_rotation.Y = vitrel::core::wrapDegreesSigned(m_rotation.Y + degrees);
    UpdateRotation();
}

// Expects a unit quaternion, as the matrix terms are not divided by its length. A turn with z = w
// = 0.7071 gives the side axis (0, -1, 0) and the front axis (1, 0, 0).
void CGameObject::SetRotationQauternion(const quaternion& q)
{
    const float x = q.X;
    const float y = q.Y;
    const float z = q.Z;
    const float w = q.W;
    CMatrix4<float> m(CMatrix4<float>::EM4CONST_NOTHING);
    for (float& element : m.M)
        element = 0.0f;
    m.M[0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    m.M[1] = 2.0f * x * y - 2.0f * z * w;
    m.M[2] = 2.0f * x * z + 2.0f * y * w;
    m.M[4] = 2.0f * x * y + 2.0f * z * w;
    m.M[5] = 1.0f - 2.0f * x * x - 2.0f * z * z;
    m.M[6] = 2.0f * y * z - 2.0f * x * w;
    m.M[8] = 2.0f * x * z - 2.0f * y * w;
    m.M[9] = 2.0f * y * z + 2.0f * x * w;
    m.M[10] = 1.0f - 2.0f * x * x - 2.0f * y * y;
    m.M[15] = 1.0f;
    // The elements were written directly, so the flag is cleared by hand to keep the matrix from
    // being taken for an identity.
    m.IdentityFlag = false;

    vector3df degrees = m.getRotationDegrees();
    for (float* angle : {&degrees.X, &degrees.Y, &degrees.Z})
    {
        // Brings angles above 180 into the signed range: 270 becomes -90.
        if (*angle > 180.0f)
            *angle -= 360.0f;
    }
    m_rotation = degrees;
    SetAxesFrom(m);
    // The node receives the quaternion itself, which avoids a detour through the angles.
    if (m_sceneNode != nullptr)
        m_sceneNode->setRotation(q);
}

void CGameObject::GetQuaternionRotation(quaternion& out) const
{
    if (m_sceneNode != nullptr)
        out = m_sceneNode->getRotation();
    else
        out = quaternion(RotationMatrix(m_rotation));
}

void CGameObject::SetOrientation(const vector3df& direction, const vector3df& upHint)
{
    m_front = direction;
    if (m_front.getLength() != 0.0f)
        m_front.normalize();
    // Front (0, 1, 0) with hint (0, 0, 1) gives side (1, 0, 0) and up (0, 0, 1). Side and up are
    // not normalised, so they have unit length only if the hint is a unit vector at right angles
    // to the direction.
    m_side = m_front.crossProduct(upHint);
    m_up = m_side.crossProduct(m_front);

    CMatrix4<float> m(CMatrix4<float>::EM4CONST_NOTHING);
    for (float& element : m.M)
        element = 0.0f;
    m.M[0] = m_side.X;
    m.M[1] = m_side.Y;
    m.M[2] = m_side.Z;
    m.M[4] = m_front.X;
    m.M[5] = m_front.Y;
    m.M[6] = m_front.Z;
    m.M[8] = m_up.X;
    m.M[9] = m_up.Y;
    m.M[10] = m_up.Z;
    m.M[15] = 1.0f;
    m.IdentityFlag = false;
    m_rotation = m.getRotationDegrees();
    if (m_sceneNode != nullptr)
        m_sceneNode->setRotation(quaternion(m));
}

void CGameObject::SetNode(vitrel::scene::ISceneNode* node)
{
    // Null only drops the node; the object keeps its placement and hands it to the next node.
    if (node != nullptr)
    {
        node->setPosition(m_position);
        // Taken before the new node is stored: the previous node's rotation when there was one.
        quaternion rotation;
        GetQuaternionRotation(rotation);
        node->setRotation(rotation);
        node->setScale(m_scale);
        node->setID(m_id);
    }
    m_sceneNode = node;
}

void CGameObject::SnapToCollision()
{
    ILevelServices* level = ILevelServices::Get();
    if (level == nullptr)
        return;
    vector3df hit = m_position;
    // Without a hit there is no ground below: the object keeps its height, but is still moved
    // there, so its previous position and its node follow it as after any snap.
    if (!level->CollisionCheck(m_position, m_zone, m_position - vector3df(0.0f, 0.0f, 10000.0f), hit))
        hit.Z = m_position.Z;
    // Only the height comes from the hit.
    SetPosition(vector3df(m_position.X, m_position.Y, hit.Z));
}

void CGameObject::AttachToObject(CGameObject* parent, const char* nodeName)
{
    if (m_sceneNode == nullptr || parent == nullptr || parent->m_sceneNode == nullptr)
        return;
    vitrel::scene::ISceneNode* attachNode = parent->m_sceneNode;
    if (nodeName != nullptr && nodeName[0] != '\0')
    {
        // An unknown node name returns before anything is stored, so an earlier attachment stays
        // in force.
        attachNode = attachNode->getSceneNodeFromName(nodeName);
        if (attachNode == nullptr)
            return;
    }
    // Both absolute transforms are brought up to date first, since the offset is worked out from
    // them.
    attachNode->updateAbsolutePosition();
    m_sceneNode->updateAbsolutePosition();
    CMatrix4<float> parentTransform = attachNode->getAbsoluteTransformation();
    const CMatrix4<float>& own = m_sceneNode->getAbsoluteTransformation();
    if (!parentTransform.getIdentityFlag())
    {
        CMatrix4<float> inverse(CMatrix4<float>::EM4CONST_NOTHING);
        if (parentTransform.getInverse(inverse))
            parentTransform = inverse;
    }
    m_attachParent = parent;
    m_attachNode = attachNode;
    // The inverse of the parent's transform times the object's own gives the offset. Without
    // rotation, a parent at X 100 and an object at 130 give 30; when the parent moves to 200, the
    // object is placed at 230.
    m_attachOffset = parentTransform * own;
}

void CGameObject::UpdateAttachToObject()
{
    if (m_attachParent == nullptr || m_attachNode == nullptr)
        return;
    // The update starts at the parent's own node because the attach node may lie deeper in its
    // tree.
    if (m_attachParent->m_sceneNode != nullptr)
        m_attachParent->m_sceneNode->updateAbsolutePosition(true);
    const CMatrix4<float> world = m_attachNode->getAbsoluteTransformation() * m_attachOffset;
    SetPosition(world.getTranslation());
    SetRotation(world.getRotationDegrees());
}

void CGameObject::DetachFromObject()
{
    if (m_attachParent == nullptr)
        return;
    // The last world placement is taken over before the links are cleared, so the object stays
    // where it was shown.
    if (m_sceneNode != nullptr)
    {
        SetPosition(m_sceneNode->getAbsolutePosition());
        SetRotation(m_sceneNode->getAbsoluteTransformation().getRotationDegrees());
    }
    // The offset may stay behind: it is not used while these pointers are null, and the next
    // attachment overwrites it.
    m_attachParent = nullptr;
    m_attachNode = nullptr;
}
