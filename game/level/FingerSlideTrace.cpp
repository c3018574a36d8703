/*
 * Keeps a short queue of touch points and draws it as a trail of dots that grows thicker toward
 * the newest point. Pushing a point moves the queue on, while Update shortens it once fading is
 * switched on. Draw turns whatever is left into dots, scales each to a screen rectangle and
 * stretches the dot image into it.
 */
#include "game/level/FingerSlideTrace.h"

#include "game/level/LevelShellServices.h"
#include "engine/core/IDevice.h"
#include "engine/video/C2DDriver.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"

#include <cstdlib>
#include <utility>

namespace
{

/// The dots from `a` to `b`, both ends included, walking the axis of the larger difference from
/// its smaller end.
void walkDots(vitrel::core::position2d<int> a, vitrel::core::position2d<int> b, int radius,
              std::vector<FingerSlideTrace::SDot>& dots)
{
    const bool alongX = std::abs(b.X - a.X) >= std::abs(b.Y - a.Y);
    // Walk along u with the cross coordinate v.
    int u0 = alongX ? a.X : a.Y, v0 = alongX ? a.Y : a.X;
    int u1 = alongX ? b.X : b.Y, v1 = alongX ? b.Y : b.X;
    if (u0 > u1)
    {
        std::swap(u0, u1);
        std::swap(v0, v1);
    }
    const int du = u1 - u0;
    const int dv = std::abs(v1 - v0);
    const int vStep = v1 >= v0 ? 1 : -1;
    // Starting at half of du centres the steps in v: from (0, 0) to (4, 2) the dots are (0, 0),
    // (1, 0), (2, 1), (3, 1) and (4, 2). Two equal points give a single dot.
    int error = du / 2;
    int v = v0;
    for (int u = u0; u <= u1; ++u)
    {
        dots.push_back(alongX ? FingerSlideTrace::SDot{u, v, radius} : FingerSlideTrace::SDot{v, u, radius});
        error -= dv;
        if (error < 0)
        {
            v += vStep;
            error += du;
        }
    }
}

} // namespace

FingerSlideTrace::FingerSlideTrace() : FingerSlideTrace(LEVEL_GetVideoDriver()) {}

FingerSlideTrace::FingerSlideTrace(vitrel::video::IVideoDriver* driver) : m_driver(driver)
{
    if (m_driver && m_driver->getTextureManager())
        m_texture = m_driver->getTextureManager()->getTexture("spot.tga");
}

// Defaulted here because the header only forward-declares ITexture, whose reference m_texture
// gives up on destruction.
FingerSlideTrace::~FingerSlideTrace() = default;

void FingerSlideTrace::PushFingerPosition(const vitrel::core::position2d<int>& point)
{
    if (m_bFadingOut)
        return;
    if (m_trail.empty())
    {
        // Ten copies of one point make a first touch visible at once, as nine dots of radius 3 to
        // 11 on the same spot.
        m_trail.assign(static_cast<std::size_t>(m_maxPoints), point);
        return;
    }
    m_trail.push_back(point);
    m_trail.pop_front();
}

void FingerSlideTrace::Update(int)
{
    if (m_bFadingOut && !m_trail.empty())
        m_trail.pop_front();
}

void FingerSlideTrace::Reset()
{
    m_trail.clear();
    m_bFadingOut = false;
}

void FingerSlideTrace::CollectDots(std::vector<SDot>& dots) const
{
    // Counted from the oldest point still present, so a fading trail gets thinner as well as
    // shorter: with 5 points left the radii run from 3 to 6.
    int radius = 3;
    for (std::size_t i = 1; i < m_trail.size(); ++i, ++radius)
        walkDots(m_trail[i - 1], m_trail[i], radius, dots);
}

vitrel::core::rect<int> FingerSlideTrace::DotRect(const SDot& dot, float scale)
{
    const int x = static_cast<int>(static_cast<float>(dot.x - dot.radius) * scale);
    const int y = static_cast<int>(static_cast<float>(dot.y - dot.radius) * scale);
    // Scaled on its own rather than as the difference of two rounded corners, so dots of equal
    // radius have equal size everywhere. Dot (100, 50) of radius 3 at scale 1.5 gives corner (145,
    // 70) and size 9.
    const int size = static_cast<int>(static_cast<float>(2 * dot.radius) * scale);
    return vitrel::core::rect<int>(x, y, x + size, y + size);
}

void FingerSlideTrace::Draw()
{
    if (!m_driver || !m_texture || m_trail.empty())
        return;
    std::vector<SDot> dots;
    CollectDots(dots);
    const float scale = LEVEL_GetDeviceScaleFactor();
    // The dot image is 32 x 32 pixels, drawn whole.
    const vitrel::core::rect<int> source(0, 0, 32, 32);
    for (const SDot& dot : dots)
        vitrel::video::C2DDriver::draw2DImage(m_driver, m_texture, DotRect(dot, scale), source, nullptr,
                                              nullptr, true);
}
