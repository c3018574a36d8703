#pragma once

#include "engine/core/dimension2d.h"

#include <cstdint>

namespace vitrel
{

class IEventReceiver;

namespace video
{
/// Video drivers a device can be asked for.
enum E_DRIVER_TYPE : std::int32_t
{
    EDT_NULL = 0,
    EDT_OGLES2 = 1,
    /// Two driver types this platform refuses.
    EDT_REFUSED_128 = 128,
    EDT_REFUSED_256 = 256
};
} // namespace video

/// The engine version this library is.
constexpr const char* VITREL_SDK_VERSION = "0.1.0.2";

/// What a device is created with; the device keeps a copy. Fields nothing reads keep their
/// defaults.
struct SCreationParameters
{
    video::E_DRIVER_TYPE DriverType = video::EDT_NULL;
    /// Pixels; read by the cursor control and the OpenGL ES 2 driver's set-up.
    core::dimension2d<std::int32_t> WindowSize = core::dimension2d<std::int32_t>(0, 0);
    std::uint8_t Bits = 32;
    std::uint8_t ZBufferBits = 16;
    bool Fullscreen = false;
    /// Handed to the OpenGL ES 2 driver's set-up.
    bool Option1 = false;
    bool Option2 = false;
    bool Flag1 = false;
    std::uint32_t Words[3] = {0, 0, 0};
    std::uint32_t Size = 262144;
    bool Flags[3] = {false, false, false};
    /// Not owned; may be null.
    IEventReceiver* EventReceiver = nullptr;
    std::uint32_t Word = 0;
    bool Flag2 = false;
    std::int32_t SignedWords[2] = {-1, -1};
    const char* SDK_version_do_not_use = VITREL_SDK_VERSION;
    /// Bytes of the scene manager's batch driver.
    std::uint32_t BatchVertexSize = 5242880;
    std::uint32_t BatchIndexSize = 655360;
    /// Bytes of each of the video driver's append mesh buffers.
    std::uint32_t AppendVertexSize = 131072;
    std::uint32_t AppendIndexSize = 16384;
    float Factor = 1.0f;
    std::uint32_t LastWord = 0;
};

} // namespace vitrel
