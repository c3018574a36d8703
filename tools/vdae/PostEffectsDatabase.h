#pragma once

// The game's post-effects database "sof_post_effects.vdae": one effect per full-screen effect,
// named as the post effects look their materials up, each with an OpenGL ES 2 technique over the
// two shader files written beside it and a null-profile technique. Every effect samples
// "texture0" (the off-screen picture) and declares the values its shader reads, with their
// defaults.

#include "tools/vdae/VdaeEffects.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

const char* const PostEffectsFileName = "sof_post_effects.vdae";
const char* const PostEffectsVertexShaderName = "sof_post_effects.vsh";
const char* const PostEffectsFragmentShaderName = "sof_post_effects.fsh";

/// "Null" (the picture unchanged), "Photo", "Bloom", "BloomHD", "Filter", "Flash", "Lens",
/// "DepthOfField", "RadialBlur", "ShockWave", "Desaturate" (towards grey by "desaturate") and
/// "BulletTime", in that order.
std::vector<VdaeEffect> postEffects();
/// The database's bytes.
std::vector<std::uint8_t> buildPostEffects();
const char* postEffectsVertexShaderSource();
const char* postEffectsFragmentShaderSource();

/// Writes the database and its two shader files into `folder` (which must exist); false when a
/// file cannot be written.
bool writePostEffects(const std::string& folder);

} // namespace testsupport
