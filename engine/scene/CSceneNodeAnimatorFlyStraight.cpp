/*
 * Moves a node at constant speed along the line between two points. The direction, length and
 * speed are derived once from the end points and the travel time, so they must be recomputed
 * whenever one of those changes, as the constructor and the loading code do. Each frame turns the
 * elapsed time into a distance from the start.
 */
#include "engine/scene/CSceneNodeAnimatorFlyStraight.h"

#include "engine/io/IAttributes.h"
#include "engine/scene/ISceneNode.h"

#include <cmath>

namespace vitrel
{
namespace scene
{

CSceneNodeAnimatorFlyStraight::CSceneNodeAnimatorFlyStraight(const core::vector3d<float>& start,
                                                             const core::vector3d<float>& end,
                                                             unsigned int timeForWay, bool loop,
                                                             unsigned int startTime)
    : m_start(start), m_end(end), m_startTime(startTime), m_timeForWay(timeForWay), m_loop(loop)
{
    recalculateImidiateValues();
}

void CSceneNodeAnimatorFlyStraight::recalculateImidiateValues()
{
    // The length has to be taken before the vector is normalised. From (0, 0, 0) to (100, 0, 0) in
    // 2000 ms the factor is 0.05 units per millisecond. For a time of 0 the quotient is not
    // finite, but animateNode() returns before using it.
    m_vector = m_end - m_start;
    m_wayLength = m_vector.getLength();
    m_vector.normalize();
    m_timeFactor = m_wayLength / static_cast<float>(m_timeForWay);
}

void CSceneNodeAnimatorFlyStraight::animateNode(ISceneNode* node, unsigned int timeMs)
{
    if (!node)
        return;
    const unsigned int elapsed = timeMs - m_startTime;
    // A way of no time has no inside: the node stands at the end. (The looping form would take the
    // remainder of a division by zero and place the node at a position that is not a number.)
    if (m_timeForWay == 0 || (!m_loop && elapsed >= m_timeForWay))
    {
        node->setPosition(m_end);
        return;
    }
    // The remainder folds a looping flight back onto the way: with 2000 ms for 100 units, 2500 ms
    // elapsed become 500 ms, 25 units from the start. At exactly 2000 ms a looping node is back at
    // the start, while one that does not loop has already been put at the end above.
    const float along = std::fmod(static_cast<float>(elapsed), static_cast<float>(m_timeForWay));
    node->setPosition(m_start + m_vector * m_timeFactor * along);
}

void CSceneNodeAnimatorFlyStraight::serializeAttributes(io::IAttributes* out,
                                                        io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addVector3d("Start", m_start, false);
    out->addVector3d("End", m_end, false);
    // The attribute is a signed int; a time above 2147483647 goes out negative, and the cast on
    // loading turns it back into the unsigned value.
    out->addInt("TimeForWay", static_cast<int>(m_timeForWay), false);
    out->addBool("Loop", m_loop, false);
}

void CSceneNodeAnimatorFlyStraight::deserializeAttributes(io::IAttributes* in,
                                                          io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    m_start = in->getVector3d("Start");
    m_end = in->getVector3d("End");
    m_timeForWay = static_cast<unsigned int>(in->getInt("TimeForWay"));
    m_loop = in->getBool("Loop");
    recalculateImidiateValues();
}

ISceneNodeAnimator* CSceneNodeAnimatorFlyStraight::createClone()
{
    // The start time goes along, so the clone is at the same point of the way as the original.
    return new CSceneNodeAnimatorFlyStraight(m_start, m_end, m_timeForWay, m_loop, m_startTime);
}

} // namespace scene
} // namespace vitrel
