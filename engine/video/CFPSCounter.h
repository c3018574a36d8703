#pragma once

#include <cstdint>

namespace vitrel
{
namespace video
{

/// Per-frame statistics of a driver: frames and primitives per second over periods of at least
/// 1.5 s, and the last frame's counts.
class CFPSCounter
{
public:
    /// Counts a finished frame at real time `now` (milliseconds); closes the period once more than
    /// 1499 ms have passed since it began.
    void registerFrame(std::uint32_t now, std::uint32_t primitives, std::uint32_t drawCalls,
                       std::uint32_t drawCalls2D, std::uint32_t textureBindings);

    std::int32_t getFPS() const { return FPS; }
    std::uint32_t getPrimitive() const { return Primitive; }
    std::uint32_t getPrimitiveAverage() const { return PrimitiveAverage; }
    std::uint32_t getPrimitiveTotal() const { return PrimitiveTotal; }
    std::uint32_t getDrawCalls() const { return DrawCalls; }
    std::uint32_t getDrawCalls2D() const { return DrawCalls2D; }
    std::uint32_t getTextureBindings() const { return TextureBindings; }

private:
    std::int32_t FPS = 60;
    std::uint32_t Primitive = 0;
    std::uint32_t StartTime = 0;
    std::uint32_t FramesCounted = 0;
    std::uint32_t PrimitivesCounted = 0;
    std::uint32_t PrimitiveAverage = 0;
    std::uint32_t PrimitiveTotal = 0;
    std::uint32_t DrawCalls = 0;
    std::uint32_t DrawCalls2D = 0;
    std::uint32_t TextureBindings = 0;
};

} // namespace video
} // namespace vitrel
