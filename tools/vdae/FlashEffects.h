#pragma once

// The Flash drawing effect: one effect with a technique per blend mode the Flash render handler
// supports, drawing vertex colour × (texel + "DiffuseColor"). The handler sets the colour to
// (1, 1, 1, 0) for alpha-only textures, so their texel (0, 0, 0, a) becomes (1, 1, 1, a) and they
// draw as coverage, and to (0, 0, 0, 0) for every other texture.

#include "tools/vdae/VdaeEffects.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

const char* const FlashEffectsFileName = "flashrt_effects.vdae";
const char* const FlashEffectId = "_1_-_Default-fx";
const char* const FlashVertexShaderName = "flashrt_effects.vsh";
const char* const FlashFragmentShaderName = "flashrt_effects.fsh";

/// The effect: techniques "default" (alpha blending), "multiply", "screen" and "overlay" in that
/// order, a "Texture" parameter (meaning Texture) and a "DiffuseColor" parameter (meaning Diffuse
/// Color, default (0, 0, 0, 0)). No technique tests or writes depth: the handler switches that
/// on for masks. With `solidTechniques`, "default_solid", "multiply_solid" and "overlay_solid"
/// follow, which draw the vertex colour without sampling (the handler's solid fills).
VdaeEffect flashEffect(bool solidTechniques = true);
/// The effects file's bytes.
std::vector<std::uint8_t> buildFlashEffects(bool solidTechniques = true);
const char* flashVertexShaderSource();
const char* flashFragmentShaderSource();

/// Writes "flashrt_effects.vdae" and its two shader files into `folder` (which must exist);
/// false when a file cannot be written.
bool writeFlashEffects(const std::string& folder, bool solidTechniques = true);

} // namespace testsupport
