/*
 * Mixes the values of several child animators into one set of targets. compile lays out a shared
 * buffer in which the children's values for one target lie side by side, and points the children
 * at their places in it. An evaluation then lets the weighted children write raw values there, and
 * child 0's tracks combine them into the blender's own targets. The additive variant uses the same
 * layout but leaves the weights as they are. compile must run after children are added, and it
 * sets the weights to 0, so the owner sets them afterwards.
 */
#include "engine/collada/CSceneNodeAnimatorBlender.h"

#include "engine/collada/CApplicatorInfo.h"
#include "engine/collada/IAnimationTrackEx.h"
#include "engine/collada/SAnimation.h"
#include "engine/os/Printer.h"

#include <cstring>

namespace vitrel
{
namespace collada
{

// Returns the references taken in addAnimator and frees the applicator clones. Value slots are not
// freed: they point into m_valueStorage or into the buffer given to compile.
CSceneNodeAnimatorBlender::~CSceneNodeAnimatorBlender()
{
    for (ISceneNodeAnimator* child : m_children)
        child->drop();
    for (CApplicatorInfo* info : m_applicators)
        delete info;
}

void CSceneNodeAnimatorBlender::addAnimator(ISceneNodeAnimator* child)
{
    if (!child)
        return;
    child->grab();
    m_children.push_back(child);
    m_needsCompile = 1;
}

// The buffer is grouped by target, then by child. With two children and value sizes 12 and 16, 2 *
// 28 = 56 bytes are needed: target 0 has child 0 at 0 and child 1 at 12, target 1 has them at 24
// and 40. The slots are raw pointers, so a caller's buffer must outlive its use here and must not
// be resized before the next compile.
void CSceneNodeAnimatorBlender::compile(std::vector<unsigned char>* buffer)
{
    ISceneNodeAnimator* child0 = first();
    if (!child0)
    {
        os::Printer::log("Animator blender: nothing to compile, it has no child animator", ELL_WARNING);
        return;
    }
    const std::size_t childCount = m_children.size();
    const std::size_t size = static_cast<std::size_t>(child0->getTargetsSize());
    const std::size_t needed = childCount * size;
    const int targetCount = child0->getTargetCount();
    std::vector<unsigned char>* storage = buffer ? buffer : &m_valueStorage;
    // A caller's buffer that is too small is grown rather than written past.
    if (!buffer || buffer->size() < needed)
        storage->resize(needed);
    m_weights.assign(childCount, 0.0f);
    m_valueSlots.assign(static_cast<std::size_t>(targetCount), nullptr);
    // Clears the whole buffer, including what a larger caller's buffer holds beyond the needed
    // bytes.
    if (!storage->empty())
        std::memset(storage->data(), 0, storage->size());
    std::size_t offset = 0;
    for (int i = 0; i < targetCount; ++i)
    {
        const std::size_t valueSize = static_cast<std::size_t>(child0->getTargetSize(i));
        unsigned char* slot = storage->data() + offset;
        m_valueSlots[static_cast<std::size_t>(i)] = slot;
        // No applicator is given, because the children write plain values into the buffer;
        // applicators matter at the blender's own targets.
        child0->setTarget(i, slot, nullptr);
        const SChannel* channel = child0->getAnimationTrack(i);
        for (std::size_t j = 1; j < childCount; ++j)
            if (channel)
                m_children[j]->setCompatibleTarget(*channel, slot + j * valueSize);
        offset += valueSize * childCount;
    }
    // Targets already set stay: a blender that is another blender's child is bound by its
    // parent's compile, not by a node of its own.
    const std::size_t targets = static_cast<std::size_t>(targetCount);
    // resize would drop these pointers without freeing them, so the applicators past the new count
    // are deleted first.
    for (std::size_t i = targets; i < m_applicators.size(); ++i)
        delete m_applicators[i];
    m_targets.resize(targets, nullptr);
    m_applicators.resize(targets, nullptr);
    m_needsCompile = 0;
    // Comes last because setTarget ignores an index outside m_targets, which must have its new
    // size by now.
    forceBind();
}

void CSceneNodeAnimatorBlender::animateNode(scene::ISceneNode*, unsigned int timeMs)
{
    applyAnimationValues(timeMs);
}

int CSceneNodeAnimatorBlender::getLength() const
{
    const ISceneNodeAnimator* child0 = first();
    return child0 ? child0->getLength() : 0;
}

void CSceneNodeAnimatorBlender::evaluateChildren(unsigned int timeMs)
{
    // A child added since the last compile has no weight yet and is not reached. Weights are still
    // as the owner set them here; scaling them later does not change which are 0.
    for (std::size_t i = 0; i < m_children.size() && i < m_weights.size(); ++i)
        if (m_weights[i] != 0.0f)
            m_children[i]->computeAnimationValues(timeMs);
}

void CSceneNodeAnimatorBlender::computeAnimationValues(unsigned int timeMs)
{
    evaluate(timeMs, false);
}

void CSceneNodeAnimatorBlender::applyAnimationValues(unsigned int timeMs)
{
    evaluate(timeMs, true);
}

void CSceneNodeAnimatorBlender::evaluate(unsigned int timeMs, bool apply)
{
    ISceneNodeAnimator* child0 = first();
    if (!child0)
        return;
    // The children run even when child 0 has no targets to mix: their timelines and events go on.
    evaluateChildren(timeMs);
    // Scales the weights to a sum of 1: 1 and 3 become 0.25 and 0.75. A sum of 0 cannot be divided
    // by, so weight 0 is set to 1 instead.
    if (!m_weights.empty())
    {
        float sum = 0.0f;
        for (float w : m_weights)
            sum += w;
        if (sum != 0.0f)
        {
            const float scale = 1.0f / sum;
            for (float& w : m_weights)
                w *= scale;
        }
        else
            m_weights[0] = 1.0f;
    }
    // Counts the targets of the last compile, not child 0's present ones, so that the index also
    // holds for m_valueSlots and m_applicators.
    const int count = static_cast<int>(m_targets.size());
    const int weightCount = static_cast<int>(m_weights.size());
    for (int i = 0; i < count; ++i)
    {
        void* target = m_targets[static_cast<std::size_t>(i)];
        if (!target || !isTrackEnabled(i))
            continue;
        IAnimationTrackEx* track = child0->getAnimationTrackEx(i);
        if (!track)
            continue;
        void* slot = m_valueSlots[static_cast<std::size_t>(i)];
        if (apply)
            track->applyBlendedValue(slot, m_weights.data(), weightCount, target,
                                     m_applicators[static_cast<std::size_t>(i)]);
        else
            track->getBlendedValue(slot, m_weights.data(), weightCount, target);
    }
}

const SChannel* CSceneNodeAnimatorBlender::getAnimationTrack(int i)
{
    ISceneNodeAnimator* child0 = first();
    return child0 ? child0->getAnimationTrack(i) : nullptr;
}

IAnimationTrackEx* CSceneNodeAnimatorBlender::getAnimationTrackEx(int i)
{
    ISceneNodeAnimator* child0 = first();
    return child0 ? child0->getAnimationTrackEx(i) : nullptr;
}

void CSceneNodeAnimatorBlender::setTarget(int i, void* target, const CApplicatorInfo* info)
{
    if (i < 0 || static_cast<std::size_t>(i) >= m_targets.size())
        return;
    m_targets[static_cast<std::size_t>(i)] = target;
    delete m_applicators[static_cast<std::size_t>(i)];
    m_applicators[static_cast<std::size_t>(i)] = info ? info->clone() : nullptr;
}

const char* CSceneNodeAnimatorBlender::getBindURI(int i)
{
    ISceneNodeAnimator* child0 = first();
    return child0 ? child0->getBindURI(i) : nullptr;
}

// Like the other queries forwarded to child 0, this lets a parent blender lay out and bind a
// blender as it would a plain animator.
int CSceneNodeAnimatorBlender::getTargetCount()
{
    ISceneNodeAnimator* child0 = first();
    return child0 ? child0->getTargetCount() : 0;
}

int CSceneNodeAnimatorBlender::getTargetSize(int i)
{
    ISceneNodeAnimator* child0 = first();
    return child0 ? child0->getTargetSize(i) : 0;
}

int CSceneNodeAnimatorBlender::getTargetsSize()
{
    ISceneNodeAnimator* child0 = first();
    return child0 ? child0->getTargetsSize() : 0;
}

// The blender's evaluate is private and not virtual, so the inherited method would run the
// normalising mix; hence this override and the next.
void CSceneNodeAnimatorAdditive::computeAnimationValues(unsigned int timeMs)
{
    evaluate(timeMs, false);
}

void CSceneNodeAnimatorAdditive::applyAnimationValues(unsigned int timeMs)
{
    evaluate(timeMs, true);
}

// Weights 1 and 1 stay 1 and 1 here, so both children add their full value. With all weights 0 no
// child runs, and no weight is changed.
void CSceneNodeAnimatorAdditive::evaluate(unsigned int timeMs, bool apply)
{
    ISceneNodeAnimator* child0 = getChildren().empty() ? nullptr : getChildren().front();
    if (!child0)
        return;
    evaluateChildren(timeMs);
    const int count = static_cast<int>(m_targets.size());
    const int weightCount = static_cast<int>(m_weights.size());
    for (int i = 0; i < count; ++i)
    {
        void* target = m_targets[static_cast<std::size_t>(i)];
        IAnimationTrackEx* track = child0->getAnimationTrackEx(i);
        if (!target || !track)
            continue;
        void* slot = m_valueSlots[static_cast<std::size_t>(i)];
        if (apply)
            track->applyAddedValue(slot, m_weights.data(), weightCount, target,
                                   m_applicators[static_cast<std::size_t>(i)]);
        else
            track->getAddedValue(slot, m_weights.data(), weightCount, target);
    }
}

} // namespace collada
} // namespace vitrel
