/*
 * Moves a node along a closed smooth curve through a list of points. Each frame the elapsed time
 * becomes a segment number and a fraction within that segment, and the position is blended from
 * the two ends of the segment and a tangent at each. Nothing is precomputed, so points, speed and
 * tightness can be replaced by loading without a further step.
 */
#include "engine/scene/CSceneNodeAnimatorFollowSpline.h"

#include "engine/io/IAttributes.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "engine/scene/NumberedAttributeKey.h"

#include <cmath>

namespace vitrel
{
namespace scene
{

CSceneNodeAnimatorFollowSpline::CSceneNodeAnimatorFollowSpline(unsigned int startTime,
                                                               const PointArray& points, float speed,
                                                               float tightness)
    : m_points(points), m_speed(speed), m_tightness(tightness), m_startTime(startTime)
{
}

void CSceneNodeAnimatorFollowSpline::animateNode(ISceneNode* node, unsigned int timeMs)
{
    if (!node || m_points.empty())
        return;
    // One point needs its own case: the index wrapping below adds or subtracts the count only
    // once, and with a count of 1 the index idx + 2 would still lie outside the list.
    if (m_points.size() == 1)
    {
        node->setPosition(m_points[0]);
        return;
    }

    // Speed is in segments per second, hence the 0.001. At speed 1, 2500 ms give 2.5: segment 2,
    // fraction 0.5.
    const float dt = static_cast<float>(timeMs - m_startTime) * m_speed * 0.001f;
    const float whole = std::floor(dt);
    // A speed read from a file can take the segment number beyond what an int holds (or make it
    // infinite or NaN): the node then stays where it is.
    if (!(std::fabs(whole) < 2147483648.0f))
        return;
    const float u = dt - whole;
    const int n = static_cast<int>(m_points.size());
    // The unsigned remainder lies in 0 to n − 1 even for a negative segment number, which a
    // negative speed produces; a signed remainder could be negative and index before the list.
    const int idx =
        static_cast<int>(static_cast<unsigned int>(static_cast<int>(whole)) % static_cast<unsigned int>(n));
    // One correction is enough, as the indices asked for run from −1 to n + 1 and n is at least 2.
    // With 4 points and idx 2 the four neighbours are points 1, 2, 3 and 0, which closes the
    // curve.
    auto wrap = [n](int j) { return j < 0 ? j + n : (j >= n ? j - n : j); };
    const core::vector3d<float>& p0 = m_points[static_cast<std::size_t>(wrap(idx - 1))];
    const core::vector3d<float>& p1 = m_points[static_cast<std::size_t>(wrap(idx))];
    const core::vector3d<float>& p2 = m_points[static_cast<std::size_t>(wrap(idx + 1))];
    const core::vector3d<float>& p3 = m_points[static_cast<std::size_t>(wrap(idx + 2))];

    const float u2 = u * u;
    const float u3 = u2 * u;
    // Hermite weights: at u = 0 only h1 is 1, which gives p1, and at u = 1 only h2 is 1, which
    // gives p2. At u = 0.5 they are 0.5, 0.5, 0.125 and −0.125.
    const float h1 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    const float h2 = -2.0f * u3 + 3.0f * u2;
    const float h3 = u3 - 2.0f * u2 + u;
    const float h4 = u3 - u2;
    // The tangent at a point depends on its two neighbours only, so the segment ending there and
    // the one starting there use the same one, and the curve has no kink at the point.
    const core::vector3d<float> t1 = (p2 - p0) * m_tightness;
    const core::vector3d<float> t2 = (p3 - p1) * m_tightness;
    node->setPosition(p1 * h1 + p2 * h2 + t1 * h3 + t2 * h4);
}

void CSceneNodeAnimatorFollowSpline::serializeAttributes(io::IAttributes* out,
                                                         io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    out->addFloat("Speed", m_speed, false);
    out->addFloat("Tightness", m_tightness, false);
    const bool editor = editorOptions(options);
    // The editor's extra point counts towards the limit: a full list of 255 points gives 256, so
    // the warning is logged and the extra point is the one left out.
    std::size_t count = m_points.size() + (editor ? 1 : 0);
    if (count > MaxNumberedKeys)
    {
        os::Printer::logf(ELL_WARNING,
                          "Follow-spline animator: only the first %zu of %zu points can be written",
                          MaxNumberedKeys, count);
        count = MaxNumberedKeys;
    }
    for (std::size_t i = 0; i < count; ++i)
    {
        const core::vector3d<float> point =
            i < m_points.size() ? m_points[i] : core::vector3d<float>(0.0f, 0.0f, 0.0f);
        out->addVector3d(numberedKey("Point", i + 1).c_str(), point, false);
    }
}

void CSceneNodeAnimatorFollowSpline::deserializeAttributes(io::IAttributes* in,
                                                           io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    m_speed = in->getFloat("Speed");
    m_tightness = in->getFloat("Tightness");
    m_points.clear();
    for (std::size_t number = 1; number <= MaxNumberedKeys; ++number)
    {
        const std::string key = numberedKey("Point", number);
        if (!in->existsAttribute(key.c_str()))
            break;
        m_points.push_back(in->getVector3d(key.c_str()));
    }
    if (editorOptions(options))
    {
        const core::vector3d<float> zero(0.0f, 0.0f, 0.0f);
        // Up to two trailing zero points go, but the dropping stops at two points, the fewest that
        // form a segment.
        if (m_points.size() >= 3 && m_points.back() == zero)
            m_points.pop_back();
        if (m_points.size() >= 3 && m_points.back() == zero)
            m_points.pop_back();
    }
}

ISceneNodeAnimator* CSceneNodeAnimatorFollowSpline::createClone()
{
    return new CSceneNodeAnimatorFollowSpline(m_startTime, m_points, m_speed, m_tightness);
}

} // namespace scene
} // namespace vitrel
