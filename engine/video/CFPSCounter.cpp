/*
 * Gathers frame and primitive counts and turns them into per-second rates whenever a measuring
 * period closes.
 */
#include "engine/video/CFPSCounter.h"

#include <cmath>

namespace vitrel
{
namespace video
{

void CFPSCounter::registerFrame(std::uint32_t now, std::uint32_t primitives, std::uint32_t drawCalls,
                                std::uint32_t drawCalls2D, std::uint32_t textureBindings)
{
    Primitive = primitives;
    PrimitiveTotal += primitives;
    PrimitivesCounted += primitives;
    ++FramesCounted;
    DrawCalls = drawCalls;
    DrawCalls2D = drawCalls2D;
    TextureBindings = textureBindings;

    // Unsigned subtraction stays right when the millisecond clock wraps past its 32-bit end.
    const std::uint32_t elapsed = now - StartTime;
    if (elapsed <= 1499)
        return;
    const float inverse = 1.0f / static_cast<float>(elapsed);
    // Rates round up: 100 frames in 1600 ms are 62.5 per second, stored as 63.
    FPS = static_cast<std::int32_t>(std::ceil(inverse * (static_cast<float>(FramesCounted) * 1000.0f)));
    PrimitiveAverage =
        static_cast<std::uint32_t>(std::ceil(inverse * (static_cast<float>(PrimitivesCounted) * 1000.0f)));
    StartTime = now;
    FramesCounted = 0;
    PrimitivesCounted = 0;
}

} // namespace video
} // namespace vitrel
