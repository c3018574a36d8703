#pragma once

#include "engine/core/position2d.h"
#include "engine/core/rect.h"

namespace vitrel
{
namespace video
{
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace vitrel

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <deque>
#include <vector>

/// The finger's recent path while a gesture is traced: the last 10 touch points, drawn as lines of
/// dots that thicken toward the finger (dot radius 3 for the oldest pair up to 11 for the newest).
/// Main thread only.
class FingerSlideTrace
{
public:
    /// One dot of the drawn trail: its centre and radius in screen pixels.
    struct SDot
    {
        std::int32_t x;
        std::int32_t y;
        std::int32_t radius;
    };

    /// Draws with the engine device's video driver (none before the device exists).
    FingerSlideTrace();
    /// Draws with `driver` (not owned; may be null, then nothing is drawn). Takes the dot image
    /// "spot.tga" from the driver's texture manager.
    explicit FingerSlideTrace(vitrel::video::IVideoDriver* driver);
    /// Releases the dot image.
    ~FingerSlideTrace();
    FingerSlideTrace(const FingerSlideTrace&) = delete;
    FingerSlideTrace& operator=(const FingerSlideTrace&) = delete;

    /// Ignored while fading out. The first point fills the whole trail; later ones push out the
    /// oldest.
    void PushFingerPosition(const vitrel::core::position2d<int>& point);
    void SetFadingOut(bool fadingOut) { m_bFadingOut = fadingOut; }
    /// While fading out, drops the oldest point (one per call).
    void Update(int elapsedMs);
    /// Empties the trail and stops fading.
    void Reset();
    /// Draws every dot of the trail as the whole dot image, with its alpha channel, through the
    /// device's 2D driver; nothing without a driver, an image or a trail.
    void Draw();

    /// Appends the dots of the trail in drawing order: for each pair of consecutive points, oldest
    /// first, the dots of an integer Bresenham walk between them.
    void CollectDots(std::vector<SDot>& dots) const;
    /// The screen rectangle into which a dot's image is stretched at the device scale `scale`.
    static vitrel::core::rect<int> DotRect(const SDot& dot, float scale);

    const std::deque<vitrel::core::position2d<int>>& getTrail() const { return m_trail; }
    bool isFadingOut() const { return m_bFadingOut; }
    const boost::intrusive_ptr<vitrel::video::ITexture>& getTexture() const { return m_texture; }

private:
    vitrel::video::IVideoDriver* m_driver = nullptr;
    /// The 32 x 32 dot image; null when it could not be loaded.
    boost::intrusive_ptr<vitrel::video::ITexture> m_texture;
    std::int32_t m_maxPoints = 10;
    bool m_bFadingOut = false;
    /// Oldest first.
    std::deque<vitrel::core::position2d<int>> m_trail;
};
