/*
 * Turns a subtree towards the active camera at each absolute update by putting an extra matrix R
 * between the parent's position and the rest of the transformation chain. The record's two axes
 * are first carried through the parent's rotation and scale; R then comes either from a pair of
 * full frames or from one angle about the up axis. Boxes take a separate path: they are widened
 * about the local origin and moved by the parent's matrix, without this node's R.
 */
#include "engine/collada/CBillboardSceneNode.h"

#include "engine/collada/RecordCheck.h"
#include "engine/collada/SBillboard.h"
#include "engine/collada/SNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"

#include <algorithm>
#include <cmath>

namespace vitrel
{
namespace collada
{

namespace
{

using vec3 = core::vector3d<float>;
using mat4 = core::CMatrix4<float>;

vec3 normalized(vec3 v)
{
    return v.normalize();
}

/// Rotation and scale of `m` applied to `v` (no translation).
vec3 rotated(const mat4& m, const vec3& v)
{
    vec3 out;
    m.rotateVect(out, v);
    return out;
}

/// The matrix whose axes (columns 0, 1, 2) are `a`, `b`, `c`.
mat4 fromAxes(const vec3& a, const vec3& b, const vec3& c)
{
    mat4 m(mat4::EM4CONST_NOTHING);
    float* e = m.pointer();
    const float values[16] = {a.X, a.Y, a.Z, 0, b.X, b.Y, b.Z, 0, c.X, c.Y, c.Z, 0, 0, 0, 0, 1};
    std::copy(values, values + 16, e);
    return m;
}

/// The rotation of the unit quaternion (X, Y, Z) = axis·sin(θ/2), W = cos(θ/2), with the element
/// signs of the axial turn.
mat4 axialTurn(const vec3& axis, float theta)
{
    const float s = std::sin(theta / 2);
    const float X = axis.X * s, Y = axis.Y * s, Z = axis.Z * s, W = std::cos(theta / 2);
    mat4 r(mat4::EM4CONST_NOTHING);
    float* e = r.pointer();
    std::fill(e, e + 16, 0.0f);
    // Elements are stored by column, so with these signs a positive theta turns against the
    // right-hand rule about the axis; the caller negates theta to suit.
    e[0] = 1 - 2 * Y * Y - 2 * Z * Z;
    e[1] = 2 * X * Y - 2 * Z * W;
    e[2] = 2 * X * Z + 2 * Y * W;
    e[4] = 2 * X * Y + 2 * Z * W;
    e[5] = 1 - 2 * X * X - 2 * Z * Z;
    e[6] = 2 * Y * Z - 2 * X * W;
    e[8] = 2 * X * Z - 2 * Y * W;
    e[9] = 2 * Y * Z + 2 * X * W;
    e[10] = 1 - 2 * X * X - 2 * Y * Y;
    e[15] = 1;
    return r;
}

} // namespace

CBillboardSceneNode::CBillboardSceneNode(const CColladaDatabase& database, SNode* node)
    : CSceneNode(database, node)
{
}

CBillboardSceneNode::~CBillboardSceneNode() = default;

const SBillboard* CBillboardSceneNode::getBillboard() const
{
    return m_node && res::holds(m_node->Billboard, 1) ? m_node->Billboard.get() : nullptr;
}

void CBillboardSceneNode::updateAbsolutePosition(bool recursive)
{
    const SBillboard* billboard = getBillboard();
    scene::CSceneManager* manager = getSceneManager();
    if (!manager || !billboard)
    {
        CSceneNode::updateAbsolutePosition(recursive);
        return;
    }
    mat4 P;
    if (m_parent)
        P = m_parent->getAbsoluteTransformation();
    const vec3 pp = P.getTranslation();
    // With the translation left in P, R would swing the parent's position around the world origin.
    // T puts pp back after the turn.
    P[12] = P[13] = P[14] = 0;
    // Without an active camera the node faces a viewer at the origin looking down −Z.
    const scene::ICameraSceneNode* camera = manager->getActiveCamera();
    const mat4 V = camera ? camera->getViewMatrix() : mat4();
    const vec3 cp = camera ? camera->getAbsolutePosition() : vec3();

    const vec3 A = normalized(rotated(P, billboard->Axis));
    const vec3 U = normalized(rotated(P, billboard->UpAxis));
    // S and K complete an orthogonal frame around A, so U need not be perpendicular to A. If the
    // two are parallel, S has no direction and F below cannot be inverted.
    const vec3 S = normalized(U.crossProduct(A));
    const vec3 K = normalized(A.crossProduct(S));
    const bool viewPlane = billboard->Facing == SBillboard::EBF_VIEW_PLANE;
    const vec3 towardViewer(-V[2], -V[6], -V[10]);

    mat4 R(mat4::EM4CONST_NOTHING);
    if (billboard->Mode != SBillboard::EBM_AXIAL)
    {
        vec3 f, r, u;
        if (viewPlane)
        {
            f = towardViewer;
            r = vec3(V[0], V[4], V[8]);
            u = vec3(V[1], V[5], V[9]);
        }
        else
        {
            // Measured from the parent's position, not this node's own, because the relative
            // transformation is applied inside the turn.
            f = normalized(cp - pp);
            const vec3 h = normalized(f.crossProduct(vec3(V[1], V[5], V[9])));
            r = -h;
            u = normalized(h.crossProduct(f));
        }
        const mat4 F = fromAxes(S, K, A);
        mat4 inverse(mat4::EM4CONST_NOTHING);
        if (F.getInverse(inverse))
            R = fromAxes(r, u, f) * inverse;
        else
        {
            // A zero turn; the products are affine, so the parent's position still applies.
            float* e = R.pointer();
            std::fill(e, e + 15, 0.0f);
            e[15] = 1;
        }
    }
    else
    {
        const vec3 d = viewPlane ? towardViewer : normalized(cp - pp);
        // Crossing with U twice drops the part along U, leaving p and q as the viewer direction
        // and the facing axis within the plane of the turn.
        const vec3 p = normalized(U.crossProduct(d).crossProduct(U));
        const vec3 q = normalized(S.crossProduct(U));
        // The clamp keeps rounding from pushing acos outside its domain, which would give NaN.
        // With U = (0, 1, 0), A = (0, 0, 1) and d = (1, 0, 0), q is (0, 0, 1), p is (1, 0, 0) and
        // the angle is π/2; q × p points along U, so theta becomes −π/2 and the turn takes Z to X.
        float theta = std::acos(std::min(1.0f, std::max(-1.0f, q.dotProduct(p))));
        if (q.crossProduct(p).dotProduct(U) >= 0)
            theta = -theta;
        R = axialTurn(U, theta);
    }
    mat4 T;
    T.setTranslation(pp);
    m_flags |= scene::ESNF_ABSOLUTE_CHANGED;
    m_absoluteTransformation = T * R * P * getRelativeTransformation();
    m_absoluteTransformation.setIdentityFlag(false);
    if (recursive)
        for (scene::ISceneNode& child : m_children)
            child.updateAbsolutePosition(true);
}

void CBillboardSceneNode::computeBoundingBox()
{
    CSceneNode::computeBoundingBox();
    const SBillboard* billboard = getBillboard();
    const core::vector3d<double> minimum(m_box.MinEdge.X, m_box.MinEdge.Y, m_box.MinEdge.Z);
    const core::vector3d<double> maximum(m_box.MaxEdge.X, m_box.MaxEdge.Y, m_box.MaxEdge.Z);
    // Corners (0, 0, 0) and (3, 4, 0) give rho = 5, so a side that is not kept becomes −5 to 5. A
    // node without a billboard record is widened on all three axes.
    const float rho = static_cast<float>(std::max(minimum.getLength(), maximum.getLength()));
    const bool axial = billboard && billboard->Mode == SBillboard::EBM_AXIAL;
    const vec3 up = billboard ? billboard->UpAxis : vec3();
    // An axial turn about an exact unit axis keeps the box's extent along that axis.
    const bool keep[3] = {axial && up == vec3(1, 0, 0), axial && up == vec3(0, 1, 0),
                          axial && up == vec3(0, 0, 1)};
    float* low[3] = {&m_box.MinEdge.X, &m_box.MinEdge.Y, &m_box.MinEdge.Z};
    float* high[3] = {&m_box.MaxEdge.X, &m_box.MaxEdge.Y, &m_box.MaxEdge.Z};
    for (int i = 0; i < 3; ++i)
        if (!keep[i])
        {
            *low[i] = -rho;
            *high[i] = rho;
        }
}

const core::aabbox3d<float>& CBillboardSceneNode::getTransformedBoundingBox() const
{
    // The result is cached until ESNF_BOX_CHANGED is raised again, so a change of the parent's
    // matrix alone does not show here.
    if (m_flags & scene::ESNF_BOX_CHANGED)
    {
        m_transformedBoundingBox = getBoundingBox();
        if (m_parent)
            m_parent->getAbsoluteTransformation().transformBox(m_transformedBoundingBox);
        m_flags &= ~scene::ESNF_BOX_CHANGED;
    }
    return m_transformedBoundingBox;
}

} // namespace collada
} // namespace vitrel
