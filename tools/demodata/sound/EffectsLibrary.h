#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demodata
{

/// The effects library's and the particle archive's file names in the data folder.
constexpr const char* kEffectsLibraryFile = "effects.bin";
constexpr const char* kParticleArchiveFile = "particlesystems.qva";
/// The particle textures the effects name, stored in the particle archive. The game's file system
/// serves every texture as a PowerVR file.
constexpr const char* kFlashTexture = "fx_flash.pvr";
constexpr const char* kSmokeTexture = "fx_smoke.pvr";

/// Writes "effects.bin" (the effects "muzzle_flash", "bullet_impact", "blood" and
/// "barrel_explosion", each a list of game particle-system records) and "particlesystems.qva"
/// (the textures they name) into `dataDir`. False, with a line on stderr, when a file cannot be
/// written.
bool WriteEffects(const std::string& dataDir);

/// A square uncompressed 32-bit PowerVR texture (header version 2, pixel type RGBA 8888 with the
/// alpha flag) of `size` pixels whose four channels all hold the same value, falling from the
/// centre to 0 at the edge as (1 - r)^`falloff` (r the distance from the centre over the half
/// size): a glow when added, a soft blot when blended.
std::vector<std::uint8_t> RadialTexture(int size, double falloff);

} // namespace demodata
