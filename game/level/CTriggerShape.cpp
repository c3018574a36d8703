/*
 * Answers whether a capsule touches a trigger volume, for an upright cylinder, an axis-aligned box
 * and a rotated box. The constructors work out the volume from the owner's transform and the
 * component's dimensions, so later tests use the placement of that moment. Both boxes end in
 * TriggerSegmentHitsBox, which clips the capsule's axis against one axis of the box after another
 * and leaves the capsule's radius out; the cylinder adds that radius to its own.
 */
#include "game/level/CTriggerShape.h"

#include "game/level/Capsule.h"
#include "game/objects/CComponentBuiltinBox.h"
#include "game/objects/CComponentBuiltinCylinder.h"
#include "game/objects/CGameObject.h"

#include <algorithm>
#include <cmath>

using vitrel::core::aabbox3d;
using vitrel::core::vector3d;

namespace
{

/// Narrows [t0, t1] to the part of the segment's axis coordinates from `s` to `e` between `lo`
/// and `hi`; false when nothing is left on this axis.
bool ClipAxis(float s, float e, float lo, float hi, float& t0, float& t1)
{
    if ((s < lo && e < lo) || (s > hi && e > hi))
        return false;
    // A segment that does not move on this axis is either within the slab for its whole length or
    // not at all; leaving here also avoids dividing by zero.
    if (s == e)
        return s >= lo && s <= hi;
    // Converts the slab into fractions of the segment. From 0 to 10 with a slab of 2 to 4, enter
    // is 0.2 and leave is 0.4; a segment running the other way yields them in reverse, hence the
    // swap.
    const float inverse = 1.0f / (e - s);
    float enter = (lo - s) * inverse;
    float leave = (hi - s) * inverse;
    if (enter > leave)
        std::swap(enter, leave);
    t0 = std::max(t0, enter);
    t1 = std::min(t1, leave);
    return t0 <= t1;
}

} // namespace

aabbox3d<float> TriggerLocalBox(const CComponentBuiltinBox* box)
{
    const float sx = box ? box->m_size[0] : 0.0f;
    const float sy = box ? box->m_size[1] : 0.0f;
    const float sz = box ? box->m_size[2] : 0.0f;
    // The box is centred in X and Y but stands on Z = 0, so the owner's position is the middle of
    // its base. Sizes 4, 6 and 2 give -2 to 2, -3 to 3 and 0 to 2. Without a component it shrinks
    // to a point.
    return aabbox3d<float>(-sx * 0.5f, -sy * 0.5f, 0.0f, sx * 0.5f, sy * 0.5f, sz);
}

bool TriggerSegmentHitsBox(const vector3d<float>& start, const vector3d<float>& end,
                           const aabbox3d<float>& box)
{
    // The range starts as the whole segment and is narrowed by all three axes in turn. A hit needs
    // one stretch that lies inside every slab at once, and a segment wholly inside the box counts
    // too.
    float t0 = 0.0f;
    float t1 = 1.0f;
    return ClipAxis(start.X, end.X, box.MinEdge.X, box.MaxEdge.X, t0, t1) &&
           ClipAxis(start.Y, end.Y, box.MinEdge.Y, box.MaxEdge.Y, t0, t1) &&
           ClipAxis(start.Z, end.Z, box.MinEdge.Z, box.MaxEdge.Z, t0, t1);
}

CTriggerShapeCylinder::CTriggerShapeCylinder(CGameObject* owner, const CComponentBuiltinCylinder* cylinder)
{
    // The Z scale applies to the radius as well as the height, and the owner's rotation is not
    // used.
    const float scale = owner ? owner->GetScale().Z : 1.0f;
    const float radius = cylinder ? cylinder->m_radius : 0.0f;
    const float height = cylinder ? cylinder->m_height : 0.0f;
    if (owner)
        m_bottom = owner->GetPosition();
    m_top = m_bottom;
    m_top.Z += height * scale;
    m_radius = radius * scale;
}

bool CTriggerShapeCylinder::IntersectWith(const Capsule& capsule) const
{
    if (capsule.m_a.Z > m_top.Z || capsule.m_b.Z < m_bottom.Z)
        return false;
    const float dx = capsule.m_a.X - m_bottom.X;
    const float dy = capsule.m_a.Y - m_bottom.Y;
    const float reach = m_radius + capsule.m_radius;
    // Compares squares to avoid a root, and touching counts. Radii of 3 and 1 give a reach of 4,
    // so offsets of 2 and 3 hit: 4 + 9 = 13 is at most 16.
    return dx * dx + dy * dy <= reach * reach;
}

CTriggerShapeAABB::CTriggerShapeAABB(CGameObject* owner, const CComponentBuiltinBox* box)
    : m_box(TriggerLocalBox(box))
{
    // Scales first, then moves; rotation is left out. A size of 4 with scale 2 at position 10
    // becomes 6 to 14 in X.
    const vector3d<float> scale = owner ? owner->GetScale() : vector3d<float>(1.0f, 1.0f, 1.0f);
    const vector3d<float> position = owner ? owner->GetPosition() : vector3d<float>(0.0f, 0.0f, 0.0f);
    vector3d<float> a(m_box.MinEdge.X * scale.X, m_box.MinEdge.Y * scale.Y, m_box.MinEdge.Z * scale.Z);
    vector3d<float> b(m_box.MaxEdge.X * scale.X, m_box.MaxEdge.Y * scale.Y, m_box.MaxEdge.Z * scale.Z);
    a += position;
    b += position;
    // A negative scale turns an axis over; the box keeps minimum ≤ maximum.
    m_box = aabbox3d<float>(std::min(a.X, b.X), std::min(a.Y, b.Y), std::min(a.Z, b.Z), std::max(a.X, b.X),
                            std::max(a.Y, b.Y), std::max(a.Z, b.Z));
}

bool CTriggerShapeAABB::IntersectWith(const Capsule& capsule) const
{
    return TriggerSegmentHitsBox(capsule.m_a, capsule.m_b, m_box);
}

CTriggerShapeBox::CTriggerShapeBox(CGameObject* owner, const CComponentBuiltinBox* box)
    : m_box(TriggerLocalBox(box))
{
    if (!owner)
        return;
    vitrel::core::CMatrix4<float> world;
    world.setRotationDegrees(owner->GetRotation());
    const vector3d<float>& scale = owner->GetScale();
    for (int row = 0; row < 3; ++row)
    {
        // Each local axis has its three matrix entries multiplied by its own scale, so a point is
        // scaled along the box's axes before it is turned. This has to follow setRotationDegrees,
        // which writes these entries.
        world.M[row] *= scale.X;
        world.M[4 + row] *= scale.Y;
        world.M[8 + row] *= scale.Z;
    }
    world.setTranslation(owner->GetPosition());
    const float* m = world.M;
    const float determinant = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                              m[8] * (m[1] * m[6] - m[5] * m[2]);
    vitrel::core::CMatrix4<float> inverse;
    // The determinant is the product of the three scales, as rotation leaves it unchanged: 2, 3
    // and 4 give 24. A scale near zero on an axis has no usable inverse, and m_inverse then keeps
    // its initial value.
    if (std::fabs(determinant) > 1e-6f && world.getInverse(inverse))
        m_inverse = inverse;
}

bool CTriggerShapeBox::IntersectWith(const Capsule& capsule) const
{
    vector3d<float> start;
    vector3d<float> end;
    // Moves the segment into the box's own space instead of turning the box, so the plain
    // axis-aligned test still applies. Straight segments stay straight under this transform, so
    // the answer is the same.
    m_inverse.transformVect(start, capsule.m_a);
    m_inverse.transformVect(end, capsule.m_b);
    return TriggerSegmentHitsBox(start, end, m_box);
}
