#pragma once

// Textures the game's level code opens by name.

#include <cstdint>
#include <vector>

namespace demodata
{

/// The dot the finger's slide trace is drawn with: a 32 × 32 white disc whose alpha falls from
/// opaque at the centre to clear at the rim, as an uncompressed 32-bit RGBA PowerVR texture (the
/// game's file system serves a ".tga" name from the ".pvr" file of the same name).
std::vector<std::uint8_t> SpotTexture();

} // namespace demodata
