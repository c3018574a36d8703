#include "engine/scene/ISceneNode.h"

#include "engine/os/Printer.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ISceneNodeAnimator.h"
#include "engine/scene/ITriangleSelector.h"
#include "engine/video/CMaterial.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace vitrel
{
namespace scene
{

namespace
{

constexpr std::uint32_t LocalChangedMask = ESNF_SCALE_CHANGED | ESNF_ROTATION_CHANGED | ESNF_POSITION_CHANGED;
// A node recomputes its absolute transformation when any of these is set (0x5E).
constexpr std::uint32_t AbsoluteDirtyMask = LocalChangedMask | ESNF_RELATIVE_CHANGED | ESNF_PARENT_CHANGED;

/// out = r then p for affine matrices: r's column 3 is taken as (0, 0, 0, 1) and out's is set so.
void multiplyAffine(core::CMatrix4<float>& out, const core::CMatrix4<float>& r,
                    const core::CMatrix4<float>& p)
{
    const float* a = r.M;
    const float* b = p.M;
    float* o = out.M;
    for (int i = 0; i < 3; ++i)
    {
        const float a0 = a[4 * i];
        const float a1 = a[4 * i + 1];
        const float a2 = a[4 * i + 2];
        o[4 * i] = a0 * b[0] + a1 * b[4] + a2 * b[8];
        o[4 * i + 1] = a0 * b[1] + a1 * b[5] + a2 * b[9];
        o[4 * i + 2] = a0 * b[2] + a1 * b[6] + a2 * b[10];
        o[4 * i + 3] = 0.0f;
    }
    const float t0 = a[12];
    const float t1 = a[13];
    const float t2 = a[14];
    o[12] = t0 * b[0] + t1 * b[4] + t2 * b[8] + b[12];
    o[13] = t0 * b[1] + t1 * b[5] + t2 * b[9] + b[13];
    o[14] = t0 * b[2] + t1 * b[6] + t2 * b[10] + b[14];
    o[15] = 1.0f;
    out.IdentityFlag = false;
}

/// out = m then n, all sixteen elements.
void multiplyFull(core::CMatrix4<float>& out, const core::CMatrix4<float>& m, const core::CMatrix4<float>& n)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.M[4 * i + j] = m.M[4 * i] * n.M[j] + m.M[4 * i + 1] * n.M[4 + j] +
                               m.M[4 * i + 2] * n.M[8 + j] + m.M[4 * i + 3] * n.M[12 + j];
    out.IdentityFlag = false;
}

float rowLength(const core::CMatrix4<float>& m, int row)
{
    const float* r = m.M + 4 * row;
    return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

/// The rotation of `m`'s 3×3 block with each row divided by its length; a row of length 0 is
/// taken as it is, so a collapsed axis gives a finite rotation.
core::quaternion rotationOf(const core::CMatrix4<float>& m, const core::vector3d<float>& rowLengths)
{
    core::CMatrix4<float> block(core::CMatrix4<float>::EM4CONST_NOTHING);
    const float lengths[3] = {rowLengths.X, rowLengths.Y, rowLengths.Z};
    for (int row = 0; row < 3; ++row)
    {
        const float length = lengths[row] != 0.0f ? lengths[row] : 1.0f;
        for (int column = 0; column < 3; ++column)
            block.M[4 * row + column] = m.M[4 * row + column] / length;
    }
    return core::quaternion(block);
}

/// Unbinds the first entry of `animator` from `node`, releases it and takes it out of the list.
void unbindFirst(ISceneNode::AnimatorList& list, ISceneNodeAnimator* animator, ISceneNode* node)
{
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if (*it == animator)
        {
            animator->onUnbind(node);
            animator->drop();
            list.erase(it);
            return;
        }
    }
}

/// Unbinds every entry from `node` in order, releases it, then empties the list.
void unbindAll(ISceneNode::AnimatorList& list, ISceneNode* node)
{
    for (ISceneNodeAnimator* animator : list)
    {
        animator->onUnbind(node);
        animator->drop();
    }
    list.clear();
}

} // namespace

ISceneNode::ISceneNode(int id, const core::vector3d<float>& position, const core::quaternion& rotation,
                       const core::vector3d<float>& scale)
    : m_absoluteTransformation(core::CMatrix4<float>::EM4CONST_NOTHING),
      m_relativeTransformation(core::CMatrix4<float>::EM4CONST_IDENTITY), m_position(position),
      m_rotation(rotation), m_scale(scale), m_id(id),
      m_flags(ESNF_VISIBLE | LocalChangedMask | ESNF_ANIMATED | ESNF_ANIMATE_ONLY_VISIBLE)
{
    // As updateAbsolutePosition(false) for a node without a parent.
    rebuildRelativeTransformation();
    m_absoluteTransformation = m_relativeTransformation;
    m_flags &= ~(ESNF_RELATIVE_CHANGED | ESNF_PARENT_CHANGED);
    m_flags |= ESNF_ABSOLUTE_CHANGED | ESNF_BOX_CHANGED;
}

ISceneNode::~ISceneNode()
{
    while (!m_children.empty())
    {
        ISceneNode& child = m_children.front();
        m_children.pop_front();
        child.m_parent = nullptr;
        child.drop();
    }
    m_childCount = 0;
    notifyHierarchyChanged();
    if (m_triangleSelector != nullptr)
        m_triangleSelector->drop();
    // onDelete emptied both lists. Entries are left only on a node that was destroyed without
    // its last drop (one that lives on the stack): release them so that they do not leak.
    for (ISceneNodeAnimator* animator : m_bindedAnimators)
        animator->drop();
    for (ISceneNodeAnimator* animator : m_animators)
        animator->drop();
}

void ISceneNode::onDelete()
{
    removeBindedAnimators();
    removeAnimators();
}

void ISceneNode::setName(const char* name)
{
    m_name = name != nullptr ? name : "";
}

void ISceneNode::setName(const core::stringc& name)
{
    m_name = name;
}

void ISceneNode::setVisible(bool visible)
{
    if (visible)
        m_flags |= ESNF_VISIBLE;
    else
        m_flags &= ~ESNF_VISIBLE;
}

void ISceneNode::setIsDebugObject(bool debug)
{
    if (debug)
        m_flags |= ESNF_DEBUG_OBJECT;
    else
        m_flags &= ~ESNF_DEBUG_OBJECT;
}

void ISceneNode::setScale(const core::vector3d<float>& scale)
{
    m_scale = scale;
    m_flags |= ESNF_SCALE_CHANGED;
}

void ISceneNode::setRotation(const core::quaternion& rotation)
{
    m_rotation = rotation;
    m_flags |= ESNF_ROTATION_CHANGED;
}

void ISceneNode::setPosition(const core::vector3d<float>& position)
{
    m_position = position;
    m_flags |= ESNF_POSITION_CHANGED;
}

void ISceneNode::setTriangleSelector(ITriangleSelector* selector)
{
    if (selector == m_triangleSelector)
        return;
    if (selector != nullptr)
        selector->grab();
    if (m_triangleSelector != nullptr)
        m_triangleSelector->drop();
    m_triangleSelector = selector;
}

boost::intrusive_ptr<video::CMaterial> ISceneNode::getMaterial(unsigned int) const
{
    return nullptr;
}

// Transformations.

void ISceneNode::rebuildRelativeTransformation() const
{
    float* m = m_relativeTransformation.M;
    if (m_flags & (ESNF_SCALE_CHANGED | ESNF_ROTATION_CHANGED))
    {
        const float x = m_rotation.X;
        const float y = m_rotation.Y;
        const float z = m_rotation.Z;
        const float w = m_rotation.W;
        m[0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
        m[1] = 2.0f * x * y - 2.0f * z * w;
        m[2] = 2.0f * x * z + 2.0f * y * w;
        m[3] = 0.0f;
        m[4] = 2.0f * x * y + 2.0f * z * w;
        m[5] = 1.0f - 2.0f * x * x - 2.0f * z * z;
        m[6] = 2.0f * y * z - 2.0f * x * w;
        m[7] = 0.0f;
        m[8] = 2.0f * x * z - 2.0f * y * w;
        m[9] = 2.0f * y * z + 2.0f * x * w;
        m[10] = 1.0f - 2.0f * x * x - 2.0f * y * y;
        m[11] = 0.0f;
        m[15] = 1.0f;
        if (m_scale.X != 1.0f || m_scale.Y != 1.0f || m_scale.Z != 1.0f)
        {
            m[0] *= m_scale.X;
            m[1] *= m_scale.X;
            m[2] *= m_scale.X;
            m[4] *= m_scale.Y;
            m[5] *= m_scale.Y;
            m[6] *= m_scale.Y;
            m[8] *= m_scale.Z;
            m[9] *= m_scale.Z;
            m[10] *= m_scale.Z;
        }
    }
    m[12] = m_position.X;
    m[13] = m_position.Y;
    m[14] = m_position.Z;
    m_relativeTransformation.IdentityFlag = false;
    m_flags &= ~LocalChangedMask;
    m_flags |= ESNF_RELATIVE_CHANGED;
}

const core::CMatrix4<float>& ISceneNode::getRelativeTransformation() const
{
    if (m_flags & LocalChangedMask)
        rebuildRelativeTransformation();
    return m_relativeTransformation;
}

void ISceneNode::updateAbsolutePosition(bool recursive)
{
    bool recomputed = false;
    if (m_parent != nullptr)
    {
        if ((m_parent->m_flags & ESNF_ABSOLUTE_CHANGED) || (m_flags & AbsoluteDirtyMask))
        {
            const core::CMatrix4<float>& parent = m_parent->getAbsoluteTransformation();
            const core::CMatrix4<float>& relative = getRelativeTransformation();
            if (parent.IdentityFlag)
                m_absoluteTransformation = relative;
            else if (relative.IdentityFlag)
                m_absoluteTransformation = parent;
            else
                multiplyAffine(m_absoluteTransformation, relative, parent);
            recomputed = true;
        }
    }
    else if (m_flags & AbsoluteDirtyMask)
    {
        m_absoluteTransformation = getRelativeTransformation();
        recomputed = true;
    }
    if (recomputed)
    {
        m_flags &= ~(ESNF_RELATIVE_CHANGED | ESNF_PARENT_CHANGED);
        m_flags |= ESNF_ABSOLUTE_CHANGED | ESNF_BOX_CHANGED;
    }
    if (recursive)
    {
        for (ISceneNode& child : m_children)
            child.updateAbsolutePosition(true);
    }
}

void ISceneNode::setAbsoluteTransformation(const core::CMatrix4<float>& m)
{
    m_absoluteTransformation = m;
    const core::CMatrix4<float>* parent =
        m_parent != nullptr ? &m_parent->getAbsoluteTransformation() : nullptr;
    core::CMatrix4<float> inverse(core::CMatrix4<float>::EM4CONST_NOTHING);
    if (parent == nullptr || parent->IdentityFlag || !parent->getInverse(inverse))
    {
        // Without an inverse of the parent no relative transformation reproduces m; keeping m
        // itself leaves finite values that the next placement overrides.
        m_relativeTransformation = m;
    }
    else if (m.IdentityFlag)
    {
        m_relativeTransformation = inverse;
        m_relativeTransformation.IdentityFlag = false;
    }
    else
    {
        // Through a temporary: m may be this node's own relative transformation.
        core::CMatrix4<float> product(core::CMatrix4<float>::EM4CONST_NOTHING);
        multiplyFull(product, m, inverse);
        m_relativeTransformation = product;
    }
    const core::CMatrix4<float>& relative = m_relativeTransformation;
    m_position = relative.getTranslation();
    m_scale = core::vector3d<float>(rowLength(relative, 0), rowLength(relative, 1), rowLength(relative, 2));
    m_rotation = rotationOf(relative, m_scale);
    m_flags |= ESNF_ABSOLUTE_CHANGED | ESNF_BOX_CHANGED;
}

void ISceneNode::setRelativeTransformation(const core::CMatrix4<float>& m)
{
    const core::vector3d<float> lengths(rowLength(m, 0), rowLength(m, 1), rowLength(m, 2));
    setPosition(m.getTranslation());
    setRotation(rotationOf(m, lengths));
    setScale(lengths);
    m_relativeTransformation = m;
    m_flags &= ~LocalChangedMask;
    m_flags |= ESNF_RELATIVE_CHANGED;
}

const core::aabbox3d<float>& ISceneNode::getTransformedBoundingBox() const
{
    if (m_flags & ESNF_BOX_CHANGED)
    {
        // Per output axis: the translation plus, for each input axis, the smaller and the larger
        // of the two products with the box's edges. Same box as the eight corners, fewer products.
        const core::aabbox3d<float>& local = getBoundingBox();
        const float* m = m_absoluteTransformation.M;
        const float minimum[3] = {local.MinEdge.X, local.MinEdge.Y, local.MinEdge.Z};
        const float maximum[3] = {local.MaxEdge.X, local.MaxEdge.Y, local.MaxEdge.Z};
        float outMin[3];
        float outMax[3];
        for (int j = 0; j < 3; ++j)
        {
            outMin[j] = m[12 + j];
            outMax[j] = m[12 + j];
            for (int k = 0; k < 3; ++k)
            {
                const float a = m[4 * k + j] * minimum[k];
                const float b = m[4 * k + j] * maximum[k];
                if (a < b)
                {
                    outMin[j] += a;
                    outMax[j] += b;
                }
                else
                {
                    outMin[j] += b;
                    outMax[j] += a;
                }
            }
        }
        m_transformedBoundingBox =
            core::aabbox3d<float>(outMin[0], outMin[1], outMin[2], outMax[0], outMax[1], outMax[2]);
        m_flags &= ~ESNF_BOX_CHANGED;
    }
    return m_transformedBoundingBox;
}

// Passes.

namespace
{

/// Calls `call` on each animator listed in `list` when the pass starts, in list order, skipping
/// those an earlier call took out of the list. An animator may change the list from inside the
/// call (remove itself or others, empty it); the list is not walked across a call.
template <class Call>
void forEachAnimator(const ISceneNode::AnimatorList& list, Call call)
{
    const std::size_t count = list.size();
    if (count == 0)
        return;
    ISceneNodeAnimator* fixed[8];
    std::vector<ISceneNodeAnimator*> grown;
    ISceneNodeAnimator** snapshot = fixed;
    if (count > 8)
    {
        grown.resize(count);
        snapshot = grown.data();
    }
    std::copy(list.begin(), list.end(), snapshot);
    for (std::size_t i = 0; i < count; ++i)
    {
        // Only pointers are compared: an animator no longer listed may have been destroyed.
        if (i > 0 && std::find(list.begin(), list.end(), snapshot[i]) == list.end())
            continue;
        call(snapshot[i]);
    }
}

/// Calls `call` on each child of `node` in list order. The child and the one after it are held
/// across each call, so that the call may remove either of them (or other children) from `node`.
template <class Call>
void forEachChildHeld(ISceneNode* node, Call call)
{
    const ISceneNode::ChildList& children = node->getChildren();
    for (auto it = children.begin(); it != children.end();)
    {
        ISceneNode* child = const_cast<ISceneNode*>(&*it);
        ++it;
        ISceneNode* next = it != children.end() ? const_cast<ISceneNode*>(&*it) : nullptr;
        child->grab();
        if (next != nullptr)
            next->grab();
        call(*child);
        if (next != nullptr && next->getParent() == node)
            it = children.iterator_to(*next);
        else if (child->getParent() == node)
            it = std::next(children.iterator_to(*child));
        else
            it = children.end();
        if (next != nullptr)
            next->drop();
        child->drop();
    }
}

} // namespace

void ISceneNode::onAnimate(unsigned int timeMs)
{
    if (!(m_flags & ESNF_ANIMATED) || ((m_flags & ESNF_ANIMATE_ONLY_VISIBLE) && !(m_flags & ESNF_VISIBLE)))
        return;
    // An animator may remove this node from its parent, which may have held the only reference.
    grab();
    forEachAnimator(m_animators,
                    [this, timeMs](ISceneNodeAnimator* animator) { animator->animateNode(this, timeMs); });
    updateAbsolutePosition(false);
    forEachChildHeld(this, [timeMs](ISceneNode& child) { child.onAnimate(timeMs); });
    m_flags &= ~ESNF_ABSOLUTE_CHANGED;
    drop();
}

void ISceneNode::onUpdateTime(unsigned int timeMs)
{
    if ((m_flags & (ESNF_VISIBLE | ESNF_ANIMATED)) != (ESNF_VISIBLE | ESNF_ANIMATED))
        return;
    grab();
    forEachAnimator(m_animators, [timeMs](ISceneNodeAnimator* animator) { animator->updateTime(timeMs); });
    forEachChildHeld(this, [timeMs](ISceneNode& child) { child.onUpdateTime(timeMs); });
    drop();
}

// Hierarchy.

void ISceneNode::notifyHierarchyChanged() const
{
    if (m_sceneManager != nullptr)
        m_sceneManager->notifyHierarchyChanged();
}

void ISceneNode::addChild(ISceneNode* child)
{
    if (child == nullptr || child == this)
        return;
    for (const ISceneNode* ancestor = m_parent; ancestor != nullptr; ancestor = ancestor->m_parent)
    {
        if (ancestor == child)
        {
            os::Printer::log("Refused to add an ancestor of a scene node as its child", child->getName(),
                             ELL_WARNING);
            return;
        }
    }
    // This reference becomes the list's.
    child->grab();
    child->remove();
    m_children.push_back(*child);
    ++m_childCount;
    child->setParent(this);
    notifyHierarchyChanged();
}

void ISceneNode::setParent(ISceneNode* parent)
{
    grab();
    remove();
    m_parent = parent;
    m_flags |= ESNF_PARENT_CHANGED;
    if (parent != nullptr && parent->m_sceneManager != m_sceneManager)
        setSceneManager(parent->m_sceneManager);
    drop();
}

bool ISceneNode::removeChild(ISceneNode* child)
{
    if (child == nullptr || child->m_parent != this)
        return false;
    m_children.erase(m_children.iterator_to(*child));
    --m_childCount;
    child->m_parent = nullptr;
    child->drop();
    return true;
}

void ISceneNode::removeAll()
{
    while (!m_children.empty())
    {
        ISceneNode& child = m_children.front();
        m_children.pop_front();
        child.m_parent = nullptr;
        child.drop();
    }
    m_childCount = 0;
    notifyHierarchyChanged();
}

void ISceneNode::remove()
{
    if (m_parent != nullptr)
        m_parent->removeChild(this);
}

void ISceneNode::setSceneManager(CSceneManager* manager)
{
    m_sceneManager = manager;
    for (ISceneNode& child : m_children)
        child.setSceneManager(manager);
    onChangedSceneManager();
}

void ISceneNode::setNodeHierarchyAsShadowCaster(bool value)
{
    for (ISceneNode& child : m_children)
        child.setNodeHierarchyAsShadowCaster(value);
}

// Animators.

void ISceneNode::addAnimator(ISceneNodeAnimator* animator)
{
    if (animator == nullptr)
        return;
    m_animators.push_back(animator);
    animator->grab();
    animator->onBind(this);
}

void ISceneNode::removeAnimator(ISceneNodeAnimator* animator)
{
    unbindFirst(m_animators, animator, this);
}

void ISceneNode::removeAnimators()
{
    unbindAll(m_animators, this);
}

void ISceneNode::addBindedAnimator(ISceneNodeAnimator* animator)
{
    if (animator == nullptr)
        return;
    for (ISceneNodeAnimator* present : m_bindedAnimators)
    {
        if (present == animator)
            return;
    }
    animator->grab();
    m_bindedAnimators.push_back(animator);
}

void ISceneNode::removeBindedAnimator(ISceneNodeAnimator* animator)
{
    unbindFirst(m_bindedAnimators, animator, this);
}

void ISceneNode::removeBindedAnimators()
{
    unbindAll(m_bindedAnimators, this);
}

} // namespace scene
} // namespace vitrel
